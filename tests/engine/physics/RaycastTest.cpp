// Queries: ray casts (closest and all), sphere casts and sphere overlaps, with their filters.
#include "tests/engine/physics/PhysicsTestScene.h"
#include <gtest/gtest.h>

using namespace engine;
using physics_test::PhysicsScene;

namespace {
// Of unit length, though the queries do not depend on that: the first test also passes a direction
// 40 long.
const glm::vec3 kDown(0, -1, 0);
} // namespace

// Checks every field of a hit, first on a sphere with a body and then on the static floor beside
// it. The rays are cast with no step in between, so colliders must be visible to queries as soon
// as they are added.
TEST(Raycast, ReportsTheClosestHitWithItsPointNormalDistanceAndOwners) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor();
    SphereCollider& ball = s.Sphere("Ball", {0, 2, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 5, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &ball);
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.gameObject, &ball.GetGameObject());
    // The ball's top is at 2 + 0.5 = 2.5, which is 2.5 below the ray's start at y = 5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.point, glm::vec3(0, 2.5f, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-3f);

    ASSERT_TRUE(s.physics.Raycast({1.5f, 5, 0.25f}, kDown, hit));
    EXPECT_EQ(hit.collider, &floor);
    // A collider without a body still gives a hit, with a null rigidbody, so callers have to check
    // that pointer before using it.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.point, glm::vec3(1.5f, 0, 0.25f)), 0.0f, 1e-4f);

    // The direction's length does not matter.
    ASSERT_TRUE(s.physics.Raycast({1.5f, 5, 0.25f}, {0, -40, 0}, hit));
    // Distances are in world units, not in multiples of the direction, which would give 5 / 40 =
    // 0.125 here.
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_FALSE(s.physics.Raycast({1.5f, 5, 0.25f}, {0, 1, 0})) << "nothing above";
}

// The floor is 5 m below the start, so the limits are tried a little to either side of that. Zero
// and negative limits hit nothing, and neither does a direction without length.
TEST(Raycast, MaximumDistanceAndZeroDirection) {
    PhysicsScene s;
    s.Floor();
    const struct {
        float maxDistance;
        bool hits;
    } cases[] = {{4.9f, false}, {5.1f, true}, {PhysicsWorld::kInfinity, true}, {0.0f, false}, {-1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        EXPECT_EQ(s.physics.Raycast({0, 5, 0}, kDown, c.maxDistance), c.hits);
    }
    RaycastHit hit;
    // A zero vector cannot be normalised; the query has to answer with no hit.
    EXPECT_FALSE(s.physics.Raycast({0, 5, 0}, glm::vec3(0.0f), hit));
    EXPECT_FALSE(s.physics.Raycast({0, 0.1f, 0}, glm::vec3(0, 1e-9f, 0), hit, 1.0f));
}

// An unlimited ray must not lose accuracy through its length. The box is 10 deep around z = 5000,
// so its near face is at 4995 and looks back along -Z.
TEST(Raycast, UnlimitedRaysReachFarCollidersPrecisely) {
    PhysicsScene s;
    BoxCollider& far = s.Box("Far", {0, 0, 5000}, {10, 10, 10});
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &far);
    // Neighbouring floats near 5000 are about 0.0005 apart, so this tolerance is some twenty of
    // them.
    EXPECT_NEAR(hit.distance, 4995.0f, 0.01f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0.0f, 1e-3f);
}

