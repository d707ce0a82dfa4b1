// How the shipped cat moves on the test floor at any frame rate: its jump, pauses in mid-air, narrow tops,
// stairs and ledges, through the real physics, animation and input layers.
#include "tests/game/character/CharacterTestWorld.h"
#include <algorithm>
#include <vector>

using namespace character_test;
using engine::Input;

namespace {

struct Jump {
    float peak = 0.0f;     // highest point of the feet above the take-off
    float length = 0.0f;   // ground covered from take-off to landing
    float airTime = 0.0f;
    bool landed = false;
};

/// Lets the cat settle at `from` facing +z, gives it the stick (and a run), then one jump; follows it
/// until it is on the ground again.
Jump JumpAt(TestFloor& t, const glm::vec3& from, float stick, bool run) {
    t.Place(t.Cat(), from);
    t.Seconds(0.5);
    if (run) t.Press(Input::RunButton);
    t.v = stick;
    t.Seconds(1.0);
    const glm::vec3 start = t.Cat().GetNode().Position();
    game::GroundMechanics& gm = t.Locomotion();
    t.Press(Input::JumpButton);
    Jump j;
    double time = t.dt;
    glm::vec3 last = start;
    bool crossed = false;
    for (; time < 5.0 && !gm.m_IsGrounded; time += t.dt) {
        t.Frame();
        const glm::vec3 p = t.Cat().GetNode().Position();
        j.peak = std::max(j.peak, p.y - start.y);
        // Where the flight comes back down through 15 cm above the take-off (the ground probes catch the
        // cat from 10 cm), between this frame and the last: the landing itself is noticed only at a frame.
        const float level = start.y + 0.15f;
        if (!crossed && j.peak > 0.3f && p.y <= level && last.y > level) {
            const float f = (last.y - level) / (last.y - p.y);
            const glm::vec3 at = last + (p - last) * f;
            j.length = glm::length(glm::vec2(at.x - start.x, at.z - start.z));
            crossed = true;
        }
        last = p;
    }
    j.landed = gm.m_IsGrounded;
    j.airTime = static_cast<float>(time);
    return j;
}

} // namespace

TEST(CatMovement, TheSameJumpAtEveryFrameRateAndCatSized) {
    struct Rate {
        int fps;
    };
    const Rate rates[] = {{20}, {30}, {60}, {120}};
    // Every character the player can be: the cat, and the kitten of the roster and level 8.
    for (const char* character : {"Cat", "Kitten"}) {
        for (const bool running : {false, true}) {
            std::vector<Jump> jumps;
            for (const Rate& r : rates) {
                TestFloor t;
                if (std::string(character) != "Cat") t.PlayAs(character);
                t.dt = 1.0 / r.fps;
                jumps.push_back(JumpAt(t, {0.0f, 0.0f, -6.0f}, running ? 1.0f : 0.0f, running));
                ASSERT_TRUE(jumps.back().landed) << character << ", " << r.fps << " fps";
            }
            const Jump& reference = jumps[2];   // 60 fps
            for (size_t i = 0; i < jumps.size(); ++i) {
                SCOPED_TRACE(std::string(character) + ", " + std::to_string(rates[i].fps) + " fps" + (running ? ", running" : ", standing"));
                EXPECT_NEAR(jumps[i].peak, reference.peak, 0.03f * reference.peak);
                if (running) { EXPECT_NEAR(jumps[i].length, reference.length, 0.05f * reference.length); }
                // Onto a chair, a table or a worktop (0.9 m), never to the 2.7 m ceiling.
                EXPECT_GT(jumps[i].peak, 0.95f);
                EXPECT_LT(jumps[i].peak, 1.3f);
                if (running) {
                    EXPECT_GT(jumps[i].length, 0.5f);
                    EXPECT_LT(jumps[i].length, 1.8f);
                }
            }
        }
    }
}

