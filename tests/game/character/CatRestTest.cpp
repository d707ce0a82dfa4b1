// The shipped cat at rest and on the move, through its real controller and clips on the test floor:
// rests after standing still, left at the first push, the landing squash by fall speed, random ear
// flicks, the tail's trailing at every frame rate, footsteps by surface and pace, and the purr.
#include "tests/game/character/CharacterTestWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ik/TrailChain.h"
#include "game/character/CatFootsteps.h"
#include "game/character/CatLanding.h"
#include "game/character/CatPurr.h"
#include "game/character/CatStillness.h"
#include "game/character/GroundSurface.h"
#include <set>
#include <vector>

using namespace character_test;
using engine::AnimatorHash;
using engine::Input;

namespace {

constexpr int kGrounded = AnimatorHash("Grounded");
// The rests in the order of "IdleVariant".
constexpr int kRests[] = {AnimatorHash("Sit"), AnimatorHash("Wash"), AnimatorHash("Stretch")};
constexpr float kRestDelay = 4.0f;  // the controller's "StillTime" threshold

bool IsRest(int state) { return state == kRests[0] || state == kRests[1] || state == kRests[2]; }

/// The test floor with a silent audio system, so sources play and report what they play.
struct Floor : TestFloor {
    engine::AudioSystem audio{world, [] {
        engine::AudioSettings s;
        s.headless = true;
        return s;
    }()};
    game::CatStillness& Stillness() const { return *Cat().GetComponent<game::CatStillness>(); }
    engine::Animator& Animator() const { return Anim(Cat()); }
    int State() const { return Animator().GetCurrentAnimatorStateInfo(0).shortNameHash; }
    bool FullyIn(int state) const { return State() == state && !Animator().IsInTransition(0); }
    const engine::Node& Node(const char* path) const { return *Cat().GetNode().Find(path); }
};

/// Stands still until layer 0 plays `rest` on its own, a second into it; false after a minute without.
bool WaitForRest(Floor& t, int rest) {
    for (int i = 0; i < 60 * 60; ++i) {
        t.Frame();
        const engine::AnimatorStateInfo s = t.Animator().GetCurrentAnimatorStateInfo(0);
        if (s.shortNameHash == rest && !t.Animator().IsInTransition(0) && s.normalizedTime * s.length > 1.0f) return true;
    }
    return false;
}

float Pitch(const engine::Node& n) { return engine::Mathf::EulerAngles(n.LocalRotation()).x; }
float PitchStep(float from, float to) { return std::abs(engine::Mathf::DeltaAngle(from, to)); }

} // namespace

TEST(CatRest, StandingStillBringsEachRestInTurnAfterTheDelayAndEachEndsOnItsOwn) {
    Floor t;
    ASSERT_TRUE(t.scene);
    std::set<int> seen;
    int returns = 0;
    float firstRestAt = -1.0f;
    bool entering = false, wasRest = false;
    for (int i = 1; i <= 60 * 50; ++i) {
        t.Frame();
        engine::Animator& anim = t.Animator();
        const int next = anim.IsInTransition(0) ? anim.GetNextAnimatorStateInfo(0).shortNameHash : 0;
        if (IsRest(next) && !entering) {
            // A rest starts fading in: only once the cat has stood still the whole delay, and it is
            // the one the cat drew.
            EXPECT_GE(t.Stillness().SinceVariation(), kRestDelay) << "at " << i / 60.0f << " s";
            EXPECT_EQ(next, kRests[t.Stillness().Variant()]) << "at " << i / 60.0f << " s";
            if (firstRestAt < 0.0f) firstRestAt = i / 60.0f;
            seen.insert(next);
        }
        entering = IsRest(next);
        const bool rest = IsRest(t.State());
        if (wasRest && !rest) ++returns;
        wasRest = rest;
    }
    EXPECT_NEAR(firstRestAt, kRestDelay, 0.1f);
    EXPECT_EQ(seen.size(), 3u) << "sitting, washing and stretching all come round";
    EXPECT_GE(returns, 3) << "each rest gives way to standing by itself";
    EXPECT_TRUE(t.Locomotion().m_IsGrounded);
    EXPECT_LT(glm::length(t.Cat().GetNode().Position()), 0.01f) << "resting is done on the spot";
}

