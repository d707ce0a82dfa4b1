/*
 * Turns the build settings document into one AdSettings value and keeps it for later callers. Read
 * starts from the defaults and overwrites an entry when the document holds a usable value, so a
 * partial document still gives a complete result. Current picks its source in order: the settings
 * given to Use, the world's BuildSettings service, then the content folder of the world's scene
 * manager. The result is held in file-level state together with the source it came from, and is
 * read again when that source differs.
 */
#include "game/ads/AdSettings.h"
#include "game/scenes/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>

namespace game {

namespace {

// The settings in use and what they were read from: the world's build settings document (kept, so
// that a later session's document is never mistaken for it), or a content folder for a world without one.
std::optional<AdSettings> g_Current;
std::shared_ptr<const nlohmann::json> g_CurrentDocument;
std::filesystem::path g_CurrentRoot;
bool g_Overridden = false;

// The caller's text is assigned on the last line alone, so a missing key or a wrong type leaves
// the default in place. An empty text in the document is accepted without a log line.
void ReadText(const nlohmann::json& section, const char* sectionName, const char* key, std::string& out) {
    if (!section.contains(key)) {
        engine::Log::Warning(std::string("settings.json: ") + sectionName + ": no \"" + key + "\"");
        return;
    }
    if (!section[key].is_string()) {
        engine::Log::Error(std::string("settings.json: ") + sectionName + "." + key + ": expected a text");
        return;
    }
    out = section[key].get<std::string>();
}

// Unlike a missing text, a missing number keeps its default silently. Both limits are inclusive:
// with 0 to 1 for fillRate, 1.0 is taken, while 1.5 is logged and the default stays.
void ReadNumber(const nlohmann::json& section, const char* sectionName, const char* key, float low, float high, float& out) {
    if (!section.contains(key)) return;
    if (!section[key].is_number()) {
        engine::Log::Error(std::string("settings.json: ") + sectionName + "." + key + ": expected a number");
        return;
    }
    const float value = section[key].get<float>();
    if (value < low || value > high) {
        engine::Log::Error(std::string("settings.json: ") + sectionName + "." + key + ": " + std::to_string(value) +
                           " is outside " + std::to_string(low) + " to " + std::to_string(high));
        return;
    }
    out = value;
}

} // namespace

AdSettings AdSettings::Read(const std::filesystem::path& contentRoot) { return Read(BuildSettings::Read(contentRoot)); }

AdSettings AdSettings::Read(const BuildSettings& settings) {
    AdSettings s;
    // The plain defaults returned on failure are kept by Current like any other result, so the
    // error is logged once per source and not on each call.
    if (!settings.Problem().empty()) {
        engine::Log::Error(settings.Problem());
        return s;
    }
    const nlohmann::json& doc = settings.Document();
    if (!doc.is_object()) {
        engine::Log::Error("settings.json: expected an object");
        return s;
    }
    ReadText(doc, "settings", "storeLinkPrefix", s.storeLinkPrefix);
    ReadText(doc, "settings", "packageId", s.packageId);
    ReadText(doc, "settings", "version", s.appVersion);
    ReadText(doc, "settings", "moreGamesUrl", s.ids.MoreGamesURL);

    // Stands in for a section that is missing or not an object. Being a named object of the same
    // type as the document's entries, it lets the conditionals below yield references instead of
    // copies, which the address comparison depends on. Each text looked up in it then logs its own
    // missing-key warning.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& ads = doc.contains("advertising") && doc["advertising"].is_object() ? doc["advertising"] : empty;
    if (&ads == &empty) engine::Log::Warning("settings.json: no \"advertising\" section");
    const nlohmann::json& ids = ads.contains("ids") && ads["ids"].is_object() ? ads["ids"] : empty;
    ReadText(ids, "advertising.ids", "BannerUnitId", s.ids.BannerUnitId);
    ReadText(ids, "advertising.ids", "InterstitialUnitId", s.ids.InterstitialUnitId);
    ReadText(ids, "advertising.ids", "VideoGameId", s.ids.VideoGameId);
    ReadText(ids, "advertising.ids", "PlacementBanner", s.ids.PlacementBanner);
    ReadText(ids, "advertising.ids", "PlacementInterstitial", s.ids.PlacementInterstitial);
    ReadText(ids, "advertising.ids", "PlacementNative", s.ids.PlacementNative);
    ReadText(ids, "advertising.ids", "PlacementRewarded", s.ids.PlacementRewarded);
    ReadText(ids, "advertising.ids", "Appkey", s.ids.Appkey);
    ReadText(ids, "advertising.ids", "AppID", s.ids.AppID);
    ReadText(ids, "advertising.ids", "InterstitialZoneID", s.ids.InterstitialZoneID);
    ReadText(ids, "advertising.ids", "BannerZoneID", s.ids.BannerZoneID);
    ReadText(ads, "advertising", "networkGKey", s.networkGKey);
    ReadText(ads, "advertising", "networkDAppId", s.networkDAppId);
    ReadText(ads, "advertising", "networkDAppSignature", s.networkDAppSignature);
    ReadText(ads, "advertising", "amazonStoreLinkPrefix", s.amazonStoreLinkPrefix);
    ReadNumber(ads, "advertising", "interstitialCloseSeconds", 0.0f, 60.0f, s.interstitialCloseSeconds);
    ReadNumber(ads, "advertising", "rewardedSeconds", 1.0f, 120.0f, s.rewardedSeconds);
    // ReadNumber works on floats, so the seed passes through one and is cut to a whole number: 7.9
    // gives 7. The upper limit of 1e9 keeps the cast inside a 32-bit unsigned.
    float seed = 0.0f;
    ReadNumber(ads, "advertising", "seed", 0.0f, 1e9f, seed);
    s.seed = static_cast<unsigned>(seed);
    if (ads.contains("networks") && ads["networks"].is_object()) {
        // The letter gives both the key and the index: "C" is read into networks[2], and A to G
        // cover the seven entries exactly. The contains check must precede the lookup, because
        // indexing a const json object with an absent key is undefined.
        for (char letter = 'A'; letter <= 'G'; ++letter) {
            const std::string name(1, letter);
            if (!ads["networks"].contains(name)) continue;
            const nlohmann::json& n = ads["networks"][name];
            const std::string label = "advertising.networks." + name;
            ReadNumber(n, label.c_str(), "fillRate", 0.0f, 1.0f, s.networks[letter - 'A'].fillRate);
            ReadNumber(n, label.c_str(), "loadSeconds", 0.0f, 60.0f, s.networks[letter - 'A'].loadSeconds);
        }
    }

    const nlohmann::json& analytics = doc.contains("analytics") && doc["analytics"].is_object() ? doc["analytics"] : empty;
    ReadText(analytics, "analytics", "endpoint", s.analyticsEndpoint);
    ReadText(analytics, "analytics", "propertyID", s.ids.propertyID);
    ReadText(analytics, "analytics", "AmazonPropertyID", s.ids.AmazonPropertyID);
    ReadText(analytics, "analytics", "a", s.analyticsFixedA);
    return s;
}

// The returned reference points into shared state that a later Current, Use or Reset may replace,
// so copy whatever has to outlive such a call.
const AdSettings& AdSettings::Current() {
    if (g_Overridden && g_Current) return *g_Current;
    engine::World* world = engine::World::Current();
    if (const BuildSettings* build = world ? world->Service<BuildSettings>() : nullptr) {
        // Documents are compared by pointer, not by content. The held pointer is null after a
        // folder read, so a world that brings a document replaces those settings too.
        if (!g_Current || g_CurrentDocument != build->Shared()) {
            g_Current = Read(*build);
            g_CurrentDocument = build->Shared();
            g_CurrentRoot.clear();
        }
        return *g_Current;
    }
    engine::SceneManager* scenes = world ? world->Service<engine::SceneManager>() : nullptr;
    if (!scenes) {
        // No content to read (tools, a world being torn down): defaults, and nothing is remembered.
        static const AdSettings kNone;
        // Settings read earlier are still returned here. The defaults are not stored in g_Current,
        // so the next call that finds content still reads it.
        return g_Current ? *g_Current : kNone;
    }
    const std::filesystem::path& root = scenes->Loader().Paths().Root();
    // A held document means the cached settings came from a world's build settings, so they are
    // replaced by the folder's own.
    if (!g_Current || g_CurrentDocument || g_CurrentRoot != root) {
        g_Current = Read(root);
        g_CurrentDocument.reset();
        g_CurrentRoot = root;
    }
    return *g_Current;
}

// The given settings stay in use across worlds and folders until Reset, because Current tests the
// flag before it looks at a source.
void AdSettings::Use(AdSettings settings) {
    g_Current = std::move(settings);
    g_CurrentDocument.reset();
    g_CurrentRoot.clear();
    g_Overridden = true;
}

void AdSettings::Reset() {
    g_Current.reset();
    g_CurrentDocument.reset();
    g_CurrentRoot.clear();
    g_Overridden = false;
}

} // namespace game
