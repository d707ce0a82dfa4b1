/*
 * Turns a blend value or 2D point into one weight per child, for thresholds on a line, directions
 * around a centre or free positions on a plane. The functions keep no state and write into the
 * caller's array, which must hold count floats; a count of zero or less leaves it untouched. For
 * finite input the weights are non-negative and sum to 1, up to rounding.
 */
#include "engine/anim/BlendWeights.h"
#include "engine/core/Mathf.h"
#include <algorithm>
#include <cmath>

namespace engine::BlendWeights {

namespace {
constexpr float kTwoPi = 2.0f * Mathf::kPi;
constexpr float kTiny = 1e-5f;

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -90 degrees
// becomes 270.
float WrapAngle(float a) {
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }
} // namespace

// Thresholds must be in ascending order. With 0, 2, 6 and value 3, the second pair matches, f is
// 0.25, and the weights are 0, 0.75, 0.25.
void Linear1D(const float* thresholds, int count, float value, float* weights) {
    if (count <= 0) return;
    std::fill(weights, weights + count, 0.0f);
    if (value <= thresholds[0]) {
        weights[0] = 1.0f;
        return;
    }
    if (value >= thresholds[count - 1]) {
        weights[count - 1] = 1.0f;
        return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const float a = thresholds[i], b = thresholds[i + 1];
        // Equal neighbours can never satisfy this half-open test, so the division below has a
        // non-zero divisor.
        if (value >= a && value < b) {
            const float f = (value - a) / (b - a);
            weights[i] = 1.0f - f;
            weights[i + 1] = f;
            return;
        }
    }
}

// Weights the two children whose directions enclose the point, and gives what is left to a child
// at the origin if there is one.
void SimpleDirectional2D(const glm::vec2* positions, int count, const glm::vec2& point, float* weights) {
    if (count <= 0) return;
    std::fill(weights, weights + count, 0.0f);
    int centre = -1, directional = 0;
    for (int i = 0; i < count; ++i) {
        if (glm::length(positions[i]) < kTiny) centre = i;
        else ++directional;
    }
    if (directional == 0) {
        weights[centre] = 1.0f;
        return;
    }
    if (glm::length(point) < kTiny) {
        if (centre >= 0) {
            weights[centre] = 1.0f;
        } else {
            for (int i = 0; i < count; ++i) weights[i] = 1.0f / static_cast<float>(count);
        }
        return;
    }
    // The nearest direction at or clockwise of the point (a) and the nearest counter-clockwise of it (b).
    const float angle = std::atan2(point.y, point.x);
    int a = -1, b = -1;
    // Start values larger than any wrapped angle, so the first directional child is always taken
    // as a.
    float toA = kTwoPi + 1.0f, toB = kTwoPi + 1.0f;
    for (int i = 0; i < count; ++i) {
        if (i == centre) continue;
        const float ai = std::atan2(positions[i].y, positions[i].x);
        const float back = WrapAngle(angle - ai);   // how far the point lies counter-clockwise of child i
        const float ahead = WrapAngle(ai - angle);  // how far child i lies counter-clockwise of the point
        if (back < toA) {
            toA = back;
            a = i;
        }
        if (ahead > 0.0f && ahead < toB) {
            toB = ahead;
            b = i;
        }
    }
    if (b < 0 || b == a || toA < kTiny) {
        // On a child's own direction (or only one direction): that child and the centre share it.
        const glm::vec2& pa = positions[a];
        // Projects the point onto the child's direction: a child at (2, 0) and a point at (1, 0)
        // give 0.5. The clamp stops a point behind the child or beyond it from leaving the 0 to 1
        // range.
        const float along = std::clamp(glm::dot(point, pa) / glm::dot(pa, pa), 0.0f, 1.0f);
        if (centre >= 0) {
            weights[a] = along;
            weights[centre] = 1.0f - along;
        } else {
            weights[a] = 1.0f;
        }
        return;
    }
    const glm::vec2& pa = positions[a];
    const glm::vec2& pb = positions[b];
    float wa, wb;
    const float gap = toA + toB;
    const float det = Cross(pa, pb);
    if (gap < Mathf::kPi - 1e-4f && std::abs(det) > 1e-8f) {
        // Solves point = wa * pa + wb * pb. With pa (1, 0), pb (0, 1) and point (0.5, 0.25), wa is
        // 0.5 and wb 0.25, leaving 0.25 for the centre.
        wa = Cross(point, pb) / det;
        wb = Cross(pa, point) / det;
    } else {
        // The two directions span half a turn or more: no triangle to solve, share by angle and reach.
        const float fb = toA / gap;
        // Blends the two children's distances by angle. For children at (1, 0) and (-1, 0) and a
        // point at (0, 0.5), reach is 1 and each child gets 0.25.
        const float reach = (1.0f - fb) * glm::length(pa) + fb * glm::length(pb);
        const float f = std::min(glm::length(point) / reach, 1.0f);
        wa = (1.0f - fb) * f;
        wb = fb * f;
    }
    wa = std::max(wa, 0.0f);
    wb = std::max(wb, 0.0f);
    const float sum = wa + wb;
    // Beyond the children, or without a centre to take the remainder, the pair is scaled to sum to
    // 1 instead.
    if (centre >= 0 && sum <= 1.0f) {
        weights[centre] = 1.0f - sum;
    } else if (sum > 0.0f) {
        wa /= sum;
        wb /= sum;
    } else {
        wa = 1.0f;
    }
    weights[a] = wa;
    weights[b] = wb;
}

void FreeformCartesian2D(const glm::vec2* positions, int count, const glm::vec2& point, float* weights) {
    if (count <= 0) return;
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        const glm::vec2 toPoint = point - positions[i];
        float h = 1.0f;
        for (int j = 0; j < count && h > 0.0f; ++j) {
            if (j == i) continue;
            const glm::vec2 toOther = positions[j] - positions[i];
            const float d = glm::dot(toOther, toOther);
            if (d < kTiny * kTiny) continue; // two children on one spot: neither bounds the other
            h = std::min(h, 1.0f - glm::dot(toPoint, toOther) / d);
        }
        weights[i] = std::max(h, 0.0f);
        total += weights[i];
    }
    if (total > 0.0f) {
        for (int i = 0; i < count; ++i) weights[i] /= total;
        return;
    }
    // No child has influence here, so every weight is already 0 and the closest child takes it
    // all; ties go to the lower index.
    int nearest = 0;
    for (int i = 1; i < count; ++i)
        if (glm::distance(point, positions[i]) < glm::distance(point, positions[nearest])) nearest = i;
    weights[nearest] = 1.0f;
}

} // namespace engine::BlendWeights
