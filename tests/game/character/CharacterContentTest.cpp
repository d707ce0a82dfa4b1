// The shipped cat, puppy and test floor: they load and run cleanly, the animations read as a cat's, and the
// floor's ramp, ledge and stairs can be walked.
#include "tests/game/character/CharacterTestWorld.h"
#include <numeric>
#include <vector>

using namespace character_test;
using engine::Input;

namespace {

// Joins each entry that is not Info into one string, so comparing it with "" both checks the log
// and prints the offending messages on failure. TestFloor clears the history just before it loads
// the scene, so messages from loading count too.
std::string Problems() {
    std::string out;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level != engine::LogLevel::Info) out += std::string(engine::Log::LevelName(e.level)) + ": " + e.message + "\n";
    return out;
}

/// How far ahead (+) or behind (-) of its hip a leg's paw hangs, in degrees of swing.
float Swing(const engine::GameObject& cat, const char* leg) {
    const engine::Node* hip = cat.GetNode().Find(std::string("Model/Torso/") + leg);
    // Turning straight down by the hip's rotation gives the direction the leg points in the
    // torso's frame, and its z is the sine of the swing: 0.5 reads as 30 degrees ahead, -0.5 as 30
    // behind.
    const glm::vec3 down = hip->LocalRotation() * glm::vec3(0, -1, 0);
    // Rounding can push z a hair past 1, where asin would return NaN; the clamp prevents that.
    return std::asin(std::clamp(down.z, -1.0f, 1.0f)) * engine::Mathf::kRad2Deg;
}

// Pearson correlation: 1 when two series rise and fall together, -1 when they are opposed, near 0
// a quarter cycle apart. Both need the same length. A series that never changes makes this 0/0,
// and the NaN fails whichever expectation it reaches.
float Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const float n = static_cast<float>(a.size());
    const float ma = std::accumulate(a.begin(), a.end(), 0.0f) / n, mb = std::accumulate(b.begin(), b.end(), 0.0f) / n;
    float ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// Needs at least one sample, since both iterators are dereferenced.
float Range(const std::vector<float>& v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

// One sample a frame in each series; the same index is the same frame in all of them, which
// Correlation relies on.
struct Gait {
    std::vector<float> fl, fr, bl, br, tailRoll, headY;
};

// Steps the world itself and samples after each frame, so the stick and run mode the caller has
// set stay in force throughout.
Gait Record(TestFloor& t, int frames) {
    Gait g;
    const engine::GameObject& cat = t.Cat();
    const engine::Node* tail = cat.GetNode().Find("Model/Torso/Tail1");
    const engine::Node* head = cat.GetNode().Find("Model/Torso/Head");
    for (int i = 0; i < frames; ++i) {
        t.Frame();
        g.fl.push_back(Swing(cat, "LegFL"));
        g.fr.push_back(Swing(cat, "LegFR"));
        g.bl.push_back(Swing(cat, "LegBL"));
        g.br.push_back(Swing(cat, "LegBR"));
        // The sideways part of the tail's up axis, a sine rather than an angle: a range of 0.1 is
        // a sway of roughly 6 degrees in all.
        g.tailRoll.push_back((tail->LocalRotation() * glm::vec3(0, 1, 0)).x);
        g.headY.push_back(head->LocalPosition().y);
    }
    return g;
}

} // namespace

TEST(CharacterContent, TestFloorCatAndPuppyPlayWithoutWarnings) {
    TestFloor t;
    ASSERT_TRUE(t.scene);
    engine::GameObject& puppy = t.Spawn("Puppy", {3.0f, 0.0f, -6.0f});
    t.v = 1.0f;
    t.h = 0.3f;
    t.Seconds(1.0);
    t.Press(Input::RunButton);
    t.Seconds(1.0);
    t.Press(Input::JumpButton);
    // Long enough for the jump to end, as both characters must be grounded below.
    t.Seconds(2.0);
    EXPECT_EQ(Problems(), "");
    EXPECT_TRUE(t.Anim(t.Cat()).HasController());
    EXPECT_TRUE(t.Anim(puppy).HasController());
    EXPECT_TRUE(t.Locomotion().m_IsGrounded);
    EXPECT_TRUE(puppy.GetComponent<game::PetGroundMechanics>()->m_IsGrounded);
}

