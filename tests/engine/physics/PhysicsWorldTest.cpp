// The physics world's life: joining components made before it, leaving before its world, components
// coming and going at run time, and scene files that set the physics fields.
#include "tests/engine/physics/PhysicsTestScene.h"
#include "engine/data/SceneLoader.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using physics_test::PhysicsScene;

TEST(PhysicsWorld, ComponentsMadeBeforeItJoinWhenItIsMade) {
    World world;
    GameObject& floor = world.BaseScene().CreateObject("Floor");
    floor.GetNode().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& ball = world.BaseScene().CreateObject("Ball");
    ball.GetNode().SetPosition({0, 2, 0});
    SphereCollider& sphere = ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    world.Frame(0.02);
    EXPECT_FALSE(body.IsSimulated());
    EXPECT_EQ(ball.GetNode().Position().y, 2.0f) << "no physics world: nothing moves";

    PhysicsWorld physics(world);
    EXPECT_EQ(world.Service<PhysicsWorld>(), &physics);
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_EQ(physics.ColliderCount(), 2);
    EXPECT_EQ(sphere.AttachedRigidbody(), &body);
    for (int i = 0; i < 100; ++i) world.Frame(0.02);
    EXPECT_NEAR(ball.GetNode().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, GoingAwayBeforeItsWorldLeavesComponentsInert) {
    World world;
    auto physics = std::make_unique<PhysicsWorld>(world);
    GameObject& ball = world.BaseScene().CreateObject("Ball");
    ball.GetNode().SetPosition({0, 2, 0});
    SphereCollider& sphere = ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    world.Frame(0.02);
    const float y = ball.GetNode().Position().y;
    EXPECT_LT(y, 2.0f);
    physics.reset();
    EXPECT_EQ(world.Service<PhysicsWorld>(), nullptr);
    EXPECT_FALSE(sphere.IsSimulated());
    EXPECT_FALSE(body.IsSimulated());
    EXPECT_LT(body.Velocity().y, 0.0f) << "the last velocity is kept";
    world.Frame(0.02);
    EXPECT_EQ(ball.GetNode().Position().y, y);
    sphere.SetEnabled(false);
    sphere.SetEnabled(true); // no physics world to join: harmless
    world.Destroy(&ball);
    world.Frame(0.02);
}

TEST(PhysicsWorld, ComponentsAddedAndRemovedAtRunTimeJoinAndLeave) {
    PhysicsScene s;
    s.Floor();
    EXPECT_EQ(s.physics.ColliderCount(), 1);
    std::vector<GameObject*> made;
    for (int i = 0; i < 5; ++i) {
        SphereCollider& ball = s.Sphere("Ball" + std::to_string(i), {float(i) * 1.5f, 1, 0}, 0.5f);
        PhysicsScene::Body(ball.GetGameObject());
        made.push_back(&ball.GetGameObject());
    }
    EXPECT_EQ(s.physics.ColliderCount(), 6);
    EXPECT_EQ(s.physics.BodyCount(), 5);
    s.Steps(10);
    s.world.Destroy(made[1]);
    s.world.Destroy(made[3]->GetComponent<Rigidbody>());
    s.Steps(1);
    EXPECT_EQ(s.physics.ColliderCount(), 5);
    EXPECT_EQ(s.physics.BodyCount(), 3);
    EXPECT_EQ(made[3]->GetComponent<SphereCollider>()->AttachedRigidbody(), nullptr) << "static once its body is gone";
    s.Steps(60);
    for (int i : {0, 2, 4}) EXPECT_NEAR(made[size_t(i)]->GetNode().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, SceneFilesSetThePhysicsFields) {
    World world;
    PhysicsWorld physics(world);
    std::string error;
    nlohmann::json document;
    ASSERT_TRUE(ParseJsonText(R"({
      "objects": [
        { "name": "Floor", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "fields": { "size": [6, 1, 6], "center": [0, 0, 0] } } ] },
        { "name": "Ground", "position": [0, -3, 0],
          "components": [ { "type": "MeshCollider", "fields": { "mesh": "Plane", "convex": false } } ] },
        { "name": "Ball", "position": [0, 3, 0],
          "components": [
            { "type": "SphereCollider", "fields": { "radius": 0.25, "center": [0, 0.25, 0] } },
            { "type": "Rigidbody", "fields": { "mass": 2, "useGravity": true, "isKinematic": false, "drag": 0,
                                               "angularDrag": 0.5, "constraints": ["FreezeRotation"] } } ] },
        { "name": "Zone", "position": [3, 0, 0],
          "components": [ { "type": "CapsuleCollider", "enabled": false,
                            "fields": { "radius": 0.5, "height": 3, "direction": 0, "isTrigger": true } } ] }
      ]
    })",
                              "physics.json", document, error))
        << error;
    SceneLoader loader{ContentPaths{}};
    Scene& scene = world.CreateScene("Physics");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(document, "physics.json", scene, nullptr, errors)) << (errors.empty() ? "" : errors.front());
    world.Activate(scene);

    GameObject* ball = world.Find("Ball");
    ASSERT_NE(ball, nullptr);
    Rigidbody* body = ball->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 2.0f);
    EXPECT_EQ(body->angularDrag, 0.5f);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    auto* capsule = world.Find("Zone")->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->isTrigger);
    EXPECT_EQ(capsule->direction, 0);
    EXPECT_FALSE(capsule->IsSimulated()) << "loaded disabled";
    EXPECT_EQ(physics.ColliderCount(), 3);

    for (int i = 0; i < 100; ++i) world.Frame(0.02);
    EXPECT_NEAR(ball->GetNode().Position().y, 0.0f, 0.02f) << "the sphere's centre is 0.25 above the origin";
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({4.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject, world.Find("Ground"));
    EXPECT_NEAR(hit.point.y, -3.0f, 1e-4f);
}
