// The collider tool run from the command line on a prefab file: what it writes back, what it leaves
// to the prefabs placed inside, and that the result still loads.
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

namespace fs = std::filesystem;

/// A desk whose top has a box, whose leg has only a mesh, that places a stool prefab (a seat mesh
/// without a collider), and that carries a saved copy of the tool.
fs::path DeskContent() {
    const fs::path dir = FreshFolder("collider-tool");
    fs::create_directories(dir / "prefabs");
    // The seat is declared in this file only; Desk.json places the stool by name and holds no
    // entry for the seat.
    std::ofstream(dir / "prefabs" / "Stool.json") << R"({"objects": [{"name": "Stool", "children": [
        {"name": "Seat", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cylinder"}}]}]}]})";
    std::ofstream(dir / "prefabs" / "Desk.json") << R"({"objects": [{"name": "Desk",
        "components": [{"type": "GenerateColliders"}],
        "children": [
          {"name": "Top", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}},
                                         {"type": "BoxCollider"}]},
          {"name": "Leg", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cylinder"}}]},
          {"name": "Drawer", "active": false, "components": [{"type": "MeshRenderer"}]},
          {"prefab": "Stool", "name": "Stool", "children": [
            {"name": "Cushion", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]}]}
        ]}]})";
    return dir;
}

// Parsing is told not to throw: a broken file gives a discarded value, which the caller can test
// with is_discarded.
nlohmann::json Read(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Walks from the first root object down the child indexes: {} is the desk itself, {1} the leg and
// {3, 0} the cushion under the placed stool. An object without a components key gives an empty
// array, so its size reads 0. Each index on the path must exist, since a const lookup cannot add a
// missing entry.
nlohmann::json Components(const nlohmann::json& doc, std::initializer_list<int> childPath) {
    const nlohmann::json* o = &doc["objects"][0];
    for (int i : childPath) o = &(*o)["children"][size_t(i)];
    return o->value("components", nlohmann::json::array());
}

} // namespace

// Generates, validates and then removes on the same Desk.json, so each run works on the file the
// one before it left. Component counts tell the outcome: the leg goes from 1 to 2 and back to 1.
TEST(ColliderTool, GivesMeshesWithoutCollidersAMeshColliderWritesTheFileAndLeavesPlacedPrefabsAlone) {
    const fs::path dir = DeskContent();
    const fs::path desk = dir / "prefabs" / "Desk.json";
    auto r = RunPurrvale({"--content", dir.string(), "--generate-colliders", desk.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(r.Has("added      Desk/Leg (Cylinder)")) << r.out;
    EXPECT_TRUE(r.Has("added      Desk/Stool/Cushion (Sphere)")) << "extra children of a placed prefab are this file's";
    EXPECT_TRUE(r.Has("left alone Desk/Stool/Seat")) << r.out;

    const nlohmann::json doc = Read(desk);
    ASSERT_FALSE(doc.is_discarded());
    // The desk began with one component, the GenerateColliders entry, so 0 means that entry is
    // gone and no collider took its place.
    EXPECT_EQ(Components(doc, {}).size(), 0u) << "the tool takes itself out of the file";
    EXPECT_EQ(Components(doc, {0}).size(), 2u) << "the top keeps its box and gets nothing";
    const nlohmann::json leg = Components(doc, {1});
    ASSERT_EQ(leg.size(), 2u);
    // Compared whole, so an extra field on the new collider would fail; the mesh name has to match
    // the leg's own MeshRenderer.
    EXPECT_EQ(leg[1], (nlohmann::json{{"type", "MeshCollider"}, {"fields", {{"mesh", "Cylinder"}}}}));
    EXPECT_EQ(Components(doc, {2}).size(), 1u) << "an inactive part is not touched";
    EXPECT_EQ(Components(doc, {3, 0}).size(), 2u);
    EXPECT_EQ(Read(dir / "prefabs" / "Stool.json")["objects"][0]["children"][0]["components"].size(), 1u)
        << "the placed prefab's own file is not changed";

    auto check = RunPurrvale({"--content", dir.string(), "--validate", desk.string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;

    // Removing takes every collider the file itself declares.
    auto removed = RunPurrvale({"--content", dir.string(), "--remove-colliders", desk.string()});
    ASSERT_EQ(removed.exitCode, 0) << removed.err << removed.out;
    const nlohmann::json bare = Read(desk);
    // The top's box was in the file before the tool ran and goes as well, leaving 1 of its 2
    // components.
    EXPECT_EQ(Components(bare, {0}).size(), 1u);
    EXPECT_EQ(Components(bare, {1}).size(), 1u);
    EXPECT_EQ(Components(bare, {3, 0}).size(), 1u);
}

// The unknown component type has to give exit code 1 and be named in the error text.
TEST(ColliderTool, AFileThatCannotBeBuiltIsReportedAndLeftAsItWas) {
    const fs::path dir = FreshFolder("collider-tool-bad");
    fs::create_directories(dir / "prefabs");
    const std::string text = R"({"objects": [{"name": "Lamp", "components": [{"type": "NoSuchThing"}]}]})";
    std::ofstream(dir / "prefabs" / "Lamp.json") << text;
    auto r = RunPurrvale({"--content", dir.string(), "--generate-colliders", (dir / "prefabs" / "Lamp.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("NoSuchThing"), std::string::npos) << r.err;
    std::ifstream in(dir / "prefabs" / "Lamp.json");
    // Compares raw text, not parsed JSON, so even a rewrite that only changed the spacing would
    // fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}
