#include "engine/render/MeshData.h"
#include <algorithm>
#include <cmath>

namespace engine {

uint32_t PackColor(const Color& color) {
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
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : vertices) {
        const float length = glm::length(v.normal);
        v.normal = length > 1e-12f ? v.normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

void MeshData::Append(const MeshData& other, const glm::mat4& transform, const Color& tint) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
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

} // namespace engine
