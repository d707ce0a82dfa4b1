// Reports the screens the player reaches (and events) to the analytics service.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>
#include <string_view>

namespace game {

/// One live reporter for the whole run: the first created stays, a later one removes its own
/// object at once. Every report leaves a console line; a hit goes out only when the build names an
/// endpoint ("analytics.endpoint" in settings.json, empty by default) and the player has not turned
/// analytics off in the menu. A hit is one HTTP GET in the measurement protocol's version 1,
/// handed to the engine's HTTP client, which sends it in the background; nothing waits for it and
/// its answer is not read.
///
/// The client id is the install's random id (engine::InstallId, kept in the data folder), never an
/// identifier of the device. Game code that may run without a reporter goes through Report, which
/// drops the hit with a log line instead of needing a check at every call site.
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

    std::string propertyID;
    std::string bundleID;
    std::string appName;
    std::string appVersion;
    std::string screenRes;
    std::string clientID;

    void LogScreen(const std::string& title);
    void LogEvent(const std::string& category, const std::string& action);

    /// The query of a hit, parameters in the protocol's order, every value escaped. `event` false: a
    /// screen view titled `first`; true: an event of category `first` and action `second`.
    std::string HitQuery(bool event, std::string_view first, std::string_view second) const;

    /// The screen through the live reporter, or dropped with a log line when there is none.
    static void Report(std::string_view title);
    static void ReportEvent(std::string_view category, std::string_view action);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Prepare();
    void Send(bool event, std::string_view first, std::string_view second);

    bool m_Prepared = false;
    bool m_Dropping = false;
    std::string m_Url;
};

} // namespace game
