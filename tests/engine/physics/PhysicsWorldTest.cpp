// The physics world's life: joining components made before it, leaving before its world, components
// coming and going at run time, and scene files that set the physics fields.
#include "tests/engine/physics/PhysicsTestScene.h"
#include "engine/data/SceneLoader.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using physics_test::PhysicsScene;

// Builds a floor and a ball while the world has no physics, then creates the PhysicsWorld and
// expects it to take in what is already there, including the link from the sphere to its body. If
// joining happened only when a component is added, both would be left out and the ball would hang
// at y = 2.
TEST(PhysicsWorld, ComponentsMadeBeforeItJoinWhenItIsMade) {
    World world;
    GameObject& floor = world.BaseScene().CreateObject("Floor");
    floor.GetNode().SetPosition({0, -0.5f, 0});
    // One metre thick and centred at y = -0.5, the floor has its top at y = 0, so a ball of radius
    // 0.5 has to settle with its centre at 0.5.
    floor.AddComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& ball = world.BaseScene().CreateObject("Ball");
    ball.GetNode().SetPosition({0, 2, 0});
    SphereCollider& sphere = ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    world.Frame(0.02);
    EXPECT_FALSE(body.IsSimulated());
    EXPECT_EQ(ball.GetNode().Position().y, 2.0f) << "no physics world: nothing moves";

    // Constructing it is all that is needed: it becomes the world's service and the waiting
    // components join. Being declared after the world, it is also destroyed before it when the
    // test ends.
    PhysicsWorld physics(world);
    EXPECT_EQ(world.Service<PhysicsWorld>(), &physics);
    // The floor brings a collider but no Rigidbody, so it adds to the collider count alone.
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_EQ(physics.ColliderCount(), 2);
    EXPECT_EQ(sphere.AttachedRigidbody(), &body);
    // 100 frames of 0.02 s make 2 s. The ball has 1.5 m to fall, which takes about 0.55 s, and the
    // rest is time to settle.
    for (int i = 0; i < 100; ++i) world.Frame(0.02);
    EXPECT_NEAR(ball.GetNode().Position().y, 0.5f, 0.02f);
}

// Ends the physics while the world and its components live on. The components must then report
// that they are not simulated, keep their last state and still accept being toggled or destroyed.
TEST(PhysicsWorld, GoingAwayBeforeItsWorldLeavesComponentsInert) {
    World world;
    // Held by pointer so that it can be ended in the middle of the test, not just at the end of
    // the scope.
    auto physics = std::make_unique<PhysicsWorld>(world);
    GameObject& ball = world.BaseScene().CreateObject("Ball");
    ball.GetNode().SetPosition({0, 2, 0});
    SphereCollider& sphere = ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    world.Frame(0.02);
    // One step of gravity has moved the ball. This height is the reference for the exact
    // comparison after the physics is gone.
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
    // Destroying the ball makes its collider and body leave as well, now with no physics world to
    // leave from.
    world.Destroy(&ball);
    world.Frame(0.02);
}

// Five balls join a running world, then one is destroyed whole and another loses just its
// Rigidbody. The counts have to tell the two apart, and the remaining balls must still fall and
// settle.
TEST(PhysicsWorld, ComponentsAddedAndRemovedAtRunTimeJoinAndLeave) {
    PhysicsScene s;
    s.Floor();
    EXPECT_EQ(s.physics.ColliderCount(), 1);
    std::vector<GameObject*> made;
    for (int i = 0; i < 5; ++i) {
        // Centres 1.5 m apart with radius 0.5 leave a gap of 0.5 m, so the balls never touch and
        // each one's resting height depends on the floor alone.
        SphereCollider& ball = s.Sphere("Ball" + std::to_string(i), {float(i) * 1.5f, 1, 0}, 0.5f);
        PhysicsScene::Body(ball.GetGameObject());
        made.push_back(&ball.GetGameObject());
    }
    EXPECT_EQ(s.physics.ColliderCount(), 6);
    EXPECT_EQ(s.physics.BodyCount(), 5);
    // Ten steps are 0.2 s, in which a ball drops about 0.2 m of the 0.5 m it has to fall. The
    // removals below therefore hit bodies that are still moving.
    s.Steps(10);
    s.world.Destroy(made[1]);
    s.world.Destroy(made[3]->GetComponent<Rigidbody>());
    s.Steps(1);
    // Six colliders less that of ball 1 are five; ball 3 keeps its own. Five bodies less those of
    // balls 1 and 3 are three.
    EXPECT_EQ(s.physics.ColliderCount(), 5);
    EXPECT_EQ(s.physics.BodyCount(), 3);
    EXPECT_EQ(made[3]->GetComponent<SphereCollider>()->AttachedRigidbody(), nullptr) << "static once its body is gone";
    s.Steps(60);
    for (int i : {0, 2, 4}) EXPECT_NEAR(made[size_t(i)]->GetNode().Position().y, 0.5f, 0.02f);
}

