// An anonymous identifier of this installation: a random UUID made once and kept in the data folder.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// It identifies an install, not a person or a device: it is random (version 4), derived from
/// nothing on the device, and a player can reset it by deleting the file. Reinstalling or clearing
/// the game's data gives a new one.
class InstallId {
public:
    static constexpr const char* kFileName = "install-id";

    /// A fresh random version-4 UUID in lower-case text form (8-4-4-4-12 hexadecimal digits).
    static std::string NewUuid();
    /// True for the text form NewUuid makes: version 4, RFC 4122 variant, lower case.
    static bool IsUuid(std::string_view text);

    /// The id kept in `dataDir`/install-id, made and saved there the first time. A file holding
    /// anything else is replaced. With no folder (empty path) or when the file cannot be written the
    /// id is new for this run, and a warning says so; the game never stops for it.
    static std::string LoadOrCreate(const std::filesystem::path& dataDir);
};

} // namespace engine
