// The cat's ground locomotion on the test floor, through the real physics, animation and input layers.
#include "engine/ik/GroundFollower.h"
#include "tests/game/character/CharacterTestWorld.h"
#include <vector>

using namespace character_test;
using engine::Input;
using engine::Mathf::kDeg2Rad;
using engine::Mathf::kPi;

namespace {

// Height of the ramp's surface at a given z: zero at z = 1, rising by the tangent of the slope per
// metre, so z = 2.4 gives 1.4 x tan(kRampDegrees). Nothing is clamped, so a z below 1 gives a
// height under the floor.
float RampSurfaceY(float z) { return (z - 1.0f) * std::tan(kRampDegrees * kDeg2Rad); }

} // namespace

// Speed is measured as distance over time on a stretch where the cat already moves steadily.
// Walking halves the stick, so half stick gives 0.25 and should cover 0.5 m in the two measured
// seconds, while running passes the stick through.
TEST(GroundMechanics, WalksAndRunsAtTheDesignedSpeeds) {
    struct Case {
        const char* name;
        bool run;
        float stick;
        float speed;  // m_NoRootMoveSpeedMultiplier (1) x forward amount
    };
    const Case cases[] = {
        {"walk, full stick", false, 1.0f, 0.5f},
        {"walk, half stick", false, 0.5f, 0.25f},
        {"run, full stick", true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        TestFloor t;
        t.Frames(10);
        // A single press is enough for the run to last through all the seconds that follow.
        if (c.run) t.Press(Input::RunButton);
        t.v = c.stick;
        // The "Forward" parameter is damped towards the request, so the first second is left out
        // of the measurement. Measuring from the start would include the slow build-up and give
        // too low a speed.
        t.Seconds(1.0);
        const glm::vec3 from = t.Cat().GetNode().Position();
        t.Seconds(2.0);
        const glm::vec3 to = t.Cat().GetNode().Position();
        EXPECT_NEAR((to.z - from.z) / 2.0f, c.speed, 0.01f) << c.name;
        EXPECT_NEAR(to.x, 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(to.y, 0.0f, 1e-4f) << c.name << ": held on the floor by the probes";
        EXPECT_TRUE(t.Locomotion().m_IsGrounded) << c.name;
        EXPECT_NEAR(t.Anim(t.Cat()).GetFloat("Forward"), c.speed, 1e-3f) << c.name;
        EXPECT_TRUE(t.Anim(t.Cat()).GetCurrentAnimatorStateInfo(0).IsName("Grounded")) << c.name;
    }
}

// The expected rate is (180 + 180 x forward amount) degrees a second, multiplied by the turn
// amount in radians. Walking diagonally gives 270 x 0.785, about 212 degrees a second, and running
// diagonally 307 x 0.785, about 241, because the forward part is then 0.7071, that of a
// unit-length diagonal, instead of 0.5.
TEST(GroundMechanics, TurnsAtTheStationaryOrMovingRateTimesTheTurnAmount) {
    struct Case {
        const char* name;
        bool run;
        float h, v;
        float degreesPerSecond;
    };
    const float quarter = kPi / 2.0f, eighth = kPi / 4.0f;
    const Case cases[] = {
        {"standing, stick right", false, 1, 0, 180.0f * quarter},     // about 283 degrees a second
        {"standing, stick left", false, -1, 0, -180.0f * quarter},
        {"stick back: half a turn, forward clamped", false, 0, -1, 180.0f * kPi},
        {"walking diagonal", false, 1, 1, (180.0f + 180.0f * 0.5f) * eighth},
        {"running diagonal", true, 1, 1, (180.0f + 180.0f * 0.70710678f) * eighth},
    };
    for (const Case& c : cases) {
        TestFloor t;
        t.Frames(10);
        if (c.run) t.Press(Input::RunButton);
        const float before = Yaw(t.Cat().GetNode());
        t.h = c.h;
        t.v = c.v;
        t.Frame();
        EXPECT_NEAR(Yaw(t.Cat().GetNode()) - before, c.degreesPerSecond * static_cast<float>(kFrame), 1e-3f) << c.name;
        // Only the ratio of the two stick axes sets the angle, so halving the stick for walking
        // leaves a diagonal at pi/4. Straight back is atan2(0, -1) = pi, which is why that case
        // expects 180 x pi degrees a second.
        EXPECT_NEAR(t.Locomotion().m_TurnAmount, std::atan2(c.h, c.v), 1e-5f) << c.name << ": radians, not degrees";
    }
}

// One jump is followed from take-off to landing. The probe lengths, animator values and follower
// weight are checked in each airborne frame, and the apex is compared with the ballistic height at
// the end.
TEST(GroundMechanics, JumpTakesOffAndTheProbesShortenWhileRisingAndRecoverWhenFalling) {
    TestFloor t;
    // The cat has to be settled on the floor first, because a jump is accepted only from the
    // grounded state.
    t.Frames(20);
    game::GroundMechanics& gm = t.Locomotion();
    engine::Rigidbody& body = t.Body(t.Cat());
    engine::Animator& anim = t.Anim(t.Cat());
    auto* ik = gm.m_GroundIK.Get();
    ASSERT_TRUE(ik) << "the cat's quadruped ground follower";

    // Press runs a frame itself, so the checks right below already see the result of the take-off.
    t.Press(Input::JumpButton);
    // The take-off frame.
    EXPECT_FALSE(gm.m_IsGrounded);
    // With both lengths at zero the probes cannot find the floor the cat is just leaving and
    // ground it again at once.
    EXPECT_FLOAT_EQ(gm.m_GroundCheckDistance, 0.0f);
    EXPECT_FLOAT_EQ(gm.m_GroundCheckDistanceOffset, 0.0f);
    EXPECT_FLOAT_EQ(body.Velocity().y, gm.m_JumpPower);
    // The height lock must be lifted for the upward velocity to move the body, while the rotation
    // stays locked during the jump.
    EXPECT_FALSE(engine::HasAll(body.constraints, engine::RigidbodyConstraints::FreezePositionY));
    EXPECT_TRUE(engine::HasAll(body.constraints, engine::RigidbodyConstraints::FreezeRotation));
    EXPECT_FLOAT_EQ(ik->weight, 1.0f) << "set towards 1 by this frame's ground check";

    float apex = 0.0f, lastWeight = ik->weight;
    int frames = 0, risingFrames = 0, fallingFrames = 0;
    bool sawAirborneState = false;
    // The limit of 200 frames turns a jump that never lands into a failure of the assertion after
    // the loop instead of an endless test.
    for (; frames < 200; ++frames) {
        t.Frame();
        // The landing frame leaves before the airborne checks, since the probe lengths and
        // "OnGround" follow other rules from then on.
        if (gm.m_IsGrounded) break;
        const float vy = body.Velocity().y;
        apex = std::max(apex, t.Cat().GetNode().Position().y);
        // A vertical speed of exactly zero counts as rising and so still expects the short probes.
        if (vy >= 0.0f) {
            ++risingFrames;
            EXPECT_FLOAT_EQ(gm.m_GroundCheckDistance, 0.01f) << "frame " << frames;
            EXPECT_FLOAT_EQ(gm.m_GroundCheckDistanceOffset, 0.01f) << "frame " << frames;
        } else {
            ++fallingFrames;
            EXPECT_FLOAT_EQ(gm.m_GroundCheckDistance, 0.2f) << "frame " << frames;
            EXPECT_FLOAT_EQ(gm.m_GroundCheckDistanceOffset, 0.1f) << "frame " << frames;
        }
        EXPECT_FALSE(anim.GetBool("OnGround"));
        EXPECT_FLOAT_EQ(anim.GetFloat("JumpHeight"), vy) << "undamped vertical speed";
        // The weight drops by 10 x frame time, one sixth at 60 frames a second, and stops at 0.1:
        // 1, 0.833, 0.667, 0.5, 0.333, 0.167, 0.1. Each step starts from the weight actually read
        // in the frame before, so rounding does not add up over the flight.
        EXPECT_NEAR(ik->weight, std::max(0.1f, lastWeight - 10.0f * static_cast<float>(kFrame)), 1e-5f) << "frame " << frames;
        lastWeight = ik->weight;
        // Seeing the state once is enough, because the animator may need some frames to get from
        // "Grounded" to "Airborne".
        sawAirborneState = sawAirborneState || anim.GetCurrentAnimatorStateInfo(0).IsName("Airborne");
    }
    ASSERT_TRUE(gm.m_IsGrounded) << "landed";
    EXPECT_FLOAT_EQ(body.Velocity().y, 0.0f) << "the landing frame's root-motion step drops the fall speed";
    // These counts prove that both branches of the loop really ran. Without them a flight that
    // skipped one phase would pass with its checks never executed.
    EXPECT_GT(risingFrames, 12);
    EXPECT_GT(fallingFrames, 12);
    EXPECT_TRUE(sawAirborneState);
    // Twice the world's gravity in the air: v^2 / (2 x 2 x 9.81), less the v x DT / 2 that stepping the
    // flight in 0.02 s steps (velocity first, then position) takes off the top.
    const float expected = gm.m_JumpPower * gm.m_JumpPower / (2.0f * gm.m_GravityMultiplier * 9.81f) - gm.m_JumpPower * 0.01f;
    EXPECT_NEAR(apex, expected, 0.04f * expected);
    // Landing puts back the height lock that the take-off lifted.
    EXPECT_TRUE(engine::HasAll(body.constraints, engine::RigidbodyConstraints::FreezePositionY));
    EXPECT_TRUE(anim.GetBool("OnGround"));
}

// Once grounded, the cat closes a fixed share of its remaining height each frame, so the gap
// shrinks geometrically: 0.04 becomes 0.03, then 0.0225. Both a real landing and a cat merely set
// down above the floor have to follow the same curve.
TEST(GroundMechanics, LandingGlidesToTheFloorAQuarterOfTheGapAFrame) {
    struct Case {
        const char* name;
        float dropFrom;  // 0: a real jump
    };
    for (const Case& c : {Case{"jump", 0.0f}, Case{"set down 6 cm above the floor", 0.06f}}) {
        TestFloor t;
        game::GroundMechanics& gm = t.Locomotion();
        if (c.dropFrom > 0.0f) {
            t.Place(t.Cat(), {0, c.dropFrom, 0});
        } else {
            t.Frames(20);
            t.Press(Input::JumpButton);
            // This relies on Press having already run the take-off frame; otherwise the cat would
            // still be grounded here and the loop would end at once. It stops on the first
            // grounded frame, before the glide has closed the gap.
            for (int i = 0; i < 200 && !gm.m_IsGrounded; ++i) t.Frame();
        }
        if (c.dropFrom > 0.0f) t.Frame();
        ASSERT_TRUE(gm.m_IsGrounded) << c.name;
        float gap = t.Cat().GetNode().Position().y;
        // The loop below divides by the gap, so it must not be near zero. The absolute value
        // allows for a fall that ends slightly below the floor.
        ASSERT_GT(std::abs(gap), 1e-3f) << c.name << ": the first grounded frame does not snap";
        for (int i = 0; i < 8; ++i) {
            t.Frame();
            const float next = t.Cat().GetNode().Position().y;
            EXPECT_NEAR(next / gap, 0.75f, 1e-3f) << c.name << ", frame " << i;  // factor: frame time x 15
            EXPECT_TRUE(gm.m_IsGrounded);
            gap = next;
        }
    }
}

TEST(GroundMechanics, WallStopsForwardMotionWhileTurningGoesOn) {
    TestFloor t;
    t.Place(t.Cat(), {0, 0, 4.0f});
    t.Frames(5);
    t.Press(Input::RunButton);
    t.v = 1.0f;
    // Three seconds are enough both to reach the wall and to let the damped "Forward" parameter
    // fade below 0.01 afterwards.
    t.Seconds(3.0);
    game::GroundMechanics& gm = t.Locomotion();
    engine::Animator& anim = t.Anim(t.Cat());
    const glm::vec3 stop = t.Cat().GetNode().Position();
    // The probe sees the world as of the last physics step, so the stop may come one step (2 cm at 1 m/s) late.
    EXPECT_NEAR(stop.z, kWallNearZ - gm.ForwarCastDistance, 0.021f) << "stops once the probe reaches the wall";
    EXPECT_FALSE(gm.CanMoveForward);
    // The forward amount is cut to zero directly, whereas the animator's copy only decays towards
    // it, hence an exact check here and a loose one below.
    EXPECT_FLOAT_EQ(gm.m_ForwardAmount, 0.0f);
    EXPECT_LT(anim.GetFloat("Forward"), 0.01f) << "damped down to 0";
    EXPECT_FALSE(anim.GetBool("CanMove"));

    // Ask to go right and ahead: the wall still blocks the way ahead, so the cat turns on the spot.
    t.h = 1.0f;
    const float yaw = Yaw(t.Cat().GetNode());
    t.Frame();
    EXPECT_FLOAT_EQ(gm.m_ForwardAmount, 0.0f);
    // The turn amount still comes from the whole request, atan2(1, 1) = pi/4. If the blocked
    // forward part were removed before the angle was taken, the result would be pi/2.
    EXPECT_NEAR(gm.m_TurnAmount, kPi / 4.0f, 1e-5f);
    // With no forward amount only the base rate of 180 remains: 180 x 0.785 is about 141 degrees a
    // second, or 2.36 degrees in this frame.
    EXPECT_NEAR(Yaw(t.Cat().GetNode()) - yaw, 180.0f * (kPi / 4.0f) * static_cast<float>(kFrame), 1e-3f) << "the stationary rate";
    EXPECT_NEAR(t.Cat().GetNode().Position().z, stop.z, 1e-4f);
}

// When the front probe finds nothing, the cat must stay grounded on the rear hit alone. The
// missing hit is replaced by the cat's own height, which slows the glide, and the ground normal is
// left as it was.
TEST(GroundMechanics, FrontProbeOverTheLedgeRearOnItKeepsTheCatGrounded) {
    TestFloor t;
    game::GroundMechanics& gm = t.Locomotion();
    // First on the ramp, so that the front probe's last normal is the ramp's.
    t.Place(t.Cat(), {-5.0f, RampSurfaceY(2.4f), 2.4f});
    t.Seconds(0.5);
    // The ramp rises towards +z, so its unit normal leans back towards -z. The dot product of two
    // unit vectors is 1 only when they point the same way, so one number compares the directions.
    const glm::vec3 rampNormal(0.0f, std::cos(kRampDegrees * kDeg2Rad), -std::sin(kRampDegrees * kDeg2Rad));
    ASSERT_NEAR(glm::dot(gm.m_GroundNormal, rampNormal), 1.0f, 1e-4f);

    // Standing 4 cm above the ledge with the front probe (0.2 ahead) past its far edge.
    const float z = kLedgeFarEdgeZ - 0.1f;
    t.Place(t.Cat(), {-5.0f, kLedgeTop + 0.04f, z});
    float y = kLedgeTop + 0.04f;
    for (int i = 0; i < 6; ++i) {
        t.Frame();
        EXPECT_TRUE(gm.m_IsGrounded) << "frame " << i;
        // Here y is still the height from before this frame's glide, the value that stands in for
        // the missing hit. It is moved on only at the end of the loop.
        EXPECT_NEAR(gm.ForwardPosition.y, y, 1e-5f) << "a missing front probe counts as the cat's own height";
        EXPECT_NEAR(gm.ForwardPosition.z, z, 1e-5f);
        EXPECT_NEAR(gm.BackwardPositon.y, kLedgeTop, 1e-4f);
        // The rear hit asks for the full gap and the front substitute for none, so the target is
        // half the gap away and a quarter of that is covered: 4 cm becomes 3.5 cm, then about 3.06
        // cm.
        const float next = t.Cat().GetNode().Position().y;
        // Target: the mean of the rear hit and the own height, so half the flat floor's glide.
        EXPECT_NEAR((next - kLedgeTop) / (y - kLedgeTop), 1.0f - 0.25f * 0.5f, 2e-3f) << "frame " << i;
        y = next;
        EXPECT_NEAR(glm::dot(gm.m_GroundNormal, rampNormal), 1.0f, 1e-4f) << "keeps its last value";
    }
}

TEST(GroundMechanics, FourLeggedBodyPitchesToTheRamp) {
    TestFloor t;
    t.Place(t.Cat(), {-5.0f, RampSurfaceY(2.4f), 2.4f});
    // The body is placed level and needs time to swing to the slope before the angle is read.
    t.Seconds(2.0);
    const glm::vec3 forward = t.Cat().GetNode().Forward();
    // The forward vector has unit length, so its vertical part is the sine of the pitch.
    EXPECT_NEAR(forward.y, std::sin(kRampDegrees * kDeg2Rad), 0.01f) << "nose up the slope";
    EXPECT_NEAR(forward.x, 0.0f, 1e-3f) << "no yaw from the pitching";
    EXPECT_NEAR(t.Cat().GetNode().Position().y, RampSurfaceY(2.4f), 0.01f);
}

TEST(GroundMechanics, WithoutRootMotionTheBodyMovesOnlyInTheGroundedState) {
    TestFloor t;
    t.Frames(5);
    t.Press(Input::RunButton);
    t.v = 1.0f;
    // The cat is brought to a steady run first, so that the standstill checked below comes from
    // the state change and not from a missing request.
    t.Seconds(1.0);
    engine::Animator& anim = t.Anim(t.Cat());
    anim.Play("Airborne");  // an action state on the ground
    t.Frame();
    ASSERT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Airborne"));
    const float z = t.Cat().GetNode().Position().z;
    EXPECT_FLOAT_EQ(glm::length(t.Body(t.Cat()).Velocity()), 0.0f);
    // Only a few frames are possible here, because the animator goes back to "Grounded" by itself
    // while "OnGround" is true.
    t.Frames(3);
    EXPECT_NEAR(t.Cat().GetNode().Position().z, z, 1e-5f) << "stands still while the state is not \"Grounded\"";
    t.Seconds(0.5);  // back in "Grounded" (OnGround is true)
    // Half a second at 1 m/s covers at most 0.5 m. Asking for just 0.3 leaves time for the way
    // back into "Grounded".
    EXPECT_GT(t.Cat().GetNode().Position().z, z + 0.3f);
}

// The stick is not used; only the vertical speed before and after the second button press is
// compared. A new take-off would set it to the full jump power, whereas gravity can only lower it.
TEST(GroundMechanics, JumpIsIgnoredOutsideTheGroundedStateAndWhileAirborne) {
    struct Case {
        const char* name;
        bool inAction;  // else: mid-air after a jump
    };
    for (const Case& c : {Case{"in another state", true}, Case{"while airborne", false}}) {
        TestFloor t;
        t.Frames(20);
        engine::Animator& anim = t.Anim(t.Cat());
        if (c.inAction) {
            anim.Play("Airborne");
            t.Frame();
        } else {
            t.Press(Input::JumpButton);
            // Ten frames after take-off the cat is still on its way up, as the rise lasts more
            // than twelve.
            t.Frames(10);
        }
        const float vy = t.Body(t.Cat()).Velocity().y;
        t.Press(Input::JumpButton);
        EXPECT_LT(t.Body(t.Cat()).Velocity().y, vy + 1e-3f) << c.name << ": no new take-off";
        // Only the case on the ground can expect to be grounded; the other one is still in its
        // flight.
        if (c.inAction) {
            EXPECT_TRUE(t.Locomotion().m_IsGrounded) << c.name;
        }
    }
}

TEST(GroundMechanics, RunningIntoATurnLeansTheModelIntoIt) {
    TestFloor t;
    t.Frames(5);
    t.Press(Input::RunButton);
    t.v = 1.0f;
    t.Seconds(0.5);
    // The lean is a local rotation of the model below the cat's own node, so it is read from there
    // and not from the body.
    engine::Node& model = *t.Locomotion().Character.Get();
    EXPECT_NEAR(engine::Mathf::Angle(model.LocalRotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.01f) << "straight: no lean";
    // With both axes at 1 the request is a unit diagonal, so forward and local x are 0.7071 each:
    // 40 x 0.7071 x 0.7071 = 20. One frame covers 5/60 of that, about 1.7 degrees.
    t.h = 1.0f;
    t.Frame();
    // Target roll -(40 x forward x local x) = -20 degrees, approached by frame time x 5 per frame.
    const glm::quat expected = engine::Mathf::Slerp(glm::quat(1, 0, 0, 0), engine::Mathf::Euler(0, 0, -20.0f), 5.0f * static_cast<float>(kFrame));
    EXPECT_LT(engine::Mathf::Angle(model.LocalRotation(), expected), 0.01f);
    EXPECT_LT(model.Right().y, 0.0f) << "the right side goes down in a right turn";
}

TEST(GroundMechanics, ZeroFrameTimeChangesNothing) {
    // With root motion on, a zero frame time would divide the (zero) displacement by zero.
    for (bool rootMotion : {false, true}) {
        TestFloor t;
        t.Locomotion().HasRootMotion = rootMotion;
        t.Frames(5);
        t.h = 0.5f;
        t.v = 1.0f;
        // A second of turning and running gives the lean, velocity and animator values something
        // other than zero to hold on to.
        t.Seconds(1.0);
        t.world.GetClock().SetTimeScale(0.0f);
        t.Frame();  // the new scale counts from this frame
        engine::GameObject& cat = t.Cat();
        game::GroundMechanics& gm = t.Locomotion();
        const glm::vec3 position = cat.GetNode().Position();
        const glm::quat rotation = cat.GetNode().Rotation();
        const glm::quat lean = gm.Character->LocalRotation();
        const glm::vec3 velocity = t.Body(cat).Velocity();
        const float forward = t.Anim(cat).GetFloat("Forward"), turn = t.Anim(cat).GetFloat("Turn");
        t.Frames(30);
        const std::string what = rootMotion ? "root motion" : "no root motion";
        // The comparison is exact because nothing may move at all. It also catches a division of
        // zero by zero, since NaN compares unequal even to itself.
        EXPECT_EQ(cat.GetNode().Position(), position) << what;
        EXPECT_TRUE(engine::Mathf::QuatEquals(cat.GetNode().Rotation(), rotation)) << what;
        EXPECT_TRUE(engine::Mathf::QuatEquals(gm.Character->LocalRotation(), lean)) << what;
        EXPECT_EQ(t.Body(cat).Velocity(), velocity) << what;
        EXPECT_FLOAT_EQ(t.Anim(cat).GetFloat("Forward"), forward) << what;
        EXPECT_FLOAT_EQ(t.Anim(cat).GetFloat("Turn"), turn) << what;
        EXPECT_TRUE(gm.m_IsGrounded) << what;
    }
}