// Takes the physics fields through the whole path: JSON text, loader, components, simulation.
// First the values are read back from the components, then a fall and a ray show that the
// simulation uses them too.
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
    // The components join the simulation with the scene's activation, so the physics counts are
    // read after this line.
    world.Activate(scene);

    GameObject* ball = world.Find("Ball");
    ASSERT_NE(ball, nullptr);
    Rigidbody* body = ball->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 2.0f);
    EXPECT_EQ(body->angularDrag, 0.5f);
    // The file gives the constraints as a list of names, which the loader turns into the flag
    // value.
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    auto* capsule = world.Find("Zone")->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->isTrigger);
    EXPECT_EQ(capsule->direction, 0);
    EXPECT_FALSE(capsule->IsSimulated()) << "loaded disabled";
    // Floor, Ground and Ball make three. The disabled capsule of Zone is loaded but does not
    // count.
    EXPECT_EQ(physics.ColliderCount(), 3);

    for (int i = 0; i < 100; ++i) world.Frame(0.02);
    // The centre's offset equals the radius, so the bottom of the sphere is at the node's origin
    // and the node itself comes to rest at the floor's top, y = 0.
    EXPECT_NEAR(ball->GetNode().Position().y, 0.0f, 0.02f) << "the sphere's centre is 0.25 above the origin";
    RaycastHit hit;
    // The floor is 6 wide and ends at x = 3, so a ray at x = 4.5 passes beside it and reaches the
    // mesh at y = -3.
    ASSERT_TRUE(physics.Raycast({4.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject, world.Find("Ground"));
    EXPECT_NEAR(hit.point.y, -3.0f, 1e-4f);
}

// A spawned object turns on its body and then each collider (or the colliders first): however they
// come, the body goes into the simulation once, and queries between the spawn and the next step see it.
TEST(PhysicsWorld, ASpawnedBodyGoesInOnceHoweverItsCollidersJoin) {
    // The orders in which body and colliders are added. The last one also puts colliders on child
    // objects, which have to attach to the body of their parent.
    enum class Order { BodyThenCollider, ColliderThenBody, BodyThenChildColliders };
    for (Order order : {Order::BodyThenCollider, Order::ColliderThenBody, Order::BodyThenChildColliders}) {
        SCOPED_TRACE(static_cast<int>(order));
        PhysicsScene s;
        s.Floor();
        s.Steps(1);
        // The crate is put together in a scene that is not active yet, so nothing of it joins
        // until Activate, and then everything joins in one go.
        Scene& spawn = s.world.CreateScene("Spawn");
        GameObject& crate = spawn.CreateObject("Crate");
        crate.GetNode().SetPosition({0, 3, 0});
        std::vector<Collider*> colliders;
        auto box = [&](GameObject& on, const glm::vec3& at) {
            BoxCollider& c = on.AddComponent<BoxCollider>();
            c.center = at;
            colliders.push_back(&c);
        };
        if (order == Order::ColliderThenBody) box(crate, {0, 0, 0});
        Rigidbody& body = crate.AddComponent<Rigidbody>();
        if (order == Order::BodyThenCollider) box(crate, {0, 0, 0});
        if (order == Order::BodyThenChildColliders) {
            box(crate, {0, 0, 0});
            box(spawn.CreateObject("Left", &crate), {-1, 0, 0});
            box(spawn.CreateObject("Right", &crate), {1, 0, 0});
        }
        // Read before activation, so that the differences below count just the crate's own
        // insertions.
        const int64_t before = s.physics.BodyInsertions();
        s.world.Activate(spawn);

        RaycastHit hit;
        ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, {0, -1, 0}, hit)) << "seen before the next step";
        EXPECT_EQ(hit.gameObject, &crate);
        // The crate's box is 1 m high around y = 3, so its top is at 3.5. The child boxes reach
        // from 0.5 to 1.5 m to either side and stay out of this ray.
        EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
        for (Collider* c : colliders) EXPECT_EQ(c->AttachedRigidbody(), &body);
        // Checked after the query, so that an insertion caused by the query itself would be
        // counted too.
        EXPECT_EQ(s.physics.BodyInsertions() - before, 1);

        s.Steps(100);
        EXPECT_NEAR(crate.GetNode().Position().y, 0.5f, 0.02f) << "it fell onto the floor";
        EXPECT_EQ(s.physics.BodyInsertions() - before, 1) << "and never went in again";

        // A collider joining a body that is in already changes its shape: in once more.
        box(crate, {0, 1, 0});
        s.Steps(1);
        // The collider joins first and its centre is set afterwards, yet both changes must cost a
        // single insertion by the end of the step.
        EXPECT_EQ(s.physics.BodyInsertions() - before, 2);
        EXPECT_EQ(colliders.back()->AttachedRigidbody(), &body);
    }
}

