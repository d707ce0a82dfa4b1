// Herds of cats walking across the test floor: the cost of a whole frame and of its physics, locomotion and
// animation phases at 100 and 1,000 cats, heap allocations per steady frame, the frame against a bare
// Bullet step of the same scene, and loading then unloading 2,000 cats.
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/session/EngineSystems.h"
#include "support/RunTimes.h"
#include "tests/support/AllocationCounter.h"
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFrames = 1000;
constexpr int kLoadedCats = 2000;

/// Time spent between a start and a stop mark, summed over frames.
struct Span {
    Clock::time_point started{};
    double seconds = 0.0;
    void Start() { started = Clock::now(); }
    void Stop() { seconds += std::chrono::duration<double>(Clock::now() - started).count(); }
};

struct Phases {
    Span physics, update, animation, late;
};

// Two probes bracket the engine systems: the head is added before them and so runs first in each phase,
// the tail after them. The per-frame calls (the game manager's broadcast, hence every cat's input reader
// and locomotion) run between the head's pointer-event hook and its animation hook; the late phase holds
// the physics interpolation, the cameras and the inverse kinematics.
class HeadProbe : public engine::System {
public:
    explicit HeadProbe(Phases& p) : m_Phases(p) {}
    void FixedStep(engine::World&) override { m_Phases.physics.Start(); }
    void PointerEvents(engine::World&) override { m_Phases.update.Start(); }
    void Animate(engine::World&) override {
        m_Phases.update.Stop();
        m_Phases.animation.Start();
    }
    void LateFrame(engine::World&) override { m_Phases.late.Start(); }

private:
    Phases& m_Phases;
};

class TailProbe : public engine::System {
public:
    explicit TailProbe(Phases& p) : m_Phases(p) {}
    void FixedStep(engine::World&) override { m_Phases.physics.Stop(); }
    void Animate(engine::World&) override { m_Phases.animation.Stop(); }
    void LateFrame(engine::World&) override { m_Phases.late.Stop(); }

private:
    Phases& m_Phases;
};

/// Every engine system of the game, headless, made as the game makes them (scene loading first), between
/// the two probes.
struct GameWorld {
    Phases phases;
    engine::World world;
    HeadProbe head{phases};
    engine::Input input;
    std::unique_ptr<engine::SceneManager> scenes;
    std::unique_ptr<engine::EngineSystems> systems;
    TailProbe tail{phases};

