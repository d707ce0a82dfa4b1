/*
 * Checks clip parsing, key sampling, root motion deltas and blend weights against values worked
 * out by hand. The clip tests pass inline JSON through a helper that runs the engine's text parser
 * and then the clip parser; they then sample tracks by their index in the file, or ask for the
 * root movement between two times. Broken clips must come back null with an error naming the
 * place. The blend weight tests use no clip: they call the weight functions on plain arrays. No
 * world or animator takes part.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/BlendWeights.h"
#include "engine/core/Mathf.h"
#include "engine/data/SceneLoader.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <numeric>

using engine::AnimationClip;
using engine::KeyInterpolation;

namespace {

// Has two kinds of failure. Text that is not JSON fails the test here, while a well-formed
// document that the clip parser refuses gives a null clip with the reason in errorOut. Callers
// must check the result before using it.
std::unique_ptr<AnimationClip> ClipFrom(std::string_view text, std::string* errorOut = nullptr) {
    nlohmann::json doc;
    std::string error;
    EXPECT_TRUE(engine::ParseJsonText(text, "test.clip.json", doc, error)) << error;
    auto clip = AnimationClip::Parse(doc, "test", "test.clip.json", error);
    if (errorOut) *errorOut = error;
    return clip;
}

// Heading of the rotated forward axis in degrees: 0 along +Z, 90 along +X. atan2 jumps between 180
// and -180, so checks at a half turn compare the absolute value.
float YawOf(const glm::quat& q) { return glm::degrees(std::atan2(engine::Mathf::Forward(q).x, engine::Mathf::Forward(q).z)); }

} // namespace

TEST(AnimClip, LinearAndHermitePositionKeys) {
    auto clip = ClipFrom(R"({"length": 2, "tracks": [
        {"path": "A", "localPosition": [[0, [0, 0, 0]], [1, [2, 0, 0]], [2, [2, 0, 0]]]},
        {"path": "B", "interpolation": "hermite",
         "localPosition": [{"time": 0, "value": [0, 0, 0], "out": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0], "in": [0, 0, 0]}]}
    ]})");
    ASSERT_TRUE(clip);
    const auto& linear = clip->Tracks()[0];
    const auto& hermite = clip->Tracks()[1];
    struct Case {
        float time, linearX, hermiteX;
    };
    // Hermite with flat tangents is smoothstep between the keys: 3u^2 - 2u^3.
    for (const Case& c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{0.25f, 0.5f, 0.15625f}, Case{0.5f, 1, 0.5f},
                          Case{1, 2, 1}, Case{1.5f, 2, 1}, Case{5, 2, 1}}) {
        // Times outside the keys hold the nearest end: -1 gives the first value and 5 the last. At
        // 0.25 the linear track gives 2 x 0.25 = 0.5, and the hermite one 3 x 0.0625 - 2 x
        // 0.015625 = 0.15625.
        EXPECT_NEAR(AnimationClip::Sample(linear.position, c.time, linear.interpolation).x, c.linearX, 1e-6f) << c.time;
        EXPECT_NEAR(AnimationClip::Sample(hermite.position, c.time, hermite.interpolation).x, c.hermiteX, 1e-6f) << c.time;
    }
}

TEST(AnimClip, HermiteKeysWithoutTangentsAreSmoothThroughTheMiddleKey) {
    // The keys are plain [time, value] pairs with no "in" or "out", so the tangents have to be
    // worked out from the neighbouring keys. Flat tangents would give 0.216 at t = 0.3 instead of
    // 0.3.
    auto clip = ClipFrom(R"({"length": 2, "interpolation": "hermite", "tracks": [
        {"path": "A", "localPosition": [[0, [0, 0, 0]], [1, [1, 0, 0]], [2, [2, 0, 0]]]}]})");
    ASSERT_TRUE(clip);
    // Evenly spaced keys on a line: the neighbour-slope tangents reproduce the line.
    const auto& keys = clip->Tracks()[0].position;
    for (float t : {0.3f, 0.9f, 1.4f})
        EXPECT_NEAR(AnimationClip::Sample(keys, t, KeyInterpolation::Hermite).x, t, 1e-5f);
}

TEST(AnimClip, RotationKeysAreEulerDegreesAndSlerped) {
    // The first track stays under 180 degrees, so the direct way is also the short way. The second
    // one crosses the seam at 180.
    auto clip = ClipFrom(R"({"length": 1, "tracks": [
        {"path": "", "localRotation": [[0, [0, 0, 0]], [1, [0, 170, 0]]]},
        {"path": "W", "localRotation": [[0, [0, 170, 0]], [1, [0, -170, 0]]]}]})");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(YawOf(AnimationClip::Sample(clip->Tracks()[0].rotation, 0.5f)), 85.0f, 1e-3f);
    // 170 to -170 is 20 degrees the short way, through 180.
    EXPECT_NEAR(std::abs(YawOf(AnimationClip::Sample(clip->Tracks()[1].rotation, 0.5f))), 180.0f, 1e-3f);
    // A quarter of the 20 degrees past 170. Going the long way round, 340 degrees, would give 170
    // - 85 = 85.
    EXPECT_NEAR(YawOf(AnimationClip::Sample(clip->Tracks()[1].rotation, 0.25f)), 175.0f, 1e-3f);
}

TEST(AnimClip, RootDeltaFromVelocities) {
    auto clip = ClipFrom(R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2], "angularVelocity": [0, 90, 0]}})");
    ASSERT_TRUE(clip);
    glm::vec3 p;
    glm::quat q;
    clip->RootDelta(0.25f, 1.25f, true, p, q); // a whole second, across the loop point
    EXPECT_NEAR(YawOf(q), 90.0f, 1e-3f);
    // Two metres along the mid-way heading of the turn.
    EXPECT_NEAR(p.x, 2.0f * std::sin(glm::radians(45.0f)), 1e-4f);
    // Both come to 2 x 0.7071 = 1.414. Ignoring the turn would put the whole 2 m in z, and turning
    // fully before moving would put it in x.
    EXPECT_NEAR(p.z, 2.0f * std::cos(glm::radians(45.0f)), 1e-4f);
    clip->RootDelta(1.25f, 0.25f, true, p, q);
    EXPECT_NEAR(YawOf(q), -90.0f, 1e-3f) << "backwards is the inverse";
}

TEST(AnimClip, RootDeltaFromKeysCountsWholeLoops) {
    auto clip = ClipFrom(R"({"length": 1, "loop": true, "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 2]]]}})");
    ASSERT_TRUE(clip);
    struct Case {
        float from, to, z;
        bool loop;
    };
    // The keys move 2 m per loop. Looping from 0.75 to 1.25 adds 0.25 s on each side of the loop
    // point, 0.5 + 0.5 = 1 m; without looping, time stops at the length and only the first 0.5 m
    // remains. From 0.5 to 3.5 is three loops' worth, 6 m, and a swapped range gives a negative
    // distance.
    for (const Case& c : {Case{0.0f, 0.5f, 1.0f, true}, Case{0.75f, 1.25f, 1.0f, true}, Case{0.5f, 3.5f, 6.0f, true},
                          Case{0.75f, 1.25f, 0.5f, false}, Case{2.0f, 1.0f, -2.0f, true}}) {
        glm::vec3 p;
        glm::quat q;
        clip->RootDelta(c.from, c.to, c.loop, p, q);
        EXPECT_NEAR(p.z, c.z, 1e-4f) << c.from << " to " << c.to << (c.loop ? " looping" : " once");
    }
}

TEST(AnimClip, KeyedRootTurnCarriesDisplacementIntoTheNewHeading) {
    // Quarter turn while walking a metre along the start heading, twice round.
    auto clip = ClipFrom(R"({"length": 1, "loop": true, "rootMotion": {
        "position": [[0, [0, 0, 0]], [1, [0, 0, 1]]], "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}})");
    ASSERT_TRUE(clip);
    glm::vec3 p;
    glm::quat q;
    // The first loop ends at (0, 0, 1) facing +X, so the second loop's metre goes along x and the
    // sum is (1, 0, 1). Adding the loops without turning them would give (0, 0, 2).
    clip->RootDelta(0.0f, 2.0f, true, p, q);
    EXPECT_NEAR(std::abs(YawOf(q)), 180.0f, 1e-2f);
    EXPECT_NEAR(p.x, 1.0f, 1e-4f) << "the second metre goes along the turned heading";
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
}

TEST(AnimClip, BadClipsNameThePlace) {
    struct Case {
        const char* text;
        const char* place;
    };
    // Each text is well-formed JSON with one thing wrong, because the helper itself fails the test
    // on a syntax error. Indices in a place count from 0: in the third case the key at time 2 lies
    // beyond the length of 1 and is reported as localPosition[1].
    const Case cases[] = {
        {R"({"loop": true})", "length: missing"},
        {R"({"length": 0})", "length: must be a positive"},
        {R"({"length": 1, "tracks": [{"path": "A", "localPosition": [[0, [0, 0, 0]], [2, [1, 0, 0]]]}]})",
         "tracks[0].localPosition[1]: key time"},
        {R"({"length": 1, "tracks": [{"path": "A", "localRotation": [[0.5, [0, 0, 0]], [0.2, [1, 0, 0]]]}]})",
         "tracks[0].localRotation[1]: keys must be in time order"},
        {R"({"length": 1, "tracks": [{"path": "A", "localPositon": [[0, [0, 0, 0]]]}]})", "tracks[0].localPositon: unknown key"},
        {R"({"length": 1, "tracks": [{"path": "A", "localScale": [[0, [1, 1]]]}]})", "tracks[0].localScale[0]: expected [x, y, z]"},
        {R"({"length": 1, "tracks": [{"path": "A", "localScale": [[0, [1, 1, 1]]]}, {"path": "A", "localPosition": [[0, [1, 1, 1]]]}]})",
         "tracks[1].path: \"A\" already has a track"},
        {R"({"length": 1, "interpolation": "cubic"})", "interpolation: unknown value \"cubic\""},
        {R"({"length": 1, "rootMotion": {"velocity": [0, 0, 1], "position": [[0, [0, 0, 0]]]}})", "rootMotion: give either"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ClipFrom(c.text, &error)) << c.text;
        // With the file name in front, the place must follow it directly, so a match further along
        // in a message does not count.
        EXPECT_NE(error.find(std::string("test.clip.json: ") + c.place), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------- blend weights

TEST(AnimBlendWeights, Linear1DTable) {
    // Spacing is uneven on purpose, which shows that a weight depends on the gap between its two
    // neighbours.
    const float thresholds[] = {-1.0f, 0.0f, 0.5f, 2.0f};
    struct Case {
        float value;
        std::array<float, 4> weights;
    };
    // A value between two thresholds is shared by those two: 0.4 lies 0.4 / 0.5 = 0.8 of the way
    // from 0 to 0.5, giving 0.2 and 0.8. Values beyond either end give the end child the full
    // weight.
    const Case cases[] = {
        {-3.0f, {1, 0, 0, 0}}, {-1.0f, {1, 0, 0, 0}},   {-0.25f, {0.25f, 0.75f, 0, 0}}, {0.0f, {0, 1, 0, 0}},
        {0.4f, {0, 0.2f, 0.8f, 0}}, {0.5f, {0, 0, 1, 0}}, {1.25f, {0, 0, 0.5f, 0.5f}},   {9.0f, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Left unset, so the function must also write the zeros of children that do not take part.
        float w[4];
        engine::BlendWeights::Linear1D(thresholds, 4, c.value, w);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], c.weights[static_cast<size_t>(i)], 1e-6f) << "value " << c.value << ", child " << i;
    }
}

TEST(AnimBlendWeights, SimpleDirectionalSharesBetweenNeighboursAndCentre) {
    // Centre, forward, right, back, left (x = turn, y = forward).
    const glm::vec2 p[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    struct Case {
        glm::vec2 point;
        std::array<float, 5> weights;
    };
    // The point (-0.3, -0.6) lies between back and left: 0.6 goes to back, 0.3 to left and the
    // remaining 0.1 to the centre. At (0.5, 0.5) the neighbours use up the whole weight, and at
    // (0, 3), beyond the children, forward gets 1 and not 3.
    const Case cases[] = {
        {{0, 0}, {1, 0, 0, 0, 0}},           {{0, 1}, {0, 1, 0, 0, 0}},        {{0, 0.25f}, {0.75f, 0.25f, 0, 0, 0}},
        {{0.5f, 0.5f}, {0, 0.5f, 0.5f, 0, 0}}, {{0.2f, 0.2f}, {0.6f, 0.2f, 0.2f, 0, 0}}, {{-0.3f, -0.6f}, {0.1f, 0, 0, 0.6f, 0.3f}},
        {{0, 3}, {0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float w[5];
        engine::BlendWeights::SimpleDirectional2D(p, 5, c.point, w);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(w[i], c.weights[static_cast<size_t>(i)], 1e-5f) << c.point.x << ", " << c.point.y << " child " << i;
    }
}

TEST(AnimBlendWeights, FreeformCartesianIsExactAtChildrenAndSumsToOne) {
    // Two children lie straight ahead at different distances, (0, 1) and (0, 2), so direction
    // alone cannot tell them apart.
    const glm::vec2 p[] = {{0, 0}, {0, 1}, {1, 1}, {-1, 1}, {0, 2}};
    for (int i = 0; i < 5; ++i) {
        float w[5];
        engine::BlendWeights::FreeformCartesian2D(p, 5, p[i], w);
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(w[k], k == i ? 1.0f : 0.0f, 1e-6f) << "at child " << i;
    }
    // Two points among the children and one far outside. Whatever the shares are, they must form a
    // proper mix: none negative, sum 1.
    for (glm::vec2 point : {glm::vec2(0.3f, 0.4f), glm::vec2(-0.7f, 1.6f), glm::vec2(5, -5)}) {
        float w[5];
        engine::BlendWeights::FreeformCartesian2D(p, 5, point, w);
        EXPECT_NEAR(std::accumulate(w, w + 5, 0.0f), 1.0f, 1e-5f);
        for (float v : w) EXPECT_GE(v, 0.0f);
    }
    // Half way between two neighbours on a line: shared equally by those two.
    const glm::vec2 line[] = {{0, 0}, {1, 0}, {2, 0}};
    float w[3];
    engine::BlendWeights::FreeformCartesian2D(line, 3, {1.5f, 0}, w);
    EXPECT_NEAR(w[0], 0.0f, 1e-6f);
    EXPECT_NEAR(w[1], 0.5f, 1e-6f);
    EXPECT_NEAR(w[2], 0.5f, 1e-6f);
}
