// The game manager's tick broadcast against a plain loop of virtual calls over the same components,
// and the heap allocations of a steady headless frame.
#include "support/IndirectCalls.h"
#include "support/RunTimes.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateOptimizer.h"
#include "tests/support/AllocationCounter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

void BM_Broadcast(benchmark::State& state) {
    TickScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.manager->m_TickUpdate.Invoke();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    TickScene scene(static_cast<int>(state.range(0)));
    std::vector<game::IUpdateOptimizer*> plain(scene.tickers.begin(), scene.tickers.end());
    // The loop is compiled apart from Ticker: a loop here would compare the vtable slot against
    // Ticker::TickUpdate and inline its body, which is no virtual call at all.
    for (auto _ : state) bench_support::TickEach(plain.data(), plain.size());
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

// Prints the broadcast/plain ratio of this run after the table: of the medians when repetitions
// were asked for, of the single runs otherwise. The aggregates' names also carry the handler count
// ("BM_Broadcast/1000_cv"), so runs are told apart by their type, not by their name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Real and processor time: on a shared machine the real time also holds the time others had the core.
    std::map<int64_t, bench_support::RunTimes> broadcast, plain;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_name.args.empty()) continue;
            const std::string& function = run.run_name.function_name;
            std::map<int64_t, bench_support::RunTimes>* into = function == "BM_Broadcast"          ? &broadcast
                                             : function == "BM_PlainVirtualLoop" ? &plain
                                                                                 : nullptr;
            if (!into) continue;
            (*into)[std::stoll(run.run_name.args)].Add(run);
        }
    }

    void PrintRatios() const {
        for (const auto& [n, times] : broadcast) {
            const auto other = plain.find(n);
            if (other == plain.end()) continue;
            const double b = times.real.Value(), p = other->second.real.Value();
            const double bc = times.cpu.Value(), pc = other->second.cpu.Value();
            if (b < 0.0 || p <= 0.0 || bc < 0.0 || pc <= 0.0) continue;
            const bool repeated = times.real.Repeated();
            std::printf("broadcast/plain ratio at %lld handlers: %.2f real time, %.2f processor time (%s; goal: at most 1.0)\n",
                        static_cast<long long>(n), b / p, bc / pc, repeated ? "medians of the repetitions" : "one run each");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
