// 100 cats walking across the test floor: the cost of a whole frame and of its physics, locomotion and
// animation phases, heap allocations per steady frame, and the frame against a bare Bullet step of the same scene.
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/GroundMechanics.h"
#include "tests/support/AllocationCounter.h"
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kCats = 100;
constexpr int kFrames = 1000;

/// Time spent between a start and a stop mark, summed over frames.
struct Span {
    Clock::time_point started{};
    double seconds = 0.0;
    void Start() { started = Clock::now(); }
    void Stop() { seconds += std::chrono::duration<double>(Clock::now() - started).count(); }
};

struct Phases {
    Span physics, update, animation;
};

// Two probes bracket the engine systems: the head runs before physics and animation, the tail after them.
// The per-frame calls (the game manager's broadcast, hence every cat's input reader and locomotion) run
// between the head's pointer-event hook and its animation hook.
class HeadProbe : public engine::System {
public:
    explicit HeadProbe(Phases& p) : m_Phases(p) {}
    void FixedStep(engine::World&) override { m_Phases.physics.Start(); }
    void PointerEvents(engine::World&) override { m_Phases.update.Start(); }
    void Animate(engine::World&) override {
        m_Phases.update.Stop();
        m_Phases.animation.Start();
    }

private:
    Phases& m_Phases;
};

class TailProbe : public engine::System {
public:
    explicit TailProbe(Phases& p) : m_Phases(p) {}
    void FixedStep(engine::World&) override { m_Phases.physics.Stop(); }
    void Animate(engine::World&) override { m_Phases.animation.Stop(); }

private:
    Phases& m_Phases;
};

/// The test floor with the scene's cat and 99 more on a 10 x 10 grid, all walking along +z.
struct Herd {
    Phases phases;
    engine::World world;
    HeadProbe head{phases};
    engine::PhysicsWorld physics{world};
    engine::AnimationSystem animation{world};
    engine::Input input;
    engine::SceneManager scenes{world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT)};
    TailProbe tail{phases};
    std::vector<engine::GameObject*> cats;

    Herd() {
        world.SetService<engine::Input>(&input);
        engine::Scene* scene = scenes.LoadScene("TestFloor");
        if (!scene) std::abort();
        world.SetActiveScene(*scene);
        cats.push_back(world.Find("Cat"));
        for (int i = 1; i < kCats; ++i) cats.push_back(scenes.Instantiate("Cat", glm::vec3(0.0f), glm::quat(1, 0, 0, 0)));
        for (int i = 0; i < kCats; ++i) {
            // Columns 0.7 m apart, rows 0.9 m: all walk at the same speed and never touch, and the front
            // row stops short of the wall after 1,000 frames.
            const glm::vec3 at(-3.15f + 0.7f * static_cast<float>(i % 10), 0.0f, -14.0f + 0.9f * static_cast<float>(i / 10));
            cats[static_cast<size_t>(i)]->GetNode().SetPosition(at);
        }
        ReorderProbes();
        Frames(5);  // starts, first ground contact
        input.SetAxis(engine::Input::VerticalAxis, engine::InputSource::Script, 1.0f);
        Frames(60);  // up to walking speed
    }
    ~Herd() {
        world.RemoveSystem(head);
        world.RemoveSystem(tail);
    }
    /// The head before the engine systems, the tail after them (systems run in the order they were added).
    void ReorderProbes() {
        world.RemoveSystem(physics);
        world.RemoveSystem(animation);
        world.RemoveSystem(scenes);
        world.RemoveSystem(tail);
        world.AddSystem(head);
        world.AddSystem(physics);
        world.AddSystem(animation);
        world.AddSystem(scenes);
        world.AddSystem(tail);
    }
    void Frame() {
        input.BeginFrame();
        world.Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

/// The same static boxes and 100 capsules in a Bullet world of their own: what the simulation alone costs.
struct BareBullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareBullet(Herd& herd) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        std::vector<engine::BoxCollider*> boxes;
        herd.world.FindObjectsOfType(boxes);
        for (engine::BoxCollider* box : boxes) {
            const glm::vec3 half = box->size * box->GetNode().LossyScale() * 0.5f;
            Add(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)), box->GetNode().TransformPoint(box->center),
                box->GetNode().Rotation(), 0.0f);
        }
        for (engine::GameObject* cat : herd.cats) {
            const auto& capsule = *cat->GetComponent<engine::CapsuleCollider>();
            auto shape = std::make_unique<btCompoundShape>();
            auto child = std::make_unique<btCapsuleShapeZ>(capsule.radius, capsule.height - 2.0f * capsule.radius);
            shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, capsule.center.y, 0)), child.get());
            shapes.push_back(std::move(child));
            btRigidBody& body = Add(std::move(shape), cat->GetNode().Position(), cat->GetNode().Rotation(), 1.0f);
            body.setLinearFactor(btVector3(1, 0, 1));  // grounded: height locked, as the locomotion does
            body.setAngularFactor(btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0.5f));
            body.setActivationState(DISABLE_DEACTIVATION);
        }
    }
    btRigidBody& Add(std::unique_ptr<btCollisionShape> shape, const glm::vec3& p, const glm::quat& q, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z))));
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape.get(), inertia)));
        shapes.push_back(std::move(shape));
        dynamics.addRigidBody(bodies.back().get());
        return *bodies.back();
    }
    ~BareBullet() {
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
    }
    void Step() {
        // The walking cats: their speed is set before every step, as the locomotion does every frame.
        for (auto& b : bodies)
            if (b->getInvMass() > 0.0f) b->setLinearVelocity(btVector3(0, 0, 0.5f));
        dynamics.stepSimulation(0.02f, 0);
    }
};

