// Triangle geometry on the GPU: a vertex array with its vertex and index buffers, plus bounds for culling.
#pragma once
#include "engine/render/MeshData.h"
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

/// Vertex attribute locations every mesh shader uses; 4 to 8 are the per-instance ones the renderer
/// points at its instance buffer before each batch.
namespace VertexSlot {
constexpr unsigned Position = 0, Normal = 1, Uv = 2, Color = 3, InstanceModel = 4, InstanceColor = 8;
}

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    bool Upload(const MeshData& data);
    void Destroy();

    unsigned Vao() const { return m_Vao; }
    int IndexCount() const { return m_IndexCount; }
    int TriangleCount() const { return m_IndexCount / 3; }
    /// Centre and radius of a sphere around every vertex, in the mesh's own space.
    const glm::vec3& BoundsCentre() const { return m_Centre; }
    float BoundsRadius() const { return m_Radius; }
    /// The triangles enclose a volume (MeshData::IsClosed), so the shadow pass may skip back faces.
    bool IsClosed() const { return m_Closed; }
    /// A small number unique among the renderer's meshes, used to sort draws.
    uint16_t SortIndex() const { return m_SortIndex; }
    void SetSortIndex(uint16_t index) { m_SortIndex = index; }
    /// The same shape with fewer triangles, drawn where the object is small on screen; null if none.
    const Mesh* Coarse() const { return m_Coarse; }
    void SetCoarse(const Mesh* coarse) { m_Coarse = coarse; }

private:
    unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    int m_IndexCount = 0;
    glm::vec3 m_Centre{0.0f};
    float m_Radius = 0.0f;
    bool m_Closed = false;
    uint16_t m_SortIndex = 0;
    const Mesh* m_Coarse = nullptr;
};

} // namespace engine
