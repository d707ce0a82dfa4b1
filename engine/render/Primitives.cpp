/*
 * Builds simple shapes of fixed size around the origin and finds them by name. Each maker fills a
 * new MeshData with vertices and triangles and computes its bounds last. Vertices are repeated
 * wherever the normal or the uv differs, which keeps the cube's edges sharp and gives round walls
 * a doubled seam. The name lookups ignore case and, except for the coarse one, share the table
 * kShapes.
 */
#include "engine/render/Primitives.h"
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <utility>

namespace engine {

namespace Primitives {

namespace {

// Returns the new vertex's index, which the triangle calls need. The colour is white with full
// alpha.
uint32_t Add(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, uv, 0xffffffffu});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// The corners must go round the outline in order, since the split runs from a to c; in crossed
// order the two triangles would overlap.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.AddFacingTriangle(a, b, c);
    m.AddFacingTriangle(a, c, d);
}

struct Ring {
    float phi;     // from the top (0) to the bottom (pi)
    float yShift;  // the capsule's hemispheres move apart
};

// Rings of latitude joined into bands: a sphere, or with shifted halves a capsule.
MeshData LatLong(float radius, const std::vector<Ring>& rings, int segments) {
    // The rings must run from pole to pole and number at least three, because the first and last
    // bands are treated as caps. Sphere and Capsule see to this with their minimum ring counts.
    MeshData m;
    // The v coordinate follows height from 0 at the bottom to 1 at the top. For the capsule these
    // are 1 and -1, so a point at y = 0.5 gets v = 0.75.
    const float top = radius + rings.front().yShift;
    const float bottom = -radius + rings.back().yShift;
    for (const Ring& ring : rings) {
        // The last column repeats the first one's place but has u = 1 instead of 0. Sharing it
        // would squeeze the whole texture backwards into the last segment.
        for (int j = 0; j <= segments; ++j) {
            const float theta = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 n(std::sin(ring.phi) * std::cos(theta), std::cos(ring.phi), std::sin(ring.phi) * std::sin(theta));
            const glm::vec3 p = n * radius + glm::vec3(0.0f, ring.yShift, 0.0f);
            Add(m, p, n, {static_cast<float>(j) / static_cast<float>(segments), (p.y - bottom) / (top - bottom)});
        }
    }
    // One row holds segments + 1 vertices. With 12 segments, the first cell of band 1 has corners
    // 13, 14, 27 and 26.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = i * stride + j, b = a + 1, c = a + stride + 1, d = a + stride;
            // The pole rows have one corner pair in one place; drop the empty triangle.
            if (i == 0) m.AddFacingTriangle(a, c, d);
            else if (i + 2 == rings.size()) m.AddFacingTriangle(a, b, c);
            else AddQuad(m, a, b, c, d);
        }
    }
    m.ComputeBounds();
    return m;
}

// The disc has its own rim vertices because its normal points straight up or down, unlike that of
// the wall it closes. 12 segments give 14 vertices and 12 triangles.
void AddDisc(MeshData& m, float y, float radius, int segments, bool up) {
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const uint32_t centre = Add(m, {0.0f, y, 0.0f}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        const float theta = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        const float c = std::cos(theta), s = std::sin(theta);
        // The uvs cut a circle out of the texture, touching its edges: angle 0 maps to (1, 0.5).
        Add(m, {c * radius, y, s * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) m.AddFacingTriangle(centre, first + j, first + j + 1);
}

} // namespace

MeshData Cube() {
    MeshData m;
    // `n` points out of the face, while `u` and `v` span it in the directions of the texture
    // coordinates.
    struct Face {
        glm::vec3 n, u, v;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        const glm::vec3 c = f.n * 0.5f;
        // For the first face the centre is (0, 0, -0.5), and taking half of `u` and `v` away gives
        // (-0.5, -0.5, -0.5). Each face adds four vertices, 24 in all.
        const uint32_t a = Add(m, c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        const uint32_t b = Add(m, c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        const uint32_t d = Add(m, c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        const uint32_t e = Add(m, c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        AddQuad(m, a, b, d, e);
    }
    m.ComputeBounds();
    return m;
}

MeshData Sphere(int segments, int rings) {
    // Two bands and three segments are the least that enclose a volume; smaller arguments are
    // raised to that.
    rings = std::max(rings, 2);
    std::vector<Ring> list;
    for (int i = 0; i <= rings; ++i) list.push_back({glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings), 0.0f});
    return LatLong(0.5f, list, std::max(segments, 3));
}

// The equator ring is made twice, shifted up and then down by 0.5, and the band between the two
// becomes the straight wall. The capsule is 2 high and 1 wide. Asking for 5 rings gives 6 and a
// list of 8.
MeshData Capsule(int segments, int rings) {
    rings = std::max(2, rings + (rings % 2)); // an even count puts a ring on the equator
    std::vector<Ring> list;
    for (int i = 0; i <= rings / 2; ++i) list.push_back({glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings), 0.5f});
    for (int i = rings / 2; i <= rings; ++i) list.push_back({glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings), -0.5f});
    return LatLong(0.5f, list, std::max(segments, 3));
}

// The body is 2 high and 1 wide. Wall vertices come in pairs, top then bottom, so column 3 is 6
// and 7 and its quad is 6, 8, 9, 7.
MeshData Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(segments);
        const float theta = glm::two_pi<float>() * t;
        const glm::vec3 n(std::cos(theta), 0.0f, std::sin(theta));
        Add(m, n * 0.5f + glm::vec3(0, 1, 0), n, {t, 1.0f});
        Add(m, n * 0.5f - glm::vec3(0, 1, 0), n, {t, 0.0f});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        const uint32_t top = first + 2 * j, bottom = top + 1;
        AddQuad(m, top, top + 2, bottom + 2, bottom);
    }
    AddDisc(m, 1.0f, 0.5f, segments, true);
    AddDisc(m, -1.0f, 0.5f, segments, false);
    m.ComputeBounds();
    return m;
}

