// The build settings of the shipped content (content/settings.json): identifiers and addresses.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

/// Read from the file each time a value is asked for (only on button presses), so there is nothing
/// to keep in step with the content folder. Problems are logged and read as an empty text.
class BuildSettings {
public:
    static constexpr std::string_view kPrivacyPolicyUrl = "privacyPolicyUrl";
    static constexpr std::string_view kMoreGamesUrl = "moreGamesUrl";
    static constexpr std::string_view kStoreLinkPrefix = "storeLinkPrefix";
    static constexpr std::string_view kPackageId = "packageId";

    /// The text under `key` in `contentRoot`/settings.json.
    static std::string Text(const std::filesystem::path& contentRoot, std::string_view key);
    /// The same, in the content folder of the running world's scene manager.
    static std::string Text(std::string_view key);
};

} // namespace game
