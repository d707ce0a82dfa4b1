// Trigger and collision calls: which pairs report, when enter and exit arrive, who receives them,
// and what happens when colliders leave or handlers tear things down.
#include "tests/engine/physics/PhysicsTestScene.h"
#include <gtest/gtest.h>

using namespace engine;
using physics_test::ContactProbe;
using physics_test::kStep;
using physics_test::PhysicsScene;
using physics_test::StepDriver;

namespace {

// Static means a collider without a Rigidbody. The other two have one and differ in its
// isKinematic flag.
enum class Kind { Static, Kinematic, Dynamic };

// One half of a tested pair: how the object is simulated and whether its box is a trigger.
struct Side {
    Kind kind;
    bool trigger;
};

/// An object with a unit box, the body its kind asks for (never falling), and two probes: one enabled,
/// one disabled (disabled components receive contact calls too).
struct Probed {
    // The scene owns all three components, so these pointers hold only while that scene exists and
    // the object is not destroyed.
    BoxCollider* box;
    ContactProbe* on;
    ContactProbe* off;
};

// Gravity is off, so a dynamic object stays where it was put and the overlaps in a test change
// only when the test moves something.
Probed Make(PhysicsScene& s, const std::string& name, const glm::vec3& position, Side side) {
    BoxCollider& box = s.Box(name, position, {1, 1, 1}, side.trigger);
    if (side.kind != Kind::Static) PhysicsScene::Body(box.GetGameObject(), 1.0f, false, side.kind == Kind::Kinematic);
    ContactProbe& on = box.GetGameObject().AddComponent<ContactProbe>();
    ContactProbe& off = box.GetGameObject().AddComponent<ContactProbe>();
    off.SetEnabled(false);
    return {&box, &on, &off};
}

// Readable text for the trace, so a failing row of the table can be told from the others.
const char* Name(Kind k) { return k == Kind::Static ? "static" : k == Kind::Kinematic ? "kinematic" : "dynamic"; }

} // namespace

// The rows amount to one rule: a pair reports when at least one side is a trigger and at least one
// side has a body. Two static colliders stay silent even if both are triggers.
TEST(Trigger, PairRulesDecideWhichOverlapsReport) {
    const struct {
        Side a, b;
        bool reports;
    } cases[] = {
        {{Kind::Static, true}, {Kind::Static, false}, false},
        {{Kind::Static, true}, {Kind::Static, true}, false},
        {{Kind::Static, true}, {Kind::Kinematic, false}, true},
        {{Kind::Static, true}, {Kind::Dynamic, false}, true},
        {{Kind::Kinematic, true}, {Kind::Static, false}, true},
        {{Kind::Kinematic, true}, {Kind::Static, true}, true},
        {{Kind::Dynamic, true}, {Kind::Dynamic, true}, true},
        {{Kind::Kinematic, true}, {Kind::Kinematic, false}, true},
        {{Kind::Kinematic, false}, {Kind::Static, false}, false}, // no trigger at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.a.kind)) + (c.a.trigger ? " trigger" : " solid") + " x " + Name(c.b.kind) +
                     (c.b.trigger ? " trigger" : " solid"));
        PhysicsScene s;
        Probed a = Make(s, "A", {0, 0, 0}, c.a);
        // Unit boxes 0.6 apart overlap by 0.4, so the pair meets from the first step.
        Probed b = Make(s, "B", {0.6f, 0, 0}, c.b);
        s.Steps(3);
        const int expected = c.reports ? 1 : 0;
        // Four probes per pair: both sides must hear of the overlap, and on each side the disabled
        // probe as well as the enabled one. No row pairs two solids of which one is dynamic, so
        // collision calls must stay at zero throughout.
        for (ContactProbe* p : {a.on, a.off, b.on, b.off}) {
            EXPECT_EQ(p->triggerEnters, expected);
            EXPECT_EQ(p->triggerExits, 0);
            EXPECT_EQ(p->collisionEnters, 0);
        }
        // lastOther is compared only for rows that report, as the other rows expect no call to
        // have set it.
        if (c.reports) {
            EXPECT_EQ(a.on->lastOther, b.box) << "the other object's collider";
            EXPECT_EQ(b.off->lastOther, a.box);
        }
        // Moves B through its node, 4 m clear of A. One step must be enough for the exit, whether
        // B is static or has a body.
        b.box->GetNode().SetPosition({5, 0, 0});
        s.Steps(1);
        for (ContactProbe* p : {a.on, a.off, b.on, b.off}) EXPECT_EQ(p->triggerExits, expected);
        s.Steps(3);
        for (ContactProbe* p : {a.on, a.off, b.on, b.off}) {
            EXPECT_EQ(p->triggerEnters, expected) << "each overlap reports once";
            EXPECT_EQ(p->triggerExits, expected);
        }
    }
}

