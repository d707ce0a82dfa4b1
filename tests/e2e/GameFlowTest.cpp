// The shipped program from its start: the base scene opens the splash, the menu follows, and its
// buttons are pressed as a player would.
#include "tests/support/RunProgram.h"
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

/// The run's output up to the first line containing `marker` (all of it when there is none).
std::string Before(const std::string& out, const std::string& marker) {
    const size_t at = out.find(marker);
    return at == std::string::npos ? out : out.substr(0, at);
}

int CountLines(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

} // namespace

TEST(GameFlow, StartGoesThroughTheSplashToTheMenuAndPlayOpensLevelSelection) {
    auto dir = FreshFolder("flow-play");
    std::ofstream(dir / "play.txt") << "# the menu is up 4 s after the start\n"
                                       "5.0 tap Canvas/Panel/Play\n"
                                       "6.5 quit\n";
    auto r = RunPurrvale({"--headless", "--input", (dir / "play.txt").string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const size_t menu = r.out.find("[info] Scene \"Menu\" loaded");
    ASSERT_NE(menu, std::string::npos) << r.out;
    const size_t report = r.out.find("[info] Analytics: screen \"Purrvale Main Menu\"");
    ASSERT_NE(report, std::string::npos) << r.out;
    // Level selection is loaded after the tap (or, while that scene is missing, the load says so).
    const size_t level = r.out.find("Scene \"LevelSelection\"");
    ASSERT_NE(level, std::string::npos) << "Play did not load level selection:\n" << r.out;
    EXPECT_GT(level, std::max(menu, report));
    const std::string beforePlay = Before(r.out, "Scene \"LevelSelection\"");
    EXPECT_EQ(beforePlay.find("[warning]"), std::string::npos) << beforePlay;
    EXPECT_EQ(beforePlay.find("[error]"), std::string::npos) << beforePlay;
}

TEST(GameFlow, ExitEndsTheRun) {
    auto dir = FreshFolder("flow-exit");
    std::ofstream(dir / "exit.txt") << "5.0 tap Canvas/Panel/Exit\n";
    auto r = RunPurrvale({"--headless", "--seconds", "30", "--trace", "SceneLoader", "--input",
                          (dir / "exit.txt").string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Has("[info] Quit requested")) << r.out;
    // One trace line a second: the run ended soon after the tap, not at 30 s.
    const int seconds = CountLines(r.out, "[trace]");
    EXPECT_GE(seconds, 5);
    EXPECT_LE(seconds, 6) << r.out;
}