    GameWorld() {
        world.SetService<engine::Input>(&input);
        world.AddSystem(head);
        scenes = std::make_unique<engine::SceneManager>(world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT));
        systems = std::make_unique<engine::EngineSystems>(world, engine::EngineSystemsSettings::All(PURRVALE_SOURCE_CONTENT, true));
        world.AddSystem(tail);
    }
    ~GameWorld() {
        // Scenes go first, while every system their components talk to is still there.
        world.DestroyAllScenes();
        systems.reset();
        scenes.reset();
        world.RemoveSystem(head);
        world.RemoveSystem(tail);
    }
    engine::PhysicsWorld& Physics() const { return *systems->Physics(); }

    /// The test floor, its floor widened to 120 m so that large herds walk on open ground behind the
    /// ramp, the stairs and the wall.
    engine::Scene* LoadFloor() {
        engine::Scene* scene = scenes->LoadScene("TestFloor");
        if (!scene) return nullptr;
        world.SetActiveScene(*scene);
        engine::GameObject* floor = world.Find("Floor");
        if (!floor) return nullptr;
        floor->GetNode().SetLocalScale(glm::vec3(120.0f, 1.0f, 120.0f));
        return scene;
    }
    /// Where cat `i` of a herd of `count` stands: columns 0.7 m apart and rows 0.9 m apart, so that they
    /// walk at the same speed without touching, the front row at z = -18 (12 m behind the ramp).
    static glm::vec3 Place(int i, int count) {
        const int columns = std::max(10, static_cast<int>(std::sqrt(static_cast<double>(count)) + 0.5));
        const int rows = (count + columns - 1) / columns;
        const int column = i % columns, row = i / columns;
        return {0.7f * (static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)), 0.0f,
                -18.0f - 0.9f * static_cast<float>(rows - 1 - row)};
    }

    void Frame() {
        input.BeginFrame();
        world.Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

/// The scene's cat and count - 1 more, all walking along +z.
struct Herd : GameWorld {
    std::vector<engine::GameObject*> cats;

    explicit Herd(int count) {
        if (!LoadFloor()) std::abort();
        cats.push_back(world.Find("Cat"));
        for (int i = 1; i < count; ++i) cats.push_back(scenes->Instantiate("Cat", Place(i, count), glm::quat(1, 0, 0, 0)));
        cats.front()->GetNode().SetPosition(Place(0, count));
        Frames(5); // starts, first ground contact
        input.SetAxis(engine::Input::VerticalAxis, engine::InputSource::Script, 1.0f);
        Frames(60); // up to walking speed
    }
};

/// The same static boxes and capsules in a Bullet world of their own: what the simulation alone costs.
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
            body.setLinearFactor(btVector3(1, 0, 1)); // grounded: height locked, as the locomotion does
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

/// What the summary prints for one herd size.
struct Figures {
    double physicsUs = 0, updateUs = 0, animationUs = 0, lateUs = 0, allocations = 0;
    int physicsSteps = 0;
};
std::map<int64_t, Figures> g_Figures;

void BM_HerdFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Herd herd(count);
    herd.phases = {};
    const testing_support::CountAllocations counting;
    const double fixedBefore = herd.world.GetClock().FixedTime();
    for (auto _ : state) herd.Frame();
    const double frames = static_cast<double>(state.iterations());
    Figures& f = g_Figures[count];
    f.allocations = static_cast<double>(counting.NewCount()) / frames;
    f.physicsUs = herd.phases.physics.seconds * 1e6 / frames;
    f.updateUs = herd.phases.update.seconds * 1e6 / frames;
    f.animationUs = herd.phases.animation.seconds * 1e6 / frames;
    f.lateUs = herd.phases.late.seconds * 1e6 / frames;
    f.physicsSteps = static_cast<int>((herd.world.GetClock().FixedTime() - fixedBefore) / 0.02 + 0.5);
    state.counters["allocations_per_frame"] = f.allocations;
    state.counters["physics_us"] = f.physicsUs;
    state.counters["locomotion_us"] = f.updateUs;
    state.counters["animation_us"] = f.animationUs;
    state.counters["late_us"] = f.lateUs;
    float minZ = 1e9f, maxZ = -1e9f;
    for (auto* cat : herd.cats) {
        minZ = std::min(minZ, cat->GetNode().Position().z);
        maxZ = std::max(maxZ, cat->GetNode().Position().z);
    }
    // Every cat walked: the back row moved as far as the front one.
    state.counters["front_row_z"] = maxZ;
    state.counters["back_row_z"] = minZ;
}

void BM_WrappedPhysicsStep(benchmark::State& state) {
    Herd herd(static_cast<int>(state.range(0)));
    for (auto _ : state) herd.Physics().Step(0.02f);
}

void BM_BareBulletStep(benchmark::State& state) {
    Herd herd(static_cast<int>(state.range(0)));
    BareBullet bare(herd);
    for (int i = 0; i < 10; ++i) bare.Step();
    for (auto _ : state) bare.Step();
}

/// Loads the test floor, adds 1,999 cats to its one (each from the prefab, as spawning does), runs the
/// frame that starts them, then unloads the scene and runs the frame that tears it down. Each repeat
/// has a world of its own; making and destroying it is not timed.
void BM_LoadUnload(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double loadSeconds = 0.0, unloadSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GameWorld>();
        const int bodiesBefore = game->Physics().BodyCount(), collidersBefore = game->Physics().ColliderCount();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        engine::Scene* scene = game->LoadFloor();
        if (!scene) {
            state.SkipWithError("TestFloor did not load");
            break;
        }
        for (int i = 1; i < count; ++i) game->scenes->Instantiate("Cat", GameWorld::Place(i, count), glm::quat(1, 0, 0, 0));
        game->Frame();
        const Clock::time_point loaded = Clock::now();
        const int bodiesLoaded = game->Physics().BodyCount();
        game->scenes->UnloadScene("TestFloor");
        game->Frame();
        const Clock::time_point unloaded = Clock::now();
        state.PauseTiming();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        unloadSeconds += std::chrono::duration<double>(unloaded - loaded).count();
        if (bodiesLoaded - bodiesBefore != count) state.SkipWithError("not every cat has a body in the physics world");
        if (game->Physics().BodyCount() != bodiesBefore || game->Physics().ColliderCount() != collidersBefore)
            state.SkipWithError("the unloaded scene left bodies or colliders in the physics world");
        game.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["load_ms"] = loadSeconds * 1e3 / n;
    state.counters["unload_ms"] = unloadSeconds * 1e3 / n;
}

