// Bodies: gravity and landing, the four force modes, constraints, kinematic pushing, settings at run time.
#include "tests/engine/physics/PhysicsTestScene.h"
#include "engine/data/FieldCodecs.h"
#include "engine/core/reflect/Registry.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using physics_test::kGravity;
using physics_test::kStep;
using physics_test::PhysicsScene;
using physics_test::StepDriver;

// The fall is compared with the exact sum of the discrete steps, not with the smooth g t^2 / 2, so
// the test pins the integration order as well as the gravity. The second half lets the same ball
// land and settle.
TEST(Rigidbody, FallsUnderGravityStepByStepAndComesToRestOnAFloor) {
    PhysicsScene s;
    s.Floor();
    SphereCollider& ball = s.Sphere("Ball", {0, 10, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject());
    StepDriver& driver = ball.GetGameObject().AddComponent<StepDriver>();

    // Frames at 60 per second: the body moves only in physics steps of 0.02 s.
    for (int frame = 0; frame < 30; ++frame) s.world.Frame(1.0 / 60.0);
    // The driver's count is copied once because the expected height and speed both derive from it.
    // The assertion stops the test here if the count is off, since the later comparisons would
    // then mean little.
    const int n = driver.steps;
    ASSERT_EQ(n, 25) << "half a second of 0.02 s steps";
    // Each step: v += g dt, then y += v dt.
    const float expectedY = 10.0f - kGravity * kStep * kStep * float(n * (n + 1)) / 2.0f;
    // With n = 25 the sum 1 + 2 + ... + 25 is 325, so the drop is kGravity * 0.0004 * 325 = 0.13 *
    // kGravity. Moving before accelerating would sum only to 24, giving 300 and a drop of 0.12 *
    // kGravity, far outside the tolerance.
    EXPECT_NEAR(ball.GetNode().Position().y, expectedY, 1e-3f);
    EXPECT_NEAR(body.Velocity().y, -kGravity * kStep * float(n), 1e-3f);
    EXPECT_NEAR(body.Position().y, ball.GetNode().Position().y, 1e-6f);
    EXPECT_FLOAT_EQ(ball.GetNode().Position().x, 0.0f);

    // Another 4 seconds: enough to cover the remaining fall and to settle. The centre then stands
    // one radius, 0.5, above the floor, whose top face is at y = 0.
    s.Steps(200);
    EXPECT_NEAR(ball.GetNode().Position().y, 0.5f, 0.02f) << "rests on the floor's top face";
    EXPECT_LT(glm::length(body.Velocity()), 0.05f);
}

namespace {
// One row of the table below: the mode under test and the velocity that a single AddForce call
// must produce.
struct ForceCase {
    ForceMode mode;
    glm::vec3 expectedVelocity; // after one call with (10, 0, -4) on a body of mass 2
};
} // namespace

TEST(Rigidbody, EachForceModeChangesVelocityAsItsFormulaSays) {
    const glm::vec3 force(10.0f, 0.0f, -4.0f);
    const float mass = 2.0f;
    // With a step of 0.02 s the rows come to (0.1, 0, -0.04), (0.2, 0, -0.08), (5, 0, -2) and (10,
    // 0, -4). Force and Acceleration scale with the step, Force and Impulse divide by the mass, so
    // no two modes share a result and a mix-up shows.
    const ForceCase cases[] = {
        {ForceMode::Force, force * kStep / mass},
        {ForceMode::Acceleration, force * kStep},
        {ForceMode::Impulse, force / mass},
        {ForceMode::VelocityChange, force},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A fresh scene per mode, so no velocity or pending force carries over from the previous
        // row. Gravity is off for the body, which leaves AddForce as the one source of motion.
        PhysicsScene s;
        SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
        Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), mass, false);
        body.angularDrag = 0.0f;
        s.Steps(1);
        body.AddForce(force, c.mode);
        EXPECT_EQ(body.Velocity(), glm::vec3(0.0f)) << "applied at the next step, not at the call";
        s.Steps(1);
        EXPECT_NEAR(glm::distance(body.Velocity(), c.expectedVelocity), 0.0f, 1e-5f);
        // This step has no new call. A force that was not cleared after use would double the
        // velocity here, and linear drag would shrink it.
        s.Steps(1);
        EXPECT_NEAR(glm::distance(body.Velocity(), c.expectedVelocity), 0.0f, 1e-5f) << "one call acts once";
        // Calls before one step add up.
        body.AddForce(force, c.mode);
        body.AddForce(force, c.mode);
        s.Steps(1);
        // Three calls have acted by now: the first one, and two queued before the same step. For
        // Impulse that is (15, 0, -6).
        EXPECT_NEAR(glm::distance(body.Velocity(), c.expectedVelocity * 3.0f), 0.0f, 1e-4f);
    }
}

