/*
 * Builds the engine's stock shapes and small JSON models, then checks their geometry by
 * arithmetic, with nothing drawn. The shape tests walk the index list three at a time and compare
 * each triangle's cross product with the stored normals or with the direction out from the origin.
 * The closedness test runs a table of whole and deliberately damaged meshes. The file tests write
 * models into a fresh temp folder, which must hold a "meshes" subfolder because models are loaded
 * by root and bare name, and then inspect the merged vertices or the error text.
 */
#include "engine/render/MeshFile.h"
#include "engine/render/Primitives.h"
#include "tests/render/RenderFixture.h"
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

using engine::MeshData;
namespace Primitives = engine::Primitives;

namespace {

// Reads the stored bounds, not the vertices, so a shape that leaves its bounds unset fails the
// size check.
glm::vec3 Size(const MeshData& m) { return m.boundsMax - m.boundsMin; }

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a later Load opens it.
    std::ofstream(path) << text;
}

std::filesystem::path FreshContent(const char* name) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "purrvale-mesh-tests" / name;
    // Clears what an earlier run left behind, so a stale model cannot satisfy a test. Each caller
    // passes its own name to keep the folders apart.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "meshes");
    return root;
}

} // namespace

TEST(Primitives, HaveTheirUsualSizesAndFaceOutwards) {
    struct Case {
        const char* name;
        glm::vec3 size;
    };
    // The mixed spellings are deliberate input: "box" must give the cube's size, and "QUAD" must
    // be found despite its capitals. Flat shapes have a zero extent on one axis.
    const Case cases[] = {
        {"Cube", {1, 1, 1}}, {"box", {1, 1, 1}},     {"Sphere", {1, 1, 1}}, {"Capsule", {1, 2, 1}},
        {"Cylinder", {1, 2, 1}}, {"Cone", {1, 1, 1}}, {"Plane", {10, 0, 10}}, {"QUAD", {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        ASSERT_TRUE(Primitives::ByName(c.name, m));
        std::string error;
        // Has to stop the test on failure, because the loop below uses the indices to address
        // vertices without checking them.
        ASSERT_TRUE(m.Validate(error)) << error;
        EXPECT_LT(glm::length(Size(m) - c.size), 1e-3f) << glm::to_string(Size(m));
        EXPECT_LT(glm::length((m.boundsMin + m.boundsMax) * 0.5f), 1e-3f) << "centred";
        int triangles = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const engine::Vertex& a = m.vertices[m.indices[i]];
            const engine::Vertex& b = m.vertices[m.indices[i + 1]];
            const engine::Vertex& d = m.vertices[m.indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // The cross product's length is twice the triangle's area. A triangle collapsed to a
            // line or point has no facing, and its dot product of 0 would fail the strict check
            // below.
            if (glm::length(face) < 1e-7f) continue;
            ++triangles;
            // The front (what the renderer keeps) is where the normals point.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
        }
        // Guards against a loop that passes because it skipped everything; a flat rectangle needs
        // two real triangles.
        EXPECT_GE(triangles, 2);
        for (const engine::Vertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    MeshData none;
    EXPECT_FALSE(Primitives::ByName("Teapot", none));
}

// Leaves the stored normals out of it: a shape with both winding and normals reversed would pass
// the previous test but fails here. It works because these shapes are convex and centred on the
// origin, so the vector to a triangle's middle points outwards.
TEST(Primitives, ClosedShapesFaceAwayFromTheirCentre) {
    for (const char* name : {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"}) {
        SCOPED_TRACE(name);
        MeshData m;
        ASSERT_TRUE(Primitives::ByName(name, m));
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                            c = m.vertices[m.indices[i + 2]].position;
            const glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-7f) continue;
            ASSERT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
    }
    // Single-sided shapes face up (plane) and towards a camera looking along +Z (quad).
    MeshData plane = Primitives::Plane(), quad = Primitives::Quad();
    EXPECT_EQ(plane.vertices[0].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(quad.vertices[0].normal, glm::vec3(0, 0, -1));
}

TEST(MeshData, ClosedOnlyWhenEveryEdgeJoinsTwoTrianglesRunningItBothWays) {
    // Takes the mesh by value, so the damage stays in the copy. Dropping three indices leaves
    // three edges with a triangle on one side only.
    auto withoutLastTriangle = [](MeshData m) {
        m.indices.resize(m.indices.size() - 3);
        return m;
    };
    // Turns a, b, c into a, c, b. Every edge still joins two triangles, but the flipped one now
    // runs its edges the same way as its neighbours.
    auto withFirstTriangleFlipped = [](MeshData m) {
        std::swap(m.indices[1], m.indices[2]);
        return m;
    };
    // The second cube spans x from 2.5 to 3.5 and the first ends at 0.5, so they touch nowhere.
    // Closed does not mean connected.
    auto twoCubesSharingNothing = [] {
        MeshData m = Primitives::Cube();
        m.Append(Primitives::Cube(), glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 0)), engine::Color::White());
        return m;
    };
    struct Case {
        const char* name;
        MeshData mesh;
        bool closed;
    };
    // The split cube corners have equal positions but different indices, so matching edges by
    // index alone would call the cube open. The empty mesh has no open edge either, yet must not
    // count as closed.
    const Case cases[] = {
        {"cube (split corners for its face normals)", Primitives::Cube(), true},
        {"sphere (seam and poles)", Primitives::Sphere(), true},
        {"capsule", Primitives::Capsule(), true},
        {"cylinder", Primitives::Cylinder(), true},
        {"cone", Primitives::Cone(), true},
        {"two separate cubes", twoCubesSharingNothing(), true},
        {"plane", Primitives::Plane(), false},
        {"quad", Primitives::Quad(), false},
        {"cube with a hole", withoutLastTriangle(Primitives::Cube()), false},
        {"cube with a triangle facing in", withFirstTriangleFlipped(Primitives::Cube()), false},
        {"no triangles", MeshData{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.mesh.IsClosed(), c.closed) << c.name;
}

TEST(MeshFile, ReadsTrianglesAndPartsWithColours) {
    const auto root = FreshContent("parts");
    // A one-triangle model with its own normals, and a table made of a top and a leg.
    WriteFile(root / "meshes" / "Shard.mesh.json", R"({
        "vertices": [0,0,0, 0,1,0, 1,0,0],
        "uvs": [0,0, 0,1, 1,0],
        "indices": [0,1,2]
    })");
    WriteFile(root / "meshes" / "Table.mesh.json", R"({
        "comment": "a top on one leg",
        "parts": [
            {"mesh": "Cube", "position": [0, 1, 0], "scale": [2, 0.1, 1], "color": "#FF0000"},
            {"mesh": "Cylinder", "position": [0, 0.5, 0], "scale": [0.1, 0.25, 0.1], "color": [0, 0, 1]},
            {"mesh": "Shard", "position": [5, 0, 0], "rotation": [0, 90, 0]}
        ]
    })");
    MeshData table;
    std::string error;
    ASSERT_TRUE(engine::MeshFile::Load(root, "Table", table, error)) << error;
    // Parts are merged in file order: cube, cylinder, then the shard's three vertices. The checks
    // below rely on this to pick a vertex of each part by position in the list.
    const MeshData cube = Primitives::Cube(), cylinder = Primitives::Cylinder();
    ASSERT_EQ(table.vertices.size(), cube.vertices.size() + cylinder.vertices.size() + 3);
    EXPECT_EQ(table.vertices.front().color, engine::PackColor({1, 0, 0, 1}));
    EXPECT_EQ(table.vertices[cube.vertices.size()].color, engine::PackColor({0, 0, 1, 1}));
    // The shard gives no color, and an uncoloured part comes out opaque white.
    EXPECT_EQ(table.vertices.back().color, 0xffffffffu);
    // The top is centred at y = 1 and 0.1 thick, so it reaches 1.05. The leg, 2 * 0.25 = 0.5 high
    // around y = 0.5, stops at 0.25, so the minimum of 0 comes from the shard.
    EXPECT_NEAR(table.boundsMax.y, 1.05f, 1e-4f);
    EXPECT_NEAR(table.boundsMin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(table.boundsMax.x, 5.0f, 1e-4f);
    // The shard, turned 90 degrees right about Y: its +X corner goes to -Z. The file has no
    // normals, so they come from the face, whose -Z front turns to -X.
    const engine::Vertex& corner = table.vertices.back();
    // Worked through: (1, 0, 0) turns to (0, 0, -1), and adding the part's position gives (5, 0,
    // -1).
    EXPECT_LT(glm::length(corner.position - glm::vec3(5, 0, -1)), 1e-4f) << glm::to_string(corner.position);
    EXPECT_LT(glm::length(corner.normal - glm::vec3(-1, 0, 0)), 1e-4f) << glm::to_string(corner.normal);
}

TEST(MeshFile, ProblemsAreNamed) {
    const auto root = FreshContent("errors");
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    // Expected texts count from zero: FarIndex has vertices 0 to 2, and its third index, number 2,
    // asks for vertex 3. BadPart's message nests, with the failing element followed by the file it
    // could not read.
    const Case cases[] = {
        {"OddCount", R"({"vertices": [0,0,0, 1,1], "indices": [0,0,0]})", "vertices: 5 numbers, not a multiple of 3"},
        {"FarIndex", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,3]})", "indices: index 2 refers to vertex 3 of 3"},
        {"NoIndices", R"({"vertices": [0,0,0, 1,0,0, 0,1,0]})", "indices: missing"},
        {"BadPart", R"({"parts": [{"mesh": "Cube"}, {"mesh": "Nowhere"}]})", "parts: element 1: meshes/Nowhere.mesh.json: cannot be read"},
        {"BadColour", R"({"parts": [{"mesh": "Cube", "color": "red"}]})", "parts: element 0: color:"},
        {"Typo", R"({"vertex": []})", "unknown key \"vertex\""},
        {"Empty", R"({})", "the model has no triangles"},
        {"LoopA", R"({"parts": [{"mesh": "LoopB"}]})", "cycle"},
        {"LoopB", R"({"parts": [{"mesh": "LoopA"}]})", "cycle"},
    };
    // All files are written before any is loaded, since LoopA and LoopB each need the other on
    // disk to form a cycle.
    for (const Case& c : cases) WriteFile(root / "meshes" / (std::string(c.file) + ".mesh.json"), c.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MeshData m;
        std::string error;
        EXPECT_FALSE(engine::MeshFile::Load(root, c.file, m, error));
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test: the message must open with the file that was asked for, even when the
        // trouble lies in a part.
        EXPECT_EQ(error.rfind("meshes/" + std::string(c.file) + ".mesh.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
