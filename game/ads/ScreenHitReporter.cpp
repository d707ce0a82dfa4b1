/*
 * Turns screen names and events into HTTP GET queries and queues them on the engine's client.
 * Static calls go to the live reporter, which logs first and then passes through Send, where the
 * endpoint, the player's analytics switch and the client are checked before a query is built. The
 * fields that HitQuery reads are filled once by Prepare, from Start or from the first hit that
 * gets through, whichever comes first.
 */
#include "game/ads/ScreenHitReporter.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/core/World.h"
#include "engine/data/FieldCodecs.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlQuery.h"
#include "engine/prefs/InstallId.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AnalyticsToggle.h"

namespace game {

engine::Ref<ScreenHitReporter> ScreenHitReporter::instance;

namespace {
// A reporter already marked for destruction counts as none, so its successor can register in Awake
// while the old object still exists.
ScreenHitReporter* Live() {
    ScreenHitReporter* reporter = ScreenHitReporter::instance.Get();
    return reporter && !reporter->IsDestroyPending() ? reporter : nullptr;
}
} // namespace

std::string ScreenHitReporter::LevelStartedScreen(int level) {
    return std::string(kLevelStartedPrefix) + std::to_string(level);
}

void ScreenHitReporter::Awake() {
    if (ScreenHitReporter* live = Live(); live && live != this) {
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    instance = this;
}

void ScreenHitReporter::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void ScreenHitReporter::Start() {
    // A duplicate rejected in Awake is not the registered one and skips the setup.
    if (Live() == this) Prepare();
}

void ScreenHitReporter::Prepare() {
    // Runs once: a screen size that changes later is not picked up, and values set on these fields
    // afterwards are kept.
    if (m_Prepared) return;
    m_Prepared = true;
    const AdSettings& settings = AdSettings::Current();
    bundleID = "1";
    appName = "1";
    propertyID = AdKeys::Get(AdKeys::kAmazonAds) == 1 ? settings.ids.AmazonPropertyID : settings.ids.propertyID;
    // An empty version in the settings leaves the field's own value, unlike bundleID and appName,
    // which are overwritten.
    if (!settings.appVersion.empty()) appVersion = settings.appVersion;
    if (auto* ui = GetWorld().Service<engine::UiSystem>()) {
        const glm::vec2 size = ui->ScreenSize();
        // Whole pixels with fractions cut off: 1080.0 by 2399.6 becomes "1080x2399".
        screenRes = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
    }
    // An install's random id instead of the device's identifier: nothing sent names the phone.
    std::filesystem::path dataDir;
    if (auto* prefs = GetWorld().Service<engine::PreferenceStore>(); prefs && !prefs->FilePath().empty())
        dataDir = prefs->FilePath().parent_path();
    clientID = engine::InstallId::LoadOrCreate(dataDir);
}

std::string ScreenHitReporter::HitQuery(bool event, std::string_view first, std::string_view second) const {
    engine::UrlQuery q;
    q.Add("v", "1").Add("ul", "en-us").Add("t", event ? "event" : "appview").Add("sr", screenRes).Add("an", appName);
    q.Add("a", AdSettings::Current().analyticsFixedA).Add("tid", propertyID).Add("aid", bundleID).Add("cid", clientID);
    q.Add("_u", ".sB").Add("av", appVersion).Add("_v", "ma1b3");
    // An event carries category and action; a screen view carries just its title and ignores
    // `second`.
    if (event) q.Add("ec", first).Add("ea", second);
    else q.Add("cd", first);
    q.Add("qt", "2500").Add("z", "185");
    return q.Text();
}

void ScreenHitReporter::Send(bool event, std::string_view first, std::string_view second) {
    const std::string& endpoint = AdSettings::Current().analyticsEndpoint;
    if (endpoint.empty() || !AnalyticsToggle::Enabled()) return;
    auto* http = GetWorld().Service<engine::HttpClient>();
    if (!http) return;
    Prepare();
    m_Url = endpoint;
    // An endpoint that already has a query is continued with '&'; otherwise '?' starts one.
    m_Url.push_back(endpoint.find('?') == std::string::npos ? '?' : '&');
    m_Url += HitQuery(event, first, second);
    const bool queued = http->Get(m_Url);
    // One line when hits start being dropped, not one per hit while the endpoint stays unreachable.
    if (!queued && !m_Dropping)
        engine::Log::Warning("Analytics: hits are being dropped (the endpoint is slow or not http)", this);
    // Follows the latest attempt, so for queued, dropped, dropped, queued, dropped the warning
    // appears at the second and the fifth.
    m_Dropping = !queued;
}

void ScreenHitReporter::LogScreen(const std::string& title) {
    // Logged before Send, whose checks may end the hit silently.
    engine::Log::Info("Analytics: screen \"" + title + "\"");
    Send(false, title, {});
}

void ScreenHitReporter::LogEvent(const std::string& category, const std::string& action) {
    engine::Log::Info("Analytics: event \"" + category + "\" / \"" + action + "\"");
    Send(true, category, action);
}

void ScreenHitReporter::Report(std::string_view title) {
    if (ScreenHitReporter* reporter = Live()) {
        reporter->LogScreen(std::string(title));
        return;
    }
    engine::Log::Info("Analytics: no reporter, screen \"" + std::string(title) + "\" not sent");
}

void ScreenHitReporter::ReportEvent(std::string_view category, std::string_view action) {
    if (ScreenHitReporter* reporter = Live()) {
        reporter->LogEvent(std::string(category), std::string(action));
        return;
    }
    engine::Log::Info("Analytics: no reporter, event \"" + std::string(category) + "\" / \"" + std::string(action) +
                      "\" not sent");
}

PURRVALE_REGISTER(ScreenHitReporter) {
    type.Field("propertyID", &ScreenHitReporter::propertyID);
    type.Field("bundleID", &ScreenHitReporter::bundleID);
    type.Field("appName", &ScreenHitReporter::appName);
    type.Field("appVersion", &ScreenHitReporter::appVersion);
    type.Operation("LogScreen", &ScreenHitReporter::LogScreen);
}

} // namespace game
