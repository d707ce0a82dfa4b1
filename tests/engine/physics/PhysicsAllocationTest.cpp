// Steady physics steps and queries must not touch the heap. The counter sits under every malloc
// wrapper a test of this program may bring: whichever weak malloc the link keeps (this file's or
// another test's) hands over to __libc_malloc, which is defined here, counts, and passes the request
// to the C library by a path that does not come back. Sanitizer builds own malloc: the tests skip.
#include "tests/engine/physics/PhysicsTestScene.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PHYSICS_COUNTS_ALLOCATIONS 0
#else
#define PHYSICS_COUNTS_ALLOCATIONS 1
#endif

namespace {
thread_local bool t_Counting = false;
thread_local long t_Allocations = 0;

struct CountAllocations {
    CountAllocations() {
        t_Allocations = 0;
        t_Counting = true;
    }
    ~CountAllocations() { t_Counting = false; }
};
} // namespace

#if PHYSICS_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

// The C library's memalign serves small alignments with its own malloc internally, so this does not
// call itself; the block is an ordinary one that free takes back.
void* __libc_malloc(std::size_t size) {
    if (t_Counting) ++t_Allocations;
    return __libc_memalign(alignof(std::max_align_t), size);
}
// Weak, like any other test's wrapper: one is kept, and all of them end in __libc_malloc above.
__attribute__((weak)) void* malloc(std::size_t size) noexcept { return __libc_malloc(size); }
__attribute__((weak)) void* calloc(std::size_t count, std::size_t size) noexcept {
    if (t_Counting) ++t_Allocations;
    return __libc_calloc(count, size);
}
__attribute__((weak)) void* realloc(void* p, std::size_t size) noexcept {
    if (t_Counting) ++t_Allocations;
    return __libc_realloc(p, size);
}
__attribute__((weak)) void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (t_Counting) ++t_Allocations;
    return __libc_memalign(alignment, size);
}
__attribute__((weak)) int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    if (t_Counting) ++t_Allocations;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

using namespace engine;
using physics_test::ContactProbe;
using physics_test::kStep;
using physics_test::PhysicsScene;
using physics_test::StepDriver;

TEST(PhysicsAllocation, SteadyStepsAndQueriesAllocateNothing) {
    if (!PHYSICS_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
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
        CountAllocations counting;
        for (int i = 0; i < 200; ++i) {
            s.world.Frame(kStep);
            found += queries();
        }
        allocations = t_Allocations;
    }
    EXPECT_EQ(allocations, 0);
    // The measured steps did the work: calls were made, bodies moved, queries found things.
    EXPECT_GE(zoneProbe.triggerEnters - entersBefore, 2);
    EXPECT_GE(zoneProbe.triggerExits - exitsBefore, 2);
    EXPECT_GE(ballProbe.triggerEnters, 2);
    EXPECT_EQ(found, 200 * 5);
}

TEST(PhysicsAllocation, CounterSeesAllocations) {
    if (!PHYSICS_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the address sanitizer";
    // Guards the test above against a counter that never counts: both kinds of allocation reach it.
    long allocations = 0;
    {
        CountAllocations counting;
        static std::vector<int>* volatile sink = nullptr;
        sink = new std::vector<int>(100, 1);
        void* raw = std::malloc(64);
        allocations = t_Allocations;
        std::free(raw);
        delete sink;
    }
    EXPECT_GE(allocations, 3);
}
