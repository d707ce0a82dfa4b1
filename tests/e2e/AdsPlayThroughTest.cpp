// The advertisements and the analytics of the shipped program, run headless as a player plays:
// interstitials closed by their button, and the hits a local server receives.
#include "tests/support/HitServer.h"
#include "tests/e2e/ProgramOutput.h"
#include "tests/support/RunProgram.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

using testing_support::FreshFolder;
using testing_support::HitServer;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;
using testing_support::ExpectInOrder;

namespace {

namespace fs = std::filesystem;

/// A copy of the shipped content whose build settings `change` edits.
fs::path ContentWith(const std::string& name, const std::function<void(nlohmann::json&)>& change) {
    const fs::path root = FreshFolder("ads-content-" + name);
    fs::copy(PURRVALE_SOURCE_CONTENT, root / "content", fs::copy_options::recursive);
    const fs::path file = root / "content" / "settings.json";
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(file), nullptr, true, /*ignore_comments=*/true);
    change(settings);
    std::ofstream(file) << settings.dump(2);
    return root / "content";
}

std::string Script(std::initializer_list<std::pair<double, std::string>> lines) {
    std::ostringstream out;
    for (const auto& [at, command] : lines) out << at << ' ' << command << '\n';
    return out.str();
}

struct TimedRun {
    ProgramResult result;
    double seconds = 0.0;  // wall time
};

TimedRun Play(const fs::path& dir, const fs::path& content, const std::string& script, double gameSeconds,
         const testing_support::Environment& environment = {}) {
    static int n = 0;
    const fs::path file = dir / ("script" + std::to_string(n++) + ".txt");
    std::ofstream(file) << script;
    std::ostringstream length;
    length << gameSeconds;
    const auto start = std::chrono::steady_clock::now();
    TimedRun run;
    run.result = RunPurrvale({"--headless", "--dt", "0.05", "--seconds", length.str(), "--input", file.string(), "--content",
                              content.string(), "--data-dir", (dir / "data").string()},
                             120, environment);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

bool HasErrors(const std::string& out) { return out.find("\n[error]") != std::string::npos || out.rfind("[error]", 0) == 0; }

const std::string kMenuPlay = "Canvas/Panel/Play";
const std::string kLevel0 = "Canvas/Levels/Grid/Level0/Button";
const std::string kClose = "Ads/AdScreens/FullScreen/Close";

// Menu, level selection, the pet store: two screens reported on the way.
const std::string kToTheStore = Script({{5.0, "tap " + kMenuPlay}, {7.0, "tap " + kLevel0}, {9.0, "quit"}});

} // namespace

TEST(AdsPlayThrough, FirstStartToALevelEndShowsInterstitialsThatTheirCloseButtonsDismiss) {
    // Every network fills, so each break has its ad; the close button comes after 3 s.
    const fs::path dir = FreshFolder("ads-play");
    const fs::path content = ContentWith("play", [](nlohmann::json& s) {
        for (auto& n : s["advertising"]["networks"]) n["fillRate"] = 1.0;
        s["advertising"]["seed"] = 7;
    });
    const std::string script = Script({
        {5.0, "tap " + kMenuPlay},
        {7.0, "tap " + kLevel0},  // the level starts: an interstitial covers the store
        {8.5, "tap Canvas/Opening/ShopButton"},  // under the ad: nothing happens
        {10.5, "tap " + kClose},
        {12.0, "tap Canvas/Opening/ShopButton"},
        {13.0, "tap Canvas/Browse/NextButton"},
        {14.0, "tap Canvas/Browse/SelectButton"},
        {16.5, "tap Canvas/LevelCompletePanel/Card/Face/NextLevelButton"},
        {20.0, "tap HUD/GuidePanel/Box/Buttons/OkBtn"},
        {21.0, "tap HUD/InfoPanel/Box/Buttons/GoBtn"},
        {21.5, "tap StoryUI/SkipBtn"},  // the level's opening cut-scene
        // Level 1's 120 s run out: the mission fails and the break's interstitial covers the panel.
        {146.0, "tap " + kClose},
        {148.0, "tap HUD/FailedPanel/Box/Buttons/RestartBtn"},
        {152.0, "quit"},
    });
    const TimedRun run = Play(dir, content, script, 170, {{"PURRVALE_NO_ADS", "0"}});
    const std::string& out = run.result.out;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_FALSE(HasErrors(out)) << out;
    ExpectInOrder(out, {"[info] Scene \"LevelSelection\" loaded", "[info] Ads: interstitial requested",
                        "[info] Ads: network C interstitial", "[info] Scene \"PetShop\" loaded",
                        "[info] Ads: full-screen ad closed", "[info] FishFeast Activity Start",
                        "[info] Scene \"BabyHouseScene\" loaded",
                        // the level's end
                        "[info] Ads: interstitial requested", "[info] Ads: network C interstitial",
                        "[info] Native ad loaded.", "[info] Ads: full-screen ad closed",
                        // and play carries on: the restart opens the level again
                        "[info] FishFeast Activity Start", "[info] Scene \"BabyHouseScene\" loaded"});
}

