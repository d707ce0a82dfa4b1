/*
 * Turns a JSON model document into a single MeshData. Load and Read both empty the output and
 * enter ReadDocument at depth 0, which checks the keys, appends the document's own geometry, then
 * its parts, and computes the bounds last. A part that is not a built-in shape goes back through
 * LoadAt one level deeper, so models nest by recursion. Each level puts its own place in front of
 * the error from below, so a message reads as a path from the file down to the element.
 */
#include "engine/render/MeshFile.h"
#include "engine/core/Mathf.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Primitives.h"
#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

namespace MeshFile {

namespace {

// The first document has depth 0 and depth 8 is still read, so nine levels can nest. Depth 9 is
// refused, whether or not the names really form a cycle.
constexpr int kMaxDepth = 8; // parts naming models naming models...: a cycle stops here

// A missing key is a success that leaves `out` empty, and an empty array gives the same result.
// Callers therefore take an empty vector to mean that the data was not given.
bool ReadNumbers(const nlohmann::json& doc, const char* key, size_t group, std::vector<float>& out,
                 std::string& error) {
    out.clear();
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = std::string(key) + ": expected an array of numbers, found " + codec::Describe(*it);
        return false;
    }
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& v = (*it)[i];
        if (!v.is_number()) {
            error = std::string(key) + ": element " + std::to_string(i) + ": expected a number, found " + codec::Describe(v);
            return false;
        }
        out.push_back(v.get<float>());
    }
    // ReadGeometry indexes whole groups without further checks, so a partial one must stop here: 7
    // numbers under "vertices" leave a remainder of 1 and are refused.
    if (out.size() % group != 0) {
        error = std::string(key) + ": " + std::to_string(out.size()) + " numbers, not a multiple of " + std::to_string(group);
        return false;
    }
    return true;
}

// Everything is gathered in a local mesh and appended to `out` only after the last check, so an
// error here adds nothing to `out`.
bool ReadGeometry(const nlohmann::json& doc, MeshData& out, std::string& error) {
    std::vector<float> positions, normals, uvs;
    if (!ReadNumbers(doc, "vertices", 3, positions, error)) return false;
    if (!ReadNumbers(doc, "normals", 3, normals, error)) return false;
    if (!ReadNumbers(doc, "uvs", 2, uvs, error)) return false;
    const size_t count = positions.size() / 3;
    // Normals and uvs are either left out or given for every vertex. With 12 numbers in "vertices"
    // there are 4 vertices, which need 12 numbers in "normals" and 8 in "uvs".
    if (!normals.empty() && normals.size() / 3 != count) {
        error = "normals: " + std::to_string(normals.size() / 3) + " normals for " + std::to_string(count) + " vertices";
        return false;
    }
    if (!uvs.empty() && uvs.size() / 2 != count) {
        error = "uvs: " + std::to_string(uvs.size() / 2) + " uvs for " + std::to_string(count) + " vertices";
        return false;
    }
    std::vector<Color> colors;
    if (auto it = doc.find("colors"); it != doc.end()) {
        // Stricter than for normals and uvs: an empty "colors" array is an error as soon as there
        // are vertices.
        if (!it->is_array() || it->size() != count) {
            error = "colors: expected an array of " + std::to_string(count) + " colours, one per vertex";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            ReadContext ctx;
            Color c;
            if (!FieldCodec<Color>::Read((*it)[i], c, ctx)) {
                error = "colors: element " + std::to_string(i) + ": " + ctx.Error();
                return false;
            }
            colors.push_back(c);
        }
    }
    MeshData mesh;
    mesh.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Vertex& v = mesh.vertices[i];
        v.position = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
        // Normals may come in any nonzero length: (0, 2, 0) is stored as (0, 1, 0).
        if (!normals.empty()) v.normal = glm::normalize(glm::vec3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]));
        if (!uvs.empty()) v.uv = {uvs[2 * i], uvs[2 * i + 1]};
        if (!colors.empty()) v.color = PackColor(colors[i]);
    }
    auto it = doc.find("indices");
    if (it == doc.end()) {
        // A document made only of parts has neither vertices nor indices, which is valid and adds
        // nothing here.
        if (count == 0) return true;
        error = "indices: missing (three per triangle)";
        return false;
    }
    if (!it->is_array()) {
        error = "indices: expected an array of integers, found " + codec::Describe(*it);
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& v = (*it)[i];
        // The JSON type counts, not the value: 2.0 is stored as a float and is refused, while 2
        // passes.
        if (!v.is_number_integer() || v.get<int64_t>() < 0) {
            error = "indices: element " + std::to_string(i) + ": expected a whole number from 0, found " + codec::Describe(v);
            return false;
        }
        mesh.indices.push_back(static_cast<uint32_t>(v.get<int64_t>()));
    }
    std::string problem;
    // Indices refer to this document's own vertices, so they are checked before the mesh is joined
    // to anything else.
    if (!mesh.Validate(problem)) {
        error = "indices: " + problem;
        return false;
    }
    // Computed only when the file gives no normals, so authored ones are kept.
    if (normals.empty()) mesh.ComputeNormals();
    out.Append(mesh, glm::mat4(1.0f), Color::White());
    return true;
}

