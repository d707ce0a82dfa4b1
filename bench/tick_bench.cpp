// The game manager's tick broadcast against a plain loop of virtual calls over the same components,
// and the heap allocations of a steady headless frame.
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateOptimizer.h"
#include "tests/support/AllocationCounter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using engine::World;
using game::GameManager;

namespace {

class Ticker : public engine::Component, public game::IUpdateOptimizer {
public:
    uint64_t ticks = 0;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    void AddUpdate() override { GameManager::Instance()->m_TickUpdate.Add(game::HandlerList::Bind<&Ticker::TickUpdate>(this)); }
    void RemoveUpdate() override {
        if (GameManager* gm = GameManager::Instance()) gm->m_TickUpdate.Remove(game::HandlerList::Bind<&Ticker::TickUpdate>(this));
    }
    void TickUpdate() final { benchmark::DoNotOptimize(++ticks); }
};

class Sleeper : public engine::Component {
public:
    engine::Routine Doze() {
        for (;;) co_await engine::WaitSeconds(1000.0f);
    }
    void Start() override { StartRoutine(Doze()); }
};

struct TickScene {
    World world;
    GameManager* manager = nullptr;
    std::vector<Ticker*> tickers;
    explicit TickScene(int count, int sleepers = 0) {
        engine::Scene& scene = world.CreateScene("Bench");
        manager = &scene.CreateObject("GameManager").AddComponent<GameManager>();
        for (int i = 0; i < count; ++i) tickers.push_back(&scene.CreateObject("T").AddComponent<Ticker>());
        for (int i = 0; i < sleepers; ++i) scene.CreateObject("S").AddComponent<Sleeper>();
        world.Activate(scene);
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
    }
};

std::map<int64_t, double> g_BroadcastNs, g_PlainNs;

void BM_Broadcast(benchmark::State& state) {
    TickScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.manager->m_TickUpdate.Invoke();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    TickScene scene(static_cast<int>(state.range(0)));
    std::vector<game::IUpdateOptimizer*> plain(scene.tickers.begin(), scene.tickers.end());
    for (auto _ : state)
        for (game::IUpdateOptimizer* t : plain) t->TickUpdate();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SteadyFrame(benchmark::State& state) {
    TickScene scene(1000, 100);
    const testing_support::CountAllocations counting;
    uint64_t frames = 0;
    for (auto _ : state) {
        scene.world.Frame(1.0 / 60.0);
        ++frames;
    }
    const long allocations = counting.NewCount();
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["routines_waiting"] = scene.world.RunningRoutineCount();
}

BENCHMARK(BM_Broadcast)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SteadyFrame);

// Prints the broadcast/plain ratio of this run after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            double ns = run.GetAdjustedRealTime();
            auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            int64_t n = std::stoll(name.substr(slash + 1));
            if (name.rfind("BM_Broadcast", 0) == 0) g_BroadcastNs[n] = ns;
            if (name.rfind("BM_PlainVirtualLoop", 0) == 0) g_PlainNs[n] = ns;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto& [n, ns] : g_BroadcastNs)
        if (g_PlainNs.count(n))
            std::printf("broadcast/plain ratio at %lld handlers: %.2f (goal: at most 1.5)\n", static_cast<long long>(n), ns / g_PlainNs[n]);
    benchmark::Shutdown();
    return 0;
}
