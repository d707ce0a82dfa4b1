// Triangle geometry on the CPU: vertices (position, normal, uv, colour), indices and bounds.
#pragma once
#include "engine/core/Color.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    uint32_t color = 0xffffffffu; // RGBA8, red in the lowest byte; multiplies the material colour
};

/// Packs a colour the way Vertex::color holds it.
uint32_t PackColor(const Color& color);

/// Front faces wind so that cross(b - a, c - a) points out of the surface: in the left-handed world
/// that is clockwise as seen from the front, which is what the renderer culls by.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    void ComputeBounds();
    /// Smooth normals from the faces, weighted by area (for files without normals).
    void ComputeNormals();
    /// Adds another mesh's triangles, placed by `transform`, with its vertex colours multiplied by `tint`.
    void Append(const MeshData& other, const glm::mat4& transform, const Color& tint);
    /// Adds a triangle, swapping two corners if needed so that it faces the way its vertices' normals do.
    void AddFacingTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// False with `error` when an index is out of range or the index count is not a multiple of 3.
    bool Validate(std::string& error) const;
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// True when the triangles enclose a volume: every edge (by corner positions, so seams that split
    /// vertices for normals or uvs do not count) is shared by exactly two triangles running it in
    /// opposite directions. Only the front of such a mesh can be seen from outside.
    bool IsClosed() const;
};

} // namespace engine