TEST(CharacterContent, WalkAlternatesTheLegsAndSwaysTheTail) {
    TestFloor t;
    t.Frames(5);
    t.v = 1.0f;
    t.Seconds(1.0);
    const Gait walk = Record(t, 54);  // one 0.9 s stride
    EXPECT_LT(Correlation(walk.fl, walk.fr), -0.8f) << "front legs swing in turn";
    EXPECT_LT(Correlation(walk.bl, walk.br), -0.8f) << "hind legs swing in turn";
    // A walk, neither a pace nor a trot: each side's legs are a quarter stride apart.
    EXPECT_NEAR(Correlation(walk.bl, walk.fl), 0.0f, 0.5f);
    for (const auto* leg : {&walk.fl, &walk.fr, &walk.bl, &walk.br}) EXPECT_GT(Range(*leg), 35.0f);
    EXPECT_GT(Range(walk.tailRoll), 0.1f) << "the tail sways side to side";
    EXPECT_GT(Range(walk.headY), 0.004f) << "the head bobs";
}

TEST(CharacterContent, RunIsAGallopWithWiderStridesThanTheWalk) {
    TestFloor t;
    t.Frames(5);
    t.v = 1.0f;
    t.Seconds(1.0);
    // The walk is recorded in the same world before run mode is switched on, to give the last
    // check its baseline.
    const Gait walk = Record(t, 54);
    t.Press(Input::RunButton);
    t.Seconds(1.0);
    const Gait run = Record(t, 50);  // two 0.42 s strides
    EXPECT_GT(Correlation(run.fl, run.fr), 0.5f) << "front legs land close together";
    EXPECT_GT(Correlation(run.bl, run.br), 0.5f) << "and so do the hind legs";
    EXPECT_LT(Correlation(run.fl, run.bl), -0.5f) << "front and hind pairs reach and gather in turn";
    EXPECT_GT(Range(run.bl), Range(walk.bl) + 15.0f);
}

TEST(CharacterContent, InTheAirTheFrontLegsReachForwardAndTheHindLegsPushBack) {
    TestFloor t;
    t.Frames(20);
    t.Press(Input::JumpButton);
    t.Seconds(0.3);  // rising, past the take-off cross-fade
    // Asserted first because the leg angles below describe this state's pose and would mean
    // nothing in another.
    ASSERT_TRUE(t.Anim(t.Cat()).GetCurrentAnimatorStateInfo(0).IsName("Airborne"));
    EXPECT_GT(Swing(t.Cat(), "LegFL"), 30.0f);
    EXPECT_LT(Swing(t.Cat(), "LegBL"), -20.0f);
}

TEST(CharacterContent, CatClimbsTheRampOntoTheLedgeAndTheStairsToTheTop) {
    struct Case {
        const char* name;
        glm::vec3 start;
        float seconds;
        float topY;
    };
    const Case cases[] = {
        {"ramp to ledge", {-5.0f, 0.0f, -1.0f}, 6.5f, kLedgeTop},
        {"stairs", {5.0f, 0.0f, -1.0f}, 4.5f, 0.72f},
    };
    for (const Case& c : cases) {
        // Run is a toggle, so each case gets a fresh floor; in a shared one the second press would
        // switch back to walking.
        TestFloor t;
        t.Place(t.Cat(), c.start);
        t.Frames(5);
        t.Press(Input::RunButton);
        t.v = 1.0f;
        t.Seconds(c.seconds);
        const glm::vec3 p = t.Cat().GetNode().Position();
        EXPECT_NEAR(p.y, c.topY, 0.01f) << c.name << " at z " << p.z;
        // Assumes about one metre a second with half a metre to spare: the ramp case starts at z
        // -1 and runs 6.5 s, so it must pass z 5.0.
        EXPECT_GT(p.z, c.start.z + c.seconds - 0.5f) << c.name << ": never held up on the way";
        EXPECT_TRUE(t.Locomotion().m_IsGrounded) << c.name;
    }
}
