// Fans, spinners and curve-driven turntables turned by real frames: the axis each one picks, the
// direction switch, and a turntable whose turn depends on the frame rate.
#include "game/props/Fan.h"
#include "game/props/Rotator.h"
#include "game/props/spin.h"
#include "engine/core/Mathf.h"
#include "tests/game/props/PropsTestWorld.h"
#include <gtest/gtest.h>

using props_test::PropsWorld;
namespace Mathf = engine::Mathf;

namespace {

/// Angle in degrees between the node's rotation and the expected one.
float Off(const engine::Node& node, const glm::quat& expected) { return Mathf::Angle(node.Rotation(), expected); }

/// A fan at a known tilt, so that turning about its own axes differs from turning about the world's.
const glm::quat kTilt = Mathf::Euler(0.0f, 0.0f, 30.0f);

} // namespace

TEST(Fan, TurnsAboutTheFirstAxisSetAtItsSpeedForASecond) {
    struct Case {
        const char* name;
        bool x, y, z, clockWise;
        glm::vec3 expectedLocalTurn; // Euler degrees after one second at 90 degrees per second
    };
    const Case cases[] = {
        {"x alone", true, false, false, false, {90, 0, 0}},
        {"x and z: x wins", true, false, true, false, {90, 0, 0}},
        {"y and z: y wins", false, true, true, false, {0, 90, 0}},
        {"z alone", false, false, true, false, {0, 0, 90}},
        {"y clockwise: the negative sense", false, true, false, true, {0, -90, 0}},
        {"no axis: still", false, false, false, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        PropsWorld w;
        engine::GameObject& blades = w.Object("Blades");
        blades.GetNode().SetRotation(kTilt);
        auto& fan = blades.AddComponent<game::Fan>();
        fan.speed = 90.0f;
        fan.x = c.x, fan.y = c.y, fan.z = c.z, fan.Clock_Wise = c.clockWise;
        w.Step(); // start
        const glm::quat before = blades.GetNode().Rotation();
        w.Step(60); // one second
        const glm::quat expected = before * Mathf::Euler(c.expectedLocalTurn);
        EXPECT_LT(Off(blades.GetNode(), expected), 0.1f) << c.name;
    }
}

TEST(Fan, ChangeRotationReversesAtOnceAndTwiceRestoresTheFirstDirection) {
    PropsWorld w;
    engine::GameObject& blades = w.Object("Blades");
    auto& fan = blades.AddComponent<game::Fan>();
    fan.speed = 60.0f;
    fan.y = true;
    w.Step();
    ASSERT_EQ(fan.c, 1);
    const auto heading = [&] { return blades.GetNode().EulerAngles().y; };

    const float before = heading();
    w.Step(30); // half a second forwards
    EXPECT_NEAR(heading() - before, 30.0f, 0.05f);
    fan.Change_Rotation();
    EXPECT_EQ(fan.c, -1);
    EXPECT_TRUE(fan.Clock_Wise);
    w.Step(30);
    EXPECT_NEAR(heading(), before, 0.05f) << "half a second backwards undoes it";
    fan.Change_Rotation();
    EXPECT_EQ(fan.c, 1);
    EXPECT_FALSE(fan.Clock_Wise);
    w.Step(30);
    EXPECT_NEAR(heading() - before, 30.0f, 0.05f);
}

TEST(Spin, TurnsAboutItsOwnUpAxisAtItsRate) {
    PropsWorld w;
    engine::GameObject& mobile = w.Object("Mobile");
    mobile.GetNode().SetRotation(kTilt);
    mobile.AddComponent<game::spin>().RotationSpeed = -45.0f;
    w.Step();
    const glm::quat before = mobile.GetNode().Rotation();
    w.Step(120);
    EXPECT_LT(Off(mobile.GetNode(), before * Mathf::Euler(0.0f, -90.0f, 0.0f)), 0.1f);
}

TEST(Rotator, AddsTheCurveTimesSpeedEveryFrameSoItsRateFollowsTheFrameRateAndItStaysLevel) {
    for (const double frame : {1.0 / 60.0, 1.0 / 30.0}) {
        PropsWorld w;
        w.frame = frame;
        engine::GameObject& table = w.Object("Turntable");
        table.GetNode().SetRotation(Mathf::Euler(20.0f, 10.0f, 5.0f)); // pitch and roll are dropped
        auto& rotator = table.AddComponent<game::Rotator>();
        rotator.curve = engine::AnimationCurve::Constant(0.0f, 100.0f, 1.0f);
        rotator.speed = 2.0f;
        const int frames = 20;
        w.Step(frames);
        const float expectedHeading = 10.0f + 2.0f * frames;
        EXPECT_LT(Off(table.GetNode(), Mathf::Euler(0.0f, expectedHeading, 0.0f)), 0.05f) << "frame " << frame;
        EXPECT_NEAR(rotator.time, frames * frame, 1e-4) << "time counts seconds, not frames";
    }
}