// Three boxes are stacked under one ray, each on its own layer. From the top they are Hidden,
// Upper and Lower, so the collider that is hit shows which layers the mask let through.
TEST(Raycast, LayerMasksChooseWhatIsHit) {
    PhysicsScene s;
    // The layers are looked up by name, so the masks below are built from whatever numbers they
    // have.
    const int ground = Layers::NameToLayer("Ground"), ignore = Layers::NameToLayer("Ignore Raycast");
    BoxCollider& upper = s.Box("Upper", {0, 2, 0}, {2, 1, 2}, false, ground);
    BoxCollider& hidden = s.Box("Hidden", {0, 4, 0}, {2, 1, 2}, false, ignore);
    BoxCollider& lower = s.Box("Lower", {0, 0, 0}, {2, 1, 2});
    const struct {
        LayerMask mask;
        Collider* expected;
    } cases[] = {
        {LayerMask::DefaultRaycast(), &upper},  // "Ignore Raycast" is left out by default
        {LayerMask::All(), &hidden},
        {LayerMask{~(1u << ground) & ~(1u << ignore)}, &lower},
        {LayerMask{1u << ground}, &upper},
        {LayerMask{0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.value);
        RaycastHit hit;
        const bool found = s.physics.Raycast({0, 10, 0}, kDown, hit, PhysicsWorld::kInfinity, c.mask);
        // The collider is read only after a hit; for the empty mask the expected result is null.
        EXPECT_EQ(found ? hit.collider : nullptr, c.expected);
    }
    // A layer change is picked up by the next step.
    hidden.GetGameObject().SetLayer(0);
    // Hidden is now on layer 0, which the default mask includes, so it covers Upper again.
    s.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &hidden);
}

// A query that starts inside a collider passes through it and reports what lies behind. Each kind
// of shape is tried in turn around the same origin, with a second ray from outside to show that
// the shape is really there.
TEST(Raycast, CollidersContainingTheOriginAreNotHit) {
    PhysicsScene s;
    BoxCollider& wall = s.Box("Wall", {6, 0, 0}, {1, 4, 4});
    GameObject& holder = s.Object("Holder", {0, 0, 0});
    BoxCollider& box = holder.AddComponent<BoxCollider>();
    box.size = {2, 2, 2};
    SphereCollider& sphere = holder.AddComponent<SphereCollider>();
    sphere.radius = 1.5f;
    CapsuleCollider& capsule = holder.AddComponent<CapsuleCollider>();
    capsule.radius = 0.5f;
    capsule.height = 3.0f;
    capsule.direction = 0;
    MeshCollider& cube = holder.AddComponent<MeshCollider>();
    cube.mesh = "Cube";
    Collider* shapes[] = {&box, &sphere, &capsule, &cube};
    // All four shapes share one centre, so just one may be on at a time; another left on could
    // take the outside ray meant for the shape under test.
    for (Collider* c : shapes) c->SetEnabled(false);
    s.Steps(1);
    for (Collider* inside : shapes) {
        SCOPED_TRACE(inside->Type() ? inside->Type()->Name() : "?");
        inside->SetEnabled(true);
        // Sizes and the mesh name were set after the colliders had joined, so the shapes are
        // brought up to date here without running a step.
        s.physics.SyncTransforms();
        RaycastHit hit;
        // From the middle, along +X: the shape around the origin is skipped, the wall behind is hit.
        ASSERT_TRUE(s.physics.Raycast({0.2f, 0.1f, 0}, {1, 0, 0}, hit));
        EXPECT_EQ(hit.collider, &wall);
        // The wall is 1 thick around x = 6, so its near face is at 5.5, and 5.5 - 0.2 = 5.3.
        EXPECT_NEAR(hit.distance, 5.3f, 1e-3f);
        // From outside the same shape is hit.
        ASSERT_TRUE(s.physics.Raycast({-5, 0.1f, 0}, {1, 0, 0}, hit));
        EXPECT_EQ(hit.collider, inside);
        inside->SetEnabled(false);
    }
}