MeshData Cone(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    const float radius = 0.5f, height = 1.0f;
    const float slant = std::sqrt(radius * radius + height * height);
    // The normal stands square to the sloping side, not level. With radius 0.5 and height 1 it is
    // about (0.894, 0.447, 0) at angle 0, and its product with the slope (0.5, -1, 0) is 0.
    auto sideNormal = [&](float theta) {
        return glm::vec3(std::cos(theta) * height / slant, radius / slant, std::sin(theta) * height / slant);
    };
    // Stops before `segments`, unlike the loops with a shared seam column, because each side adds
    // its own three vertices.
    for (int j = 0; j < segments; ++j) {
        const float t0 = static_cast<float>(j) / static_cast<float>(segments);
        const float t1 = static_cast<float>(j + 1) / static_cast<float>(segments);
        const float a0 = glm::two_pi<float>() * t0, a1 = glm::two_pi<float>() * t1;
        // The tip gets its own vertex per side so its normal leans the way of that side.
        const uint32_t tip = Add(m, {0.0f, height * 0.5f, 0.0f}, sideNormal((a0 + a1) * 0.5f), {(t0 + t1) * 0.5f, 1.0f});
        const uint32_t b0 = Add(m, {std::cos(a0) * radius, -height * 0.5f, std::sin(a0) * radius}, sideNormal(a0), {t0, 0.0f});
        const uint32_t b1 = Add(m, {std::cos(a1) * radius, -height * 0.5f, std::sin(a1) * radius}, sideNormal(a1), {t1, 0.0f});
        m.AddFacingTriangle(tip, b0, b1);
    }
    AddDisc(m, -height * 0.5f, radius, segments, false);
    m.ComputeBounds();
    return m;
}

// A flat 10 by 10 grid facing up, with 121 vertices and 200 triangles. The uvs run once across the
// whole plane, not once per cell.
MeshData Plane() {
    MeshData m;
    constexpr int cells = 10;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            Add(m, {(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f}, {0, 1, 0}, {u, v});
        }
    }
    for (uint32_t z = 0; z < cells; ++z) {
        for (uint32_t x = 0; x < cells; ++x) {
            // A row holds 11 vertices, so the cell at x = 2, z = 1 has corners 13, 14, 25 and 24.
            const uint32_t a = z * (cells + 1) + x;
            AddQuad(m, a, a + 1, a + cells + 2, a + cells + 1);
        }
    }
    m.ComputeBounds();
    return m;
}

// Stands upright in the xy plane and faces -z, with a single set of vertices and no back side.
MeshData Quad() {
    MeshData m;
    const glm::vec3 n(0, 0, -1);
    const uint32_t a = Add(m, {-0.5f, -0.5f, 0.0f}, n, {0, 0});
    const uint32_t b = Add(m, {0.5f, -0.5f, 0.0f}, n, {1, 0});
    const uint32_t c = Add(m, {0.5f, 0.5f, 0.0f}, n, {1, 1});
    const uint32_t d = Add(m, {-0.5f, 0.5f, 0.0f}, n, {0, 1});
    AddQuad(m, a, b, c, d);
    m.ComputeBounds();
    return m;
}

namespace {
// Folds only A to Z, independent of locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

using Maker = MeshData (*)();
// Default arguments are not part of a function's type, so a pointer to Sphere would not fit Maker.
// These wrappers take no arguments and apply the defaults.
MeshData SphereDefault() { return Sphere(); }
MeshData CapsuleDefault() { return Capsule(); }
MeshData CylinderDefault() { return Cylinder(); }
MeshData ConeDefault() { return Cone(); }
constexpr std::pair<std::string_view, Maker> kShapes[] = {
    {"Cube", &Cube},         {"Box", &Cube},           {"Sphere", &SphereDefault}, {"Capsule", &CapsuleDefault},
    {"Cylinder", &CylinderDefault}, {"Cone", &ConeDefault}, {"Plane", &Plane},   {"Quad", &Quad},
};
} // namespace

// `out` is replaced on a match and left alone otherwise, so a caller can try another source with
// the same variable.
bool ByName(std::string_view name, MeshData& out) {
    for (const auto& [shape, make] : kShapes) {
        if (EqualsIgnoreCase(shape, name)) {
            out = make();
            return true;
        }
    }
    return false;
}

// Covers only the round shapes, where fewer segments save triangles. False does not mean the name
// is unknown: "Cube" and "Plane" return false here although ByName makes them.
bool CoarseByName(std::string_view name, MeshData& out) {
    constexpr int kSegments = 12, kRings = 8;
    if (EqualsIgnoreCase(name, "Sphere")) out = Sphere(kSegments, kRings);
    else if (EqualsIgnoreCase(name, "Capsule")) out = Capsule(kSegments, kRings);
    else if (EqualsIgnoreCase(name, "Cylinder")) out = Cylinder(kSegments);
    else if (EqualsIgnoreCase(name, "Cone")) out = Cone(kSegments);
    else return false;
    return true;
}

// Reads the same table as ByName, so the two agree on every name, but builds no mesh.
bool IsPrimitiveName(std::string_view name) {
    for (const auto& entry : kShapes)
        if (EqualsIgnoreCase(entry.first, name)) return true;
    return false;
}

} // namespace Primitives

} // namespace engine
