/*
 * Checks the results of engine::Mathf: scalars, vectors, rotations, number text and random
 * numbers. Most tests walk a table of cases, and SCOPED_TRACE names the row that failed. Exact
 * comparison is used where a function must return an end value itself, and VecNear or SameRotation
 * where rounding is expected. Rotations are compared by what they do to the axes, since two
 * different quaternions can mean the same turn. The random generator is shared state, so the tests
 * that draw from it seed it first. One test changes the processor's float mode and must put it
 * back.
 */
#include "engine/core/Mathf.h"
#include "tests/support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Set where the SSE control register can be reached; on other targets the test that switches
// subnormal flushing skips itself.
#define MATHF_TEST_HAS_MXCSR 1
#endif

namespace {

using namespace engine;
using glm::quat;
using glm::vec3;

// The axes as the rotation tests use them: +X is right, +Y is up and +Z is forward for a rotation
// of identity.
const vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// std::to_string prints six decimals, so vectors that differ by less than that can look the same
// in a failure message.
std::string Str(const vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

::testing::AssertionResult VecNear(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    // The tolerance is a distance, not a limit for each component. A NaN in either vector makes
    // the comparison false and so fails the check.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(actual) << " is not within " << tolerance << " of " << Str(expected);
}

// Two quaternions are the same rotation when they carry every basis axis to the same place
// (q and -q included).
::testing::AssertionResult SameRotation(const quat& a, const quat& b, float tolerance = 1e-5f) {
    // Where the three basis axes go fixes a rotation completely. Comparing the four components
    // instead would report q and -q as different.
    for (const vec3& axis : {kX, kY, kZ}) {
        vec3 pa = a * axis, pb = b * axis;
        if (glm::length(pa - pb) > tolerance)
            return ::testing::AssertionFailure()
                   << "axis " << Str(axis) << " goes to " << Str(pa) << " vs " << Str(pb);
    }
    return ::testing::AssertionSuccess();
}

// ---- Scalars ---------------------------------------------------------------------------------

TEST(MathfScalar, ClampLerpAndInverseLerp) {
    struct Case { float a, b, t, lerp, lerpUnclamped; };
    // Outside 0 to 1 the two versions part: from 0 to 10 at t = 2 the clamped one stops at 10 and
    // the other goes on to 20. The last row has equal ends, so even t = 5 gives 3.
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 2.5f},
        {0, 10, -1, 0, -10},
        {0, 10, 2, 10, 20},
        {10, -10, 0.75f, -5, -5},
        {3, 3, 5, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b << " at " << c.t);
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.lerpUnclamped);
    }
    EXPECT_EQ(Mathf::Clamp01(-0.1f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.1f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
    EXPECT_EQ(Mathf::Clamp(5.0f, -1.0f, 2.0f), 2.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, -1.0f, 2.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 3), 0);

    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 12.5f), 0.25f);
    // Reversed ends are allowed: (12.5 - 20) / (10 - 20) = 0.75. With equal ends that division
    // would be by zero, and the last check expects 0 for it.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 12.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 0), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(4, 4, 9), 0.0f);
}

TEST(MathfScalar, VectorLerpClampsT) {
    vec3 a(0, 10, -4), b(2, 20, 4);
    EXPECT_TRUE(VecNear(Mathf::Lerp(a, b, 0.5f), vec3(1, 15, 0)));
    EXPECT_EQ(Mathf::Lerp(a, b, -3.0f), a);
    EXPECT_EQ(Mathf::Lerp(a, b, 3.0f), b);
    // Past the end each component goes on along its own line: 0 + 2 * 2 = 4, 10 + 10 * 2 = 30 and
    // -4 + 8 * 2 = 12.
    EXPECT_TRUE(VecNear(Mathf::LerpUnclamped(a, b, 2.0f), vec3(4, 30, 12)));
}

TEST(MathfScalar, SignCountsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive too; reading the sign bit
    // would give -1 here.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(1e-30f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
    EXPECT_EQ(Mathf::Sign(-7.0f), -1.0f);
}