TEST(CatRest, AnyPushOfTheStickLeavesARestAtOnceAndBlendsBackWithoutAPop) {
    const char* names[] = {"Sit", "Wash", "Stretch"};
    for (int r = 0; r < 3; ++r) {
        Floor t;
        ASSERT_TRUE(WaitForRest(t, kRests[r])) << names[r];
        const glm::vec3 start = t.Cat().GetNode().Position();
        const engine::Node& torso = t.Node("Model/Torso");
        t.v = 0.5f;
        float pitchBefore = Pitch(torso), heightBefore = torso.LocalPosition().y;
        float worstPitchStep = 0.0f, worstHeightStep = 0.0f;
        bool leftAtOnce = false;
        for (int i = 0; i < 30; ++i) {
            t.Frame();
            if (i < 2 && t.Animator().IsInTransition(0) && t.Animator().GetNextAnimatorStateInfo(0).shortNameHash == kGrounded)
                leftAtOnce = true;
            worstPitchStep = std::max(worstPitchStep, PitchStep(pitchBefore, Pitch(torso)));
            worstHeightStep = std::max(worstHeightStep, std::abs(torso.LocalPosition().y - heightBefore));
            pitchBefore = Pitch(torso);
            heightBefore = torso.LocalPosition().y;
            if (i == 5) {
                EXPECT_GT(glm::length(t.Cat().GetNode().Position() - start), 0.01f) << names[r] << ": walks off at once";
            }
        }
        EXPECT_TRUE(leftAtOnce) << names[r];
        EXPECT_TRUE(t.FullyIn(kGrounded)) << names[r];
        // A 30-degree sit or a 25-degree bow undone in one frame would be a pop; blended it is a few a frame.
        EXPECT_LT(worstPitchStep, 6.0f) << names[r];
        EXPECT_LT(worstHeightStep, 0.012f) << names[r];
        EXPECT_FLOAT_EQ(t.Stillness().SinceVariation(), 0.0f) << names[r];
    }
}

TEST(CatRest, JumpFromARestTakesOff) {
    Floor t;
    ASSERT_TRUE(WaitForRest(t, kRests[0]));
    t.Press(Input::JumpButton);
    t.Frames(6);
    EXPECT_FALSE(t.Locomotion().m_IsGrounded);
    EXPECT_GT(t.Cat().GetNode().Position().y, 0.05f);
}

TEST(CatRest, LandingSquashDeepensWithTheFallAndOnlyAHardFallFlattensTheEars) {
    struct Drop {
        float height;
        bool squashes, earsFlat;
    };
    // The cat's own landing speeds: a hop off a step, a jump's worth, a table, the first floor.
    const Drop drops[] = {{0.05f, false, false}, {0.4f, true, false}, {1.2f, true, false}, {3.0f, true, true}};
    float previousLow = 1.0f, previousSpeed = 0.0f;
    for (const Drop& d : drops) {
        Floor t;
        // The random flicks of the ears would blur what the landing does to them.
        t.Animator().SetLayerWeight(t.Animator().LayerIndex("Ears"), 0.0f);
        t.Frames(5);
        t.Place(t.Cat(), {0.0f, d.height, 0.0f});
        const engine::Node& model = t.Node("Model");
        const engine::Node& ear = t.Node("Model/Torso/Head/EarL");
        const glm::vec3 earRest = engine::Mathf::Euler(0, 0, -15) * glm::vec3(0, 1, 0);
        float low = 1.0f, earMost = 0.0f;
        for (int i = 0; i < 150; ++i) {
            t.Frame();
            low = std::min(low, model.LocalScale().y);
            earMost = std::max(earMost, engine::Mathf::Angle(ear.LocalRotation() * glm::vec3(0, 1, 0), earRest));
        }
        const auto& landing = *t.Cat().GetComponent<game::CatLanding>();
        SCOPED_TRACE(testing::Message() << "drop " << d.height << " m, falling at " << landing.LastFallSpeed() << " m/s");
        if (d.squashes) {
            EXPECT_GT(landing.LastFallSpeed(), previousSpeed);
            previousSpeed = landing.LastFallSpeed();
            EXPECT_LT(low, previousLow - 0.03f) << "a faster fall squashes deeper";
            previousLow = low;
        } else {
            EXPECT_GT(low, 0.999f) << "no squash for a step down";
        }
        EXPECT_EQ(earMost > 30.0f, d.earsFlat) << "ears turned " << earMost << " degrees";
        EXPECT_NEAR(model.LocalScale().x, 1.0f, 1e-3f) << "back to shape";
        EXPECT_NEAR(model.LocalScale().y, 1.0f, 1e-3f) << "back to shape";
        EXPECT_NEAR(t.Cat().GetNode().Position().y, 0.0f, 0.01f);
    }
}

