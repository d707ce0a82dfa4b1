// The advertising glue on the shipped base scene and its advertising prefab, with the local test
// networks' fills and load times set per test: which network shows what, from the saved flags.
#include "app/GameSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/InputScript.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdScreens.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/InterstitialAdTest.h"
#include "game/ads/NativeAdTest.h"
#include "game/ads/NetworkAScript.h"
#include "game/ads/ScreenHitReporter.h"
#include "tests/game/progression/HudTestWorld.h"
#include "tests/support/HitServer.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include "game/ads/networks/LocalNetworks.h"
#include "tests/support/RunProgram.h"
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

using game::AdKeys;
using game::AdScreens;
using game::AdSettings;
using game::AddsCalling;

namespace {

namespace fs = std::filesystem;
constexpr double kDt = 1.0 / 60.0;

/// Settings for a test: the shipped identifiers, every network filling at once (0.2 s), short ads.
AdSettings Fast() {
    AdSettings s = AdSettings::Read(PURRVALE_SOURCE_CONTENT);
    for (game::NetworkFill& n : s.networks) n = {1.0f, 0.2f};
    s.interstitialCloseSeconds = 0.5f;
    s.rewardedSeconds = 1.0f;
    s.seed = 16;
    s.analyticsEndpoint.clear();
    return s;
}

AdSettings FillOnly(const std::string& letters) {
    AdSettings s = Fast();
    for (char letter = 'A'; letter <= 'G'; ++letter)
        if (letters.find(letter) == std::string::npos) s.networks[letter - 'A'].fillRate = 0.0f;
    return s;
}

/// The game session on the shipped content with the base scene (and so the advertising object)
/// loaded over an empty scene, so the scene loader opens no splash. `prefs` are what the store holds
/// before the game starts; the glue's set-up rewrites "Show_Ads", "banner" and "AmazonAds".
struct AdRun {
    fs::path data;
    app::GameSession session;
    double time = 0.0;
    std::optional<engine::InputScript> script;

    static app::SessionSettings Settings(const fs::path& data, int width, int height, const fs::path& content) {
        app::SessionSettings s;
        s.contentRoot = content;
        s.dataDir = data;
        s.headless = true;
        s.screenWidth = width;
        s.screenHeight = height;
        return s;
    }

    AdRun(const std::string& name, const AdSettings& ads, const std::map<std::string, int>& prefs = {}, int width = 1920,
          int height = 1080, const fs::path& content = PURRVALE_SOURCE_CONTENT)
        : data(testing_support::FreshFolder("ads-" + name)), session(Settings(data, width, height, content)) {
        AdSettings::Use(ads);
        for (const auto& [key, value] : prefs) session.Prefs().SetInt(key, value);
        engine::Log::ClearHistory();
        EXPECT_TRUE(session.LoadBase());
        engine::Scene& blank = session.World().CreateScene("Blank");
        session.World().Activate(blank);
        session.World().SetActiveScene(blank);
        Frame();
    }
    ~AdRun() { AdSettings::Reset(); }

    void Frame() {
        session.Input().BeginFrame();
        if (script) script->Update(time, session.Input());
        session.Frame(kDt);
        time += kDt;
    }
    void RunFor(double seconds) {
        const double end = time + seconds - 1e-9;
        while (time < end) Frame();
    }
    /// Taps a UI object as a finger would, then lets a few frames run.
    void Tap(const std::string& path) {
        std::string error;
        script = engine::InputScript::Parse(std::to_string(time) + " tap " + path + "\n", "tap", error);
        ASSERT_TRUE(script) << error;
        script->SetUiPointResolver([this](std::string_view p) { return session.Ui().ScreenCentreOf(p); });
        RunFor(0.1);
        script.reset();
    }