TEST(MathfScalar, MoveTowards) {
    struct Case { float current, target, maxDelta, expected; };
    const Case cases[] = {
        {0, 10, 3, 3},
        {10, 0, 3, 7},
        {0, 10, 10, 10},   // exactly the distance lands on target
        {0, 10, 20, 10},   // never overshoots
        {0, 10, -3, -3},   // negative steps away...
        {0, -10, -3, 3},
        {0, 10, -100, -100}, // ...without limit
        {5, 5, 2, 5},
        {5, 5, -2, 3},     // on target, negative: away along +1 because sign(0) is +1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        // The step is multiplied by the sign of the distance. From 0 towards -10 by -3 that is -1
        // * -3, so the value moves to 3.
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

TEST(MathfScalar, RepeatPingPongDeltaAngle) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat wraps downwards for negative input: -1 over 3 gives 2, where a plain remainder would
    // give -1. PingPong folds a wrap of twice the length: 7.5 over 5 is 2.5 past the top, so it
    // comes back down to 2.5.
    const Case cases[] = {
        {7.5f, 5, 2.5f, 2.5f},
        {-1, 3, 2, 1},
        {3, 2, 1, 1},
        {5, 2, 1, 1},
        {4, 2, 0, 0},
        {0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " over " << c.length);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }
    // The raw difference of 340 is more than half a turn, so the short way is 340 - 360 = -20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080, 90), 90);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    // Half a turn is equally far both ways, and the result is +180 whichever sign the input had.
    // The range is therefore above -180 and up to 180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, -180), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(-720, -900), 180);
}

TEST(MathfScalar, ApproximatelyIsRelativeAndExactNearZero) {
    struct Case { float a, b; bool equal; };
    // The rows fit a tolerance of a millionth of the larger value: near 1000000 a gap of 0.5
    // passes and a gap of 2 does not. Near zero that shrinks to nothing and a fixed floor takes
    // over, where seven of the smallest steps pass and eight do not.
    const Case cases[] = {
        {1.0f, 1.0000001f, true},
        {1.0f, 1.000002f, false},
        {1000000.0f, 1000000.5f, true},
        {1000000.0f, 1000002.0f, false},
        {-5.0f, -5.0000024f, true},
        {-5.0f, 5.0f, false},
        {0.0f, 0.0f, true},
        {0.0f, -0.0f, true},
        {0.0f, std::numeric_limits<float>::denorm_min() * 7, true},
        {0.0f, std::numeric_limits<float>::denorm_min() * 8, false}, // strict inequality
        {0.0f, 1e-40f, false},
        {0.0f, 1e-30f, false},
        {FLT_MIN, 2 * FLT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal);
    }
    EXPECT_EQ(Mathf::Epsilon(), std::numeric_limits<float>::denorm_min());
}

TEST(MathfScalar, ApproximatelyWidensWhenSubnormalsFlush) {
#ifdef MATHF_TEST_HAS_MXCSR
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u); // flush-to-zero and denormals-are-zero
    float epsilon = Mathf::Epsilon();
    // In this mode Epsilon is FLT_MIN. A floor of eight times that is wider than the gap of one
    // FLT_MIN between these values, so they now count as equal.
    bool tinyNeighbours = Mathf::Approximately(FLT_MIN, 2 * FLT_MIN);
    bool zeroZero = Mathf::Approximately(0.0f, 0.0f);
    // The mode is restored before any EXPECT runs, so the comparisons and the test framework work
    // with normal floats. The results wait in locals until then.
    _mm_setcsr(saved);
    EXPECT_EQ(epsilon, FLT_MIN);
    EXPECT_TRUE(tinyNeighbours);
    EXPECT_TRUE(zeroZero);
    EXPECT_FALSE(Mathf::Approximately(FLT_MIN, 2 * FLT_MIN)); // back to normal mode
#else
    GTEST_SKIP() << "no way to switch subnormal flushing on this target";
#endif
}

TEST(MathfScalar, RoundIsHalfToEven) {
    struct Case { float value; int expected; };
    // Ties go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2. The rows 0.49999997 and 8388609
    // catch rounding done by adding 0.5 and taking the floor, because the float sum itself rounds
    // up, to 1 and to 8388610.
    const Case cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.4999998f, 2}, {2.5000002f, 3}, {-2.6f, -3}, {-0.4f, 0}, {8388609.0f, 8388609},
        {0.49999997f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected);
        // Round may return negative zero for inputs such as -0.4; the comparison accepts it
        // because -0 equals 0.
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.expected));
    }
    // Converting a float that does not fit into an int is undefined in C++, so the value has to be
    // limited to the int range before the cast.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(-1e20f), INT_MIN);
}

// ---- Vectors ---------------------------------------------------------------------------------

TEST(MathfVector, NormalizeAndEquality) {
    EXPECT_TRUE(VecNear(Mathf::Normalize(vec3(3, 4, 0)), vec3(0.6f, 0.8f, 0)));
    // Vectors of length 1e-5 or less become exactly zero, with no division by a tiny length.
    // Callers can therefore get a zero vector back and must not count on length 1.
    EXPECT_EQ(Mathf::Normalize(vec3(0.5e-5f, 0, 0)), vec3(0));
    EXPECT_EQ(Mathf::Normalize(vec3(6e-6f, 0, 8e-6f)), vec3(0)); // length 1e-5 is still zero
    EXPECT_TRUE(VecNear(Mathf::Normalize(vec3(0, 2e-5f, 0)), kY, 1e-6f));
    EXPECT_EQ(Mathf::Normalize(vec3(0)), vec3(0));

    struct Case { vec3 offset; bool equal; };
    const Case cases[] = {
        {vec3(0), true},
        {vec3(1e-6f, 0, 0), true},
        {vec3(5e-6f, 5e-6f, 5e-6f), true},   // |d|^2 = 7.5e-11
        {vec3(6e-6f, 6e-6f, 6e-6f), false},  // |d|^2 = 1.08e-10
        {vec3(0, 0, 1e-4f), false},
    };
    // Floats near 12 lie about 1e-6 apart, so the sum rounds the offsets a little. New rows should
    // stay clear of the limit of 1e-10 on the squared distance.
    vec3 base(12, -3, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.offset));
        EXPECT_EQ(Mathf::VecEquals(base, base + c.offset), c.equal);
    }
}

