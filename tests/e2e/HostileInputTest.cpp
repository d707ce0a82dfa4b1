// The shipped program given input a careless or hostile hand could give it: odd flags, a folder that
// is not content, saved data that is not a file, scripts that end on a tap. It never crashes or hangs,
// and never reports a failure as success.
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;
namespace fs = std::filesystem;

// The same missing folder is given to a normal run and to validation. Both must exit with 1, and
// each is also checked for its own message, so an exit for some other reason does not pass.
TEST(HostileInput, AFolderWithoutABaseSceneIsAnErrorNotAnEmptyRun) {
    auto dir = FreshFolder("hostile-content");
    auto run = RunPurrvale({"--headless", "--frames", "5", "--data-dir", (dir / "data").string(), "--content",
                            (dir / "nonexistent").string()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(run.Has("[error] No base scene")) << run.out;

    auto validate = RunPurrvale({"--validate", "--content", (dir / "nonexistent").string()});
    EXPECT_EQ(validate.exitCode, 1) << validate.out << validate.err;
    EXPECT_NE(validate.err.find("is not a content folder"), std::string::npos) << validate.err;
}

TEST(HostileInput, BadContentIsReportedInFullAndNeverFatal) {
    auto dir = FreshFolder("hostile-validate");
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Huge.json", R"({"objects": [{"name": "A", "position": [0, 1e309, 0]}]})", "Huge.json: line 1, column 44: number overflow"},
        {"Wrapped.json", R"({"objects": [{"name": "A", "layer": 4294967296}]})", "Wrapped.json: \"layer\": the number 4294967296"},
        {"Nul.json", R"({"objects": [{"name": "Ca\u0000t", "components": [{"type": "Nope"}]}]})",
         "Nul.json: Ca\\x00t: unknown component type \"Nope\""},
        {"Forced.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [{"target": "@A", "operation": "SetActive", "argType": "bool", "argument": "abc"}]}}]}]})",
         "Forced.json: A: Button.onClick: call 0: the argument the text \"abc\" is not a value of kind bool"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the program starts.
        std::ofstream(dir / c.file) << c.text;
        auto run = RunPurrvale({"--validate", (dir / c.file).string()});
        EXPECT_EQ(run.exitCode, 1) << c.file << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.file << "\n" << run.err;
    }
}

TEST(HostileInput, TheLastTapOfAScriptLandsBeforeTheRunEnds) {
    // No quit and no length: the run lasts as long as the script, and the finger lifting off Exit at
    // its end is a press of Exit.
    auto dir = FreshFolder("hostile-last-tap");
    std::ofstream(dir / "exit.txt") << "5.0 tap Canvas/Panel/Exit\n";
    auto run = RunPurrvale({"--headless", "--input", (dir / "exit.txt").string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The exit code alone would not prove the press, since a script that simply ran out could also
    // end with 0; this log line does.
    EXPECT_TRUE(run.Has("[info] Quit requested")) << run.out;
}

TEST(HostileInput, FlagsAHeadlessRunCannotHonourAreSaidSo) {
    auto dir = FreshFolder("hostile-flags");
    // The folder really exists, so the refusal is about its kind and not about a missing path.
    fs::create_directories(dir / "scripts");
    auto folder = RunPurrvale({"--headless", "--input", (dir / "scripts").string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("not a file"), std::string::npos) << folder.err;

    auto shot = RunPurrvale({"--headless", "--frames", "2", "--screenshot", (dir / "shot.png").string(), "--data-dir",
                             (dir / "data").string()});
    // Unlike the folder given as a script, which ends with 2, an unusable screenshot request only
    // earns a message and the run still succeeds.
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    EXPECT_NE(shot.err.find("--screenshot: a headless run draws nothing"), std::string::npos) << shot.err;

    // A run far longer than any frame count: clamped with a word, not overflowed into a negative count.
    std::ofstream(dir / "quit.txt") << "0.5 quit\n";
    // At 1/60 s a frame, 1e308 s comes to 6e309 frames, which is past even a double's range. The
    // quit at 0.5 s, about 30 frames in, is what ends the run.
    auto endless = RunPurrvale({"--headless", "--seconds", "1e308", "--input", (dir / "quit.txt").string(), "--data-dir",
                                (dir / "data").string()});
    EXPECT_EQ(endless.exitCode, 0) << endless.err;
    EXPECT_NE(endless.err.find("--seconds: 1e+308 s at 0.0166667 s a frame is more than"), std::string::npos) << endless.err;
}

TEST(HostileInput, AHeadlessRunNeverOpensTheBrowser) {
    auto dir = FreshFolder("hostile-browser");
    std::ofstream(dir / "privacy.txt") << "5.0 tap Canvas/Panel/Settings/Privacy\n5.5 quit\n";
    auto run = RunPurrvale({"--headless", "--input", (dir / "privacy.txt").string(), "--data-dir", (dir / "data").string()},
                           60, {{"BROWSER", "false"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Only the start of the address is matched, so the page can move without changing this test.
    EXPECT_TRUE(run.Has("[info] not opening \"https://")) << run.out;
}

TEST(HostileInput, SavedDataThatIsNotAFileIsSetAsideAndTheGameStarts) {
    auto dir = FreshFolder("hostile-prefs");
    fs::create_directories(dir / "pipe");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // program that simply opened it would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe" / "prefs.json").c_str(), 0600), 0);
    fs::create_directories(dir / "device");
    // This one opens at once but never reaches an end of file, so reading it whole would never
    // finish.
    fs::create_symlink("/dev/zero", dir / "device" / "prefs.json");
    for (const char* data : {"pipe", "device"}) {
        auto run = RunPurrvale({"--headless", "--frames", "3", "--data-dir", (dir / data).string()}, 90);
        EXPECT_EQ(run.exitCode, 0) << data << "\n" << run.err;
        EXPECT_TRUE(run.Has("prefs.json: it is not a regular file")) << data << "\n" << run.out;
        // is_regular_file follows symbolic links, so a link still pointing at the device fails
        // here; prefs.json itself must have been replaced.
        EXPECT_TRUE(fs::is_regular_file(dir / data / "prefs.json")) << data << ": a readable file took its place";
    }
}