// Runs the usual pattern of a force renewed from a step callback. The force is mass times gravity,
// 3 * kGravity, so it cancels the weight exactly.
TEST(Rigidbody, ContinuousForceFromEachStepHoldsABodyAgainstGravity) {
    PhysicsScene s;
    SphereCollider& ball = s.Sphere("Ball", {0, 5, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 3.0f);
    StepDriver& driver = ball.GetGameObject().AddComponent<StepDriver>();
    // The callback has to run before the step integrates, so that the force acts in that same
    // step. Arriving one step late, it would leave a steady speed of kGravity * 0.02 downwards,
    // and the height and velocity checks would both fail.
    driver.onStep = [&body](StepDriver&) { body.AddForce({0, kGravity * 3.0f, 0}, ForceMode::Force); };
    s.Steps(100);
    EXPECT_NEAR(ball.GetNode().Position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(body.Velocity().y, 0.0f, 1e-4f);
}

TEST(Rigidbody, TorqueModesUseTheInertiaOnlyWhenTheyShould) {
    // A solid sphere of mass 2 and radius 0.5: inertia 0.4 m r^2 = 0.2 about every axis.
    const glm::vec3 torque(0.0f, 1.0f, 0.0f);
    // With inertia 0.2 the expected speeds about Y are 0.1, 0.02, 5 and 1 rad/s. Force and Impulse
    // divide by the inertia, the other two ignore it.
    const struct {
        ForceMode mode;
        float expected;
    } cases[] = {
        {ForceMode::Force, 1.0f * kStep / 0.2f},
        {ForceMode::Acceleration, 1.0f * kStep},
        {ForceMode::Impulse, 1.0f / 0.2f},
        {ForceMode::VelocityChange, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsScene s;
        SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
        Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 2.0f, false);
        body.angularDrag = 0.0f;
        // Unlike the force test, no step has run before this call. The torque must wait for the
        // body's first step and still act in full.
        body.AddTorque(torque, c.mode);
        s.Steps(1);
        EXPECT_NEAR(body.AngularVelocity().y, c.expected, 1e-4f);
        EXPECT_NEAR(body.AngularVelocity().x, 0.0f, 1e-6f);
    }
}

// Covers two states in turn on one body: kinematic, then dynamic but disabled. The positions are
// compared exactly, because a body that receives nothing must not move at all.
TEST(Rigidbody, ForcesOnKinematicOrUnsimulatedBodiesDoNothing) {
    PhysicsScene s;
    SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false, true);
    body.AddForce({100, 0, 0}, ForceMode::VelocityChange);
    body.SetVelocity({5, 0, 0});
    s.Steps(5);
    EXPECT_EQ(ball.GetNode().Position(), glm::vec3(0.0f));

    // From here on the body is dynamic and would react to whatever was stored. The last check
    // therefore also shows that the force and the velocity given while it was kinematic do not
    // come to life later.
    body.isKinematic = false;
    body.SetEnabled(false);
    body.AddForce({100, 0, 0}, ForceMode::VelocityChange);
    body.SetEnabled(true);
    s.Steps(5);
    EXPECT_EQ(ball.GetNode().Position(), glm::vec3(0.0f)) << "a force given while disabled is not kept";
}

TEST(Rigidbody, ConstraintsFreezeTheirAxes) {
    using C = RigidbodyConstraints;
    // The axes that must stay still are spelled out for each value rather than computed from its
    // bits, so the table checks the flags independently, including the combined names and a mix of
    // position and rotation.
    const struct {
        C constraints;
        glm::bvec3 positionFrozen, rotationFrozen;
    } cases[] = {
        {C::None, {false, false, false}, {false, false, false}},
        {C::FreezePositionX, {true, false, false}, {false, false, false}},
        {C::FreezePositionY, {false, true, false}, {false, false, false}},
        {C::FreezePositionZ, {false, false, true}, {false, false, false}},
        {C::FreezePosition, {true, true, true}, {false, false, false}},
        {C::FreezeRotationX, {false, false, false}, {true, false, false}},
        {C::FreezeRotationY, {false, false, false}, {false, true, false}},
        {C::FreezeRotationZ, {false, false, false}, {false, false, true}},
        {C::FreezeRotation, {false, false, false}, {true, true, true}},
        {C::FreezeAll, {true, true, true}, {true, true, true}},
        {C::FreezeRotation | C::FreezePositionY, {false, true, false}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraints));
        PhysicsScene s;
        const glm::vec3 start(1, 2, 3);
        SphereCollider& ball = s.Sphere("Ball", start, 0.5f);
        Rigidbody& body = PhysicsScene::Body(ball.GetGameObject()); // gravity on: Y moves unless frozen
        body.angularDrag = 0.0f;
        body.constraints = c.constraints;
        // Set after the constraints: the solver, not the caller, keeps the frozen axes still.
        body.SetVelocity({1, 3, 1});
        body.SetAngularVelocity({1, 1, 1});
        s.Steps(10);
        const glm::vec3 p = ball.GetNode().Position();
        const glm::vec3 w = body.AngularVelocity();
        const glm::quat q = ball.GetNode().Rotation();
        // Each axis is judged by itself, so a constraint that freezes too much fails just like one
        // that freezes too little. A sphere has equal inertia about every axis, so the free spin
        // components do not feed into each other and stay at 1.
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            if (c.positionFrozen[axis])
                EXPECT_FLOAT_EQ(p[axis], start[axis]);
            else
                EXPECT_GT(std::abs(p[axis] - start[axis]), 0.05f);
            if (c.rotationFrozen[axis]) {
                EXPECT_FLOAT_EQ(w[axis], 0.0f);
                // Components 0 to 2 of the quaternion are its x, y and z, each the share of the
                // turn about that axis. A zero angular velocity at the end would not rule out a
                // turn made earlier, so the pose is checked too.
                EXPECT_NEAR(q[axis], 0.0f, 1e-5f) << "no turn about a frozen axis";
            } else {
                EXPECT_NEAR(w[axis], 1.0f, 1e-4f);
            }
        }
    }
}