TEST(Trigger, EnterAndExitArriveInTheFirstStepThatStartsOverlappingOrApart) {
    // A ball crosses a static trigger box spanning x in [-1, 1]. The calls of a step describe the poses
    // the step started from, so a separation the previous step produced is reported at once, not later.
    PhysicsScene s;
    BoxCollider& zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>();
    // The ball covers 5 * 0.02 = 0.1 m per step, starting at -2.02. The odd 0.02 keeps its
    // positions away from the exact limits, where rounding could decide: it passes from -1.32 to
    // -1.22 around the entry limit -1.25.
    SphereCollider& ball = s.Sphere("Ball", {-2.02f, 0, 0}, 0.25f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    body.SetVelocity({5, 0, 0});
    StepDriver& driver = ball.GetGameObject().AddComponent<StepDriver>();
    std::vector<float> startX;
    int enterStep = -1, exitStep = -1;
    // Stores the position each step starts from, so entry i belongs to step i + 1. The expected
    // steps are later worked out from these recorded values and not from the nominal speed.
    driver.onStep = [&](StepDriver& d) { startX.push_back(d.GetNode().Position().x); };
    zoneProbe.onTriggerEnter = [&](ContactProbe&, Component&) { enterStep = driver.steps; };
    // Stepping one at a time ties the exit to a step number. The loop ends at the exit, and the
    // cap of 60 stops it if none comes.
    for (int i = 0; i < 60 && exitStep < 0; ++i) {
        const int exitsBefore = zoneProbe.triggerExits;
        s.Steps(1);
        if (zoneProbe.triggerExits > exitsBefore) exitStep = driver.steps;
    }
    ASSERT_GT(enterStep, 0);
    ASSERT_GT(exitStep, 0);
    // Gives the number, counted from 1 like driver.steps, of the first step whose starting
    // position meets the condition, or -1 if none does.
    auto firstStep = [&](auto predicate) {
        for (size_t i = 0; i < startX.size(); ++i)
            if (predicate(startX[i])) return int(i) + 1;
        return -1;
    };
    // Entry needs x >= -1.25, first met at -1.22, the start of step 9. Exit needs x > 1.25, first
    // met at 1.28, the start of step 34. Judging by the poses at a step's end would report one
    // step sooner.
    EXPECT_EQ(enterStep, firstStep([](float x) { return x + 0.25f >= -1.0f; }));
    EXPECT_EQ(exitStep, firstStep([](float x) { return x - 0.25f > 1.0f; }));
    EXPECT_EQ(zoneProbe.triggerEnters, 1);
    EXPECT_EQ(zoneProbe.triggerExits, 1);
}

// An exit means that two live colliders came apart. When one side is switched off or destroyed,
// the overlap is dropped silently, so code that counts enters against exits has to handle these
// cases itself.
TEST(Trigger, LeavingByDeactivationDisablingOrDestructionIsNoExit) {
    enum class How { DeactivateObject, DisableCollider, DestroyObject, DisableTrigger };
    for (How how : {How::DeactivateObject, How::DisableCollider, How::DestroyObject, How::DisableTrigger}) {
        SCOPED_TRACE(static_cast<int>(how));
        PhysicsScene s;
        BoxCollider& zone = s.Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>();
        SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
        PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
        ContactProbe& ballProbe = ball.GetGameObject().AddComponent<ContactProbe>();
        // The overlap must have been reported before it is broken; otherwise the missing exit
        // would prove nothing.
        s.Steps(2);
        ASSERT_EQ(zoneProbe.triggerEnters, 1);
        ASSERT_EQ(ballProbe.triggerEnters, 1);

        switch (how) {
        case How::DeactivateObject: ball.GetGameObject().SetActive(false); break;
        case How::DisableCollider: ball.SetEnabled(false); break;
        case How::DestroyObject: s.world.Destroy(&ball.GetGameObject()); break;
        case How::DisableTrigger: zone.SetEnabled(false); break;
        }
        s.Steps(3);
        EXPECT_EQ(zoneProbe.triggerExits, 0);
        // After destruction ballProbe refers to a component that is gone, so it is not read in
        // that case, and there is nothing to bring back.
        if (how != How::DestroyObject) {
            EXPECT_EQ(ballProbe.triggerExits, 0);
            // Coming back inside is a new overlap.
            if (how == How::DeactivateObject) ball.GetGameObject().SetActive(true);
            if (how == How::DisableCollider) ball.SetEnabled(true);
            if (how == How::DisableTrigger) zone.SetEnabled(true);
            s.Steps(2);
            // The count goes from 1 to 2 although the ball never moved: ending the overlap
            // silently must also forget it, or the return would go unreported.
            EXPECT_EQ(zoneProbe.triggerEnters, 2);
            EXPECT_EQ(ballProbe.triggerEnters, 2);
            EXPECT_EQ(zoneProbe.triggerExits, 0);
        }
        if (how == How::DeactivateObject) {
            // Off and on again between two steps: still a fresh overlap.
            ball.GetGameObject().SetActive(false);
            ball.GetGameObject().SetActive(true);
            s.Steps(1);
            EXPECT_EQ(zoneProbe.triggerEnters, 3);
            EXPECT_EQ(zoneProbe.triggerExits, 0);
        }
    }
}

TEST(Trigger, CallsReachTheColliderObjectAndItsBodysObject) {
    PhysicsScene s;
    GameObject& cart = s.Object("Cart", {0, 0, 0});
    PhysicsScene::Body(cart, 1.0f, false, true);
    ContactProbe& cartProbe = cart.AddComponent<ContactProbe>();
    // The bumper is a child of the cart and has a collider but no body of its own, so its box
    // belongs to the cart's body. Only this box reaches the zone; the cart's origin is 3 m away.
    GameObject& bumper = s.Object("Bumper", {3, 0, 0}, 0, &cart);
    BoxCollider& bumperBox = bumper.AddComponent<BoxCollider>();
    ContactProbe& bumperProbe = bumper.AddComponent<ContactProbe>();
    BoxCollider& zone = s.Box("Zone", {3, 0, 0}, {1, 1, 1}, true);
    ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>();
    s.Steps(2);
    EXPECT_EQ(bumperProbe.triggerEnters, 1);
    EXPECT_EQ(cartProbe.triggerEnters, 1) << "the body's object hears about its colliders";
    // Both receivers on the cart's side are handed the zone's collider. The zone in turn gets the
    // bumper's box, the collider that really touched, and not something on the cart.
    EXPECT_EQ(cartProbe.lastOther, &zone);
    EXPECT_EQ(zoneProbe.triggerEnters, 1) << "once: the cart has no collider of its own";
    EXPECT_EQ(zoneProbe.lastOther, &bumperBox);
}

TEST(Trigger, HandlersMayDeactivateOrDestroyWhatTheyTouch) {
    PhysicsScene s;
    std::vector<std::string> journal; // outlives the objects destroyed below
    // The zone spans x from -3 to 3 and the balls sit at -2, 0 and 2, so three enter calls are due
    // in the same step when the first handler runs.
    BoxCollider& zone = s.Box("Zone", {0, 0, 0}, {6, 2, 2}, true);
    ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>(&journal);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 3; ++i) {
        SphereCollider& ball = s.Sphere("Ball" + std::to_string(i), {float(i) * 2.0f - 2.0f, 0, 0}, 0.5f);
        PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
        ball.GetGameObject().AddComponent<ContactProbe>(&journal);
        balls.push_back(&ball.GetGameObject());
    }
    // The first call switches off every ball, destroys one of them and the zone's own object.
    zoneProbe.onTriggerEnter = [&](ContactProbe& self, Component&) {
        for (GameObject* b : balls) b->SetActive(false);
        s.world.Destroy(balls[1]);
        s.world.Destroy(&self.GetGameObject());
    };
    s.Steps(2);
    int zoneCalls = 0, ballCalls = 0;
    // Journal lines are sorted by whether they begin with "Zone "; the rest come from the balls.
    // The conditional picks which counter is incremented.
    for (const std::string& line : journal) (line.rfind("Zone ", 0) == 0 ? zoneCalls : ballCalls) += 1;
    EXPECT_EQ(zoneCalls, 1) << "deactivated colliders get no further calls in the same step";
    EXPECT_LE(ballCalls, 1) << "only the ball whose pair was being delivered may have heard of it first";
    EXPECT_EQ(s.world.Find("Zone"), nullptr);
    EXPECT_EQ(s.world.Find("Ball1"), nullptr);
    s.Steps(3);
    // The two balls that were only deactivated still exist as objects, but neither they nor the
    // destroyed ones may leave a collider or body in the physics world.
    EXPECT_EQ(s.physics.ColliderCount(), 0);
    EXPECT_EQ(s.physics.BodyCount(), 0);
}