TEST(AdsPlayThrough, AnalyticsHitsReachTheEndpointInOrderWithEveryParameter) {
    HitServer server;
    const fs::path dir = FreshFolder("ads-hits");
    const fs::path content = ContentWith("hits", [&](nlohmann::json& s) {
        s["analytics"]["endpoint"] = server.Endpoint();
        s["analytics"]["propertyID"] = "UA-TEST-1";
    });
    const TimedRun first = Play(dir, content, kToTheStore, 12);
    EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_FALSE(HasErrors(first.result.out)) << first.result.out;
    ASSERT_TRUE(server.WaitFor(2, 2.0));

    std::ifstream idFile(dir / "data" / "install-id");
    std::string cid;
    std::getline(idFile, cid);
    ASSERT_TRUE(std::regex_match(cid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << "the client id is the install's random id: " << cid;
    auto hit = [&](const std::string& escapedTitle) {
        return "/collect?v=1&ul=en-us&t=appview&sr=1920x1080&an=1&a=418007352&tid=UA-TEST-1&aid=1&cid=" + cid +
               "&_u=.sB&av=1.0&_v=ma1b3&cd=" + escapedTitle + "&qt=2500&z=185";
    };
    const std::vector<std::string> expected = {hit("Purrvale%20Main%20Menu"), hit("Level%20Started%20%3A0")};
    EXPECT_EQ(server.Targets(), expected);

    // A later launch of the same install sends the same client id.
    const TimedRun second = Play(dir, content, kToTheStore, 12);
    EXPECT_EQ(second.result.exitCode, 0);
    ASSERT_TRUE(server.WaitFor(4, 2.0));
    EXPECT_EQ(server.Targets()[2], expected[0]);
}

TEST(AdsPlayThrough, AnalyticsTurnedOffInTheMenuOrNoEndpointSendsNothing) {
    HitServer server;
    const fs::path dir = FreshFolder("ads-off");
    const fs::path withEndpoint = ContentWith("off", [&](nlohmann::json& s) { s["analytics"]["endpoint"] = server.Endpoint(); });

    // The player turns analytics off on the menu; the choice holds in the next launch too.
    const TimedRun off = Play(dir, withEndpoint,
                         Script({{4.5, "tap Canvas/Panel/AnalyticsSetting/AnalyticsOn"},
                                 {5.0, "tap " + kMenuPlay},
                                 {7.0, "tap " + kLevel0},
                                 {9.0, "quit"}}),
                         12);
    EXPECT_EQ(off.result.exitCode, 0);
    EXPECT_FALSE(HasErrors(off.result.out)) << off.result.out;
    EXPECT_TRUE(off.result.Has("[info] Analytics turned off"));
    const std::size_t beforeOff = server.Count();  // the menu's own screen may have gone out first
    EXPECT_LE(beforeOff, 1u);
    const TimedRun later = Play(dir, withEndpoint, kToTheStore, 12);
    EXPECT_TRUE(later.result.Has("[info] Analytics: screen \"Level Started :0\"")) << "screens are still logged";
    EXPECT_FALSE(server.WaitFor(beforeOff + 1, 1.0)) << "a hit was sent with analytics off";

    // The shipped settings name no endpoint: nothing goes anywhere, and nothing is said about it.
    const TimedRun shipped = Play(FreshFolder("ads-shipped"), PURRVALE_SOURCE_CONTENT, kToTheStore, 12);
    EXPECT_EQ(shipped.result.exitCode, 0);
    EXPECT_FALSE(shipped.result.Has("Analytics: hits are being dropped"));
    EXPECT_EQ(server.Count(), beforeOff);
}

TEST(AdsPlayThrough, ADeadOrStalledEndpointLetsTheRunEndOnTime) {
    const fs::path baselineDir = FreshFolder("ads-baseline");
    const TimedRun baseline = Play(baselineDir, PURRVALE_SOURCE_CONTENT, kToTheStore, 12);
    ASSERT_EQ(baseline.result.exitCode, 0);
    for (bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "stalled endpoint" : "stopped endpoint");
        HitServer server;
        const fs::path dir = FreshFolder(stalled ? "ads-stalled" : "ads-dead");
        const fs::path content =
            ContentWith(stalled ? "stalled" : "dead", [&](nlohmann::json& s) { s["analytics"]["endpoint"] = server.Endpoint(); });
        if (stalled) server.SetStalling(true);
        else server.Stop();
        const TimedRun run = Play(dir, content, kToTheStore, 12);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_FALSE(HasErrors(run.result.out)) << run.result.out;
        EXPECT_TRUE(run.result.Has("[info] Analytics: screen \"Level Started :0\""));
        // The hits wait up to 4 s for an answer; the run neither waits for them nor slows down.
        EXPECT_LT(run.seconds, baseline.seconds + 1.5) << "baseline " << baseline.seconds << " s";
        std::printf("[   info   ] %s endpoint: run took %.2f s, without an endpoint %.2f s\n", stalled ? "stalled" : "dead",
                    run.seconds, baseline.seconds);
        if (stalled) { EXPECT_GE(server.Count(), 1u) << "the stalled server saw no request at all"; }
    }
}
