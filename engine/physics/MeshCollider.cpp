/*
 * Builds collision shapes from triangles, either given to SetMesh or made from a built-in name by
 * Prepare. Both paths fill m_Vertices and m_Indices and raise m_Revision, which Key reports so
 * that a change of triangles leads to a new shape. CreateShape then makes a convex hull for convex
 * or moving colliders, or else a scaled wrapper around a triangle tree that is kept until the
 * revision changes.
 */
#include "engine/physics/MeshCollider.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BulletBridge.h"
#include "engine/render/Primitives.h"
#include <btBulletCollisionCommon.h>
#include <limits>

namespace engine {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

namespace {

/// A face of a unit cube: corners run so that cross(b - a, c - a) is the outward normal.
void AddFace(const glm::vec3& normal, const glm::vec3& u, const glm::vec3& v, std::vector<glm::vec3>& vertices,
             std::vector<uint32_t>& indices) {
    const auto base = static_cast<uint32_t>(vertices.size());
    // The winding makes cross(v, u) the facing direction, so callers must pass u and v with
    // cross(v, u) equal to normal: for +X, u is Z and v is Y, since Y x Z = X. Swapped, the face
    // would point inward.
    const glm::vec3 a = normal * 0.5f - u * 0.5f - v * 0.5f;
    vertices.insert(vertices.end(), {a, a + v, a + u + v, a + u});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace

bool MeshCollider::PrimitiveMesh(std::string_view name, std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices) {
    vertices.clear();
    indices.clear();
    if (name == "Plane") {
        // 10 x 10 cells of one unit, facing +Y.
        constexpr int cells = 10;
        // 10 x 10 cells need 11 x 11 corners, here centred on the origin: 121 vertices and 200
        // triangles.
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x) vertices.emplace_back(float(x) - 5.0f, 0.0f, float(z) - 5.0f);
        for (int z = 0; z < cells; ++z) {
            for (int x = 0; x < cells; ++x) {
                // b and c lie in the next row, 11 vertices on: the first cell has a = 0, b = 11, c
                // = 12 and d = 1. The order a, b, c turns the normal to +Y.
                const auto a = uint32_t(z * (cells + 1) + x), b = a + uint32_t(cells + 1), c = b + 1, d = a + 1;
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        }
        return true;
    }
    if (name == "Quad") {
        // Facing -Z: seen from a camera in front of it looking along +Z.
        vertices = {{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
        indices = {0, 1, 2, 0, 2, 3};
        return true;
    }
    if (name == "Cube") {
        const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        AddFace(x, z, y, vertices, indices);
        AddFace(-x, y, z, vertices, indices);
        AddFace(y, x, z, vertices, indices);
        AddFace(-y, z, x, vertices, indices);
        AddFace(z, y, x, vertices, indices);
        AddFace(-z, x, y, vertices, indices);
        return true;
    }
    // The other built-in shapes take the renderer's own triangles, so a collider matches what is drawn.
    MeshData shape;
    if (!Primitives::ByName(name, shape)) return false;
    vertices.reserve(shape.vertices.size());
    for (const Vertex& v : shape.vertices) vertices.push_back(v.position);
    indices = std::move(shape.indices);
    return true;
}

void MeshCollider::SetMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices) {
    m_Vertices = vertices;
    m_Indices.clear();
    m_Indices.reserve(indices.size());
    const auto count = static_cast<uint32_t>(vertices.size());
    bool dropped = false;
    // Takes whole triangles only: of 7 indices, two triangles are looked at and the last index is
    // left over, which also brings the warning.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count) {
            dropped = true;
            continue;
        }
        m_Indices.insert(m_Indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    if (dropped || indices.size() % 3 != 0)
        Log::Warning("MeshCollider: triangles with indices past the " + std::to_string(count) + " vertices were dropped", this);
    m_LoadedName = mesh; // the triangles given here stand until the field names another mesh
    ++m_Revision;
}

void MeshCollider::Prepare() {
    if (mesh == m_LoadedName) return;
    // Noted before loading, so an unknown name is reported once and not at each step. An emptied
    // name leaves the triangles as they are.
    m_LoadedName = mesh;
    if (!mesh.empty() && !PrimitiveMesh(mesh, m_Vertices, m_Indices)) {
        Log::Error("MeshCollider: unknown mesh \"" + mesh + "\" (the built-in ones are Plane, Quad, Cube, Sphere, Capsule, Cylinder and Cone)", this);
        m_Vertices.clear();
        m_Indices.clear();
    }
    ++m_Revision;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale, bool onBody) {
    // A hull reads the vertices alone, but without indices it is not built either.
    if (m_Vertices.empty() || m_Indices.empty()) return nullptr;
    // The box around the scaled vertices stands in for the volume.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& v : m_Vertices) {
        // Scaled before comparing, so a negative scale cannot swap the low and high corners.
        lo = glm::min(lo, v * scale);
        hi = glm::max(hi, v * scale);
    }
    // A flat mesh still gets some volume: a Quad at scale 1 gives 1 * 1 * 0.001 = 0.001.
    const glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-3f));
    m_SimulatedVolume = size.x * size.y * size.z;
    // Bullet's triangle trees are meant for objects that do not move, so onBody forces a hull
    // whatever convex says.
    if (convex || onBody) {
        if (!convex && !m_WarnedHull) {
            m_WarnedHull = true;
            Log::Warning("MeshCollider on a moving body: it collides as the convex hull of its vertices", this);
        }
        auto hull = std::make_unique<btConvexHullShape>(&m_Vertices[0].x, static_cast<int>(m_Vertices.size()),
                                                        static_cast<int>(sizeof(glm::vec3)));
        hull->setMargin(0.005f); // the margin lies outside the hull: keep it thin
        hull->setLocalScaling(bullet::ToBt(scale));
        return hull;
    }
    if (!m_Tree || m_BuiltRevision != m_Revision) {
        // Only reached after the previous shape was released (a rebuild detaches first).
        m_Tree.reset();
        // The tree points at m_Triangles, so the tree has to go first.
        m_Triangles.reset();
        // Bullet keeps pointers into these arrays instead of copying them. The separate copies let
        // SetMesh or Prepare replace m_Vertices while an older shape still uses the tree.
        m_TreeVertices = m_Vertices;
        m_TreeIndices = m_Indices;
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(m_TreeIndices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_TreeIndices.data());
        part.m_triangleIndexStride = static_cast<int>(3 * sizeof(uint32_t));
        part.m_numVertices = static_cast<int>(m_TreeVertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_TreeVertices.data());
        part.m_vertexStride = static_cast<int>(sizeof(glm::vec3));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        m_Triangles = std::make_unique<btTriangleIndexVertexArray>();
        m_Triangles->addIndexedMesh(part, PHY_INTEGER);
        m_Tree = std::make_unique<btBvhTriangleMeshShape>(m_Triangles.get(), true, true);
        m_BuiltRevision = m_Revision;
    }
    // Bullet divides by this scale to bring queries into the unscaled tree, so values near zero
    // are replaced by 0.000001.
    glm::vec3 s = scale;
    for (int i = 0; i < 3; ++i)
        if (std::abs(s[i]) < 1e-6f) s[i] = 1e-6f;
    // The scale lives in the wrapper, so a new scale reuses the tree. The wrapper only borrows it:
    // m_Tree must stay alive while the shape is in use.
    return std::make_unique<btScaledBvhTriangleMeshShape>(m_Tree.get(), bullet::ToBt(s));
}

Collider::ShapeKey MeshCollider::Key() const {
    // Triangles are represented by their revision number, not their content, so code that changes
    // them must raise m_Revision or the change goes unnoticed.
    return {float(m_Revision), convex ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

float MeshCollider::Volume() const { return m_SimulatedVolume; }

bool MeshCollider::Distance(const glm::vec3&, float&, glm::vec3&) const {
    // Triangles have no inside; a convex hull's is left to the simulation's own tests.
    return false;
}

PURRVALE_REGISTER(MeshCollider) {
    type.Base<Collider>();
    type.Field("mesh", &MeshCollider::mesh);
    type.Field("convex", &MeshCollider::convex);
}

} // namespace engine