// A trigger above the floor shows which rule applied: the ray hits the zone if triggers count and
// the floor if not. The table holds every pairing of the world's setting with the query's own. The
// world's setting decides only under UseGlobal; Ignore and Collide override it.
TEST(Raycast, TriggersAreHitUnlessQueriesSayOtherwise) {
    PhysicsScene s;
    BoxCollider& zone = s.Box("Zone", {0, 2, 0}, {2, 1, 2}, true);
    BoxCollider& floor = s.Floor();
    const struct {
        bool global;
        QueryTriggers triggers;
        Collider* expected;
    } cases[] = {
        {true, QueryTriggers::UseGlobal, &zone},   {true, QueryTriggers::Ignore, &floor},
        {true, QueryTriggers::Collide, &zone},     {false, QueryTriggers::UseGlobal, &floor},
        {false, QueryTriggers::Collide, &zone},    {false, QueryTriggers::Ignore, &floor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.global) + " " + std::to_string(int(c.triggers)));
        s.physics.SetQueriesHitTriggers(c.global);
        RaycastHit hit;
        ASSERT_TRUE(s.physics.Raycast({0, 5, 0}, kDown, hit, PhysicsWorld::kInfinity, LayerMask::DefaultRaycast(), c.triggers));
        EXPECT_EQ(hit.collider, c.expected);
    }
}

// Switches the floor off and on in two ways, by the component and by its whole object. No step or
// sync runs in between, so each change has to reach the queries at once, unlike changes of layer,
// size or position.
TEST(Raycast, DisabledOrInactiveCollidersAreOutOfQueriesUntilBack) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor();
    EXPECT_TRUE(s.physics.Raycast({0, 5, 0}, kDown));
    floor.SetEnabled(false);
    EXPECT_FALSE(floor.IsSimulated());
    EXPECT_FALSE(s.physics.Raycast({0, 5, 0}, kDown));
    floor.SetEnabled(true);
    EXPECT_TRUE(s.physics.Raycast({0, 5, 0}, kDown));
    floor.GetGameObject().SetActive(false);
    EXPECT_FALSE(s.physics.Raycast({0, 5, 0}, kDown));
    floor.GetGameObject().SetActive(true);
    EXPECT_TRUE(s.physics.Raycast({0, 5, 0}, kDown));
}

// A collider without a body still has to follow its node when that is moved or turned. A step
// picks the move up, and so does SyncTransforms, and the old place must be empty afterwards.
TEST(Raycast, StaticCollidersFollowTheirNodes) {
    PhysicsScene s;
    BoxCollider& box = s.Box("Box", {0, 0, 0}, {1, 1, 1});
    box.GetNode().SetPosition({10, 0, 0});
    s.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({10, 5, 0}, kDown, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_FALSE(s.physics.Raycast({0, 5, 0}, kDown));

    // Turned by 45 degrees about Z, the unit box points a corner upwards at half its diagonal, 0.5
    // x sqrt 2, about 0.707. The rounding described below takes off at most about 0.004, which the
    // tolerance of 0.005 allows.
    box.GetNode().SetLocalEulerAngles({0, 0, 45});
    box.GetNode().SetPosition({-3, 0, 0});
    s.physics.SyncTransforms(); // without waiting for a step
    ASSERT_TRUE(s.physics.Raycast({-3, 5, 0}, kDown, hit));
    // Corners are rounded by a centimetre's margin: within (sqrt 2 - 1) of it of the true corner.
    EXPECT_NEAR(hit.point.y, std::sqrt(0.5f), 5e-3f) << "on the corner of the turned box";
}

// Each row scales one shape and gives the height at which a ray coming down at x should meet it.
// The sphere takes 3 from its Y scale, so 0.5 becomes 1.5. The scaled capsule gets longer along X
// but no thicker, since its radius goes by the other axes.
TEST(Raycast, NodeScaleAppliesToEveryShape) {
    const struct {
        const char* what;
        glm::vec3 scale;
        float x;         // where the ray comes down
        float expectedY; // top of the shape there
    } cases[] = {
        {"box", {2, 2, 2}, 0.0f, 1.0f},
        {"sphere", {1, 3, 1}, 0.0f, 1.5f},    // a sphere takes the largest scale
        {"capsuleSide", {1, 1, 1}, 0.9f, 0.5f}, // along X, radius 0.5, 3 long: straight part up to |x| = 1
        {"capsuleCap", {1, 1, 1}, 1.3f, 0.4f},  // on the end cap: sqrt(0.5^2 - 0.3^2)
        {"capsuleScaled", {2, 1, 1}, 2.4f, 0.5f}, // 6 long, radius still 0.5
        {"plane", {2, 1, 2}, 9.0f, 0.0f},
    };
    // Every row gets a scene of its own, so no earlier shape can be in the way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        GameObject& o = s.Object("Shape");
        o.GetNode().SetLocalScale(c.scale);
        const std::string what = c.what;
        if (what == "box") o.AddComponent<BoxCollider>();
        if (what == "sphere") o.AddComponent<SphereCollider>();
        // A prefix match, so the three capsule rows share these settings: 3 long along X with 1.5
        // to either side of the centre.
        if (what.rfind("capsule", 0) == 0) {
            CapsuleCollider& capsule = o.AddComponent<CapsuleCollider>();
            capsule.height = 3.0f;
            capsule.direction = 0;
        }
        if (what == "plane") o.AddComponent<MeshCollider>().mesh = "Plane";
        // Needed because the capsule's size and the mesh name are set after the collider has
        // joined.
        s.Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(s.physics.Raycast({c.x, 5, 0.01f}, kDown, hit));
        EXPECT_NEAR(hit.point.y, c.expectedY, 2e-3f);
        // The second ray has to come down beyond the shape's edge. For the plane that is 9 + 2.4 +
        // 1 = 12.4, past its scaled half width of 10; for the box it is 3.4, past 1.
        EXPECT_FALSE(s.physics.Raycast({c.x + 1.2f * c.scale.x + 1.0f, 5, 0.01f}, kDown)) << "and no further out";
    }
}

