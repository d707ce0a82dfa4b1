// The shipped program on the test floor with the walk, run and jump script: the traced cat goes where the controls send it.
#include "tests/support/RunProgram.h"
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <map>
#include <sstream>

TEST(CharacterHeadless, WalkRunJumpScriptMovesTheCatAcrossTheTestFloor) {
    const std::string script = std::string(PURRVALE_TEST_DATA) + "/scripts/walk_run_jump.txt";
    const auto run = testing_support::RunPurrvale(
        {"--headless", "--scene", "TestFloor", "--input", script, "--trace", "Cat", "--data-dir",
         testing_support::FreshFolder("character-headless").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.Has("[warning]")) << run.out;
    EXPECT_FALSE(run.Has("[error]")) << run.out;

    // "[trace] TIME Cat X Y Z", once a second.
    std::map<int, glm::vec3> at;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string tag, name;
        double t;
        glm::vec3 p;
        if (in >> tag >> t >> name >> p.x >> p.y >> p.z && tag == "[trace]" && name == "Cat") at[static_cast<int>(t + 0.5)] = p;
    }
    ASSERT_TRUE(at.count(2) && at.count(4) && at.count(6) && at.count(8) && at.count(9)) << run.out;
    EXPECT_NEAR(at[2].z - at[1].z, 0.5f, 0.02f) << "walking";
    EXPECT_NEAR(at[4].z - at[3].z, 1.0f, 0.02f) << "running";
    EXPECT_NEAR(at[4].x, 0.0f, 1e-3f);
    EXPECT_GT(at[5].x, 0.3f) << "veered right";
    EXPECT_GT(at[6].y, 0.5f) << "near the top of the jump, 0.3 s after it";
    EXPECT_NEAR(at[7].y, 0.0f, 1e-3f) << "landed on the floor";
    EXPECT_NEAR(glm::length(at[9] - at[8]), 0.0f, 1e-3f) << "stick released: standing";
}