    AdScreens& Screens() { return *AdScreens::Live(); }
    game::LocalNetworks& Networks() { return *game::AdNetworkHost::Networks(); }
    int Key(std::string_view key) { return AdKeys::Get(key); }
    void SetKey(std::string_view key, int value) { AdKeys::Set(key, value); }
    /// The networks whose banners are up, in slot order.
    std::vector<std::string> Banners() {
        std::vector<std::string> out;
        for (int slot = 0; slot < static_cast<int>(Screens().Banners.size()); ++slot)
            if (!Screens().BannerNetwork(slot).empty()) out.push_back(Screens().BannerNetwork(slot));
        return out;
    }
    std::size_t Waiting() {
        std::size_t n = 0;
        for (char letter = 'A'; letter <= 'G'; ++letter) n += Networks().Server(letter).Waiting();
        return n;
    }
};

const std::string kClose = "Ads/AdScreens/FullScreen/Close";

} // namespace

TEST(AdGlue, SetUpWritesTheFlagsAndLoadsTheFirstAds) {
    AdRun run("setup", Fast(), {{"Show_Ads", 0}, {"banner", 2}, {"POP", 1}});
    EXPECT_EQ(run.Key(AdKeys::kShowAds), 1) << "rewritten whenever the glue is created";
    EXPECT_EQ(run.Key(AdKeys::kBanner), 1) << "the prefab asks for smart banners";
    EXPECT_EQ(run.Key(AdKeys::kAmazonAds), 0);
    EXPECT_EQ(run.Key(AdKeys::kPak), 0);
    EXPECT_EQ(run.Key(AdKeys::kPop), 1) << "nothing sets it back";
    run.RunFor(0.5);
    ASSERT_NE(game::InterstitialAdTest::Live(), nullptr);
    EXPECT_TRUE(game::InterstitialAdTest::Live()->isLoaded);
    EXPECT_FALSE(run.Screens().FullScreenShowing()) << "set-up shows nothing";
    EXPECT_TRUE(run.Banners().empty());
}

TEST(AdGlue, BeforeThePlayerLeavesTheMenuABreakShowsNothingAndStartsNoLoad) {
    // Network C answers only after a minute: its first interstitial is not loaded yet.
    AdSettings ads = Fast();
    ads.networks['C' - 'A'].loadSeconds = 60.0f;
    AdRun run("first-run", ads);
    run.SetKey(AdKeys::kBanner, 0);  // leave the banner out of it
    ASSERT_EQ(run.Key(AdKeys::kPop), 0);
    run.RunFor(0.5);
    const std::size_t waiting = run.Waiting();
    AddsCalling::Show_Ads();
    AddsCalling::Pannels_Banner();
    run.RunFor(1.0);
    EXPECT_FALSE(run.Screens().FullScreenShowing());
    EXPECT_TRUE(run.Banners().empty());
    EXPECT_EQ(run.Waiting(), waiting) << "a break before pop-ups are allowed asked a network for something";
    EXPECT_EQ(run.Key(AdKeys::kPak), 0);
}

TEST(AdGlue, InterstitialChainFallsThroughToTheFirstNetworkThatHasAnAd) {
    const struct {
        const char* fills;
        const char* shows;
    } cases[] = {
        {"ABCDEFG", "network C"},  // link 1: network C's interstitial
        {"ABDEFG", "network A"},   // C has nothing: its rewarded video is C too, so link 3
        {"BFG", "network F"},      // link 4 prefers F's rewarded video
        {"BG", "network G"},       // then G's rewarded interstitial
        {"B", "network B"},        // and last network B's "rewardedVideo" zone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fills);
        AdRun run(std::string("chain-") + c.fills, FillOnly(c.fills), {{"POP", 1}});
        run.SetKey(AdKeys::kBanner, 0);
        run.RunFor(2.5);  // network B initialises, then loads its zones
        AddsCalling::Show_Ads();
        run.Frame();
        EXPECT_TRUE(run.Screens().FullScreenShowing());
        EXPECT_EQ(run.Screens().FullScreenNetwork(), c.shows);
    }
    // With nothing filled anywhere the chain ends in network B's warning, and nothing shows.
    AdRun none("chain-none", FillOnly(""), {{"POP", 1}});
    none.RunFor(2.5);
    engine::Log::ClearHistory();
    AddsCalling::Show_Ads();
    none.Frame();
    EXPECT_FALSE(none.Screens().FullScreenShowing());
    EXPECT_TRUE(engine::Log::Contains("Unable to show ad. The ad placement zone rewardedVideo is not ready."));
}