TEST(Trigger, QueriesAndTriggerCallsRespectTheLayerMatrix) {
    PhysicsScene s;
    const int triggers = Layers::NameToLayer("Triggers"), player = Layers::NameToLayer("Player");
    BoxCollider& zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true, triggers);
    ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>();
    // The layers are given in one order here and in the other order below, which shows that the
    // setting belongs to the pair and not to a direction.
    s.physics.SetLayerCollision(triggers, player, false);
    EXPECT_FALSE(s.physics.LayersCollide(player, triggers));
    SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f, false, player);
    PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    s.Steps(2);
    EXPECT_EQ(zoneProbe.triggerEnters, 0);
    s.physics.SetLayerCollision(player, triggers, true);
    // Nothing moves before this step. The ball has been inside the zone all along, so the enter
    // can come only from the changed matrix.
    s.Steps(2);
    EXPECT_EQ(zoneProbe.triggerEnters, 1) << "pairs are judged again when the matrix changes";
    // Moving the ball to a layer that ignores triggers ends the overlap like any separation.
    s.physics.SetLayerCollision(triggers, 0, false);
    ball.GetGameObject().SetLayer(0);
    s.Steps(2);
    // Unlike switching a collider off, this does send an exit, since both colliders are still
    // active.
    EXPECT_EQ(zoneProbe.triggerExits, 1);
}

