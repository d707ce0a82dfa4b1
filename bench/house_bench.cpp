// A frame of the house as the player sees it at 1280 x 720: the whole game session (every system,
// the real content) drawn by the software renderer, with its draw calls and the heap allocations of
// a steady frame.
#include "app/GameSession.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/SavedProgress.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DrawingWindow.h"
#include "tests/support/DrawnSession.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// --render-scale=X draws the scene at X of the window's resolution; auto (the default) lets the
// renderer choose from the frame times, as the game does.
std::optional<float> g_RenderScale;

struct House {
    engine::Window window;
    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<engine::RenderSystem> render;
    std::string error;

    // One frame as the game's loop runs it; `touch` plays the device's part after the input's new frame.
    template <class Touch>
    void Step(Touch&& touch) {
        const auto start = std::chrono::steady_clock::now();
        session->Input().BeginFrame();
        window.PumpEvents();
        touch(session->Input());
        session->Frame(kFrame);
        window.Present();
        // As in the timed frames: without it the warm-up queues frames the rasteriser has not
        // finished, and their cost spills into the first timed ones.
        glFinish();
        render->NoteFrameTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    void Step() {
        Step([](engine::Input&) {});
    }

    bool OpenWindow() { return testing_support::OpenDrawingWindow(window, "house bench", kWidth, kHeight, error); }

    bool Build() {
        if (!OpenWindow()) return false;
        dataDir = testing_support::FreshDataDir("house-bench");
        // Level 1 with the first-time guide already seen, so the briefing's info panel is all that
        // stands between loading and playing.
        testing_support::SaveLevelReached(dataDir, 1);
        session = std::make_unique<app::GameSession>(testing_support::DrawnSessionSettings(dataDir, window.DrawableSize()));
        render = std::make_unique<engine::RenderSystem>(session->World(), window);
        if (!render->IsReady()) return Fail("renderer: " + render->Error());
        if (g_RenderScale) render->SetRenderScale(*g_RenderScale);
        else render->SetAutoRenderScale(true);
        if (!session->LoadBase()) return Fail("the base scene does not load");
        engine::Scene* scene = session->Scenes().LoadScene("BabyHouseScene");
        if (!scene) return Fail("BabyHouseScene does not load");
        session->World().SetActiveScene(*scene);

        for (int i = 0; i < 40; ++i) Step();
        const std::optional<glm::vec2> go = session->Ui().ScreenCentreOf("HUD/InfoPanel/Box/Buttons/GoBtn");
        if (!go) return Fail("the info panel's Go button is not on screen after the briefing");
        Step([&](engine::Input& input) { input.TouchDown(0, *go); });
        Step([](engine::Input& input) { input.TouchUp(0); });
        // Long enough for every shader variant, mesh and glyph of the view to be made, and for the
        // automatic render scale to settle.
        for (int i = 0; i < 120; ++i) Step();
        return true;
    }

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }

    ~House() {
        // Scenes go while the renderer their components registered with is still there.
        if (session) session->World().DestroyAllScenes();
        render.reset();
        session.reset();
        std::error_code ec;
        if (!dataDir.empty()) fs::remove_all(dataDir, ec);
    }
};

House* g_House = nullptr;

// The whole frame: the world's frame (game logic, physics, animation, UI, the GL calls of the
// drawing step), presenting, and glFinish, so the software rasteriser's threads are done too.
void BM_HouseFrame(benchmark::State& state) {
    House& house = *g_House;
    using Clock = std::chrono::steady_clock;
    Clock::duration worldTime{}, presentTime{};
    uint64_t frames = 0, casters = 0, staticRedraws = 0;
    double scales = 0.0;
    const testing_support::CountAllocations counting;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        house.session->Input().BeginFrame();
        house.window.PumpEvents();
        house.session->Frame(kFrame);
        const Clock::time_point drawn = Clock::now();
        house.window.Present();
        glFinish();
        const Clock::time_point done = Clock::now();
        presentTime += done - drawn;
        worldTime += drawn - start;
        house.render->NoteFrameTime(std::chrono::duration<double>(done - start).count());
        const engine::RenderStats& frame = house.render->Stats();
        casters += static_cast<uint64_t>(frame.shadowCasters);
        staticRedraws += frame.staticShadowCasters > 0 ? 1u : 0u;
        scales += frame.renderScale;
        ++frames;
    }
    const long allocations = counting.NewCount();
    const engine::RenderStats& stats = house.render->Stats();
    const double n = frames ? static_cast<double>(frames) : 1.0;
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["world_frame_ms"] = ms(worldTime);
    state.counters["present_finish_ms"] = ms(presentTime);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["scene_calls"] = stats.sceneDrawCalls;
    state.counters["shadow_calls"] = stats.shadowDrawCalls;
    state.counters["particle_calls"] = stats.particleDrawCalls;
    state.counters["ui_calls"] = stats.uiDrawCalls;
    state.counters["objects_drawn"] = stats.objectsDrawn;
    state.counters["objects_culled"] = stats.objectsCulled;
    state.counters["triangles"] = stats.triangles;
    state.counters["shadow_casters"] = stats.shadowCasters;
    state.counters["shadow_casters_per_frame"] = static_cast<double>(casters) / n;
    state.counters["static_shadow_redraws"] = static_cast<double>(staticRedraws);
    state.counters["render_scale"] = scales / n;
    state.counters["shadow_texels_copied"] = stats.shadowTexelsCopied;
}

// A fixed count of frames (5 s of game time) keeps the mission's countdown far from its end.
BENCHMARK(BM_HouseFrame)->Iterations(300)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--render-scale=", 15) != 0) continue;
        const char* value = argv[i] + 15;
        if (std::strcmp(value, "auto") != 0) g_RenderScale = static_cast<float>(std::atof(value));
    }
    House house;
    if (!house.Build()) {
        std::fprintf(stderr, "house_bench: %s\n", house.error.c_str());
        return 1;
    }
    std::printf("GL: %s, drawable %d x %d\n", house.window.GlDescription().c_str(), house.window.DrawableSize().x,
                house.window.DrawableSize().y);
    g_House = &house;
    benchmark::RunSpecifiedBenchmarks();
    g_House = nullptr;
    benchmark::Shutdown();
    return 0;
}