// A missing key leaves `out` as the caller set it, which is how ReadParts gets its defaults.
bool ReadVector(const nlohmann::json& part, const char* key, glm::vec3& out, std::string& error) {
    auto it = part.find(key);
    if (it == part.end()) return true;
    ReadContext ctx;
    if (!FieldCodec<glm::vec3>::Read(*it, out, ctx)) {
        error = std::string(key) + ": " + ctx.Error();
        return false;
    }
    return true;
}

// Declared early because the recursion is a ring: LoadAt calls ReadDocument, which calls
// ReadParts, which calls LoadAt.
bool ReadDocument(const nlohmann::json& doc, const std::filesystem::path& root, MeshData& out, std::string& error,
                  int depth);

bool LoadAt(const std::filesystem::path& root, std::string_view name, MeshData& out, std::string& error, int depth) {
    const std::string label = "meshes/" + std::string(name) + ".mesh.json";
    // Tested before the file is opened, so a cycle ends without another read.
    if (depth > kMaxDepth) {
        error = label + ": models name each other in a cycle";
        return false;
    }
    nlohmann::json doc;
    // The reader is given the label, so its error is passed on as it is; only errors from
    // ReadDocument get the label added below.
    if (!ReadJsonFile(root / "meshes" / (std::string(name) + ".mesh.json"), label, doc, error)) return false;
    std::string inner;
    if (!ReadDocument(doc, root, out, inner, depth)) {
        error = label + ": " + inner;
        return false;
    }
    return true;
}

// Each part is completed in its own mesh before it is placed. A nested model therefore has its
// inner placements applied first and the outer one on top.
bool ReadParts(const nlohmann::json& doc, const std::filesystem::path& root, MeshData& out, std::string& error,
               int depth) {
    auto it = doc.find("parts");
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = "parts: expected an array, found " + codec::Describe(*it);
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& part = (*it)[i];
        const std::string where = "parts: element " + std::to_string(i) + ": ";
        if (!part.is_object()) {
            error = where + "expected an object, found " + codec::Describe(part);
            return false;
        }
        auto mesh = part.find("mesh");
        if (mesh == part.end() || !mesh->is_string()) {
            error = where + "mesh: expected the name of a shape or model";
            return false;
        }
        const std::string meshName = mesh->get<std::string>();
        MeshData shape;
        // Built-in names win over files and ignore case, so a part naming "cube" gets the shape
        // even if cube.mesh.json exists.
        if (!Primitives::ByName(meshName, shape)) {
            std::string inner;
            if (!LoadAt(root, meshName, shape, inner, depth + 1)) {
                error = where + inner;
                return false;
            }
        }
        // These stand for keys the part leaves out: no offset, no turn and full size.
        glm::vec3 position(0.0f), euler(0.0f), scale(1.0f);
        std::string problem;
        if (!ReadVector(part, "position", position, problem) || !ReadVector(part, "rotation", euler, problem) ||
            !ReadVector(part, "scale", scale, problem)) {
            error = where + problem;
            return false;
        }
        Color tint = Color::White();
        if (auto c = part.find("color"); c != part.end()) {
            ReadContext ctx;
            if (!FieldCodec<Color>::Read(*c, tint, ctx)) {
                error = where + "color: " + ctx.Error();
                return false;
            }
        }
        // Applied right to left: scale, rotate, then move. With scale 2, position (5, 0, 0) and no
        // rotation, the point (1, 0, 0) lands at x = 7; scaling last would give 12.
        const glm::mat4 transform = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(Mathf::Euler(euler)) *
                                    glm::scale(glm::mat4(1.0f), scale);
        out.Append(shape, transform, tint);
    }
    return true;
}

bool ReadDocument(const nlohmann::json& doc, const std::filesystem::path& root, MeshData& out, std::string& error,
                  int depth) {
    if (!doc.is_object()) {
        error = "expected an object with \"vertices\" and \"indices\" or \"parts\"";
        return false;
    }
    // Unknown keys are errors, so a misspelt "normal" is reported instead of being silently
    // ignored. "comment" is accepted and never read.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        static constexpr std::string_view known[] = {"vertices", "normals", "uvs", "colors", "indices", "parts", "comment"};
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known)) {
            error = "unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    if (!ReadGeometry(doc, out, error)) return false;
    if (!ReadParts(doc, root, out, error, depth)) return false;
    // Checked only now because the vertices may come from the geometry, the parts or both.
    if (out.vertices.empty()) {
        error = "the model has no triangles";
        return false;
    }
    out.ComputeBounds();
    return true;
}

} // namespace

// The old content of `out` is gone even on failure, and `out` may then hold the parts appended
// before the error.
bool Load(const std::filesystem::path& contentRoot, std::string_view name, MeshData& out, std::string& error) {
    out = MeshData{};
    return LoadAt(contentRoot, name, out, error, 0);
}

// The content root is needed even though the document is already parsed, because its parts can
// name model files.
bool Read(const nlohmann::json& document, const std::filesystem::path& contentRoot, std::string_view label,
          MeshData& out, std::string& error) {
    out = MeshData{};
    std::string inner;
    if (!ReadDocument(document, contentRoot, out, inner, 0)) {
        error = std::string(label) + ": " + inner;
        return false;
    }
    return true;
}

} // namespace MeshFile

} // namespace engine