TEST(AdGlue, ShowAdsZeroUsesNetworkBsVideoZoneAndAnyOtherValueNothing) {
    AdRun run("show-ads-values", Fast(), {{"POP", 1}});
    run.SetKey(AdKeys::kBanner, 0);
    run.RunFor(2.5);
    run.SetKey(AdKeys::kShowAds, 2);  // a player who bought no advertising
    AddsCalling::Show_Ads();
    run.Frame();
    EXPECT_FALSE(run.Screens().FullScreenShowing());
    run.SetKey(AdKeys::kShowAds, 0);
    AddsCalling::Show_Ads();
    run.Frame();
    EXPECT_EQ(run.Screens().FullScreenNetwork(), "network B");
    EXPECT_EQ(run.Key(AdKeys::kShowAds), 1) << "network B showing an ad writes it back to 1";
}

TEST(AdGlue, CloseButtonAppearsAfterTheDelayAndAClosedAdIsReplaced) {
    AdRun run("close", Fast(), {{"POP", 1}});
    run.SetKey(AdKeys::kBanner, 0);
    run.RunFor(0.5);
    AddsCalling::Show_Ads();
    run.Frame();
    ASSERT_TRUE(run.Screens().FullScreenShowing());
    EXPECT_FALSE(run.Screens().CloseShown());
    run.Tap(kClose);  // not there yet: the tap lands on the ad's backdrop
    EXPECT_TRUE(run.Screens().FullScreenShowing());
    run.RunFor(0.5);
    EXPECT_TRUE(run.Screens().CloseShown());
    run.Tap(kClose);
    EXPECT_FALSE(run.Screens().FullScreenShowing());
    EXPECT_FLOAT_EQ(run.session.World().GetClock().TimeScale(), 1.0f) << "an ad pauses nothing";
    // Showing it started the next load: the next break has an ad again.
    run.RunFor(0.5);
    EXPECT_TRUE(game::InterstitialAdTest::Live()->isLoaded);
}

TEST(AdGlue, RewardedVideoCountsDownAndClosingEarlyIsASkip) {
    const struct {
        double watch;
        const char* result;
    } cases[] = {
        {0.6, "The ad was skipped before reaching the end."},
        {1.2, "The ad was successfully shown."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        AdRun run("rewarded", FillOnly("B"), {{"POP", 1}});
        run.SetKey(AdKeys::kBanner, 0);
        run.SetKey(AdKeys::kShowAds, 0);  // network B's video zone
        run.RunFor(2.5);
        AddsCalling::Show_Ads();
        run.Frame();
        ASSERT_TRUE(run.Screens().FullScreenShowing());
        ASSERT_TRUE(run.Screens().Countdown.Get()->ActiveSelf());
        EXPECT_EQ(run.Screens().CountdownLabel.Get()->text, "Video ends in 1");
        run.RunFor(c.watch);
        engine::Log::ClearHistory();
        run.Tap(kClose);
        EXPECT_FALSE(run.Screens().FullScreenShowing());
        EXPECT_TRUE(engine::Log::Contains(c.result)) << c.result;
    }
}

TEST(AdGlue, StoreEditionUsesOnlyNetworksDEAndFAndNoTopBanner) {
    const struct {
        const char* fills;
        const char* shows;
    } cases[] = {
        {"ABCDEFG", "network D"},  // D's cached interstitial first
        {"ABCEFG", "network E"},   // else the interstitial network E delivered
        {"ABCFG", "network F"},    // else F's rewarded video
    };
    for (const auto& c : cases) {
        for (auto request : {&AddsCalling::Show_Ads, &AddsCalling::Show_Rewarded_Ads}) {
            SCOPED_TRACE(std::string(c.fills) + (request == &AddsCalling::Show_Ads ? " Show_Ads" : " Show_Rewarded_Ads"));
            AdRun run("store", FillOnly(c.fills), {{"POP", 1}});
            run.SetKey(AdKeys::kAmazonAds, 1);
            run.RunFor(4.5);  // network E is configured 2 s after it starts and asked 2 s later
            request();
            run.Frame();
            EXPECT_EQ(run.Screens().FullScreenNetwork(), c.shows);
            run.RunFor(1.0);
            EXPECT_TRUE(run.Banners().empty()) << "the store edition's break put up a top banner";
        }
    }
}

TEST(AdGlue, MoreGamesOpensTheMakersPageOrInTheStoreEditionTheStorePage) {
    AdRun run("more", Fast());
    engine::Log::ClearHistory();
    AddsCalling::More_Games();
    EXPECT_TRUE(engine::Log::Contains("Ads: opening https://purrvale.example.com/more-games"));
    run.SetKey(AdKeys::kAmazonAds, 1);
    engine::Log::ClearHistory();
    AddsCalling::More_Games();
    EXPECT_TRUE(engine::Log::Contains("Ads: opening https://appstore.example.com/apps/details?asin=com.example.purrvale"));
    EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"RU\""));
}