TEST(PhysicsContacts, CollisionEnterComesOncePerContactStart) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor();
    ContactProbe& floorProbe = floor.GetGameObject().AddComponent<ContactProbe>();
    SphereCollider& ball = s.Sphere("Ball", {0, 1, 0}, 0.5f);
    PhysicsScene::Body(ball.GetGameObject());
    ContactProbe& ballProbe = ball.GetGameObject().AddComponent<ContactProbe>();
    // Two seconds: the ball falls 0.5 m and then lies still for the rest. The single call on each
    // side must come from the landing.
    s.Steps(100);
    EXPECT_EQ(ballProbe.collisionEnters, 1) << "resting contact does not repeat the call";
    EXPECT_EQ(floorProbe.collisionEnters, 1);
    EXPECT_EQ(ballProbe.lastOther, &floor);
    EXPECT_EQ(floorProbe.lastOther, &ball);
    EXPECT_EQ(ballProbe.triggerEnters + floorProbe.triggerEnters, 0);

    // Lifting the ball through its node ends the contact. The five steps are too short for the 1.5
    // m fall, so the count must hold until the second landing.
    ball.GetNode().SetPosition({0, 2, 0});
    s.Steps(5);
    EXPECT_EQ(ballProbe.collisionEnters, 1) << "in the air";
    s.Steps(60);
    EXPECT_EQ(ballProbe.collisionEnters, 2);
    EXPECT_EQ(floorProbe.collisionEnters, 2);
}