// Mesh triangles have one solid side, given by the order of their vertices. The test hits a plane
// and a quad from the front, misses both from behind, and then swaps the meshes while the world is
// running.
TEST(Raycast, MeshesAreHitFromTheirFrontSide) {
    PhysicsScene s;
    GameObject& ground = s.Object("Ground");
    MeshCollider& plane = ground.AddComponent<MeshCollider>();
    plane.mesh = "Plane";
    GameObject& sign = s.Object("Sign", {0, 2, 3});
    MeshCollider& quad = sign.AddComponent<MeshCollider>();
    // The order of the first two triangles makes them face -Z. The third names vertex 7 although
    // there are only four, and the mesh must still work with it in the list.
    quad.SetMesh({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}, {0, 1, 2, 0, 2, 3, 7, 0, 1});
    s.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({1.3f, 5, 2.7f}, kDown, hit));
    EXPECT_EQ(hit.collider, &plane);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    EXPECT_FALSE(s.physics.Raycast({1.3f, -5, 2.7f}, {0, 1, 0})) << "the plane's back";
    EXPECT_FALSE(s.physics.Raycast({1.3f, 5, 5.5f}, kDown)) << "past its edge";

    ASSERT_TRUE(s.physics.Raycast({0, 2, 0}, {0, 0, 1}, hit)) << "the quad faces -Z";
    EXPECT_EQ(hit.collider, &quad);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    EXPECT_FALSE(s.physics.Raycast({0, 2, 6}, {0, 0, -1}));

    // New triangles replace the old ones at the next step.
    quad.SetMesh({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 1, 2});
    // The new triangle lists its corners the other way round and covers the upper left half of the
    // quad. The ray at x = -0.2, 0.1 above the centre, falls inside that half.
    s.Steps(1);
    EXPECT_TRUE(s.physics.Raycast({-0.2f, 2.1f, 6}, {0, 0, -1}, hit)) << "turned round: now it faces +Z";
    EXPECT_EQ(hit.collider, &quad);

    plane.mesh = "Cone";
    // The name is looked up again when it changes. As no mesh is found, the collider loses its old
    // shape as well, so the spot that was hit at first is now empty.
    s.Steps(1);
    EXPECT_FALSE(s.physics.Raycast({1.3f, 5, 2.7f}, kDown)) << "an unknown mesh leaves nothing to hit";
}