// The shape follows the world scale of its node, which is kept with the node's other cached placement:
// scaling an ancestor must reach the colliders below it at the next step.
TEST(PhysicsWorld, ScalingAnAncestorResizesTheCollidersBelowIt) {
    // Run once with static colliders and once with a body on the topmost object. In the second
    // case the first scaling is on the body's own node and the next on a node between body and
    // collider.
    for (bool onBody : {false, true}) {
        SCOPED_TRACE(onBody ? "on a body" : "static");
        PhysicsScene s;
        GameObject& top = s.Object("Top", {0, 1, 0});
        GameObject& middle = s.Object("Middle", {0, 1, 0}, 0, &top);
        GameObject& leaf = s.Object("Leaf", {0, 2, 0}, 0, &middle);
        BoxCollider& box = leaf.AddComponent<BoxCollider>();
        // Without gravity the body stays at y = 1, so the heights expected below hold for both
        // cases.
        if (onBody) PhysicsScene::Body(top, 1.0f, false);
        s.Steps(1);
        EXPECT_NEAR(box.GetBounds().Size().x, 1.0f, 1e-3f);

        top.GetNode().SetLocalScale(glm::vec3(2.0f));
        s.Steps(1);
        EXPECT_NEAR(box.GetBounds().Size().x, 2.0f, 1e-3f);
        middle.GetNode().SetLocalScale(glm::vec3(1.5f));
        s.Steps(1);
        // Scales multiply down the chain: 2 from the top times 1.5 from the middle makes the 1 m
        // box 3 m wide.
        EXPECT_NEAR(box.GetBounds().Size().x, 3.0f, 1e-3f);
        RaycastHit hit;
        ASSERT_TRUE(s.physics.Raycast({0, 20, 0}, {0, -1, 0}, hit));
        // The leaf sits 1 m above the middle in the middle's space (1.5 m scaled), the middle at the top's
        // origin: 2 x 1.5 m above y = 1, and the box reaches 1.5 m higher.
        EXPECT_NEAR(hit.point.y, 4.0f + 1.5f, 2e-3f);
        EXPECT_EQ(box.AttachedRigidbody() != nullptr, onBody);
    }
}