TEST(MathfVector, MoveTowards) {
    vec3 origin(0), target(3, 4, 0);
    // The target is 5 away in direction (0.6, 0.8, 0), so a step of 2 ends at (1.2, 1.6, 0).
    EXPECT_TRUE(VecNear(Mathf::MoveTowards(origin, target, 2), vec3(1.2f, 1.6f, 0)));
    EXPECT_EQ(Mathf::MoveTowards(origin, target, 5), target);
    EXPECT_EQ(Mathf::MoveTowards(origin, target, 50), target);
    EXPECT_TRUE(VecNear(Mathf::MoveTowards(origin, target, -1), vec3(-0.6f, -0.8f, 0)));
    // Moving away has no limit: ten units against (0.6, 0.8, 0) give (-6, -8, 0).
    EXPECT_TRUE(VecNear(Mathf::MoveTowards(origin, target, -10), vec3(-6, -8, 0)));
    // A negative step from the target itself has no direction to move in.
    EXPECT_EQ(Mathf::MoveTowards(target, target, -1), target);
}

TEST(MathfVector, RotateTowardsTurnsByTheStepAndLands) {
    const float d30 = 30 * Mathf::kDeg2Rad;
    struct Case { const char* name; vec3 current, target; float maxRadians, maxMagnitude; vec3 expected; };
    // The turn and the change of length are limited separately. From length 2 towards length 5
    // with a length step of 1 the result has length 3, even when the turn has already arrived. A
    // turn of 0 with a length step of 1 shortens 4 to 3 and keeps the direction.
    const Case cases[] = {
        {"partial turn", kX, kY, d30, 0, vec3(std::cos(d30), std::sin(d30), 0)},
        {"turn keeps length", 2.0f * kX, 2.0f * kY, d30, 0, 2.0f * vec3(std::cos(d30), std::sin(d30), 0)},
        {"large step lands on target", kX, kY, 3.0f, 0, kY},
        {"length moves toward target", 2.0f * kX, 5.0f * kY, 10.0f, 1, 3.0f * kY},
        {"length shrinks toward target", 4.0f * kX, kZ, 0.0f, 1, 3.0f * kX},
        {"negative turns away", kX, kY, -d30, 0, vec3(std::cos(d30), -std::sin(d30), 0)},
        {"negative stops exactly opposite", kX, kY, -3.0f, 0, -kY},
        {"zero current moves as a point", vec3(0), vec3(0, 0, 4), 1.0f, 1, vec3(0, 0, 1)},
        {"zero target moves as a point", vec3(0, 3, 0), vec3(0), 1.0f, 1, vec3(0, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VecNear(Mathf::RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected));
    }

    // Landing returns the target itself, not a rebuilt copy of it.
    vec3 target(0.3f, -0.7f, 0.2f);
    // Both steps are large enough to arrive, and the comparison is exact because normalising and
    // scaling again could change the last bits.
    EXPECT_EQ(Mathf::RotateTowards(vec3(1, 2, 3), target, 10.0f, 10.0f), target);

    // Repeated steps approach and then stay put.
    vec3 v(1, 0, 0);
    // The quarter turn is about 1.571 radians, so steps of 0.2 arrive on the eighth (1.6). The
    // last two must leave the vector where it is.
    for (int i = 0; i < 10; ++i) v = Mathf::RotateTowards(v, kZ, 0.2f, 0);
    EXPECT_TRUE(VecNear(v, kZ));
}

TEST(MathfVector, RotateTowardsHandlesParallelAndAntiparallel) {
    // Opposite directions: any perpendicular axis will do, but the turn is still by the step.
    vec3 halfway = Mathf::RotateTowards(kX, -kX, 90 * Mathf::kDeg2Rad, 0);
    // The axis of the turn is free here, so the test checks what holds for any axis: the length
    // stays 1 and the result is at right angles to the start.
    EXPECT_NEAR(glm::length(halfway), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(halfway, kX), 0.0f, 1e-5f);
    EXPECT_TRUE(VecNear(Mathf::RotateTowards(kX, -kX, 4.0f, 0), -kX));

    // Same direction with a negative step turns away by exactly that much.
    vec3 away = Mathf::RotateTowards(kY, 3.0f * kY, -0.5f, 0);
    // Parallel vectors have no cross product to turn about, so again just the angle and length are
    // checked. The length stays 1 although the target has length 3, because the length step is 0.
    EXPECT_NEAR(Mathf::Angle(away, kY), 0.5f * Mathf::kRad2Deg, 1e-3f);
    EXPECT_NEAR(glm::length(away), 1.0f, 1e-5f);
}

TEST(MathfVector, AngleAndSignedAngle) {
    struct Case { vec3 from, to; float angle; };
    const Case cases[] = {
        {kX, kY, 90},
        {kX, kX * 5.0f, 0},
        {kX, -kX, 180},
        {vec3(2, 0, 0), vec3(1, 1, 0), 45},
        {vec3(0), kY, 0},
        {vec3(1e-8f, 0, 0), vec3(0, 1e-8f, 0), 0},   // |a||b| below 1e-15 counts as degenerate
        {vec3(1e-7f, 0, 0), vec3(0, 1e-7f, 0), 90},  // ...just above it does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.from) + " to " + Str(c.to));
        EXPECT_NEAR(Mathf::Angle(c.from, c.to), c.angle, 1e-3f);
    }

    // Turning +Z onto +X is a positive yaw about +Y in this world, +X onto +Z a negative one.
    EXPECT_NEAR(Mathf::SignedAngle(kZ, kX, kY), 90, 1e-3f);
    EXPECT_NEAR(Mathf::SignedAngle(kX, kZ, kY), -90, 1e-3f);
    EXPECT_NEAR(Mathf::SignedAngle(kX, kZ, -kY), 90, 1e-3f);
    EXPECT_NEAR(Mathf::SignedAngle(kZ, -kZ, kY), 180, 1e-3f);  // no cross product: positive
    EXPECT_NEAR(Mathf::SignedAngle(kX, kY, kX), 90, 1e-3f);    // axis perpendicular to X x Y
    // X x Y is +Z and the axis points the other way, so the sign is negative; the axis length of 2
    // has no effect.
    EXPECT_NEAR(Mathf::SignedAngle(kX, kY, vec3(0, 0, -2)), -90, 1e-3f);
}

// ---- Rotations -------------------------------------------------------------------------------

TEST(MathfRotation, EulerAxisDirections) {
    struct Case { vec3 euler, input, expected; };
    // The rows with two angles fix the order. For (90, 90, 0) the pitch takes +Z to -Y and the yaw
    // leaves it there; with yaw first +Z would end on +X.
    const Case cases[] = {
        {{0, 90, 0}, kZ, kX},    // +y turns right
        {{0, 90, 0}, kX, -kZ},
        {{90, 0, 0}, kZ, -kY},   // +x looks down
        {{90, 0, 0}, kY, kZ},
        {{0, 0, 90}, kX, kY},    // +z rolls +X up
        {{0, 0, 90}, kY, -kX},
        {{0, -90, 0}, kZ, -kX},
        // Order: z first, then x, then y, about fixed axes.
        {{90, 90, 0}, kZ, -kY},
        {{0, 90, 90}, kX, kY},
        {{90, 0, 90}, kX, kZ},
        {{30, 60, 45}, kZ, vec3(std::sin(60 * Mathf::kDeg2Rad) * std::cos(30 * Mathf::kDeg2Rad),
                                -std::sin(30 * Mathf::kDeg2Rad),
                                std::cos(60 * Mathf::kDeg2Rad) * std::cos(30 * Mathf::kDeg2Rad))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.euler) + " applied to " + Str(c.input));
        quat q = Mathf::Euler(c.euler);
        EXPECT_TRUE(Mathf::VecEquals(q * c.input, c.expected)) << Str(q * c.input);
    }
    quat yaw = Mathf::Euler(0, 90, 0);
    EXPECT_TRUE(VecNear(Mathf::Forward(yaw), kX));
    EXPECT_TRUE(VecNear(Mathf::Right(yaw), -kZ));
    EXPECT_TRUE(VecNear(Mathf::Up(yaw), kY));
    quat roll = Mathf::Euler(0, 0, 90);
    EXPECT_TRUE(VecNear(Mathf::Right(roll), kY));
    EXPECT_TRUE(VecNear(Mathf::Up(roll), -kX));
}