BENCHMARK(BM_HerdFrame)->Arg(100)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrappedPhysicsStep)->Arg(100)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBulletStep)->Arg(100)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadUnload)->Arg(kLoadedCats)->Iterations(3)->Unit(benchmark::kMillisecond);

// Collects each case's real time (the benchmark's unit) by name and argument, and prints the summary
// after the table: per-cat costs, the ratio of the per-cat frame at 1,000 cats to that at 100 (of the
// medians when repetitions were asked for), and the frame against the bare Bullet step.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<int64_t, bench_support::RunTimes>> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_name.args.empty()) continue;
            const std::string args = run.run_name.args.substr(0, run.run_name.args.find('/'));
            times[run.run_name.function_name][std::stoll(args)].Add(run);
        }
    }

    double Get(const std::string& function, int64_t n, bool cpu = false) const {
        const auto f = times.find(function);
        if (f == times.end()) return -1.0;
        const auto s = f->second.find(n);
        if (s == f->second.end()) return -1.0;
        return cpu ? s->second.cpu.Value() : s->second.real.Value();
    }

    void PrintSummary() const {
        for (const auto& [n, f] : g_Figures) {
            const double frame = Get("BM_HerdFrame", n);
            if (frame <= 0.0) continue;
            const double cats = static_cast<double>(n);
            std::printf("\n%lld cats, %d frames at 60 per second (%d physics steps of 0.02 s):\n", static_cast<long long>(n), kFrames,
                        f.physicsSteps);
            std::printf("  whole frame            %8.1f us (%.2f us per cat)\n", frame, frame / cats);
            std::printf("    physics steps        %8.1f us per frame (%.2f us per cat)\n", f.physicsUs, f.physicsUs / cats);
            std::printf("    input + locomotion   %8.1f us per frame (%.2f us per cat)\n", f.updateUs, f.updateUs / cats);
            std::printf("    animation            %8.1f us per frame (%.2f us per cat)\n", f.animationUs, f.animationUs / cats);
            std::printf("    late (poses, cameras, IK) %5.1f us per frame (%.2f us per cat)\n", f.lateUs, f.lateUs / cats);
            std::printf("  allocations per steady frame: %.3f (goal 0)\n", f.allocations);
            const double bare = Get("BM_BareBulletStep", n), wrapped = Get("BM_WrappedPhysicsStep", n);
            if (bare > 0.0) {
                std::printf("  bare Bullet step of the same scene   %8.1f us\n", bare);
                std::printf("  our physics step (sync + contacts)   %8.1f us\n", wrapped);
                std::printf("  whole frame / bare Bullet step: %.2f\n", frame / bare);
            }
        }
        const double small = Get("BM_HerdFrame", 100), large = Get("BM_HerdFrame", 1000);
        const double smallCpu = Get("BM_HerdFrame", 100, true), largeCpu = Get("BM_HerdFrame", 1000, true);
        if (small > 0.0 && large > 0.0 && smallCpu > 0.0 && largeCpu > 0.0) {
            const bool repeated = times.at("BM_HerdFrame").at(100).real.median >= 0.0;
            std::printf("\ncost per cat per frame at 1000 cats / at 100 cats: %.2f real time, %.2f processor time (%s; goal: at most 1.2)\n",
                        (large / 1000.0) / (small / 100.0), (largeCpu / 1000.0) / (smallCpu / 100.0),
                        repeated ? "medians of the repetitions" : "one run each");
        }
        const double load = Get("BM_LoadUnload", kLoadedCats);
        if (load > 0.0)
            std::printf("loading then unloading %d cats: %.0f ms (goal: under 1000 ms)\n", kLoadedCats, load);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