struct Figures {
    double frameUs = 0, physicsUs = 0, updateUs = 0, animationUs = 0, allocations = 0, bareStepUs = 0, wrappedStepUs = 0;
    int physicsSteps = 0;
};
Figures g_Figures;

void BM_HerdFrame(benchmark::State& state) {
    Herd herd;
    herd.phases = {};
    const testing_support::CountAllocations counting;
    const int stepsBefore = static_cast<int>(herd.world.GetClock().FixedTime() / 0.02 + 0.5);
    for (auto _ : state) herd.Frame();
    const double frames = static_cast<double>(state.iterations());
    const long allocations = counting.NewCount();
    g_Figures.allocations = static_cast<double>(allocations) / frames;
    g_Figures.physicsUs = herd.phases.physics.seconds * 1e6 / frames;
    g_Figures.updateUs = herd.phases.update.seconds * 1e6 / frames;
    g_Figures.animationUs = herd.phases.animation.seconds * 1e6 / frames;
    g_Figures.physicsSteps = static_cast<int>(herd.world.GetClock().FixedTime() / 0.02 + 0.5) - stepsBefore;
    state.counters["allocations_per_frame"] = g_Figures.allocations;
    state.counters["physics_us"] = g_Figures.physicsUs;
    state.counters["locomotion_us"] = g_Figures.updateUs;
    state.counters["animation_us"] = g_Figures.animationUs;
    float minZ = 1e9f, maxZ = -1e9f;
    for (auto* cat : herd.cats) {
        minZ = std::min(minZ, cat->GetNode().Position().z);
        maxZ = std::max(maxZ, cat->GetNode().Position().z);
    }
    state.counters["front_row_z"] = maxZ;
    state.counters["back_row_z"] = minZ;
}

void BM_WrappedPhysicsStep(benchmark::State& state) {
    Herd herd;
    for (auto _ : state) herd.physics.Step(0.02f);
}

void BM_BareBulletStep(benchmark::State& state) {
    Herd herd;
    BareBullet bare(herd);
    for (int i = 0; i < 10; ++i) bare.Step();
    for (auto _ : state) bare.Step();
}

BENCHMARK(BM_HerdFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrappedPhysicsStep)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBulletStep)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const double us = run.GetAdjustedRealTime();  // in the benchmark's unit: microseconds
            if (name.rfind("BM_HerdFrame", 0) == 0) g_Figures.frameUs = us;
            if (name.rfind("BM_WrappedPhysicsStep", 0) == 0) g_Figures.wrappedStepUs = us;
            if (name.rfind("BM_BareBulletStep", 0) == 0) g_Figures.bareStepUs = us;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Figures& f = g_Figures;
    if (f.frameUs > 0) {
        std::printf("\n%d cats, %d frames at 60 per second (%d physics steps of 0.02 s):\n", kCats, kFrames, f.physicsSteps);
        std::printf("  whole frame            %8.1f us\n", f.frameUs);
        std::printf("    physics steps        %8.1f us per frame\n", f.physicsUs);
        std::printf("    input + locomotion   %8.1f us per frame (%.2f us per cat)\n", f.updateUs, f.updateUs / kCats);
        std::printf("    animation            %8.1f us per frame (%.2f us per cat)\n", f.animationUs, f.animationUs / kCats);
        std::printf("  allocations per steady frame: %.3f (goal 0)\n", f.allocations);
    }
    if (f.bareStepUs > 0) {
        std::printf("  bare Bullet step of the same scene   %8.1f us\n", f.bareStepUs);
        std::printf("  our physics step (sync + contacts)   %8.1f us\n", f.wrappedStepUs);
        std::printf("  whole frame / bare Bullet step: %.2f\n", f.frameUs / f.bareStepUs);
    }
    benchmark::Shutdown();
    return 0;
}
