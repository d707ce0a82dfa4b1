/*
 * Builds, merges and checks indexed triangles in memory. Each three indices form a triangle whose
 * corner order decides its front, so Append and AddFacingTriangle may swap two corners to keep it.
 * Bounds are refreshed by ComputeBounds, which Append calls itself; after other edits to positions
 * the caller has to. ComputeNormals and AddFacingTriangle use indices unchecked, so doubtful data
 * should pass Validate first.
 */
#include "engine/render/MeshData.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace engine {

uint32_t PackColor(const Color& color) {
    // Clamping comes first so that an out-of-range channel can't spill into its neighbour's bits.
    // Rounding is to nearest: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

void MeshData::ComputeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void MeshData::ComputeNormals() {
    for (Vertex& v : vertices) v.normal = glm::vec3(0.0f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        // Left unnormalized on purpose: its length is twice the triangle's area, which is what
        // weights the sum.
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : vertices) {
        const float length = glm::length(v.normal);
        // A vertex no triangle uses, or whose faces cancel out, has no direction to normalize and
        // gets straight up instead of a division by zero.
        v.normal = length > 1e-12f ? v.normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

// `other` must not be this same mesh, since the loop grows `vertices` while walking
// other.vertices.
void MeshData::Append(const MeshData& other, const glm::mat4& transform, const Color& tint) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling: with scale (2, 1,
    // 1), normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A mirroring transform turns every triangle inside out; swap two corners to keep fronts outside.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    const glm::vec4 t = tint.ToVec4();
    for (const Vertex& v : other.vertices) {
        Vertex out = v;
        out.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float length = glm::length(n);
        out.normal = length > 1e-12f ? n / length : v.normal;
        const glm::vec4 c(static_cast<float>(v.color & 0xff), static_cast<float>((v.color >> 8) & 0xff),
                          static_cast<float>((v.color >> 16) & 0xff), static_cast<float>(v.color >> 24));
        const glm::vec4 mixed = c / 255.0f * t;
        // Packing clamps again, so a tint above 1 can brighten a colour only up to 255.
        out.color = PackColor({mixed.r, mixed.g, mixed.b, mixed.a});
        vertices.push_back(out);
    }
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
        indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
    }
    ComputeBounds();
}

void MeshData::AddFacingTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vertex& va = vertices[a];
    const Vertex& vb = vertices[b];
    const Vertex& vc = vertices[c];
    const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    // The summed normals vote on the facing. A dot product of exactly zero, as for a triangle
    // without area, keeps the given order.
    if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

bool MeshData::Validate(std::string& error) const {
    if (indices.size() % 3 != 0) {
        error = "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            error = "index " + std::to_string(i) + " refers to vertex " + std::to_string(indices[i]) + " of " +
                    std::to_string(vertices.size());
            return false;
        }
    }
    return true;
}

bool MeshData::IsClosed() const {
    if (indices.empty() || indices.size() % 3 != 0) return false;
    // Corners that share a position (to a hundred-thousandth of the mesh's size, since a seam's
    // two copies come out of sin and cos a rounding apart) are one corner here.
    glm::vec3 lo(0.0f), hi(0.0f);
    if (!vertices.empty()) lo = hi = vertices.front().position;
    for (const Vertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The 1e-3 floor keeps the step above zero when all vertices coincide. A mesh 2 units across
    // gets a step of 0.00002, so grid coordinates stay within about 100000.
    const float step = 1e-5f * std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-3f});
    std::map<std::tuple<long, long, long>, uint32_t> corners;
    std::vector<uint32_t> corner(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3 q = (vertices[i].position - lo) / step;
        const auto key = std::make_tuple(std::lround(q.x), std::lround(q.y), std::lround(q.z));
        // emplace leaves a known position's entry alone and returns its number; a new position
        // takes the next one, counting from 0.
        corner[i] = corners.emplace(key, static_cast<uint32_t>(corners.size())).first->second;
    }
    // +1 for each edge run one way, -1 the other way, and a use count: a closed surface uses each
    // edge twice with the two directions cancelling.
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    edges.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k) {
            // Checked here so that the test also works on data that never went through Validate.
            if (indices[t + static_cast<size_t>(k)] >= corner.size()) return false;
            c[k] = corner[indices[t + static_cast<size_t>(k)]];
        }
        // A triangle squashed to a line (a pole's fan, say) covers nothing and joins nothing.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            // The smaller corner goes in the high half, so both directions share one entry: 2 to 5
            // adds 1 and 5 to 2 takes 1 away.
            const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            auto& [direction, uses] = edges[key];
            direction += a < b ? 1 : -1;
            ++uses;
        }
    }
    for (const auto& [key, edge] : edges)
        if (edge.first != 0 || edge.second != 2) return false;
    return true;
}

} // namespace engine