TEST(MathfRotation, EulerAnglesReadBackWrapped) {
    struct Case { vec3 set, read; };
    // Each angle is wrapped on its own: 400 reads as 40, 725 as 5. A pitch of 300 is the same as
    // -60, inside the quarter turn either way, so it comes back unchanged. Tiny negatives are left
    // alone, which is why 359.999 reads as -0.001 while 359.99 stays.
    const Case cases[] = {
        {{-10, 0, 0}, {350, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{300, 400, 725}, {300, 40, 5}},
        {{-0.001f, 0, 0}, {-0.001f, 0, 0}},   // within the slack: stays a tiny negative
        {{0, 359.999f, 0}, {0, -0.001f, 0}},
        {{0, 359.99f, 0}, {0, 359.99f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.set));
        EXPECT_TRUE(VecNear(Mathf::EulerAngles(Mathf::Euler(c.set)), c.read, 2e-3f))
            << Str(Mathf::EulerAngles(Mathf::Euler(c.set)));
    }
    // A pitch past vertical reads back as a different triple for the same rotation.
    vec3 flipped = Mathf::EulerAngles(Mathf::Euler(180, 0, 0));
    // The pitch that is read back never goes past vertical, so half a turn of pitch comes back as
    // a pitch near 0 with the turn moved into yaw and roll.
    EXPECT_TRUE(SameRotation(Mathf::Euler(flipped), Mathf::Euler(180, 0, 0)));
    EXPECT_TRUE(flipped.x < 1e-3f || flipped.x > 359.99f) << Str(flipped);
}

TEST(MathfRotation, EulerRoundTripsAsRotations) {
    std::vector<float> pitches;
    for (float x = -180; x <= 180; x += 15) pitches.push_back(x);
    // Near a pitch of 90 degrees yaw and roll turn about almost the same axis, and small rounding
    // errors in the pitch grow. These values sit just beside that point on both sides.
    for (float x : {89.99f, 90.01f, -89.99f, -90.01f, 89.9999f}) pitches.push_back(x);
    for (float x : pitches)
        for (float y = -180; y <= 180; y += 30)
            for (float z = -180; z <= 180; z += 45) {
                quat q = Mathf::Euler(x, y, z);
                vec3 e = Mathf::EulerAngles(q);
                SCOPED_TRACE(Str(vec3(x, y, z)) + " read as " + Str(e));
                // The angles may differ from x, y and z, since several triples give one rotation.
                // What must survive is the rotation itself.
                ASSERT_TRUE(SameRotation(Mathf::Euler(e), q, 2e-5f));
                for (int i = 0; i < 3; ++i) {
                    // The range is 0 to 360 moved down by a slack of about 0.0057 degrees, so its
                    // top is about 359.9943.
                    ASSERT_GE(e[i], -0.0058f);
                    ASSERT_LE(e[i], 359.9943f);
                }
                // Pitch stays between -90 and 90, and its negative half reads as 270 to 360 after
                // wrapping.
                ASSERT_TRUE(e.x <= 90.0001f || e.x >= 269.9999f);
            }
}

TEST(MathfRotation, EulerAnglesOfArbitraryQuaternions) {
    // Not built from Euler angles and not normalised: still decomposes to the same rotation.
    Mathf::SeedRandom(77);
    for (int i = 0; i < 500; ++i) {
        quat q(Mathf::RandomRange(-1.0f, 1.0f), Mathf::RandomRange(-1.0f, 1.0f),
               Mathf::RandomRange(-1.0f, 1.0f), Mathf::RandomRange(-1.0f, 1.0f));
        // A quaternion close to zero has no clear direction, and normalising it would magnify
        // rounding, so such draws are passed over.
        if (glm::length(q) < 0.1f) continue;
        quat unit = glm::normalize(q);
        SCOPED_TRACE(i);
        // The input is three times too long on purpose, while the expected rotation has unit
        // length. EulerAngles has to cancel the length itself.
        ASSERT_TRUE(SameRotation(Mathf::Euler(Mathf::EulerAngles(q * 3.0f)), unit, 2e-5f));
    }
}

TEST(MathfRotation, LookRotation) {
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(kX), Mathf::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(kZ), quat(1, 0, 0, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(-kZ), Mathf::Euler(0, 180, 0)));
    // Up as a roll: +Y of the result lands on +X.
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(kZ, kX), Mathf::Euler(0, 0, -90)));

    struct Case { const char* name; vec3 forward, up; };
    const Case cases[] = {
        {"diagonal", vec3(1, 0, 1), kY},
        {"up only a hint", vec3(0, 0, 5), vec3(0, 1, 1)},
        {"looking down a slope", vec3(2, -1, 3), kY},
        {"tilted up", vec3(-1, 0.2f, 0.1f), vec3(0.3f, 1, -0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quat q = Mathf::LookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        vec3 forward = glm::normalize(c.forward);
        // The expected frame is built here from cross products: right is up x forward, and the
        // real up is then forward x right. The given up can lean, as in the second row, and is
        // corrected to a right angle.
        vec3 right = glm::normalize(glm::cross(c.up, forward));
        EXPECT_TRUE(VecNear(Mathf::Forward(q), forward));
        EXPECT_TRUE(VecNear(Mathf::Right(q), right));
        EXPECT_TRUE(VecNear(Mathf::Up(q), glm::cross(forward, right)));
        // Leaning is allowed, but the result must stay on the same side as the up that was asked
        // for.
        EXPECT_GT(glm::dot(Mathf::Up(q), c.up), 0.0f);
    }
}

TEST(MathfRotation, LookRotationDegenerateCases) {
    // With no direction to look in the result is identity, whatever up was given.
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(vec3(0)), quat(1, 0, 0, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(vec3(0), kX), quat(1, 0, 0, 0)));

    // No usable up: the shortest turn from +Z, so straight down is a pure +90 pitch and a
    // sideways look is a pure yaw.
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(-kY, kY), Mathf::Euler(90, 0, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(kY * 3.0f, kY), Mathf::Euler(-90, 0, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(kX, vec3(0)), Mathf::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Mathf::LookRotation(vec3(1, 1, 0), vec3(2, 2, 0)),
                             Mathf::FromToRotation(kZ, vec3(1, 1, 0))));
    // The direction (1, 1, 0) is at right angles to +Z, so the shortest turn onto it is 90
    // degrees.
    EXPECT_NEAR(Mathf::Angle(Mathf::LookRotation(vec3(1, 1, 0), vec3(0)), quat(1, 0, 0, 0)), 90.0f, 1e-2f);

    // Looking backwards along the up axis is half a turn; only the forward is pinned down.
    quat back = Mathf::LookRotation(-kZ, kZ);
    EXPECT_NEAR(glm::length(back), 1.0f, 1e-5f);
    EXPECT_TRUE(VecNear(Mathf::Forward(back), -kZ));
}