TEST(PhysicsContacts, OnlyPairsWithADynamicBodyCollide) {
    PhysicsScene s;
    BoxCollider& floor = s.Floor();
    ContactProbe& floorProbe = floor.GetGameObject().AddComponent<ContactProbe>();
    // The slab is centred on the floor's top face and overlaps the wall by 0.1, so floor, slab and
    // wall all touch one another. The silence comes from the kinds of the pairs and not from a
    // lack of contact.
    BoxCollider& slab = s.Box("Slab", {0, 0, 0}, {1, 1, 1});
    PhysicsScene::Body(slab.GetGameObject(), 1.0f, false, true);
    ContactProbe& slabProbe = slab.GetGameObject().AddComponent<ContactProbe>();
    BoxCollider& wall = s.Box("Wall", {0.9f, 0, 0}, {1, 1, 1});
    ContactProbe& wallProbe = wall.GetGameObject().AddComponent<ContactProbe>();
    s.Steps(5);
    EXPECT_EQ(floorProbe.collisionEnters + slabProbe.collisionEnters + wallProbe.collisionEnters, 0)
        << "kinematic against static, static against static: nothing to push";

    // A dynamic box dropped on the kinematic slab does collide with it.
    BoxCollider& crate = s.Box("Crate", {0, 1.2f, 0}, {0.5f, 0.5f, 0.5f});
    PhysicsScene::Body(crate.GetGameObject());
    s.Steps(30);
    EXPECT_EQ(slabProbe.collisionEnters, 1);
    EXPECT_EQ(slabProbe.lastOther, &crate);
}

TEST(PhysicsContacts, IgnoredLayersPassThroughEachOther) {
    PhysicsScene s;
    const int ground = Layers::NameToLayer("Ground"), props = Layers::NameToLayer("Props");
    // Set before any collider exists, so the rule must also hold for colliders added later.
    s.physics.SetLayerCollision(ground, props, false);
    BoxCollider& floor = s.Floor(ground);
    ContactProbe& floorProbe = floor.GetGameObject().AddComponent<ContactProbe>();
    SphereCollider& ghost = s.Sphere("Ghost", {0, 1, 0}, 0.5f, false, props);
    PhysicsScene::Body(ghost.GetGameObject());
    // A control: this ball falls from the same height onto the same floor but is not on the
    // ignored layer. It must land, which shows that the floor is solid and the ghost passed
    // through because of its layer. It starts 3 m to the side, so the two do not touch.
    SphereCollider& ball = s.Sphere("Ball", {3, 1, 0}, 0.5f);
    PhysicsScene::Body(ball.GetGameObject());
    s.Steps(60);
    EXPECT_LT(ghost.GetNode().Position().y, -2.0f);
    EXPECT_NEAR(ball.GetNode().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(floorProbe.collisionEnters, 1);
    EXPECT_EQ(floorProbe.lastOther, &ball);
}