TEST(AdGlue, BannerModesPickTheTopBannerAndAFailedOneIsReplacedByNetworkF) {
    const struct {
        const char* fills;
        int mode;
        std::vector<std::string> banners;
    } cases[] = {
        {"ABCDEFG", 1, {"network C"}},
        {"ABDEFG", 1, {"network F"}},  // network C's banner failed to load
        {"ABCDEFG", 0, {}},            // banner mode 0: never a top banner
        {"ABCDEFG", 2, {}},            // mode 2's banner comes from leaving the menu, not from a break
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fills) + " mode " + std::to_string(c.mode));
        AdRun run("banner", FillOnly(c.fills));
        run.SetKey(AdKeys::kBanner, c.mode);
        AddsCalling::Show_Ads();
        run.RunFor(1.0);
        EXPECT_EQ(run.Banners(), c.banners);
    }
}

TEST(AdGlue, TopBannerSitsAtTheTopCentreClearOfTheHudsButtons) {
    AdRun run("banner-place", Fast(), {}, 1920, 1080, hud_test::MakeContentRoot("ads-banner"));
    engine::Scene* house = run.session.Scenes().LoadScene("HudTest");
    ASSERT_NE(house, nullptr);
    run.SetKey(AdKeys::kBanner, 1);
    AddsCalling::Show_Ads();
    run.RunFor(1.0);
    ASSERT_EQ(run.Banners(), std::vector<std::string>{"network C"});
    const engine::UiRect* banner = run.Screens().Banners[0].Get()->GetComponent<engine::UiRect>();
    const engine::Rect shown = banner->ScreenRect();
    EXPECT_NEAR(shown.x + shown.width / 2, 960.0f, 0.5f);
    EXPECT_NEAR(shown.y + shown.height, 1080.0f, 0.5f);
    for (const char* button : {"HUD/Indicators/PauseBtn", "HUD/Indicators/SkipBtn", "HUD/Controls/JumpBtn", "HUD/Controls/RunBtn"}) {
        SCOPED_TRACE(button);
        engine::GameObject* object = run.session.World().Find(button);
        ASSERT_NE(object, nullptr);
        const engine::Rect r = object->GetComponent<engine::UiRect>()->ScreenRect();
        const bool overlaps = r.x < shown.x + shown.width && shown.x < r.x + r.width && r.y < shown.y + shown.height &&
                              shown.y < r.y + r.height;
        EXPECT_FALSE(overlaps);
    }
}