TEST(MathfRotation, FromToRotation) {
    struct Case { vec3 from, to; };
    // The opposite pairs have no single shortest axis and a zero cross product, and the equal pair
    // needs no turn at all. These are the rows where a plain cross-product formula breaks down.
    const Case cases[] = {
        {kZ, kX}, {kX, kY}, {vec3(1, 2, 3), vec3(-3, 0.5f, 2)}, {kY, -kY}, {kX, -kX}, {kZ, kZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.from) + " to " + Str(c.to));
        quat q = Mathf::FromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        // A rotation cannot change length, so both vectors are normalised before they are
        // compared.
        EXPECT_TRUE(VecNear(q * glm::normalize(c.from), glm::normalize(c.to)));
        // Shortest: the turn is no larger than the angle between the vectors.
        EXPECT_NEAR(Mathf::Angle(q, quat(1, 0, 0, 0)), Mathf::Angle(c.from, c.to), 0.2f);
    }
}

TEST(MathfRotation, SlerpClampsAndTakesTheShortArc) {
    quat a = Mathf::Euler(0, 0, 0), b = Mathf::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, b, 0.5f), Mathf::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, b, 0.25f), Mathf::Euler(0, 22.5f, 0)));
    // At or beyond the ends the input itself must come back bit for bit, so these four checks are
    // exact.
    EXPECT_EQ(Mathf::Slerp(a, b, -1.0f), a);
    EXPECT_EQ(Mathf::Slerp(a, b, 0.0f), a);
    EXPECT_EQ(Mathf::Slerp(a, b, 1.0f), b);
    EXPECT_EQ(Mathf::Slerp(a, b, 7.0f), b);

    // The same rotation written with the opposite sign gives the same path.
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, -b, 0.5f), Mathf::Euler(0, 45, 0)));
    // Yaw 270 is reached the short way round, through 315.
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, Mathf::Euler(0, 270, 0), 0.5f), Mathf::Euler(0, 315, 0)));

    // Without clamping the turn continues at the same rate: twice a yaw of 30 is 60, and t = -1
    // goes back to -30.
    EXPECT_TRUE(SameRotation(Mathf::SlerpUnclamped(a, Mathf::Euler(0, 30, 0), 2.0f), Mathf::Euler(0, 60, 0)));
    EXPECT_TRUE(SameRotation(Mathf::SlerpUnclamped(a, Mathf::Euler(0, 30, 0), -1.0f), Mathf::Euler(0, -30, 0)));

    // Nearly equal inputs stay well behaved.
    quat c = Mathf::Euler(0, 0.01f, 0);
    // For inputs this close the sine of the angle between them is almost zero, and dividing by it
    // would lose the result. Halfway along 0.01 degrees must still be 0.005.
    EXPECT_TRUE(SameRotation(Mathf::Slerp(a, c, 0.5f), Mathf::Euler(0, 0.005f, 0)));
    EXPECT_NEAR(glm::length(Mathf::Slerp(a, c, 0.5f)), 1.0f, 1e-6f);
}

