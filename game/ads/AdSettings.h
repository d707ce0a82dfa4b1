// The advertising and analytics build settings (content/settings.json): identifiers, addresses, fills.
#pragma once
#include <array>
#include <filesystem>
#include <string>

namespace game {

class BuildSettings;

/// The identifiers the glue hands to the networks. Every value is a build setting; none is written
/// in code. The store prefixes and the more-games address come from the same file.
struct AddIds {
    std::string BannerUnitId;
    std::string InterstitialUnitId;
    std::string VideoGameId;
    std::string PlacementBanner;
    std::string PlacementInterstitial;
    std::string PlacementNative;
    std::string PlacementRewarded;
    std::string propertyID;
    std::string Appkey;
    std::string MoreGamesURL;
    std::string AppID;
    std::string InterstitialZoneID;
    std::string BannerZoneID;
    std::string AmazonPropertyID;
};

/// How the local test network standing behind one network letter behaves.
struct NetworkFill {
    float fillRate = 1.0f;     // chance that a request gets an ad (0..1)
    float loadSeconds = 1.0f;  // real seconds from a request to its answer
};

struct AdSettings {
    AddIds ids;
    std::string networkGKey;
    std::string networkDAppId;
    std::string networkDAppSignature;
    std::string storeLinkPrefix;  // the store page prefix of the standard edition, before the package id
    std::string amazonStoreLinkPrefix;
    std::string packageId;
    std::string appVersion;  // the application's version ("version")
    std::array<NetworkFill, 7> networks{};  // A to G
    float interstitialCloseSeconds = 3.0f;  // before an interstitial's close button appears
    float rewardedSeconds = 6.0f;           // a rewarded video's length
    unsigned seed = 0;                      // 0: a new draw of fills every run

    // Analytics.
    std::string analyticsEndpoint;  // empty: no hits are sent
    std::string analyticsFixedA;    // the fixed nine-digit "a" parameter

    const NetworkFill& Network(char letter) const { return networks[static_cast<size_t>(letter - 'A') % 7]; }

    /// Takes the "advertising" and "analytics" sections (and the store entries) of the build settings.
    /// A missing or wrong entry is logged with its name and keeps its default (empty texts, full
    /// fill), so a bad file never stops the game.
    static AdSettings Read(const BuildSettings& settings);
    /// The same from `contentRoot`/settings.json, read now.
    static AdSettings Read(const std::filesystem::path& contentRoot);

    /// The settings in use: those set by Use, else taken from the running world's build settings
    /// (again when they are another session's), or for a world without them read from its content
    /// folder (again whenever that folder changes).
    static const AdSettings& Current();
    static void Use(AdSettings settings);
    /// Forgets the settings in use (the next Current reads them again).
    static void Reset();
};

} // namespace game
