// A frame of the busiest level, the street at level 5 as the player sees it at 1280 x 720: the board
// riding the course with its camera, three homing missiles in flight with their trails, the effect of
// each press; the whole game session drawn by the software renderer, with its draw calls and the heap
// allocations of a steady frame.
#include "app/GameSession.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/effects/ShootImprovedTracer.h"
#include "game/effects/TracerFlight.h"
#include "game/progression/SavedProgress.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DrawingWindow.h"
#include "tests/support/DrawnSession.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kFrame = 1.0 / 60.0;

struct Street {
    engine::Window window;
    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<engine::RenderSystem> render;
    std::string error;

    // One frame as the game's loop runs it; `touch` plays the device's part after the input's new frame.
    template <class Touch>
    void Step(Touch&& touch) {
        session->Input().BeginFrame();
        window.PumpEvents();
        touch(session->Input());
        session->Frame(kFrame);
        window.Present();
    }
    void Step() {
        Step([](engine::Input&) {});
    }

    bool OpenWindow() { return testing_support::OpenDrawingWindow(window, "street bench", kWidth, kHeight, error); }

    bool Build() {
        if (!OpenWindow()) return false;
        dataDir = testing_support::FreshDataDir("street-bench");
        // Level 5 with the first-time guide already seen: the info panel and the board's go panel stand
        // between loading and riding.
        testing_support::SaveLevelReached(dataDir, 5);
        session = std::make_unique<app::GameSession>(testing_support::DrawnSessionSettings(dataDir, window.DrawableSize()));
        render = std::make_unique<engine::RenderSystem>(session->World(), window);
        if (!render->IsReady()) return Fail("renderer: " + render->Error());
        if (!session->LoadBase()) return Fail("the base scene does not load");
        engine::Scene* scene = session->Scenes().LoadScene("BabyHouseScene");
        if (!scene) return Fail("BabyHouseScene does not load");
        session->World().SetActiveScene(*scene);

        for (int i = 0; i < 40; ++i) Step();
        const std::optional<glm::vec2> go = session->Ui().ScreenCentreOf("HUD/InfoPanel/Box/Buttons/GoBtn");
        if (!go) return Fail("the info panel's Go button is not on screen after the briefing");
        Step([&](engine::Input& input) { input.TouchDown(0, *go); });
        Step([](engine::Input& input) { input.TouchUp(0); });
        for (int i = 0; i < 20; ++i) Step();
        const std::optional<glm::vec2> ride = session->Ui().ScreenCentreOf("HUD/GoPanel/Box/Buttons/GoBtn");
        if (!ride) return Fail("the board's go panel is not on screen after the info panel");
        Step([&](engine::Input& input) { input.TouchDown(0, *ride); });
        Step([](engine::Input& input) { input.TouchUp(0); });
        // Long enough for every shader variant, mesh and glyph of the view to be made.
        for (int i = 0; i < 120; ++i) Step();
        return Volley();
    }

    // Three missiles at once: the launcher's limit raised to three and the targets moved far down the
    // street, so that all three fly (with their trails) for the whole measurement.
    bool Volley() {
        auto* shooter = game::ShootImprovedTracer::instacne.Get();
        if (!shooter) return Fail("no launcher on the board");
        shooter->MissileLimit = 3;
        const char* targets[] = {"Activities/SkateStreet/Target1", "Activities/SkateStreet/Target2",
                                 "Activities/SkateStreet/Target3"};
        float z = -11.0f;
        for (const char* path : targets) {
            engine::GameObject* target = session->World().Find(path);
            if (!target) return Fail(std::string("no ") + path);
            target->GetNode().SetPosition({75.0f, 1.2f, z});
            z += 2.0f;
        }
        for (int i = 0; i < 3; ++i) {
            const std::optional<glm::vec2> shoot = session->Ui().ScreenCentreOf("HUD/Controls/SkateControls/ShootBtn");
            if (!shoot) return Fail("the shoot button is not on screen");
            Step([&](engine::Input& input) { input.TouchDown(0, *shoot); });
            Step([](engine::Input& input) { input.TouchUp(0); });
        }
        for (int i = 0; i < 10; ++i) Step();
        if (game::TracerFlight::InFlight().size() != 3) return Fail("three missiles should be flying");
        return true;
    }

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }

    ~Street() {
        // Scenes go while the renderer their components registered with is still there.
        if (session) session->World().DestroyAllScenes();
        render.reset();
        session.reset();
        std::error_code ec;
        if (!dataDir.empty()) fs::remove_all(dataDir, ec);
    }
};

Street* g_Street = nullptr;

// The whole frame: the world's frame (game logic, physics, animation, UI, the GL calls of the
// drawing step), presenting, and glFinish, so the software rasteriser's threads are done too.
void BM_StreetFrame(benchmark::State& state) {
    Street& house = *g_Street;
    using Clock = std::chrono::steady_clock;
    Clock::duration worldTime{}, presentTime{};
    uint64_t frames = 0;
    const testing_support::CountAllocations counting;
    long steadyFrom = 0; // the count once the presses' effects and shakes (1 s after each) have begun
    for (auto _ : state) {
        if (frames == 90) steadyFrom = counting.NewCount();
        const Clock::time_point start = Clock::now();
        house.session->Input().BeginFrame();
        house.window.PumpEvents();
        house.session->Frame(kFrame);
        const Clock::time_point drawn = Clock::now();
        house.window.Present();
        glFinish();
        presentTime += Clock::now() - drawn;
        worldTime += drawn - start;
        ++frames;
    }
    const long allocations = counting.NewCount();
    const engine::RenderStats& stats = house.render->Stats();
    const double n = frames ? static_cast<double>(frames) : 1.0;
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["world_frame_ms"] = ms(worldTime);
    state.counters["present_finish_ms"] = ms(presentTime);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
    if (frames > 90)
        state.counters["allocations_per_steady_frame"] =
            static_cast<double>(allocations - steadyFrom) / static_cast<double>(frames - 90);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["scene_calls"] = stats.sceneDrawCalls;
    state.counters["shadow_calls"] = stats.shadowDrawCalls;
    state.counters["particle_calls"] = stats.particleDrawCalls;
    state.counters["ui_calls"] = stats.uiDrawCalls;
    state.counters["objects_drawn"] = stats.objectsDrawn;
    state.counters["objects_culled"] = stats.objectsCulled;
    state.counters["triangles"] = stats.triangles;
    state.counters["missiles"] = static_cast<double>(game::TracerFlight::InFlight().size());
}

// 4 s of game time right after the volley: the missiles are still on their way at the end (they give
// up after 8 s), and no explosion is made while the frames are timed.
BENCHMARK(BM_StreetFrame)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Street house;
    if (!house.Build()) {
        std::fprintf(stderr, "street_bench: %s\n", house.error.c_str());
        return 1;
    }
    std::printf("GL: %s, drawable %d x %d\n", house.window.GlDescription().c_str(), house.window.DrawableSize().x,
                house.window.DrawableSize().y);
    g_Street = &house;
    benchmark::RunSpecifiedBenchmarks();
    g_Street = nullptr;
    benchmark::Shutdown();
    return 0;
}
