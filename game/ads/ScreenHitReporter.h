// Reports the screens the player reaches (and events) to the analytics service.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>
#include <string_view>

namespace game {

/// One live reporter for the whole run (the first created wins). Its operations return at once and
/// report nothing back; until the analytics glue sits behind it, each report is one console line.
/// Game code that may run without a reporter (tools, tests, a scene opened on its own) goes through
/// Report, which drops the hit with a log line instead of needing a check at every call site.
class ScreenHitReporter : public engine::Component {
public:
    // Screen names the game reports.
    static constexpr std::string_view kMainMenuScreen = "Purrvale Main Menu";
    static constexpr std::string_view kLevelStartedPrefix = "Level Started :";
    static constexpr std::string_view kWatchVideoScreen = "Watch Video to Unlock level btn clicked";
    static constexpr std::string_view kRatingScreen = "RU";
    static constexpr std::string_view kRateUsPopupScreen = "RUR";

    /// "Level Started :" followed by the level number, e.g. "Level Started :3".
    static std::string LevelStartedScreen(int level);

    static engine::Ref<ScreenHitReporter> instance;

    /// Filled in by the analytics glue.
    std::string propertyID;
    std::string bundleID;
    std::string appName;
    std::string appVersion;
    std::string screenRes;
    std::string clientID;

    void LogScreen(const std::string& title);
    void LogEvent(const std::string& category, const std::string& action);

    /// The screen through the live reporter, or dropped with a log line when there is none.
    static void Report(std::string_view title);
    static void ReportEvent(std::string_view category, std::string_view action);

    void Awake() override;
    void OnDestroy() override;
};

} // namespace game