// Unloading a scene of many objects, some of them touching what stays: nothing of it is left in the
// simulation, nothing that stays hears an exit, and the ground it stood on works as before.
TEST(PhysicsWorld, UnloadingASceneOfManyObjectsLeavesNothingBehind) {
    PhysicsScene s;
    s.Floor();
    BoxCollider& zone = s.Box("Zone", {0, 1, 0}, {16, 2, 16}, true);
    physics_test::ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<physics_test::ContactProbe>();
    Scene& herd = s.world.CreateScene("Herd");
    constexpr int kBalls = 100;
    for (int i = 0; i < kBalls; ++i) {
        GameObject& ball = herd.CreateObject("Ball" + std::to_string(i));
        // Ten columns by ten rows, 1.5 m apart: i = 37 is column 7, row 3, at x = 3.75 and z =
        // -2.25. With radius 0.5 the balls stand on the floor from the start without touching each
        // other.
        ball.GetNode().SetPosition({-6.75f + 1.5f * float(i % 10), 0.5f, -6.75f + 1.5f * float(i / 10)});
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<SphereCollider>().radius = 0.5f;
        // A trigger carried on a child, as characters carry their reach.
        herd.CreateObject("Reach", &ball).AddComponent<SphereCollider>().isTrigger = true;
    }
    for (int i = 0; i < 10; ++i) herd.CreateObject("Post" + std::to_string(i)).GetNode().SetPosition({-7.5f + 1.5f * float(i), 0.5f, 7.5f});
    for (auto& object : herd.Objects())
        if (object->Name().rfind("Post", 0) == 0) object->AddComponent<BoxCollider>().size = {0.5f, 1, 0.5f};
    s.world.Activate(herd);
    s.Steps(30);
    ASSERT_EQ(s.physics.BodyCount(), kBalls);
    // Floor and zone, two spheres for each ball and ten posts: 2 + 200 + 10 = 212.
    ASSERT_EQ(s.physics.ColliderCount(), 2 + 2 * kBalls + 10);
    ASSERT_GT(zoneProbe.triggerEnters, kBalls) << "balls, their reach and the posts are in the zone";
    const int enters = zoneProbe.triggerEnters;

    ASSERT_TRUE(s.world.Unload("Herd"));
    s.Steps(2);
    EXPECT_EQ(s.physics.BodyCount(), 0);
    EXPECT_EQ(s.physics.ColliderCount(), 2);
    EXPECT_EQ(zoneProbe.triggerExits, 0) << "leaving by unloading is no exit";
    EXPECT_EQ(zoneProbe.triggerEnters, enters);
    RaycastHit hit;
    // Triggers are ignored because the zone covers this spot and would be hit before the floor.
    ASSERT_TRUE(s.physics.Raycast({-6.75f, 5, -6.75f}, {0, -1, 0}, hit, PhysicsWorld::kInfinity, LayerMask::All(),
                                  QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject, s.world.Find("Floor")) << "where the first ball stood";

    // Starts with its lowest point at y = 2.5, above the zone's top at 2, so it enters the zone
    // once while falling and adds exactly one to the count.
    SphereCollider& late = s.Sphere("Late", {-6.75f, 3, -6.75f}, 0.5f);
    PhysicsScene::Body(late.GetGameObject());
    s.Steps(100);
    EXPECT_NEAR(late.GetGameObject().GetNode().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(zoneProbe.triggerEnters, enters + 1);
}

// A body asleep on something must wake when that goes away or moves from under it: a static support
// disabled or moved aside, or a body beneath destroyed.
TEST(PhysicsWorld, ASleepingBodyWakesWhenItsSupportGoesOrMoves) {
    enum class How { DisableStaticSupport, MoveStaticSupportAside, DestroyBodyBeneath };
    for (How how : {How::DisableStaticSupport, How::MoveStaticSupportAside, How::DestroyBodyBeneath}) {
        SCOPED_TRACE(static_cast<int>(how));
        PhysicsScene s;
        s.Floor();
        BoxCollider& shelf = s.Box("Shelf", {0, 2, 0}, {2, 0.2f, 2});
        GameObject* beneath = nullptr;
        // The shelf is 0.2 thick around y = 2, so its top is at 2.1 and a ball of radius 0.5 rests
        // on it at 2.6. On top of another such ball it is one diameter higher, at 3.6.
        float restHeight = 2.6f; // on the shelf's top
        float fallenHeight = 0.5f; // on the floor
        if (how == How::DestroyBodyBeneath) {
            SphereCollider& lower = s.Sphere("Lower", {0, 2.6f, 0}, 0.5f);
            PhysicsScene::Body(lower.GetGameObject());
            beneath = &lower.GetGameObject();
            restHeight = 3.6f;
            fallenHeight = 2.6f; // down onto the shelf
        }
        SphereCollider& ball = s.Sphere("Ball", {0, restHeight, 0}, 0.5f);
        Rigidbody& body = PhysicsScene::Body(ball.GetGameObject());
        // Five seconds, long enough for the ball to fall asleep. It starts at its resting height,
        // so there is hardly any motion to lose first.
        s.Steps(250);
        // The precondition of the whole test: a ball still awake would fall anyway and show
        // nothing about waking.
        ASSERT_TRUE(body.IsSleeping());

        switch (how) {
        case How::DisableStaticSupport: shelf.SetEnabled(false); break;
        // The shelf is 2 wide, so at x = 5 it covers 4 to 6 and is clear of the ball at x = 0.
        case How::MoveStaticSupportAside: shelf.GetNode().SetPosition({5, 2, 0}); break;
        case How::DestroyBodyBeneath: s.world.Destroy(beneath); break;
        }
        // Two seconds; the longest drop, 2.1 m from shelf to floor, takes about 0.65 s.
        s.Steps(100);
        EXPECT_NEAR(ball.GetGameObject().GetNode().Position().y, fallenHeight, 0.05f) << "it fell";
    }
}