TEST(CatRest, EarsFlickOneAtATimeAtIrregularIntervals) {
    Floor t;
    engine::Animator& anim = t.Animator();
    const int layer = anim.LayerIndex("Ears");
    ASSERT_GT(layer, 0);
    const int left = AnimatorHash("TwitchL"), right = AnimatorHash("TwitchR");
    std::vector<float> starts;
    int lefts = 0, rights = 0, previous = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        t.Frame();
        const int now = anim.GetCurrentAnimatorStateInfo(layer).shortNameHash;
        if (now != previous && (now == left || now == right)) {
            starts.push_back(i / 60.0f);
            (now == left ? lefts : rights)++;
        }
        previous = now;
    }
    EXPECT_GE(lefts, 2);
    EXPECT_GE(rights, 2);
    ASSERT_GE(starts.size(), 6u);
    float shortest = 1e9f, longest = 0.0f;
    for (size_t i = 1; i < starts.size(); ++i) {
        shortest = std::min(shortest, starts[i] - starts[i - 1]);
        longest = std::max(longest, starts[i] - starts[i - 1]);
    }
    EXPECT_GE(shortest, 2.5f) << "never a flurry";
    EXPECT_LE(longest, 7.0f + 0.5f);
    EXPECT_GT(longest - shortest, 1.0f) << "not a metronome";

    // Being groomed, the cat's ears stay as that clip lays them.
    anim.Play("D_chodai", 0, 0.0f);
    int flicks = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        if (anim.GetCurrentAnimatorStateInfo(0).shortNameHash != AnimatorHash("D_chodai")) anim.Play("D_chodai", 0);
        t.Frame();
        const int now = anim.GetCurrentAnimatorStateInfo(layer).shortNameHash;
        if (now != previous && (now == left || now == right)) ++flicks;
        previous = now;
    }
    EXPECT_EQ(flicks, 0);
}

TEST(CatRest, TailTrailsTheBodyAlikeAt20To120FramesASecond) {
    // Walk, turn hard, run, stop: the tip of the tail in the body's frame every 0.1 s.
    auto record = [](double dt, bool trailing) {
        Floor t;
        t.dt = dt;
        t.Cat().GetComponent<engine::TrailChain>()->SetEnabled(trailing);
        const engine::Node& tip = t.Node("Model/Torso/Tail1/Tail2/Tail3/Tail4");
        std::vector<glm::vec3> out;
        const int perSample = static_cast<int>(std::lround(0.1 / dt));
        for (int s = 0; s < 40; ++s) {
            const double at = s * 0.1;
            t.v = at < 1.0 ? 1.0f : at < 1.6 ? 0.2f : at < 2.6 ? 1.0f : 0.0f;
            t.h = at >= 1.0 && at < 1.6 ? 1.0f : 0.0f;
            if (s == 16) t.Press(Input::RunButton);
            for (int i = s == 16 ? 1 : 0; i < perSample; ++i) t.Frame();
            out.push_back(t.Cat().GetNode().InverseTransformDirection(tip.Rotation() * glm::vec3(0, 1, 0)));
        }
        return out;
    };
    const std::vector<glm::vec3> reference = record(1.0 / 120.0, true);
    const std::vector<glm::vec3> stiff = record(1.0 / 120.0, false);
    float mostLag = 0.0f;
    for (size_t i = 0; i < reference.size(); ++i) mostLag = std::max(mostLag, engine::Mathf::Angle(reference[i], stiff[i]));
    EXPECT_GT(mostLag, 8.0f) << "the tip trails the turns and the stop";
    // The clips and the body themselves play a little differently at 20 fps (the gait's phase drifts
    // with the damped parameters), so the chain is judged by how far it trails in each part of the
    // run: walking, the hard turn, running and the stop.
    const size_t parts[] = {0, 10, 16, 26, 40};
    auto peaks = [&](const std::vector<glm::vec3>& tail, const std::vector<glm::vec3>& posed) {
        std::vector<float> out;
        for (size_t p = 0; p + 1 < std::size(parts); ++p) {
            float most = 0.0f;
            for (size_t i = parts[p]; i < parts[p + 1]; ++i) most = std::max(most, engine::Mathf::Angle(tail[i], posed[i]));
            out.push_back(most);
        }
        return out;
    };
    const std::vector<float> expected = peaks(reference, stiff);
    for (double fps : {20.0, 30.0, 60.0}) {
        const std::vector<glm::vec3> tail = record(1.0 / fps, true);
        const std::vector<glm::vec3> posed = record(1.0 / fps, false);
        for (const glm::vec3& d : tail) ASSERT_TRUE(std::isfinite(d.x + d.y + d.z)) << fps << " fps";
        const std::vector<float> got = peaks(tail, posed);
        for (size_t p = 0; p < got.size(); ++p)
            EXPECT_NEAR(got[p], expected[p], 3.0f + 0.2f * expected[p]) << fps << " fps, part " << p;
    }
}

