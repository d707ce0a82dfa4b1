// The build settings of the shipped content (content/settings.json): identifiers and addresses.
#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace game {

/// content/settings.json, read and parsed once: the session reads it at start and serves it to its
/// world, and every reader (start scene, menu addresses, advertising) takes its entries from that one
/// document. A missing or bad file gives empty settings; why is kept, and each reader that wants an
/// entry logs it ("settings.json: ..."), as it logs a missing or wrong entry by name.
class BuildSettings {
public:
    static constexpr std::string_view kPrivacyPolicyUrl = "privacyPolicyUrl";
    static constexpr std::string_view kMoreGamesUrl = "moreGamesUrl";
    static constexpr std::string_view kStoreLinkPrefix = "storeLinkPrefix";
    static constexpr std::string_view kPackageId = "packageId";

    /// Reads and parses `contentRoot`/settings.json.
    static BuildSettings Read(const std::filesystem::path& contentRoot);

    /// The parsed file; null when it could not be read or parsed.
    const nlohmann::json& Document() const { return *m_Document; }
    /// The same document as shared, for a reader that keeps what it derived from it.
    const std::shared_ptr<const nlohmann::json>& Shared() const { return m_Document; }
    /// Why the file could not be read or parsed ("settings.json: ..."); empty when it was.
    const std::string& Problem() const { return m_Problem; }
    /// True when there is no settings.json at all (a content folder may do without one).
    bool Missing() const { return m_Missing; }

    /// The text under `key`. A problem with the file, a missing entry or one that is not a text is
    /// logged and reads as an empty text.
    std::string Text(std::string_view key) const;

    /// The text under `key` in the running world's build settings (its BuildSettings service; a world
    /// that has none reads them from its scene manager's content folder).
    static std::string InWorld(std::string_view key);

private:
    std::shared_ptr<const nlohmann::json> m_Document;
    std::string m_Problem;
    bool m_Missing = false;
};

} // namespace game
