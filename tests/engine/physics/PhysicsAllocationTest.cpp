// Steady physics steps and queries must not touch the heap (the counter sits under malloc, where
// the physics library allocates).
#include "tests/engine/physics/PhysicsTestScene.h"
#include "tests/support/AllocationCounter.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

using namespace engine;
using physics_test::ContactProbe;
using physics_test::kStep;
using physics_test::PhysicsScene;
using physics_test::StepDriver;

TEST(PhysicsAllocation, SteadyStepsAndQueriesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
    PhysicsScene s;
    s.Floor();
    GameObject& ground = s.Object("Ground", {30, 0, 0});
    ground.AddComponent<MeshCollider>().mesh = "Plane";

    // A stack that falls asleep during the warm-up and stays so.
    for (int i = 0; i < 4; ++i) {
        BoxCollider& crate = s.Box("Crate", {-5, 0.5f + 1.05f * float(i), 0}, {1, 1, 1});
        PhysicsScene::Body(crate.GetGameObject());
    }
    // A ball driven back and forth through a trigger, touching the floor, calling its probes.
    BoxCollider& zone = s.Box("Zone", {0, 1, 0}, {1, 2, 1}, true);
    ContactProbe& zoneProbe = zone.GetGameObject().AddComponent<ContactProbe>();
    SphereCollider& ball = s.Sphere("Ball", {-2, 0.5f, 0}, 0.5f);
    Rigidbody& ballBody = PhysicsScene::Body(ball.GetGameObject());
    ballBody.constraints = RigidbodyConstraints::FreezeRotation;
    ContactProbe& ballProbe = ball.GetGameObject().AddComponent<ContactProbe>();
    StepDriver& driver = ball.GetGameObject().AddComponent<StepDriver>();
    driver.onStep = [&ballBody](StepDriver& d) {
        const float phase = float(d.steps % 100);
        ballBody.SetVelocity({phase < 50 ? 4.0f : -4.0f, ballBody.Velocity().y, 0});
        ballBody.AddForce({0, -1, 0}, ForceMode::Acceleration);
    };
    // A kinematic platform swept along, carrying a trigger, and a static wall moved by its node.
    BoxCollider& platform = s.Box("Platform", {5, 1, 0}, {2, 0.2f, 2});
    Rigidbody& platformBody = PhysicsScene::Body(platform.GetGameObject(), 1.0f, false, true);
    GameObject& sensor = s.Object("Sensor", {5, 1.5f, 0}, 0, &platform.GetGameObject());
    sensor.AddComponent<SphereCollider>().isTrigger = true;
    BoxCollider& wall = s.Box("Wall", {10, 1, 0}, {0.5f, 2, 4});
    StepDriver& mover = platform.GetGameObject().AddComponent<StepDriver>();
    mover.onStep = [&](StepDriver& d) {
        const float t = float(d.steps % 100) * kStep;
        platformBody.MovePosition({5 + std::sin(t * 6.2831853f), 1, 0});
        wall.GetNode().SetPosition({10, 1, std::cos(t * 6.2831853f)});
    };

    RaycastHit hit;
    std::vector<RaycastHit> hits;
    std::vector<Collider*> overlaps;
    hits.reserve(16);
    overlaps.reserve(16);
    auto queries = [&] {
        int found = 0;
        found += s.physics.Raycast({-2, 5, 0}, {0, -1, 0}, hit);
        found += s.physics.Raycast({30, 5, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::DefaultRaycast(), QueryTriggers::Ignore);
        found += s.physics.RaycastAll({5, 5, 0}, {0, -1, 0}, hits) > 0;
        found += s.physics.SphereCast({-5, 10, 0}, 0.3f, {0, -1, 0}, hit);
        found += s.physics.OverlapSphere({0, 1, 0}, 1.0f, overlaps) > 0;
        return found;
    };
    // The warm-up runs the same cycle (100 steps) several times, so every list has found its size.
    for (int i = 0; i < 400; ++i) {
        s.Steps(1);
        queries();
    }
    const int entersBefore = zoneProbe.triggerEnters, exitsBefore = zoneProbe.triggerExits;
    int found = 0;
    long allocations = 0;
    {
        testing_support::CountAllocations counting;
        for (int i = 0; i < 200; ++i) {
            s.world.Frame(kStep);
            found += queries();
        }
        allocations = counting.Count();
    }
    EXPECT_EQ(allocations, 0);
    // The measured steps did the work: calls were made, bodies moved, queries found things.
    EXPECT_GE(zoneProbe.triggerEnters - entersBefore, 2);
    EXPECT_GE(zoneProbe.triggerExits - exitsBefore, 2);
    EXPECT_GE(ballProbe.triggerEnters, 2);
    EXPECT_EQ(found, 200 * 5);
}

TEST(PhysicsAllocation, CounterSeesAllocations) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
    // Guards the test above against a counter that never counts: both kinds of allocation reach it.
    long allocations = 0;
    {
        testing_support::CountAllocations counting;
        static std::vector<int>* volatile sink = nullptr;
        sink = new std::vector<int>(100, 1);
        void* raw = std::malloc(64);
        allocations = counting.Count();
        std::free(raw);
        delete sink;
    }
    EXPECT_GE(allocations, 3);
}