TEST(MathfRotation, AngleBetweenRotations) {
    struct Case { quat a, b; float degrees; };
    // The angle treats q and -q as one rotation and takes the shorter way, so a yaw of 270 is 90
    // away. A turn of 0.1 degrees has a dot product of cos(0.05 degrees), about 0.9999996, which
    // already counts as equal.
    const Case cases[] = {
        {quat(1, 0, 0, 0), Mathf::Euler(0, 90, 0), 90},
        {Mathf::Euler(10, 20, 30), Mathf::Euler(10, 20, 30), 0},
        {Mathf::Euler(10, 20, 30), -Mathf::Euler(10, 20, 30), 0},
        {quat(1, 0, 0, 0), Mathf::Euler(0, 270, 0), 90},    // the short way
        {quat(1, 0, 0, 0), Mathf::Euler(180, 0, 0), 180},
        {quat(1, 0, 0, 0), Mathf::Euler(0.1f, 0, 0), 0},    // below the equality threshold
        {quat(1, 0, 0, 0), Mathf::Euler(1, 0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(Mathf::Angle(c.a, c.b), c.degrees, 2e-2f);
    }
    // The loop above would accept a small remainder; here the result must be exactly 0, so that
    // callers can test for arrival.
    EXPECT_EQ(Mathf::Angle(quat(1, 0, 0, 0), Mathf::Euler(0.1f, 0, 0)), 0.0f);
}

TEST(MathfRotation, RotateTowards) {
    quat from = Mathf::Euler(0, 0, 0), to = Mathf::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Mathf::RotateTowards(from, to, 30), Mathf::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Mathf::RotateTowards(from, to, -30), Mathf::Euler(0, -30, 0)));

    // A step past the end lands on `to` exactly and stays there.
    quat landed = Mathf::RotateTowards(from, to, 100);
    EXPECT_EQ(landed, to);
    EXPECT_EQ(Mathf::RotateTowards(landed, to, 100), to);
    // On the target there is no direction to turn away in, so a negative step changes nothing.
    EXPECT_EQ(Mathf::RotateTowards(to, to, -5), to);

    quat current = from;
    quat goal = Mathf::Euler(40, -120, 10);
    float total = Mathf::Angle(from, goal);
    // Two rotations are at most 180 degrees apart, so twenty steps of 10 are sure to arrive. On
    // the way the angle from the start must grow by 10 a step, which shows that the path is the
    // direct one.
    for (int i = 1; i <= 20; ++i) {
        current = Mathf::RotateTowards(current, goal, 10);
        EXPECT_NEAR(Mathf::Angle(from, current), std::min(total, 10.0f * i), 0.05f) << i;
    }
    EXPECT_TRUE(SameRotation(current, goal));
}

