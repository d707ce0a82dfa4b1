// The shipped program in a real window on a private X server, as a player starts it: it draws, ends
// on time and exits 0. In the sanitizer builds this is the run that shows whether a windowed session
// (GL driver, window system and audio libraries loaded) ends with no error or leak report.
#include "tests/support/RunProgram.h"
#include "tests/support/VirtualDisplay.h"
#include <filesystem>
#include <gtest/gtest.h>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;
using testing_support::VirtualDisplay;
namespace fs = std::filesystem;

TEST(WindowedRun, DrawsAndEndsCleanWithNothingReported) {
    VirtualDisplay display;
    if (!display.Running()) GTEST_SKIP() << "no X server for a windowed run: " << display.Problem();
    auto dir = FreshFolder("windowed");
    const fs::path shot = dir / "last.png";
    // An empty SDL_AUDIODRIVER is SDL's own choice of audio, as in a player's run.
    auto run = RunPurrvale({"--seconds", "3", "--data-dir", (dir / "data").string(), "--screenshot", shot.string()},
                           180, {{"DISPLAY", display.Name()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", ""}});
    const std::string tail = run.err.substr(run.err.size() > 6000 ? run.err.size() - 6000 : 0);
    EXPECT_EQ(run.exitCode, 0) << tail;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << tail;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << tail;
    ASSERT_TRUE(fs::exists(shot)) << run.out << tail;
    EXPECT_GT(fs::file_size(shot), 1000u);
}