// Two colliders, one on the body's object and one on a child, form a single body. A hit has to
// name the collider and the object that were struck, while the rigidbody is the one they share.
TEST(Raycast, HitsOnABodyNameTheColliderThatWasHit) {
    PhysicsScene s;
    GameObject& cart = s.Object("Cart", {0, 0, 0});
    Rigidbody& body = PhysicsScene::Body(cart, 1.0f, false);
    BoxCollider& chassis = cart.AddComponent<BoxCollider>();
    // Has no Rigidbody of its own, so its collider attaches to the cart's.
    GameObject& wheel = s.Object("Wheel", {3, 0, 0}, 0, &cart);
    SphereCollider& wheelShape = wheel.AddComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({3, 5, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &wheelShape);
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.gameObject, &wheel);
    ASSERT_TRUE(s.physics.Raycast({0, 5, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &chassis);

    // A child whose node moves carries its collider along inside the body.
    wheel.GetNode().SetLocalPosition({-3, 0, 0});
    // The wheel moves from one side of the cart to the other. Its shape must change place inside
    // the body, so the ray on the old side has to find nothing.
    s.Steps(1);
    ASSERT_TRUE(s.physics.Raycast({-3, 5, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &wheelShape);
    EXPECT_FALSE(s.physics.Raycast({3, 5, 0}, kDown));
}

// Collects every collider along the ray, sorted by distance. From y = 10 the tops are 6.5 away for
// the zone, 8.5 for A and 12 for the plane.
TEST(Raycast, AllHitsComeNearestFirstOncePerCollider) {
    PhysicsScene s;
    BoxCollider& a = s.Box("A", {0, 1, 0}, {1, 1, 1});
    BoxCollider& zone = s.Box("Zone", {0, 3, 0}, {1, 1, 1}, true);
    GameObject& mesh = s.Object("Mesh", {0, -2, 0});
    MeshCollider& plane = mesh.AddComponent<MeshCollider>();
    plane.mesh = "Plane";
    s.physics.SyncTransforms(); // the mesh was named after the collider joined
    std::vector<RaycastHit> hits{RaycastHit{}}; // replaced, not appended to
    ASSERT_EQ(s.physics.RaycastAll({0.3f, 10, 0.3f}, kDown, hits), 3);
    EXPECT_EQ(hits[0].collider, &zone);
    EXPECT_EQ(hits[1].collider, &a);
    EXPECT_EQ(hits[2].collider, &plane) << "a ray over a shared edge of two triangles is one hit";
    EXPECT_NEAR(hits[2].distance, 12.0f, 1e-4f);
    // The limit of 9 leaves out the plane at 12, and the zone is dropped as a trigger, so A at 8.5
    // is the one that remains.
    EXPECT_EQ(s.physics.RaycastAll({0.3f, 10, 0.3f}, kDown, hits, 9.0f, LayerMask::All(), QueryTriggers::Ignore), 1);
    EXPECT_EQ(hits[0].collider, &a);
    // Without a direction there are no hits, and the list is emptied all the same, so earlier
    // results cannot be taken for new ones.
    EXPECT_EQ(s.physics.RaycastAll({0.3f, 10, 0.3f}, glm::vec3(0.0f), hits), 0);
    EXPECT_TRUE(hits.empty());
}

// Looks for the ground as a character would, with a small sphere cast down from inside its own
// capsule. The capsule must be skipped there but still block a cast that comes from outside.
TEST(Raycast, SphereCastsSkipWhatTheyStartInAndReportTravel) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor();
    GameObject& character = s.Object("Character", {0, 0, 0});
    PhysicsScene::Body(character, 1.0f, false, true);
    CapsuleCollider& capsule = character.AddComponent<CapsuleCollider>();
    capsule.center = {0, 1, 0};
    capsule.radius = 0.3f;
    capsule.height = 2.0f;
    s.physics.SyncTransforms(); // the shape was set after the collider joined
    RaycastHit hit;
    ASSERT_TRUE(s.physics.SphereCast({0, 1, 0}, 0.2f, kDown, hit, 2.0f));
    EXPECT_EQ(hit.collider, &floor) << "not the capsule the probe starts in";
    // The distance is how far the sphere's centre travels: from y = 1 until its radius of 0.2
    // touches the floor, 0.8. The hit point is on the floor itself.
    EXPECT_NEAR(hit.distance, 0.8f, 2e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 2e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-3f);
    EXPECT_FALSE(s.physics.SphereCast({0, 1, 0}, 0.2f, kDown, hit, 0.7f)) << "too short";

    // From outside, the capsule is in the way.
    ASSERT_TRUE(s.physics.SphereCast({-3, 1, 0}, 0.2f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &capsule);
    // The sphere stops when its centre is 0.3 + 0.2 = 0.5 from the capsule's axis, which is 2.5
    // from the start at x = -3.
    EXPECT_NEAR(hit.distance, 2.5f, 2e-3f);
    EXPECT_FALSE(s.physics.SphereCast({-3, 1, 0}, 0.2f, glm::vec3(0.0f), hit));
}

// Collects what a sphere touches, with no order promised, so the first results are searched for
// and not read by index. Later calls narrow the search by layer and trigger, then look where
// nothing is near.
TEST(Raycast, OverlapSphereListsEachTouchingColliderOnce) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor(Layers::NameToLayer("Ground"));
    SphereCollider& ball = s.Sphere("Ball", {0, 0.5f, 0}, 0.5f);
    BoxCollider& zone = s.Box("Zone", {1, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    s.Box("Far", {5, 0.5f, 0}, {1, 1, 1});
    std::vector<Collider*> found;
    // The floor is 0.5 below the centre, the zone's near face 0.25 away and the ball overlaps it,
    // all within 0.6. Far starts 4 m away.
    EXPECT_EQ(s.physics.OverlapSphere({0.5f, 0.5f, 0}, 0.6f, found), 3);
    EXPECT_NE(std::find(found.begin(), found.end(), &floor), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), &ball), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), &zone), found.end());
    // Mask 1 is layer 0 alone, which drops the floor on Ground; the zone goes as a trigger,
    // leaving the ball.
    EXPECT_EQ(s.physics.OverlapSphere({0.5f, 0.5f, 0}, 0.6f, found, LayerMask{1u}, QueryTriggers::Ignore), 1);
    EXPECT_EQ(found.front(), &ball);
    EXPECT_EQ(s.physics.OverlapSphere({0, 3, 0}, 0.5f, found), 0);
}

// Fields are plain values, so writing them does not touch the simulation by itself; the next step
// compares and applies them. A static box is resized and made a trigger, then the sphere of a body
// grows.
TEST(Raycast, ShapeSettingsChangedAtRunTimeApplyAtTheNextStep) {
    PhysicsScene s;
    BoxCollider& box = s.Box("Box", {0, 0, 0}, {1, 1, 1});
    s.Floor().GetGameObject().SetLayer(Layers::NameToLayer("Ground"));
    SphereCollider& ball = s.Sphere("Ball", {5, 0.5f, 0}, 0.5f);
    PhysicsScene::Body(ball.GetGameObject());
    s.Steps(1);
    box.size = {4, 4, 4};
    box.center = {0, 1, 0};
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, kDown, hit));
    // The old box, with its top at 0.5, still answers. The new one is 4 high around y = 1, so its
    // top will be at 3.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f) << "not before the step";
    s.Steps(1);
    ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, kDown, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);

    box.isTrigger = true;
    s.Steps(1);
    ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, kDown, hit, PhysicsWorld::kInfinity, LayerMask::All(), QueryTriggers::Ignore));
    // Queries that ignore triggers now pass through the box and reach the floor beneath it.
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Floor");

    // A body's collider grows: the body is rebuilt and rises to stand on the bigger sphere.
    ball.radius = 1.0f;
    // With radius 1 the ball at y = 0.5 is suddenly half a metre deep in the floor. The contact
    // has to push it up until its centre is at 1.
    s.Steps(60);
    EXPECT_NEAR(ball.GetNode().Position().y, 1.0f, 0.02f);
    ASSERT_TRUE(s.physics.Raycast({5, 10, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, &ball);
    EXPECT_NEAR(hit.point.y, ball.GetNode().Position().y + 1.0f, 1e-3f);
}
