/*
 * Drives the ad facade and the screen reporter and judges them by what they write to the shared
 * log. The kRequests table feeds the first three tests, which call its functions directly, compare
 * their lines, and then look the same operations up by name in the registry. The reporter tests
 * follow the static instance through its states: no reporter, a live one, and a destroyed one.
 * Because the log history is shared by the whole process, a test clears it just before the calls
 * it wants to judge.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Argument.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/ScreenHitReporter.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Log;
using engine::LogLevel;
using game::AddsCalling;
using game::ScreenHitReporter;

namespace {

// The call is a plain function pointer, so a request has to be a static member taking nothing. The
// line is only a view, so it must refer to text that outlives the table, as the facade's constants
// do.
struct Request {
    const char* operation;
    void (*call)();
    std::string_view line;
};

// A new request needs just one row here to be covered by the direct, distinctness and registry
// tests. The name must match the registered operation letter for letter, since it is also the
// lookup key.
const Request kRequests[] = {
    {"Show_Ads", &AddsCalling::Show_Ads, AddsCalling::kInterstitialLine},
    {"Amazon_Show_Ads", &AddsCalling::Amazon_Show_Ads, AddsCalling::kStoreInterstitialLine},
    {"Show_Rewarded_Ads", &AddsCalling::Show_Rewarded_Ads, AddsCalling::kRewardedLine},
    {"Show_Rating", &AddsCalling::Show_Rating, AddsCalling::kRatingLine},
    {"Top_Banner", &AddsCalling::Top_Banner, AddsCalling::kTopBannerLine},
    {"Pannels_Banner", &AddsCalling::Pannels_Banner, AddsCalling::kPanelBannerLine},
    {"Remove_Banner", &AddsCalling::Remove_Banner, AddsCalling::kRemoveBannerLine},
    {"More_Games", &AddsCalling::More_Games, AddsCalling::kMoreGamesLine},
};

// The info lines logged since the history was last cleared.
std::vector<std::string> InfoLines() {
    // The messages are copied out, so the result stays valid when the history is cleared
    // afterwards.
    std::vector<std::string> lines;
    for (const engine::LogEntry& e : Log::History())
        if (e.level == LogLevel::Info) lines.push_back(e.message);
    return lines;
}

// This has to follow the reporter's wording exactly. The checks that a screen was not logged use
// it too, so change both together.
std::string ScreenLine(std::string_view title) { return "Analytics: screen \"" + std::string(title) + "\""; }

} // namespace

TEST(AdsFacade, EachRequestLogsItsOwnLineFirstAndFailsNothingWithoutAnyWorld) {
    ASSERT_EQ(engine::World::Current(), nullptr);
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.operation);
        Log::ClearHistory();
        EXPECT_NO_THROW(r.call());
        const std::vector<std::string> lines = InfoLines();
        // An assertion rather than an expectation, because front() on an empty vector is
        // undefined. Only the first line is fixed; a request may log more after it.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), r.line);
        // With no networks and no settings the glue behind the facade has nothing to reach.
        EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    }
}

TEST(AdsFacade, RequestsHaveDistinctLines) {
    // Starting j at i + 1 compares each pair once and no row with itself: 28 pairs for 8 rows.
    for (size_t i = 0; i < std::size(kRequests); ++i)
        for (size_t j = i + 1; j < std::size(kRequests); ++j)
            EXPECT_NE(kRequests[i].line, kRequests[j].line) << kRequests[i].operation << " " << kRequests[j].operation;
}

TEST(AdsFacade, SceneEventListsReachEveryRequestByItsName) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Menu");
    engine::GameObject& object = scene.CreateObject("Ads");
    AddsCalling& facade = object.AddComponent<AddsCalling>();
    world.Activate(scene);

    const engine::TypeInfo* type = engine::Registry::Find("AddsCalling");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(engine::Registry::Find<AddsCalling>(), type);
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.operation);
        // The argument kind is part of the lookup, so this finds the form that an event list entry
        // without an argument would use.
        const engine::OperationInfo* op = type->FindOperation(r.operation, engine::ArgKind::None);
        ASSERT_NE(op, nullptr);
        Log::ClearHistory();
        op->Call(facade, engine::Argument{});
        EXPECT_TRUE(Log::Contains(r.line));
        EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    }
}

TEST(AdsFacade, DelayedCallByNameRunsTheRequest) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("House");
    AddsCalling& facade = scene.CreateObject("Ads").AddComponent<AddsCalling>();
    world.Activate(scene);
    Log::ClearHistory();
    ASSERT_TRUE(facade.Invoke("Show_Ads", 0.5f));
    // Twenty frames of 1/60 s make about 0.33 s, short of the 0.5 s delay; the next twenty reach
    // about 0.67 s, past it.
    for (int i = 0; i < 20; ++i) world.Frame(1.0 / 60.0);
    EXPECT_FALSE(Log::Contains(AddsCalling::kInterstitialLine)) << "too early";
    for (int i = 0; i < 20; ++i) world.Frame(1.0 / 60.0);
    EXPECT_TRUE(Log::Contains(AddsCalling::kInterstitialLine));
}

TEST(AdsReporter, ScreenNames) {
    EXPECT_EQ(ScreenHitReporter::LevelStartedScreen(3), "Level Started :3");
    EXPECT_EQ(ScreenHitReporter::LevelStartedScreen(0), "Level Started :0");
    EXPECT_EQ(ScreenHitReporter::kMainMenuScreen, "Purrvale Main Menu");
    EXPECT_EQ(ScreenHitReporter::kWatchVideoScreen, "Watch Video to Unlock level btn clicked");
    EXPECT_EQ(ScreenHitReporter::kRatingScreen, "RU");
    EXPECT_EQ(ScreenHitReporter::kRateUsPopupScreen, "RUR");
}

TEST(AdsReporter, WithoutAReporterScreensAreDroppedQuietly) {
    ASSERT_EQ(ScreenHitReporter::instance.Get(), nullptr);
    Log::ClearHistory();
    EXPECT_NO_THROW(ScreenHitReporter::Report(ScreenHitReporter::kMainMenuScreen));
    EXPECT_NO_THROW(ScreenHitReporter::ReportEvent("menu", "play"));
    EXPECT_FALSE(Log::Contains(ScreenLine(ScreenHitReporter::kMainMenuScreen)));
    // Dropping is quiet but not silent: the two calls leave two info lines between them, and
    // neither may carry the screen text.
    EXPECT_EQ(InfoLines().size(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

TEST(AdsReporter, LiveReporterLogsScreensAndTheFirstOneStays) {
    engine::World world;
    engine::Scene& scene = world.BaseScene();
    ScreenHitReporter& first = scene.CreateObject("Analytics").AddComponent<ScreenHitReporter>();
    ScreenHitReporter& second = scene.CreateObject("Analytics2").AddComponent<ScreenHitReporter>();
    EXPECT_EQ(ScreenHitReporter::instance.Get(), &first);
    (void)second;

    Log::ClearHistory();
    ScreenHitReporter::Report(ScreenHitReporter::LevelStartedScreen(4));
    EXPECT_TRUE(Log::Contains(ScreenLine("Level Started :4")));

    // The rating request reports its screen through the same reporter.
    Log::ClearHistory();
    AddsCalling::Show_Rating();
    EXPECT_TRUE(Log::Contains(AddsCalling::kRatingLine));
    EXPECT_TRUE(Log::Contains(ScreenLine("RU")));

    // Event lists can report a screen with a text argument.
    const engine::OperationInfo* op =
        engine::Registry::Find<ScreenHitReporter>()->FindOperation("LogScreen", engine::ArgKind::String);
    ASSERT_NE(op, nullptr);
    engine::Argument title;
    title.kind = engine::ArgKind::String;
    title.stringValue = "RUR";
    Log::ClearHistory();
    op->Call(first, title);
    EXPECT_TRUE(Log::Contains(ScreenLine("RUR")));

    // Once the reporter is gone, reports fall back to dropping instead of reaching a dead object.
    world.Destroy(&first.GetGameObject());
    // The reporter is destroyed through its object, and the world runs two frames before the next
    // report is tried.
    world.Frame(1.0 / 60.0);
    world.Frame(1.0 / 60.0);
    Log::ClearHistory();
    ScreenHitReporter::Report("after");
    EXPECT_FALSE(Log::Contains(ScreenLine("after")));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}