TEST(MathfRotation, QuatEqualsIsSignSensitive) {
    quat q = Mathf::Euler(10, 20, 30);
    EXPECT_TRUE(Mathf::QuatEquals(q, q));
    EXPECT_TRUE(Mathf::QuatEquals(q, Mathf::Euler(10, 20, 30.01f)));
    EXPECT_FALSE(Mathf::QuatEquals(q, Mathf::Euler(10, 20, 31)));
    // This compares the quaternions themselves, so -q fails although it is the same rotation.
    // Angle is the one that ignores the sign.
    EXPECT_FALSE(Mathf::QuatEquals(q, -q));
}

// ---- Text ------------------------------------------------------------------------------------

TEST(MathfFormat, FormatF0RoundsSevenDigitsHalfAwayFromZero) {
    // Rounding happens twice: to seven significant digits, then to a whole number with halves away
    // from zero. So 2.4999998 first becomes 2.500000 and then 3, where Mathf::Round gives 2.
    // Negative values that round to nothing lose their sign and print as "0".
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.5f, "1"},
        {1.5f, "2"},
        {2.5f, "3"},
        {-2.5f, "-3"},
        {-0.5f, "-1"},
        {-0.4f, "0"},
        {-0.0001f, "0"},
        {0.4f, "0"},
        {2.4999998f, "3"},     // 2.500000 at seven digits
        {0.49999997f, "1"},    // 0.5000000 at seven digits
        {2.499999f, "2"},      // 2.499999 at seven digits
        {0.05f, "0"},
        {0.95f, "1"},
        {-0.95f, "-1"},
        {9.5f, "10"},
        {99.5f, "100"},
        {999999.5f, "1000000"},
        {-999999.5f, "-1000000"},
        {123.456f, "123"},
        {-7.0f, "-7"},
        {1234567.5f, "1234568"},
        {123456789.0f, "123456800"},      // only seven digits survive
        {1e10f, "10000000000"},
        {3.4028235e38f, "340282300000000000000000000000000000000"},
        {-3.4028235e38f, "-340282300000000000000000000000000000000"},
        {1e-30f, "0"},
        {std::numeric_limits<float>::denorm_min(), "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << c.value);
        EXPECT_EQ(Mathf::FormatF0(c.value), c.text);
        // The extra byte is for the terminator. The longest row has a minus sign and 39 digits.
        char buffer[Mathf::kFormatF0MaxLength + 1];
        int length = Mathf::FormatF0(c.value, buffer, sizeof buffer);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(MathfFormat, FormatF0BufferTruncatesLikeSnprintf) {
    // Filled with x so that a missing terminator would show in the comparisons below.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The return value is the full length of "-12345", not what was stored. Four bytes hold three
    // characters and the terminator, so a result of at least the buffer size means the text was
    // cut.
    EXPECT_EQ(Mathf::FormatF0(-12345.0f, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "-12");
    EXPECT_EQ(Mathf::FormatF0(42.0f, buffer, 1), 2);
    EXPECT_STREQ(buffer, "");
    // With size 0 nothing may be written, so a null buffer is allowed and the call just measures
    // the text.
    EXPECT_EQ(Mathf::FormatF0(42.0f, nullptr, 0), 2);
}

TEST(MathfFormat, FormatF0DoesNotAllocate) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    testing_support::CountAllocations allocations;
    char buffer[Mathf::kFormatF0MaxLength + 1];
    // The counter is read between the calls and all checks wait until the end, because the test
    // macros could allocate and spoil the differences.
    long before = allocations.Count();
    int total = 0;
    for (float v : {0.5f, -2.5f, 123456789.0f, 3.4028235e38f, 1e-20f})
        total += Mathf::FormatF0(v, buffer, sizeof buffer);
    long afterBuffer = allocations.Count();
    std::string shortText = Mathf::FormatF0(-1234.5f); // fits the string's own storage
    long afterString = allocations.Count();
    std::string longText = Mathf::FormatF0(3.4028235e38f); // needs exactly the string's one block
    long afterLong = allocations.Count();

    EXPECT_GT(total, 0);
    EXPECT_EQ(afterBuffer - before, 0);
    EXPECT_EQ(shortText, "-1235");
    EXPECT_EQ(afterString - afterBuffer, 0);
    EXPECT_EQ(longText.size(), 39u);
    // One block for the 39 characters and no other: a temporary string or a second growth would
    // raise the count.
    EXPECT_EQ(afterLong - afterString, 1);
}

// ---- Random numbers --------------------------------------------------------------------------

TEST(MathfRandom, IntegerRangeExcludesMax) {
    struct Case { int min, max; };
    // Reversed bounds cover the same values as ordered ones: (7, 3) gives 3 to 6, and the larger
    // bound is still the one left out.
    const Case cases[] = {{0, 2}, {3, 7}, {-2, 3}, {-10, -6}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        Mathf::SeedRandom(1234);
        int lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        std::set<int> seen;
        // No row has more than five values, so with 5000 draws a missing one points to the range
        // and not to chance.
        for (int i = 0; i < 5000; ++i) {
            int r = Mathf::RandomRange(c.min, c.max);
            ASSERT_GE(r, lo);
            ASSERT_LT(r, hi);
            seen.insert(r);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), hi - lo) << "every value in range should turn up";
    }
    // An empty range returns the bound itself, including at the ends of the int type.
    for (int v : {-5, 0, 9, INT_MAX, INT_MIN}) EXPECT_EQ(Mathf::RandomRange(v, v), v);

    // The full int span does not overflow.
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, which does not fit an int, so the width has to be worked out in a
        // wider or unsigned type.
        int r = Mathf::RandomRange(INT_MIN, INT_MAX);
        ASSERT_LT(r, INT_MAX);
        sawNegative |= r < 0;
        sawPositive |= r > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(MathfRandom, FloatRangeIncludesBoth) {
    struct Case { float min, max; };
    const Case cases[] = {{0, 1}, {-3.5f, 2}, {10, 10.5f}, {5, -5}, {0.1f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]");
        Mathf::SeedRandom(99);
        float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Starting each one at the opposite bound lets the first draw replace both.
        float smallest = hi, largest = lo;
        // With an even spread about 200 of the 20000 draws fall into the lowest hundredth and as
        // many into the highest, so both checks after the loop have plenty of room.
        for (int i = 0; i < 20000; ++i) {
            float r = Mathf::RandomRange(c.min, c.max);
            ASSERT_GE(r, lo);
            ASSERT_LE(r, hi);
            smallest = std::min(smallest, r);
            largest = std::max(largest, r);
        }
        // The draws spread over the whole range.
        EXPECT_LT(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GT(largest, hi - (hi - lo) * 0.01f);
    }
    EXPECT_EQ(Mathf::RandomRange(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        // Subtracting these bounds as floats overflows to infinity, so the draw must be computed
        // without that difference.
        float r = Mathf::RandomRange(-FLT_MAX, FLT_MAX);
        ASSERT_TRUE(std::isfinite(r));
        float unit = Mathf::RandomValue();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}

TEST(MathfRandom, SeedingRepeatsTheSequence) {
    Mathf::SeedRandom(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(Mathf::RandomBits());
    Mathf::SeedRandom(42);
    std::vector<uint32_t> again;
    for (int i = 0; i < 16; ++i) again.push_back(Mathf::RandomBits());
    Mathf::SeedRandom(43);
    std::vector<uint32_t> other;
    for (int i = 0; i < 16; ++i) other.push_back(Mathf::RandomBits());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);

    Mathf::SeedRandom(0); // a zero seed must not leave the generator stuck
    std::set<uint32_t> values;
    for (int i = 0; i < 16; ++i) values.insert(Mathf::RandomBits());
    // A stuck generator would repeat one value. Ten is a loose limit for sixteen draws, which
    // leaves room for a chance repeat.
    EXPECT_GT(values.size(), 10u);
}

} // namespace