TEST(AdGlue, PanelRectangleNeedsPopUpsAndSitsAtFiveAndANinthOfTheHeight) {
    // A portrait screen 1920 pixels high: the rectangle's top-left corner is 5 across, 213 down.
    AdRun run("panel", Fast(), {}, 1080, 1920);
    AddsCalling::Pannels_Banner();
    run.RunFor(1.0);
    EXPECT_TRUE(run.Banners().empty()) << "with \"POP\" 0 a panel banner was shown";
    EXPECT_EQ(run.Key(AdKeys::kPak), 0);

    run.SetKey(AdKeys::kPop, 1);
    AddsCalling::Pannels_Banner();
    run.RunFor(1.0);
    ASSERT_EQ(run.Banners(), std::vector<std::string>{"network A"});
    EXPECT_EQ(run.Key(AdKeys::kPak), 1);
    ASSERT_NE(game::NetworkAScript::Live(), nullptr);
    const game::BannerPlacement placement = game::NetworkAScript::Live()->bannerView->Placement();
    EXPECT_EQ(placement.x, 5);
    EXPECT_EQ(placement.y, 213);
    const engine::Rect shown = run.Screens().Banners[0].Get()->GetComponent<engine::UiRect>()->ScreenRect();
    EXPECT_NEAR(shown.x, 5.0f, 0.5f);
    EXPECT_NEAR(shown.y + shown.height, 1920.0f - 213.0f, 0.5f);

    // Removing banners takes it down and clears the flag.
    AddsCalling::Remove_Banner();
    run.Frame();
    EXPECT_TRUE(run.Banners().empty());
    EXPECT_EQ(run.Key(AdKeys::kPak), 0);
}

TEST(AdGlue, NativeAdFillsItsPanelAndAFailureFallsBackToThePanelRectangle) {
    const struct {
        const char* fills;
        bool native;
        std::vector<std::string> banners;
    } cases[] = {
        {"ABCDEFG", true, {}},
        {"ABDEFG", false, {"network A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fills);
        AdRun run("native", FillOnly(c.fills), {{"POP", 1}});
        run.SetKey(AdKeys::kBanner, 0);
        engine::Scene* scene = run.session.Scenes().LoadScene("NativeAdScene");
        ASSERT_NE(scene, nullptr);
        run.RunFor(1.0);
        game::NativeAdTest* native = game::NativeAdTest::Live();
        ASSERT_NE(native, nullptr);
        engine::GameObject* layout = run.session.World().Find("Canvas/Holder/NativeAdPanel/Layout");
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->ActiveSelf(), c.native);
        if (c.native) {
            EXPECT_EQ(native->advertiserName.Get()->text, "Purrvale Studio");
            EXPECT_FALSE(native->socialContext.Get()->text.empty());
        }
        EXPECT_EQ(run.Banners(), c.banners);
    }
}

// ---------------------------------------------------------------- analytics

TEST(AdReporter, HitsGoOutOnlyWithAnEndpointAndWhileAnalyticsAreOn) {
    testing_support::HitServer server;
    const struct {
        bool endpoint;
        bool on;
        uint64_t sent;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint ? "endpoint" : "no endpoint") + (c.on ? ", on" : ", off"));
        AdSettings ads = Fast();
        if (c.endpoint) ads.analyticsEndpoint = server.Endpoint();
        AdRun run("reporter", ads, {{"AnalyticsOff", c.on ? 0 : 1}});
        game::ScreenHitReporter::Report("Level Started :2");
        run.Frame();
        EXPECT_EQ(run.session.Http().GetStats().accepted, c.sent);
        EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Level Started :2\"")) << "the console line is kept";
    }
}

TEST(AdReporter, TheHitsQueryHasTheProtocolsParametersInOrderWithValuesEscaped) {
    AdRun run("query", Fast());
    game::ScreenHitReporter* reporter = game::ScreenHitReporter::instance.Get();
    ASSERT_NE(reporter, nullptr);
    reporter->propertyID = "UA-1";
    reporter->clientID = "0f8b1e2c-3d4a-4b5c-8d6e-7f8091a2b3c4";
    EXPECT_EQ(reporter->HitQuery(false, "Tom & Jerry?=1", {}),
              "v=1&ul=en-us&t=appview&sr=1920x1080&an=1&a=418007352&tid=UA-1&aid=1&cid=0f8b1e2c-3d4a-4b5c-8d6e-7f8091a2b3c4"
              "&_u=.sB&av=1.0&_v=ma1b3&cd=Tom%20%26%20Jerry%3F%3D1&qt=2500&z=185");
    EXPECT_EQ(reporter->HitQuery(true, "menu", "play now"),
              "v=1&ul=en-us&t=event&sr=1920x1080&an=1&a=418007352&tid=UA-1&aid=1&cid=0f8b1e2c-3d4a-4b5c-8d6e-7f8091a2b3c4"
              "&_u=.sB&av=1.0&_v=ma1b3&ec=menu&ea=play%20now&qt=2500&z=185");
}

