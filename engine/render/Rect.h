// A rectangle in screen pixels with the origin at the bottom left: what 2D drawing and the UI layer pass around.
#pragma once
#include <algorithm>
#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    float Left() const { return x; }
    float Right() const { return x + width; }
    float Bottom() const { return y; }
    float Top() const { return y + height; }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 Size() const { return {width, height}; }
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }
    /// Edges count as inside.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }

    static Rect FromMinMax(glm::vec2 lo, glm::vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    /// The overlap; empty (zero size) when there is none.
    static Rect Intersect(const Rect& a, const Rect& b) {
        const glm::vec2 lo(std::max(a.x, b.x), std::max(a.y, b.y));
        const glm::vec2 hi(std::min(a.Right(), b.Right()), std::min(a.Top(), b.Top()));
        if (hi.x <= lo.x || hi.y <= lo.y) return {lo.x, lo.y, 0.0f, 0.0f};
        return FromMinMax(lo, hi);
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