TEST(CatMovement, RunningJumpLandsOnAWorktop) {
    TestFloor t;
    t.Block("Worktop", {0.0f, 0.9f, -3.9f}, {2.0f, 0.9f, 1.2f});
    // Running at the worktop; the jump from about 0.6 m before its edge.
    t.Place(t.Cat(), {0.0f, 0.0f, -6.0f});
    t.Seconds(0.3);
    t.Press(Input::RunButton);
    t.v = 1.0f;
    while (t.Cat().GetNode().Position().z < -5.1f) t.Frame();
    t.Press(Input::JumpButton);
    // The stick is let go on landing, as a player does on a worktop's edge.
    t.Frame();
    for (int i = 0; i < 120 && !t.Locomotion().m_IsGrounded; ++i) t.Frame();
    t.v = 0.0f;
    t.Seconds(0.5);
    EXPECT_NEAR(t.Cat().GetNode().Position().y, 0.9f, 0.02f) << "on the worktop";
    EXPECT_TRUE(t.Locomotion().m_IsGrounded);
}

TEST(CatMovement, PausingInMidAirChangesNothingOfTheJump) {
    struct Pause {
        float timeScale;
    };
    for (const Pause p : {Pause{0.0f}, Pause{0.001f}}) {
        SCOPED_TRACE(p.timeScale);
        TestFloor t;
        t.Seconds(0.5);
        t.Press(Input::JumpButton);
        t.Seconds(0.15);   // rising
        t.world.GetClock().SetTimeScale(p.timeScale);
        t.Seconds(5.0);
        t.world.GetClock().SetTimeScale(1.0f);
        float lowest = 10.0f, peak = 0.0f;
        for (int i = 0; i < 120; ++i) {
            t.Frame();
            lowest = std::min(lowest, t.Cat().GetNode().Position().y);
            peak = std::max(peak, t.Cat().GetNode().Position().y);
        }
        EXPECT_TRUE(t.Locomotion().m_IsGrounded);
        EXPECT_GT(lowest, -0.02f) << "the pulls asked for during the pause must not throw it through the floor";
        EXPECT_NEAR(t.Cat().GetNode().Position().y, 0.0f, 0.01f);
        EXPECT_GT(peak, 0.9f) << "the rest of the jump as usual";
    }
}

TEST(CatMovement, ANarrowTopHoldsTheCatAndItCanStillTurnJumpAndWalkOff) {
    struct Top {
        const char* name;
        float width;
        float offset;   // of the cat's centre from the top's middle, across it
    };
    const Top tops[] = {{"8 cm fence, centred", 0.08f, 0.0f}, {"8 cm fence, off to the side", 0.08f, 0.07f},
                        {"12 cm wall", 0.12f, 0.03f}};
    for (const Top& top : tops) {
        SCOPED_TRACE(top.name);
        TestFloor t;
        // Along z, so the probes ahead and behind run past its ends.
        t.Block("Fence", {0.0f, 1.0f, -6.0f}, {top.width, 1.0f, 0.3f});
        t.Place(t.Cat(), {top.offset, 1.2f, -6.0f}, 90.0f);   // across the fence: the probes miss it
        t.Seconds(1.0);
        game::GroundMechanics& gm = t.Locomotion();
        EXPECT_TRUE(gm.m_IsGrounded) << "y " << t.Cat().GetNode().Position().y;
        EXPECT_NEAR(t.Body(t.Cat()).Velocity().y, 0.0f, 1e-3f);

        const float yawBefore = Yaw(t.Cat().GetNode());
        t.h = 1.0f;
        t.v = 1.0f;
        t.Seconds(0.3);
        EXPECT_GT(std::abs(Yaw(t.Cat().GetNode()) - yawBefore), 10.0f) << "turns";
        t.h = 0.0f;
        t.v = 0.0f;
        t.Seconds(0.2);
        const float before = t.Cat().GetNode().Position().y;
        t.Press(Input::JumpButton);
        t.Seconds(0.2);
        EXPECT_GT(t.Cat().GetNode().Position().y, before + 0.3f) << "jumps";
        t.Seconds(2.0);
        t.v = 1.0f;
        t.Seconds(3.0);
        t.v = 0.0f;
        t.Seconds(1.0);
        EXPECT_NEAR(t.Cat().GetNode().Position().y, 0.0f, 0.02f) << "walked off onto the floor";
        EXPECT_TRUE(gm.m_IsGrounded);
    }
}

