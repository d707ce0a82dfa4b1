// The shipped program in a real window on a private X server, as a player starts it: it draws, ends
// on time and exits 0. In the sanitizer builds this is the run that shows whether a windowed session
// (GL driver, window system and audio libraries loaded) ends with no error or leak report.
#include "tests/support/RunProgram.h"
#include "tests/support/VirtualDisplay.h"
#include <filesystem>
#include <fstream>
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

TEST(WindowedRun, AScreenshotIsWrittenWhateverEndsTheRunOrTheRunFails) {
    VirtualDisplay display;
    if (!display.Running()) GTEST_SKIP() << "no X server for a windowed run: " << display.Problem();
    auto dir = FreshFolder("windowed-shot");
    std::ofstream(dir / "quit.txt") << "1.0 quit\n";
    std::ofstream(dir / "exit.txt") << "5.0 tap Canvas/Panel/Exit\n";  // the game's own exit button
    std::ofstream(dir / "not-a-folder") << "a file where the screenshot's folder should be\n";
    const struct {
        const char* name;
        const char* script;
        fs::path shot;
        bool written;
    } cases[] = {
        {"script quits", "quit.txt", dir / "quit.png", true},
        {"exit button", "exit.txt", dir / "exit.png", true},
        {"cannot be written", "quit.txt", dir / "not-a-folder" / "shot.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed frame time: the run goes as fast as it draws and its script lands as in a headless run.
        auto run = RunPurrvale({"--dt", "0.05", "--input", (dir / c.script).string(), "--data-dir", (dir / "data").string(),
                                "--screenshot", c.shot.string()},
                               180, {{"DISPLAY", display.Name()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}});
        const std::string tail = run.err.substr(run.err.size() > 6000 ? run.err.size() - 6000 : 0);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << tail;
        if (c.written) {
            EXPECT_EQ(run.exitCode, 0) << tail;
            ASSERT_TRUE(fs::exists(c.shot)) << run.out << tail;
            EXPECT_GT(fs::file_size(c.shot), 1000u);
        } else {
            EXPECT_EQ(run.exitCode, 1) << tail;
            EXPECT_NE(run.err.find("purrvale: --screenshot: cannot write \"" + c.shot.string() + "\""), std::string::npos) << tail;
        }
    }
}