// The facing sides of the unit boxes start 1 m apart, at x = -1.5 and -0.5. At 0.04 m per step the
// pusher closes the gap in about 25 steps and spends the other half of the run pushing.
TEST(Rigidbody, KinematicBodyPushesADynamicOneAndIsNotPushedBack) {
    PhysicsScene s;
    BoxCollider& pusherBox = s.Box("Pusher", {-2, 0, 0}, {1, 1, 1});
    Rigidbody& pusher = PhysicsScene::Body(pusherBox.GetGameObject(), 1.0f, false, true);
    BoxCollider& crateBox = s.Box("Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody& crate = PhysicsScene::Body(crateBox.GetGameObject(), 1.0f, false);
    StepDriver& driver = pusherBox.GetGameObject().AddComponent<StepDriver>();
    // The target is accumulated here instead of being read back from the node, so it gives an
    // independent value to compare the pusher with. After 50 steps it has gone from -2 to 0.
    glm::vec3 commanded(-2, 0, 0);
    driver.onStep = [&](StepDriver&) {
        commanded.x += 2.0f * kStep; // 2 m/s
        pusher.MovePosition(commanded);
    };
    s.Steps(50);
    EXPECT_NEAR(pusherBox.GetNode().Position().x, commanded.x, 1e-5f) << "exactly where it was sent";
    EXPECT_NEAR(pusherBox.GetNode().Position().y, 0.0f, 1e-6f);
    EXPECT_NEAR(commanded.x, 0.0f, 1e-4f);
    // Unit boxes that just touch have their centres 1 apart. The limit of 0.9 leaves room for
    // slight overlap in the contact.
    EXPECT_GT(crateBox.GetNode().Position().x, commanded.x + 0.9f) << "the crate was pushed ahead";
    EXPECT_GT(crate.Velocity().x, 1.0f);
    EXPECT_NEAR(pusher.Velocity().x, 2.0f, 1e-3f) << "a kinematic body reports the speed it moves at";
}

TEST(Rigidbody, MovingTheNodeTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsScene s;
    SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    body.SetVelocity({1, 0, 0});
    s.Steps(1);
    // The first step had already moved the ball to x = 0.02. Writing the node must replace the
    // body's own pose: if the body kept it, the next step would end at x = 0.04 and y = 0.
    ball.GetNode().SetPosition({0, 7, 0});
    s.Steps(1);
    EXPECT_NEAR(ball.GetNode().Position().y, 7.0f, 1e-6f);
    EXPECT_NEAR(ball.GetNode().Position().x, kStep, 1e-5f) << "one step on from where it was put";
    EXPECT_NEAR(body.Position().y, 7.0f, 1e-6f);
}

// Takes one body through several settings in sequence, so each block starts from the state the
// previous one left. The fields are plain assignments; a step has to run before their effect is
// checked.
TEST(Rigidbody, SettingsChangedAtRunTimeTakeEffectAtTheNextStep) {
    PhysicsScene s;
    SphereCollider& ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    s.Steps(5);
    EXPECT_EQ(ball.GetNode().Position(), glm::vec3(0.0f)) << "without gravity it floats";
    body.useGravity = true;
    s.Steps(1);
    EXPECT_NEAR(body.Velocity().y, -kGravity * kStep, 1e-5f);

    body.isKinematic = true;
    // One step lets the kinematic setting take effect before the reference position is taken. The
    // body was falling, so the five steps after it also show that the old velocity no longer moves
    // it.
    s.Steps(1);
    const glm::vec3 held = ball.GetNode().Position();
    s.Steps(5);
    EXPECT_EQ(ball.GetNode().Position(), held) << "kinematic: gravity no longer moves it";

    body.isKinematic = false;
    body.useGravity = false;
    body.drag = 5.0f;
    body.SetVelocity({0, 0, 0});
    // This step runs with zero velocity, so that the new drag and the dynamic state are in effect
    // before the speed is set.
    s.Steps(1);
    body.SetVelocity({10, 0, 0});
    s.Steps(1);
    // 10 / (1 + 5 * 0.02) = 9.0909. The similar rule 1 - drag * dt would give 9.0, which the
    // tolerance tells apart.
    EXPECT_NEAR(body.Velocity().x, 10.0f / (1.0f + 5.0f * kStep), 1e-3f) << "drag: 1 / (1 + drag * dt) per step";
}

TEST(Rigidbody, CollidersOnChildObjectsMoveWithTheBody) {
    PhysicsScene s;
    s.Floor();
    GameObject& cart = s.Object("Cart", {0, 3, 0});
    Rigidbody& body = PhysicsScene::Body(cart);
    // The position is in world space although the object has a parent: the wheel hangs 0.5 below
    // the cart, and that distance must hold after the landing.
    GameObject& wheel = s.Object("Wheel", {0, 2.5f, 0}, 0, &cart);
    SphereCollider& wheelShape = wheel.AddComponent<SphereCollider>();
    wheelShape.radius = 0.5f;
    s.Steps(1);
    EXPECT_EQ(wheelShape.AttachedRigidbody(), &body);

    s.Steps(150);
    // The child's sphere carries the whole body: the wheel rests on the floor, the cart's origin above it.
    EXPECT_NEAR(wheel.GetNode().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cart.GetNode().Position().y, 1.0f, 0.03f);
    // The wheel's sphere is the body's one shape, so the centre of mass lies at the wheel's centre
    // and not at the cart's origin.
    EXPECT_NEAR(body.WorldCenterOfMass().y, wheel.GetNode().Position().y, 1e-3f);
    const Bounds bounds = wheelShape.GetBounds();
    EXPECT_NEAR(bounds.Min().y, 0.0f, 0.03f);
    EXPECT_NEAR(bounds.extents.x, 0.5f, 1e-4f);
}

TEST(Rigidbody, ATurnedColliderOnAChildDoesNotTurnTheBodysNode) {
    PhysicsScene s;
    s.Floor();
    GameObject& crate = s.Object("Crate", {0, 2, 0});
    crate.GetNode().SetLocalEulerAngles({0, 30, 0});
    Rigidbody& body = PhysicsScene::Body(crate);
    // With real rotation ruled out, a change in the crate's node could come only from the shell's
    // own 45 degree turn leaking into the body's pose.
    body.constraints = RigidbodyConstraints::FreezeRotation;
    GameObject& shell = s.Object("Shell", {1, 2, 0}, 0, &crate);
    shell.GetNode().SetLocalEulerAngles({0, 45, 0});
    BoxCollider& box = shell.AddComponent<BoxCollider>();
    const glm::quat crateTurn = crate.GetNode().Rotation();
    const glm::vec3 offset = shell.GetNode().Position() - crate.GetNode().Position();
    s.Steps(100);
    // q and -q are the same rotation, hence the absolute value: a result of 1 means equal
    // orientation whichever sign comes back.
    EXPECT_NEAR(std::abs(glm::dot(crate.GetNode().Rotation(), crateTurn)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(shell.GetNode().Position() - crate.GetNode().Position(), offset), 0.0f, 1e-4f);
    EXPECT_NEAR(box.GetBounds().Min().y, 0.0f, 0.02f) << "the box rests on the floor";
    EXPECT_NEAR(body.Position().y, crate.GetNode().Position().y, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(body.Rotation(), crateTurn)), 1.0f, 1e-5f);
}

TEST(Rigidbody, DisablingTheBodyLeavesItsCollidersStaticUntilItComesBack) {
    PhysicsScene s;
    SphereCollider& ball = s.Sphere("Ball", {0, 5, 0}, 0.5f);
    Rigidbody& body = PhysicsScene::Body(ball.GetGameObject(), 1.0f, false);
    body.SetVelocity({0, -1, 0});
    s.Steps(5);
    EXPECT_EQ(ball.AttachedRigidbody(), &body);
    body.SetEnabled(false);
    // No step runs between the call and these checks: the collider leaves the body at once but
    // stays in the simulation.
    EXPECT_EQ(ball.AttachedRigidbody(), nullptr);
    EXPECT_TRUE(ball.IsSimulated());
    const float y = ball.GetNode().Position().y;
    s.Steps(5);
    EXPECT_EQ(ball.GetNode().Position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast({0, 10, 0}, {0, -1, 0}, hit)) << "still collides, as a static collider";
    // The ray does hit the ball's collider, yet the hit must not name the disabled body.
    EXPECT_EQ(hit.rigidbody, nullptr);

    body.SetEnabled(true);
    EXPECT_EQ(ball.AttachedRigidbody(), &body);
    s.Steps(1);
    EXPECT_NEAR(body.Velocity().y, -1.0f, 1e-5f) << "its velocity was kept";
    EXPECT_LT(ball.GetNode().Position().y, y);
}

// Two separate scenes are built in the same order and compared bit for bit, with no tolerance. The
// balls start at least 0.1 m clear of each other and slightly off centre, so they collide and
// scatter, which would magnify even a tiny difference.
TEST(Rigidbody, IdenticalScenesMoveIdentically) {
    auto run = [] {
        PhysicsScene s;
        s.Floor();
        std::vector<GameObject*> balls;
        for (int i = 0; i < 6; ++i) {
            SphereCollider& ball = s.Sphere("Ball", {0.3f * float(i % 2), 1.0f + 1.1f * float(i), 0.2f * float(i % 3)}, 0.5f);
            PhysicsScene::Body(ball.GetGameObject());
            balls.push_back(&ball.GetGameObject());
        }
        s.Steps(120);
        // The positions are copied out because the scene and its objects end with the lambda.
        std::vector<glm::vec3> out;
        for (GameObject* b : balls) out.push_back(b->GetNode().Position());
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST(Rigidbody, ConstraintsReadFromSceneValues) {
    const TypeInfo* type = Registry::Find("Rigidbody");
    ASSERT_NE(type, nullptr);
    const FieldInfo* field = type->FindField("constraints");
    ASSERT_NE(field, nullptr);
    // This body belongs to no object or scene. Reading and writing the field needs just the
    // component's own data.
    Rigidbody body;
    ReadContext ctx;
    using C = RigidbodyConstraints;
    // A value may be one name, a list of names or a number of combined bits. 126 is binary
    // 1111110, so bit 0 is not part of FreezeAll, and the bare number 1 is among the rejected
    // values below.
    const struct {
        const char* json;
        C expected;
    } good[] = {
        {R"("FreezeRotation")", C::FreezeRotation},
        {R"(["FreezeRotation", "FreezePositionY"])", C::FreezeRotation | C::FreezePositionY},
        {R"("None")", C::None},
        {R"(126)", C::FreezeAll},
        {R"([])", C::None},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.json);
        // Starts from a value that no row expects, so a read that reports success without storing
        // anything is caught, also for the two rows that expect None.
        body.constraints = C::FreezePositionX;
        EXPECT_TRUE(field->read(body, nlohmann::json::parse(g.json), ctx)) << ctx.Error();
        EXPECT_EQ(body.constraints, g.expected);
    }
    for (const char* bad : {R"("FreezeSideways")", R"(1)", R"(true)", R"(["FreezeRotation", 3.5])"}) {
        SCOPED_TRACE(bad);
        // A new context for each bad value, so the error text must come from this read and not
        // from an earlier one.
        ReadContext failing;
        EXPECT_FALSE(field->read(body, nlohmann::json::parse(bad), failing));
        EXPECT_FALSE(failing.Error().empty());
    }
    // A combination with a name of its own is written as that one string. Other mixes are written
    // as a list of single axes, so FreezeRotation is split into its three parts here.
    body.constraints = C::FreezeRotation | C::FreezePositionY;
    EXPECT_EQ(field->write(body), nlohmann::json::parse(R"(["FreezePositionY", "FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"])"));
    body.constraints = C::FreezePosition;
    EXPECT_EQ(field->write(body), "FreezePosition");
}
