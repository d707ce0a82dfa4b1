// The collider authoring tool on a small model: which meshes get a collider, of which shape, and
// what removing takes away; the tool goes in both cases.
#include "game/props/GenerateColliders.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/props/PropsTestWorld.h"
#include <gtest/gtest.h>
#include <vector>

using props_test::PropsWorld;

namespace {

/// A lamp: a base that already has a box, a shade with two colliders, a pole and a bulb with only a
/// mesh, a stored spare (inactive) with a mesh, a badge drawn from a model file, and a plain
/// grouping node.
struct Lamp {
    PropsWorld w;
    engine::GameObject& root = w.Object("Lamp");
    engine::GameObject& base = Part("Base", root, "Cube");
    engine::GameObject& pole = Part("Pole", root, "Cylinder");
    engine::GameObject& head = w.Object("Head", {}, &root);
    engine::GameObject& shade = Part("Shade", head, "Cone");
    engine::GameObject& bulb = Part("Bulb", head, "Sphere");
    engine::GameObject& spare = Part("Spare", root, "Sphere");
    engine::GameObject& badge = Part("Badge", root, "LampBadge"); // a model file, not a built-in shape
    game::GenerateColliders& tool = root.AddComponent<game::GenerateColliders>();

    Lamp() {
        base.AddComponent<engine::BoxCollider>();
        shade.AddComponent<engine::SphereCollider>();
        shade.AddComponent<engine::BoxCollider>();
        spare.SetActive(false);
        w.Step();
    }
    engine::GameObject& Part(const char* name, engine::GameObject& parent, const char* mesh) {
        engine::GameObject& o = w.Object(name, {}, &parent);
        o.AddComponent<engine::MeshRenderer>().mesh = mesh;
        return o;
    }
    static int Colliders(const engine::GameObject& o) {
        std::vector<engine::Collider*> all;
        o.GetComponents(all);
        return int(all.size());
    }
};

} // namespace

TEST(GenerateColliders, OnlyMeshesWithoutAnyColliderGetOneOfTheirOwnShapeAndTheToolGoes) {
    Lamp l;
    l.tool.GanerateColliders();
    l.w.Step(); // removals happen at the end of the frame

    EXPECT_EQ(Lamp::Colliders(l.base), 1);
    EXPECT_EQ(l.base.GetComponent<engine::MeshCollider>(), nullptr) << "an object with a box keeps only its box";
    EXPECT_EQ(Lamp::Colliders(l.shade), 2) << "any kind of collider counts";
    EXPECT_EQ(l.shade.GetComponent<engine::MeshCollider>(), nullptr);
    ASSERT_NE(l.pole.GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(l.pole.GetComponent<engine::MeshCollider>()->mesh, "Cylinder");
    ASSERT_NE(l.bulb.GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(l.bulb.GetComponent<engine::MeshCollider>()->mesh, "Sphere");
    EXPECT_EQ(Lamp::Colliders(l.spare), 0) << "inactive parts are not touched";
    EXPECT_EQ(Lamp::Colliders(l.head), 0) << "no mesh, no collider";
    EXPECT_EQ(Lamp::Colliders(l.badge), 0) << "a mesh collider cannot take a model file's mesh: none rather than a broken one";
    EXPECT_EQ(l.root.GetComponent<game::GenerateColliders>(), nullptr);

    // The new colliders are real shapes in the physics: a ray down the parts (all centred on the
    // origin) first meets the top of the pole's cylinder, 2 high, above every older collider.
    engine::RaycastHit hit;
    ASSERT_TRUE(l.w.physics.Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);
    EXPECT_EQ(hit.gameObject, &l.pole);
}

TEST(GenerateColliders, RemoveCollidersTakesEveryColliderIncludingSeveralOnOneObjectAndTheToolGoes) {
    Lamp l;
    l.tool.RemoveColliders();
    l.w.Step();
    for (engine::GameObject* o : {&l.root, &l.base, &l.pole, &l.head, &l.shade, &l.bulb})
        EXPECT_EQ(Lamp::Colliders(*o), 0) << o->Name();
    EXPECT_EQ(l.root.GetComponent<game::GenerateColliders>(), nullptr);
}
