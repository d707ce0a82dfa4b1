// A collider made of triangles: a built-in primitive named by the "mesh" field, or a mesh set from code.
#pragma once
#include "engine/physics/Collider.h"
#include <cstdint>
#include <string>
#include <vector>

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace engine {

/// Triangles are hit from their front side only: the side from which their corners run clockwise
/// (in this left-handed world, the side cross(b - a, c - a) points to). A moving body cannot carry
/// an open triangle mesh, so on a body the collider uses the convex hull of its vertices.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    /// "Plane" (10 x 10 in XZ, facing +Y), "Quad" (1 x 1 in XY, facing -Z), "Cube" (1 x 1 x 1), the
    /// other built-in shapes as a MeshRenderer draws them ("Sphere", "Capsule", "Cylinder", "Cone"),
    /// or empty when the mesh is set from code. Read when it changes.
    std::string mesh;
    /// Collide as the convex hull of the vertices (solid inside) instead of as the triangles.
    bool convex = false;

    /// Replaces the triangles (three indices each); an index out of range drops its triangle.
    void SetMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices);
    const std::vector<glm::vec3>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Indices() const { return m_Indices; }

    /// Fills the vertices and triangles of a built-in primitive; false for an unknown name.
    static bool PrimitiveMesh(std::string_view name, std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool onBody) override;
    ShapeKey Key() const override;
    float Volume() const override;
    bool Distance(const glm::vec3& shapePoint, float& distance, glm::vec3& normal) const override;
    void Prepare() override;

private:
    std::vector<glm::vec3> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::string m_LoadedName;  // the "mesh" value the triangles came from
    uint32_t m_Revision = 0;   // bumped whenever the triangles change
    uint32_t m_BuiltRevision = ~0u;
    // The simulation reads its own copy, so SetMesh between steps leaves it nothing dangling.
    std::vector<glm::vec3> m_TreeVertices;
    std::vector<uint32_t> m_TreeIndices;
    std::unique_ptr<btTriangleIndexVertexArray> m_Triangles;
    std::unique_ptr<btBvhTriangleMeshShape> m_Tree; // unscaled; the simulation shape scales it
    bool m_WarnedHull = false;
    float m_SimulatedVolume = 0.0f;
};

} // namespace engine
