// Ten people of the house (the shipped Dad prefab, reading) with the cat walking round them: the cost of
// the inverse-kinematics phase per frame and per person (look-at chain and eyes, both hands on the book,
// both finger poses), the bare solve of the same ten, and heap allocations per steady frame.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/LookAtIK.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "tests/support/AllocationCounter.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kPeople = 10;

// Brackets the IK system's late step: the head is added before it, the tail after it.
struct Span {
    Clock::time_point started{};
    double seconds = 0.0;
};
class HeadProbe : public engine::System {
public:
    HeadProbe(engine::World& world, Span& s) : m_World(world), m_Span(s) { world.AddSystem(*this); }
    ~HeadProbe() override { m_World.RemoveSystem(*this); }
    void LateFrame(engine::World&) override { m_Span.started = Clock::now(); }

private:
    engine::World& m_World;
    Span& m_Span;
};
class TailProbe : public engine::System {
public:
    TailProbe(engine::World& world, Span& s) : m_World(world), m_Span(s) { world.AddSystem(*this); }
    ~TailProbe() override { m_World.RemoveSystem(*this); }
    void LateFrame(engine::World&) override { m_Span.seconds += std::chrono::duration<double>(Clock::now() - m_Span.started).count(); }

private:
    engine::World& m_World;
    Span& m_Span;
};

/// Ten readers in a row 1.5 m apart, all looking at the cat, which circles in front of them.
struct Room {
    Span ikSpan;
    engine::World world;
    engine::Input input;
    engine::SceneManager scenes{world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT)};
    engine::AnimationSystem animation{world};
    HeadProbe head{world, ikSpan};
    engine::IkSystem ik{world};
    TailProbe tail{world, ikSpan};
    engine::GameObject* cat = nullptr;
    std::vector<engine::LookAtIK*> looks;
    int frame = 0;

    Room() {
        world.SetService<engine::Input>(&input);
        engine::Scene& scene = world.CreateScene("Room");
        world.Activate(scene);
        world.SetActiveScene(scene);
        engine::GameObject& managerObject = scene.CreateObject("GameManager");
        auto& manager = managerObject.AddComponent<game::GameManager>();
        cat = &scene.CreateObject("Cat");
        manager.CurrentPlayer = &cat->AddComponent<engine::Animator>();
        for (int i = 0; i < kPeople; ++i) {
            engine::GameObject* person = scenes.Instantiate("Dad", {1.5f * static_cast<float>(i), 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
            if (!person) std::abort();
            looks.push_back(person->GetComponent<engine::LookAtIK>());
        }
        for (int i = 0; i < 30; ++i) Frame(); // starts, the reading pose faded in, hands on the book
        for (engine::LookAtIK* look : looks) look->SetWeight(1.0f); // every head fully on the cat
        if (ik.SolverCount() != 4 * kPeople) std::abort(); // a look-at, the hands and two finger poses each
    }
    void Frame() {
        // The cat walks a circle in front of the row, so every head keeps turning.
        const float t = static_cast<float>(frame++) * static_cast<float>(kFrame);
        cat->GetNode().SetPosition({6.75f + 6.0f * std::cos(t), 0.0f, 2.0f + 1.0f * std::sin(t)});
        input.BeginFrame();
        world.Frame(kFrame);
    }
    ~Room() { world.DestroyAllScenes(); }
    /// Heap allocations made by `frames` more frames (after the timed loop, so the library's own
    /// bookkeeping is not counted).
    template <class F>
    static double AllocationsPer(int frames, F&& step) {
        const testing_support::CountAllocations counting;
        for (int i = 0; i < frames; ++i) step();
        return static_cast<double>(counting.NewCount()) / frames;
    }
};

void BM_IkPhaseTenPeople(benchmark::State& state) {
    Room room;
    room.ikSpan.seconds = 0.0;
    for (auto _ : state) room.Frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["ik_us_per_frame"] = room.ikSpan.seconds * 1e6 / frames;
    state.counters["ik_us_per_person"] = room.ikSpan.seconds * 1e6 / frames / kPeople;
    state.counters["allocations_per_frame"] = Room::AllocationsPer(600, [&] { room.Frame(); });
}
BENCHMARK(BM_IkPhaseTenPeople)->Unit(benchmark::kMicrosecond);

// The solve alone, again on the same animated poses (every joint starts from its animated pose).
void BM_IkSolveTenPeople(benchmark::State& state) {
    Room room;
    const Clock::time_point started = Clock::now();
    for (auto _ : state) room.ik.SolveAll();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    state.counters["us_per_person"] = seconds * 1e6 / static_cast<double>(state.iterations()) / kPeople;
    state.counters["allocations_per_solve"] = Room::AllocationsPer(600, [&] { room.ik.SolveAll(); });
}
BENCHMARK(BM_IkSolveTenPeople)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