TEST(AdReporter, AStalledOrDeadEndpointLeavesFrameTimesFlat) {
    // A screen every tenth of a second for five seconds paced like real frames, so the requests'
    // 4 s timeouts fall inside the run, against a server that never answers, one that is gone, and
    // no endpoint at all.
    struct Figures {
        double mean = 0.0, p95 = 0.0, longest = 0.0;
        std::size_t pending = 0;
    };
    auto measure = [](const std::string& endpoint) {
        AdSettings ads = Fast();
        ads.analyticsEndpoint = endpoint;
        AdRun run("frames", ads);
        Figures f;
        const int frames = 300;
        std::vector<double> times;
        for (int i = 0; i < frames; ++i) {
            if (i % 6 == 0) game::ScreenHitReporter::Report("Level Started :1");
            const auto before = std::chrono::steady_clock::now();
            run.Frame();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            f.mean += ms / frames;
            f.longest = std::max(f.longest, ms);
            times.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        f.pending = run.session.Http().Pending();
        std::sort(times.begin(), times.end());
        f.p95 = times[times.size() * 95 / 100];
        return f;
    };
    const Figures none = measure("");
    testing_support::HitServer stalledServer;
    stalledServer.SetStalling(true);
    const Figures stalled = measure(stalledServer.Endpoint());
    testing_support::HitServer deadServer;
    const std::string dead = deadServer.Endpoint();
    deadServer.Stop();
    const Figures gone = measure(dead);
    std::printf("[   info   ] frame ms, mean / 95th percentile / longest: no endpoint %.3f / %.3f / %.3f, stalled %.3f / "
                "%.3f / %.3f, dead %.3f / %.3f / %.3f\n",
                none.mean, none.p95, none.longest, stalled.mean, stalled.p95, stalled.longest, gone.mean, gone.p95, gone.longest);
    // The machine may stall any single frame (other programs run beside the tests); a request that
    // blocked would show in every frame that sends or finishes one, so the bulk of frames is judged.
    for (const Figures* f : {&stalled, &gone}) {
        EXPECT_LT(f->mean, none.mean + 1.0);
        EXPECT_LT(f->p95, none.p95 + 2.0);
        EXPECT_LT(f->longest, 100.0);
        EXPECT_LE(f->pending, 16u + 2u) << "more requests waiting than the queue holds";
    }
}

TEST(AdGlue, ClosingANativeAdPanelLeavesTheBannerItsModeAsksFor) {
    const struct {
        int mode;
        std::vector<std::string> banners;
    } cases[] = {
        {0, {}},             // banner mode 0: only hidden
        {1, {"network C"}},  // network C's top banner again
        {2, {"network F"}},  // network F's banner displayed again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        AdRun run("native-close", Fast(), {{"POP", 1}});
        run.SetKey(AdKeys::kBanner, c.mode);
        // Leaving the menu loads network F's top banner in mode 2; a panel rectangle is up as well.
        game::AdNetworkHost::F()->LoadBanner(game::BannerSize::Standard, game::BannerAnchor::Top);
        AddsCalling::Pannels_Banner();
        ASSERT_NE(run.session.Scenes().LoadScene("NativeAdScene"), nullptr);
        run.RunFor(1.0);
        game::NativeAdTest* native = game::NativeAdTest::Live();
        ASSERT_NE(native, nullptr);
        native->Teardown();
        run.RunFor(1.0);
        EXPECT_EQ(run.Banners(), c.banners);
        EXPECT_FALSE(run.session.World().Find("Canvas/Holder/NativeAdPanel/Layout")->ActiveSelf());
        EXPECT_EQ(run.Key(AdKeys::kPak), 0) << "the panel rectangle stayed";
    }
}
