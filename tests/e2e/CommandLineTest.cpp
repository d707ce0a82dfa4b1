/*
 * Runs the program with different arguments and checks its exit code and what it prints. Code 0 is
 * success, 2 is expected when the arguments or the input script are rejected, and 1 when content
 * fails to load or validate. Tests that need files of their own write them to a folder first and
 * match messages by file name, so the folder's full path does not matter.
 */
#include "tests/support/RunProgram.h"
#include <fstream>
#include <gtest/gtest.h>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

// A new flag is not covered until it is added to this list; the loop looks for the names, not for
// their descriptions.
TEST(CommandLine, HelpDescribesEveryFlag) {
    auto r = RunPurrvale({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag : {"--headless", "--frames", "--seconds", "--dt", "--data-dir", "--scene", "--input", "--screen",
                             "--safe-area", "--validate", "--screenshot", "--trace", "--generate-colliders", "--remove-colliders",
                             "--render-scale"})
        EXPECT_TRUE(r.Has(flag)) << flag;
}

TEST(CommandLine, BadFlagsFailWithOneLineNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Several cases break one rule each: the first safe area has three numbers instead of four,
    // the second has four but one is negative, and the render scales 2 and 0.25 fall on either
    // side of the range 0.5 to 1.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--headless", "--frames", "ten"}, "--frames: \"ten\" is not a whole number of frames"},
        {{"--headless", "--dt", "-1"}, "--dt: \"-1\" is not a frame time"},
        {{"--headless", "--screen", "big"}, "--screen: \"big\" is not a size like 1920x1080"},
        {{"--headless", "--safe-area", "90,0,90"}, "--safe-area: \"90,0,90\" is not four pixel counts like 90,0,90,40 (left,top,right,bottom)"},
        {{"--headless", "--safe-area", "90,0,-5,40"}, "--safe-area: \"90,0,-5,40\" is not four pixel counts like 90,0,90,40 (left,top,right,bottom)"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--render-scale", "2"}, "--render-scale: \"2\" is neither a scale from 0.5 to 1 nor auto"},
        {{"--headless", "--render-scale", "0.25"}, "--render-scale: \"0.25\" is neither a scale from 0.5 to 1 nor auto"},
        {{"--headless", "--render-scale", "fast"}, "--render-scale: \"fast\" is neither a scale from 0.5 to 1 nor auto"},
        {{"--headless", "--frames", "1", "--seconds", "2"}, "--frames and --seconds cannot be used together"},
        {{"--headless", "--input", "/nonexistent/script.txt"}, "--input: /nonexistent/script.txt: no such file"},
    };
    for (const Case& c : cases) {
        auto r = RunPurrvale(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        // Searches for the message as a part of the error text, so anything printed around it does
        // not fail the case.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << r.err;
    }
}

TEST(CommandLine, BadInputScriptNamesTheLine) {
    auto dir = FreshFolder("badscript");
    std::ofstream(dir / "script.txt") << "# walk\n0.5 axis Vertical 1\n1.0 jump\n";
    auto r = RunPurrvale({"--headless", "--data-dir", (dir / "data").string(), "--input", (dir / "script.txt").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("script.txt:3: unknown command 'jump'"), std::string::npos) << r.err;
}

TEST(CommandLine, ValidateReportsBadFilesAndExitsOne) {
    auto dir = FreshFolder("validate");
    std::ofstream(dir / "Good.json") << R"({"objects": [{"name": "A"}]})";
    std::ofstream(dir / "Bad.json") << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
    auto good = RunPurrvale({"--validate", (dir / "Good.json").string()});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    // Good.json has just passed alone, so the exit code 1 here comes from Bad.json: one bad file
    // fails the whole call.
    auto bad = RunPurrvale({"--validate", (dir / "Good.json").string(), (dir / "Bad.json").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("Bad.json: A: unknown component type \"NoSuchThing\""), std::string::npos) << bad.err;
    auto shipped = RunPurrvale({"--validate"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.out << shipped.err;
}

TEST(CommandLine, HeadlessRunTracesObjectsAndReportsMissingScenes) {
    auto dir = FreshFolder("headless");
    // The first run has no --frames or --seconds, so the quit at 0.5 is what ends it.
    std::ofstream(dir / "script.txt") << "0.1 axis Vertical 1\n0.5 quit\n";
    auto r = RunPurrvale({"--headless", "--data-dir", (dir / "data").string(), "--input", (dir / "script.txt").string(),
                          "--content", PURRVALE_TEST_DATA "/e2e-content", "--scene", "Plain", "--trace", "Pets/Other,Pets/Other/Cushion"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Has("[trace] ")) << r.out;
    EXPECT_TRUE(r.Has("Pets/Other 5.000 0.000 0.000")) << r.out;
    EXPECT_TRUE(r.Has("Pets/Other/Cushion 5.000 0.200 0.000")) << r.out;
    // Two frames bound this run, which has no input script to quit it.
    auto missing = RunPurrvale({"--headless", "--frames", "2", "--data-dir", (dir / "data").string(), "--content",
                                PURRVALE_TEST_DATA "/e2e-content", "--scene", "NoSuchScene"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.Has("[error] scenes/NoSuchScene.json: cannot be read")) << missing.out;
}
