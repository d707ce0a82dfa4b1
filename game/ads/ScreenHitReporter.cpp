#include "game/ads/ScreenHitReporter.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

engine::Ref<ScreenHitReporter> ScreenHitReporter::instance;

namespace {
ScreenHitReporter* Live() {
    ScreenHitReporter* reporter = ScreenHitReporter::instance.Get();
    return reporter && !reporter->IsDestroyPending() ? reporter : nullptr;
}
} // namespace

std::string ScreenHitReporter::LevelStartedScreen(int level) {
    return std::string(kLevelStartedPrefix) + std::to_string(level);
}

void ScreenHitReporter::LogScreen(const std::string& title) { engine::Log::Info("Analytics: screen \"" + title + "\""); }

void ScreenHitReporter::LogEvent(const std::string& category, const std::string& action) {
    engine::Log::Info("Analytics: event \"" + category + "\" / \"" + action + "\"");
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

void ScreenHitReporter::Awake() {
    if (!Live()) instance = this;
}

void ScreenHitReporter::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

PURRVALE_REGISTER(ScreenHitReporter) {
    type.Field("propertyID", &ScreenHitReporter::propertyID);
    type.Field("bundleID", &ScreenHitReporter::bundleID);
    type.Field("appName", &ScreenHitReporter::appName);
    type.Field("appVersion", &ScreenHitReporter::appVersion);
    type.Operation("LogScreen", &ScreenHitReporter::LogScreen);
}

} // namespace game