TEST(CatRest, FootstepsFallOncePerPawQuickerAtARunAndSoundLikeTheFloor) {
    Floor t;
    // A strip of lawn across the floor ahead, a hair above it.
    engine::GameObject& lawn = t.Block("Lawn", {0.0f, 0.002f, 3.5f}, {4.0f, 0.1f, 2.0f});
    auto& grass = lawn.AddComponent<game::GroundSurface>();
    grass.surface = "Grass";
    grass.clips = {"step_grass1", "step_grass2", "step_grass3"};
    auto& steps = *t.Cat().GetComponent<game::CatFootsteps>();
    engine::Animator& anim = t.Animator();

    t.Seconds(1.0);
    EXPECT_EQ(steps.Steps(), 0) << "no steps standing";

    // Walking on the wooden floor: four paws per cycle of the walk.
    t.v = 1.0f;
    t.Seconds(0.5);
    const int walkStart = steps.Steps();
    const float cycleStart = anim.GetCurrentAnimatorStateInfo(0).normalizedTime;
    t.Seconds(1.5);
    const int walkSteps = steps.Steps() - walkStart;
    const float walkCycles = anim.GetCurrentAnimatorStateInfo(0).normalizedTime - cycleStart;
    EXPECT_NEAR(walkSteps, 4.0f * walkCycles, 1.0f);
    EXPECT_GT(walkSteps, 3);
    EXPECT_EQ(steps.LastSurface(), "");
    ASSERT_NE(steps.LastClip(), nullptr);
    EXPECT_EQ(steps.LastClip()->Name().rfind("step_wood", 0), 0u) << steps.LastClip()->Name();
    EXPECT_GT(t.audio.BusyChannelCount(), 0) << "the step is heard";

    // On to the lawn: the steps sound of grass.
    while (t.Cat().GetNode().Position().z < 3.0f && t.world.GetClock().Time() < 30.0) t.Frame();
    t.Seconds(0.4);
    EXPECT_EQ(steps.LastSurface(), "Grass");
    ASSERT_NE(steps.LastClip(), nullptr);
    EXPECT_EQ(steps.LastClip()->Name().rfind("step_grass", 0), 0u) << steps.LastClip()->Name();

    // Running back over the wood: more steps a second than walking.
    t.v = -1.0f;
    t.Seconds(0.8);
    t.Press(Input::RunButton);
    t.Seconds(0.5);
    const int runStart = steps.Steps();
    t.Seconds(1.0);
    const float runRate = static_cast<float>(steps.Steps() - runStart);
    EXPECT_GT(runRate, 1.5f * (walkSteps / 1.5f)) << "walk " << walkSteps / 1.5f << " a second, run " << runRate;

    // Stopping stops them.
    t.v = 0.0f;
    t.Seconds(0.5);
    const int stopped = steps.Steps();
    t.Seconds(1.0);
    EXPECT_EQ(steps.Steps(), stopped);
}

TEST(CatRest, PurrSwellsAfterTheStillnessDelayAndDiesAwayOnMoving) {
    Floor t;
    auto& purr = *t.Cat().GetComponent<game::CatPurr>();
    engine::AudioSource& source = *purr.Source.Get();
    EXPECT_EQ(source.bus, engine::AudioBus::Effects) << "the player's effects volume governs it";
    EXPECT_EQ(t.Cat().GetComponent<game::CatFootsteps>()->Source.Get()->bus, engine::AudioBus::Effects);
    t.Seconds(purr.Delay - 0.1);
    EXPECT_EQ(purr.Level(), 0.0f);
    EXPECT_FALSE(source.IsPlaying());

    t.Seconds(0.1 + purr.FadeIn * 0.5);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(purr.Level(), purr.Volume * 0.5f, 0.05f) << "half way up the fade";
    t.Seconds(purr.FadeIn * 0.5 + 0.5);
    EXPECT_FLOAT_EQ(purr.Level(), purr.Volume);
    EXPECT_FLOAT_EQ(source.volume, purr.Volume);

    // It keeps purring through the rests, and a step ends it within the fade-out.
    t.Seconds(4.0);
    EXPECT_TRUE(source.IsPlaying());
    t.h = 0.6f;
    float level = purr.Level();
    int frames = 0;
    while (source.IsPlaying() && frames < 120) {
        t.Frame();
        EXPECT_LE(purr.Level(), level);
        level = purr.Level();
        ++frames;
    }
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(purr.Level(), 0.0f);
    EXPECT_LE(frames / 60.0f, purr.FadeOut + 0.1f);
    EXPECT_GE(frames / 60.0f, purr.FadeOut - 0.1f) << "faded, not cut";
}
