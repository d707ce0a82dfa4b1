// The shipped program's touch controls and scripted taps, as a player's fingers reach them: orbiting the
// house camera with a drag on the right of the screen, and a tap that lands on something else.
#include "tests/support/RunProgram.h"
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

struct Position {
    double x = 0, y = 0, z = 0;
};

/// "[trace] TIME PATH X Y Z" lines of one object, by whole second.
std::map<int, Position> Trace(const std::string& out, const std::string& path) {
    std::map<int, Position> at;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string tag, name;
        double t;
        Position p;
        if (in >> tag >> t >> name >> p.x >> p.y >> p.z && tag == "[trace]" && name == path) at[static_cast<int>(t + 0.5)] = p;
    }
    return at;
}

/// A headless run of the house at `level` (8 by default: the cat in the hall; the briefing already seen)
/// with `script`, tracing the camera, the cat and `traced`.
testing_support::ProgramResult PlayHouse(const std::string& name, const std::string& script, int level = 8,
                                         const std::string& traced = "") {
    const auto dir = FreshFolder("house-controls-" + name);
    std::filesystem::create_directories(dir / "data");
    const std::string n = std::to_string(level);
    std::ofstream(dir / "data" / "prefs.json")
        << R"({"Activity": )" << n << R"(, "Unlock_level": )" << n << R"(, "Wv": 9, "G": 1, "C": 1, "cat0": 1, "catbought": 0})";
    std::ofstream(dir / "script.txt") << script;
    return RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--input", (dir / "script.txt").string(), "--trace",
                        "Camera,Characters/Cat" + (traced.empty() ? "" : "," + traced), "--data-dir", (dir / "data").string()});
}

} // namespace

TEST(HouseControls, ADragOnTheRightOfTheScreenOrbitsTheCameraRoundTheCat) {
    const std::string start = "0.5 tap HUD/InfoPanel/Box/Buttons/GoBtn\n";
    const auto still = PlayHouse("still", start + "5.0 quit\n");
    // The right third of the 1920 x 1080 screen, clear of the HUD's buttons.
    const auto dragged = PlayHouse("drag", start + "2.0 drag 1500 500 1850 520 1.0\n5.0 quit\n");
    ASSERT_EQ(still.exitCode, 0) << still.err;
    ASSERT_EQ(dragged.exitCode, 0) << dragged.err;
    EXPECT_FALSE(dragged.Has("[warning]")) << dragged.out;
    EXPECT_FALSE(dragged.Has("[error]")) << dragged.out;

    const auto cameraStill = Trace(still.out, "Camera"), cameraDragged = Trace(dragged.out, "Camera");
    const auto cat = Trace(dragged.out, "Characters/Cat");
    ASSERT_TRUE(cameraStill.count(4) && cameraDragged.count(1) && cameraDragged.count(4) && cat.count(4)) << dragged.out;
    const Position before = cameraDragged.at(1), after = cameraDragged.at(4), unmoved = cameraStill.at(4);
    EXPECT_NEAR(before.x, unmoved.x, 1e-3);
    EXPECT_NEAR(before.z, unmoved.z, 1e-3);
    const double swung = std::hypot(after.x - unmoved.x, after.z - unmoved.z);
    EXPECT_GT(swung, 0.5) << "the camera went round the cat";
    // The finger on the right of the screen is not the joystick: the cat stays where it was.
    const Position c = cat.at(4);
    EXPECT_NEAR(c.x, 0.45, 0.01);
    EXPECT_NEAR(c.z, 2.6, 0.01);
}

TEST(HouseControls, ATapThatLandsOnSomethingElseIsReportedWithWhatItHit) {
    const auto dir = FreshFolder("house-controls-covered");
    // The store's select button once its level-complete panel lies over it.
    std::ofstream(dir / "script.txt") << "5.0 tap Canvas/Panel/Play\n"
                                         "7.0 tap Canvas/Levels/Grid/Level0/Button\n"
                                         "10.0 tap Canvas/Opening/ShopButton\n"
                                         "12.0 tap Canvas/Browse/SelectButton\n"
                                         "14.5 tap Canvas/Browse/SelectButton\n"
                                         "15.0 quit\n";
    const auto r = RunPurrvale({"--headless", "--dt", "0.05", "--input", (dir / "script.txt").string(), "--data-dir",
                                (dir / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int warnings = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[warning]", 0) != 0 || line.find(": tap: ") == std::string::npos) continue;
        ++warnings;
        EXPECT_NE(line.find("script.txt:5: tap: 'Canvas/Browse/SelectButton' is not what the finger hits: it lands on "
                            "'Canvas/LevelCompletePanel"),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(warnings, 1) << "only the covered tap is reported\n" << r.out;
}

TEST(HouseControls, TheHouseWalkScriptTakesTheCatFromTheKitchenUpToTheChildrensRoom) {
    const auto dir = FreshFolder("house-controls-walk");
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"Activity": 1, "Unlock_level": 1, "Wv": 2, "G": 1, "C": 1, "cat0": 1})";
    const auto r = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--input",
                                std::string(PURRVALE_TEST_DATA) + "/scripts/house_walk.txt", "--trace", "Characters/Cat",
                                "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.Has("[warning]")) << r.out;
    EXPECT_FALSE(r.Has("[error]")) << r.out;
    const auto cat = Trace(r.out, "Characters/Cat");
    ASSERT_TRUE(cat.count(1) && cat.count(6) && cat.count(9) && cat.count(17) && cat.count(19) && cat.count(21)) << r.out;
    EXPECT_NEAR(cat.at(1).x, 3.0, 0.05) << "still behind the briefing in the kitchen";
    EXPECT_NEAR(cat.at(6).x, 0.5, 0.15) << "in the hall";
    EXPECT_LT(cat.at(9).z, 1.6) << "at the foot of the stairs";
    EXPECT_NEAR(cat.at(17).y, 2.9, 0.05) << "on the landing";
    for (int t : {19, 21}) {
        EXPECT_LT(cat.at(t).x, -1.1) << "in the children's room at " << t << " s";
        EXPECT_NEAR(cat.at(t).y, 2.9, 0.05) << t << " s";
    }
}

TEST(HouseControls, TheCatJumpsOntoTheCoffeeTableAndSwipesTheMugOffIt) {
    // Level 6 starts by the cat bed: once the opening shot is over the cat walks north, hops onto the
    // coffee table, stops short of the mug at its far end and bats it with the E key.
    const std::string cup = "House/LivingRoom/CoffeeTableCup";
    const auto r = PlayHouse("swipe-mug",
                             "0.5 tap HUD/InfoPanel/Box/Buttons/GoBtn\n"
                             "1.0 axis Vertical 1\n"
                             "7.3 press Jump\n"
                             "8.3 axis Vertical 0\n"
                             "9.5 key E\n"
                             "12.0 quit\n",
                             6, cup);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.Has("[error]")) << r.out;
    const auto mug = Trace(r.out, cup), cat = Trace(r.out, "Characters/Cat");
    ASSERT_TRUE(mug.count(9) && mug.count(12) && cat.count(9)) << r.out;
    EXPECT_NEAR(cat.at(9).y, 0.42, 0.02) << "the cat stands on the coffee table";
    EXPECT_NEAR(mug.at(9).y, 0.42, 0.01) << "the mug is still on it before the swipe";
    EXPECT_LT(mug.at(12).y, 0.1) << "the mug is on the floor";
    EXPECT_GT(mug.at(12).z, 4.7) << "off the table's far end, where the paw sent it";
    EXPECT_NEAR(cat.at(12).y, 0.42, 0.02) << "the swipe leaves the cat where it stood";
}