TEST(CatMovement, UpStairsTheCatStaysWithinAStepOfTheTreadUnderIt) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "walking");
        // The test floor's stairs: risers of 0.12 m, treads of 0.35 m from z 1.0.
        TestFloor t;
        t.Place(t.Cat(), {5.0f, 0.0f, -1.0f});
        t.Frames(5);
        if (running) t.Press(Input::RunButton);
        t.v = 1.0f;
        float highestAboveTread = 0.0f;
        for (int i = 0; i < 600 && t.Cat().GetNode().Position().z < 3.0f; ++i) {
            t.Frame();
            const glm::vec3 p = t.Cat().GetNode().Position();
            const int step = std::clamp(static_cast<int>(std::floor((p.z - 1.0f) / 0.35f)) + 1, 0, 6);
            highestAboveTread = std::max(highestAboveTread, p.y - 0.12f * static_cast<float>(step));
        }
        EXPECT_GT(t.Cat().GetNode().Position().z, 3.0f) << "climbed";
        // With its front paws on the next tread it may be up to one riser above the tread under its centre;
        // probes reaching further ahead than the cat is long lifted it two treads up.
        EXPECT_LT(highestAboveTread, 0.125f);
    }
}

TEST(CatMovement, OffALedgeTheCatDropsOnceItsHindPawsLeaveIt) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "walking");
        // The test floor's ledge: 1.03 m high, its far edge at z 6.82.
        TestFloor t;
        t.Place(t.Cat(), {-5.0f, kLedgeTop + 0.04f, 6.2f});
        t.Frames(30);
        ASSERT_NEAR(t.Cat().GetNode().Position().y, kLedgeTop, 0.01f);
        if (running) t.Press(Input::RunButton);
        t.v = 1.0f;
        float droppedAt = 0.0f;
        for (int i = 0; i < 600 && droppedAt == 0.0f; ++i) {
            t.Frame();
            const glm::vec3 p = t.Cat().GetNode().Position();
            if (p.y < kLedgeTop - 0.05f) droppedAt = p.z;
        }
        ASSERT_GT(droppedAt, 0.0f) << "never dropped";
        // Its centre may pass the edge by most of its length (0.56 m) with its hind paws still on it, not
        // run on in mid-air.
        EXPECT_LT(droppedAt - kLedgeFarEdgeZ, 0.42f);
    }
}

TEST(CatMovement, ARunIsShownSmoothlyBetweenPhysicsStepsWhileTheSimulationStaysExact) {
    // 50 physics steps a second under 60 frames: without interpolation one frame in six shows no motion.
    struct Run {
        std::vector<float> steps;   // shown movement per frame
        float simulated = 0.0f;     // the simulation's own position at the end
    };
    // Where the drawing step finds the cat each frame.
    struct DrawnPose : engine::System {
        const engine::Node* node = nullptr;
        std::vector<float> z;
        void Render(engine::World&) override { z.push_back(node->Position().z); }
    };
    auto run = [](bool interpolate) {
        TestFloor t;
        DrawnPose drawn;
        drawn.node = &t.Cat().GetNode();
        t.world.AddSystem(drawn);
        t.Body(t.Cat()).interpolate = interpolate;
        t.Press(Input::RunButton);
        t.v = 1.0f;
        t.Seconds(1.0);
        drawn.z.clear();
        t.Frames(61);
        Run r;
        for (size_t i = 1; i < drawn.z.size(); ++i) r.steps.push_back(drawn.z[i] - drawn.z[i - 1]);
        r.simulated = t.Body(t.Cat()).Position().z;
        t.world.RemoveSystem(drawn);
        return r;
    };
    const Run smooth = run(true), stepped = run(false);
    const auto [fewest, most] = std::minmax_element(smooth.steps.begin(), smooth.steps.end());
    const float mean = 1.0f / 60.0f;   // 1 m/s
    EXPECT_GT(*fewest, 0.8f * mean) << "a frame without motion";
    EXPECT_LT(*most, 1.2f * mean);
    EXPECT_LT(*std::min_element(stepped.steps.begin(), stepped.steps.end()), 0.1f * mean)
        << "the same run drawn at the step poses stalls";
    EXPECT_NEAR(smooth.simulated, stepped.simulated, 1e-4f) << "showing in between does not change the simulation";
}
