// The scene loader: background loads with the progress bar, the splash at start, splash to menu on the
// shipped scenes, and the persistent loading overlay across scene changes.
#include "engine/ui/Image.h"
#include "game/scenes/CustomSceneManager.h"
#include "game/scenes/PrisitanceCanvas.h"
#include "tests/game/scenes/SceneFlowTestWorld.h"
#include <vector>

using namespace scenes_test;
using game::CustomSceneManager;

namespace {

/// Records every SceneLoaded while alive.
struct LoadedNames {
    std::vector<std::string> names;
    // Declared after names, so the list exists before the handler that writes to it. The handler
    // keeps this object's address, so leave the recorder where it was made: a copy would share the
    // id while the handler still wrote to the first one.
    int id = CustomSceneManager::OnSceneLoaded.Connect([this](const std::string& n) { names.push_back(n); });
    ~LoadedNames() { CustomSceneManager::OnSceneLoaded.Disconnect(id); }
};

struct LoaderWorld : BareWorld {
    CustomSceneManager* loader = nullptr;
    engine::Image* bar = nullptr;

    // Building the world runs the loader's first frame, so a test begins with the splash open and
    // currentScene set. The slider is assigned before that frame because the loader starts in it.
    explicit LoaderWorld(const std::string& name)
        : BareWorld(ScratchContent(name, {"splash", "Menu", "LevelSelection"})) {
        engine::GameObject& barObject = Object("Bar");
        bar = &barObject.AddComponent<engine::Image>();
        bar->SetFillAmount(0.25f);
        engine::GameObject& o = Object("SceneLoader");
        loader = &o.AddComponent<CustomSceneManager>();
        loader->slider = bar;
        Frame(); // the loader starts and opens the splash
    }
};

} // namespace

TEST(SceneFlowLoader, BarIsFullOnceTheDataIsLoaded) {
    struct Case {
        float progress, fill;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.45f, 0.5f}, Case{0.9f, 1.0f}, Case{0.95f, 1.0f}, Case{1.0f, 1.0f},
                         Case{-0.2f, 0.0f}})
        EXPECT_NEAR(CustomSceneManager::FillFor(c.progress), c.fill, 1e-5f) << "progress " << c.progress;
}

TEST(SceneFlowLoader, StartOpensTheSplashAtOnce) {
    LoaderWorld w("loader-start");
    EXPECT_EQ(CustomSceneManager::instance.Get(), w.loader);
    EXPECT_EQ(w.loader->currentScene, "splash");
    EXPECT_TRUE(w.scenes.IsLoaded("splash"));
    EXPECT_EQ(Problems(), "");
}

TEST(SceneFlowLoader, AScenePutOnTopBeforeTheLoaderStartsStandsInForTheSplash) {
    BareWorld w(ScratchContent("loader-chosen", {"splash", "Menu"}));
    // Loaded before the loader exists, so its start finds a scene already on top. The folder does
    // hold a splash, so its absence at the end is the loader's choice.
    ASSERT_TRUE(w.scenes.LoadScene("Menu"));
    auto& loader = w.Object("SceneLoader").AddComponent<CustomSceneManager>();
    w.Frame();
    EXPECT_EQ(loader.currentScene, "Menu");
    EXPECT_FALSE(w.scenes.IsLoaded("splash"));
}

TEST(SceneFlowLoader, BackgroundLoadFillsTheBarThenActivatesAndAnnounces) {
    LoaderWorld w("loader-async");
    LoadedNames loaded;
    w.loader->LoadSceneAsync("Menu");
    EXPECT_EQ(w.loader->currentScene, "Menu");
    ASSERT_TRUE(w.loader->async);

    std::vector<float> fills;
    float fillWhenAnnounced = -1.0f;
    // Reads the bar from inside the announcement. The loop below samples it only before a frame
    // and stops once the name has arrived, so the full bar of the last frame would go unseen. The
    // -1 remains if nothing is announced.
    const int id = CustomSceneManager::OnSceneLoaded.Connect([&](const std::string&) { fillWhenAnnounced = w.bar->FillAmount(); });
    for (int i = 0; i < 10 && loaded.names.empty(); ++i) {
        fills.push_back(w.bar->FillAmount());
        w.Frame();
    }
    CustomSceneManager::OnSceneLoaded.Disconnect(id);

    ASSERT_EQ(loaded.names, std::vector<std::string>{"Menu"});
    EXPECT_EQ(w.scenes.ActiveScene()->Name(), "Menu");
    EXPECT_FLOAT_EQ(fillWhenAnnounced, 1.0f);
    // The engine reports 0.5 once the file is read, then 0.9 with only activation left.
    EXPECT_NE(std::find_if(fills.begin(), fills.end(), [](float f) { return std::abs(f - 0.5f / 0.9f) < 1e-4f; }), fills.end())
        << "the bar never showed the half-way progress";
    // The first sample is left out: it is taken before any frame has run after the call and may
    // still show an earlier fill.
    EXPECT_TRUE(std::is_sorted(fills.begin() + 1, fills.end())) << "the bar went backwards";
    EXPECT_EQ(Problems(), "");
}

TEST(SceneFlowLoader, ASecondLoadWhileOneRunsAnnouncesEachSceneOnce) {
    LoaderWorld w("loader-two");
    LoadedNames loaded;
    w.loader->LoadSceneAsync("Menu");
    auto first = w.loader->async;
    w.Frame();
    // The second call replaces async and currentScene but does not cancel the first load: Menu
    // still finishes and is announced under its own name. Loading unloads nothing either, so both
    // scenes stay.
    w.loader->LoadSceneAsync("LevelSelection");
    EXPECT_EQ(w.loader->currentScene, "LevelSelection");
    EXPECT_NE(w.loader->async, first);
    w.RunFor(0.5);

    EXPECT_EQ(loaded.names, (std::vector<std::string>{"Menu", "LevelSelection"}));
    EXPECT_TRUE(w.scenes.IsLoaded("Menu"));
    EXPECT_TRUE(w.scenes.IsLoaded("LevelSelection"));
    EXPECT_EQ(w.scenes.ActiveScene()->Name(), "LevelSelection") << "the later load finished last";
}

TEST(SceneFlowLoader, AMissingSceneIsReportedAndTheLoaderGoesBackToTheMenu) {
    LoaderWorld w("loader-missing");
    w.RunFor(0.5);
    LoadedNames loaded;
    std::vector<std::string> failed;
    const int failedId = CustomSceneManager::OnSceneLoadFailed.Connect([&](const std::string& s) { failed.push_back(s); });
    // LoadSceneAsync leaves the old scene in place, so the test removes the splash itself. That
    // sets up the state in which a failed load has to fall back on the menu.
    w.scenes.UnloadScene(w.loader->currentScene);
    w.loader->LoadSceneAsync("NoSuchScene");
    w.RunFor(0.5);
    CustomSceneManager::OnSceneLoadFailed.Disconnect(failedId);
    EXPECT_EQ(failed, (std::vector<std::string>{"NoSuchScene"}));
    EXPECT_TRUE(engine::Log::Contains("Scene \"NoSuchScene\" could not be loaded"));
    // Only the base scene was left: the menu is loaded again rather than leaving a dead end.
    EXPECT_EQ(loaded.names, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(w.loader->currentScene, "Menu");
    ASSERT_TRUE(w.scenes.ActiveScene());
    EXPECT_EQ(w.scenes.ActiveScene()->Name(), "Menu");
}

TEST(SceneFlowLoader, AMenuThatCannotBeLoadedIsNotRetriedForEver) {
    // With no Menu in the folder, the fallback would ask for the very scene that failed. One
    // second is 60 frames, enough for repeated attempts to show up as more than one report.
    // BareWorld has cleared the history, so the count starts from zero.
    BareWorld w(ScratchContent("loader-no-menu", {"splash"}));
    auto& loader = w.Object("SceneLoader").AddComponent<CustomSceneManager>();
    w.Frame();
    loader.LoadSceneAsync("Menu");
    w.RunFor(1.0);
    int reports = 0;
    for (const auto& entry : engine::Log::History())
        if (entry.message.find("Scene \"Menu\" could not be loaded") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

// ---------------------------------------------------------------- the shipped scenes

TEST(SceneFlowShipped, BaseOpensTheSplashWhichGivesWayToTheMenuAfterFourSeconds) {
    GameRun run("flow-splash");
    ASSERT_TRUE(run.session.LoadBase());
    // Connected before the first frame, so it is listening while the splash opens. The list still
    // ends up with Menu alone: the scene opened at start is not announced through OnSceneLoaded.
    LoadedNames loaded;
    run.Frame();
    ASSERT_TRUE(run.Loaded("splash"));
    EXPECT_FALSE(run.Loaded("Menu"));

    run.RunFor(3.9);
    EXPECT_TRUE(run.Loaded("splash")) << "the splash left early";
    EXPECT_FALSE(run.Loaded("Menu"));
    // The wait ends at the first frame that has Menu loaded, so the next check shows the splash
    // already gone by the end of that frame.
    ASSERT_TRUE(run.RunFor(0.5, [&] { return run.Loaded("Menu"); })) << "no menu 4.4 s after the start";

    EXPECT_FALSE(run.Loaded("splash"));
    EXPECT_EQ(run.session.Scenes().ActiveScene()->Name(), "Menu");
    EXPECT_EQ(CustomSceneManager::instance->currentScene, "Menu");
    run.Frame(); // the load routine sees the finished load on its next step
    EXPECT_EQ(loaded.names, std::vector<std::string>{"Menu"});
    EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Purrvale Main Menu\""));
    EXPECT_EQ(Problems(), "");
}

TEST(SceneFlowShipped, SplashTimerRunsOnGameTime) {
    GameRun run("flow-splash-paused");
    ASSERT_TRUE(run.session.LoadBase());
    run.Frame();
    // At a thousandth of normal speed, 8 s of frames add 0.008 s of game time, far short of the
    // splash's four seconds.
    run.session.World().GetClock().SetTimeScale(0.001f);
    run.RunFor(8.0);
    EXPECT_TRUE(run.Loaded("splash"));
    EXPECT_FALSE(run.Loaded("Menu"));
}

TEST(SceneFlowOverlay, LevelEventShowsTheOverlayUntilTheNextSceneHasLoaded) {
    GameRun run("flow-overlay");
    ASSERT_TRUE(run.session.LoadBase());
    run.RunFor(4.5, [&] { return run.Loaded("Menu"); });
    ASSERT_TRUE(run.Loaded("Menu"));
    // The menu counts as loaded a frame before it is announced. Without this frame, the handler
    // connected below could catch Menu's announcement instead of the splash's.
    run.Frame();
    engine::GameObject* overlay = run.Find("PersistentCanvas/Loading");
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(game::PrisitanceCanvas::instance.Get());
    EXPECT_FALSE(overlay->ActiveSelf());

    // What a restart does: the old scene goes, the next one loads, the level event is raised.
    CustomSceneManager& loader = *CustomSceneManager::instance;
    // Must come before LoadSceneAsync, which overwrites currentScene at once; afterwards the name
    // would be that of the scene being loaded.
    run.session.Scenes().UnloadScene(loader.currentScene);
    loader.LoadSceneAsync("splash");
    game::PrisitanceCanvas::instance->OnLevelNext(3);
    EXPECT_TRUE(overlay->ActiveSelf());

    bool hiddenBeforeLoad = false;
    std::string loadedWhenHidden;
    const int id = CustomSceneManager::OnSceneLoaded.Connect([&](const std::string& n) { loadedWhenHidden = n; });
    for (int i = 0; i < 30 && loadedWhenHidden.empty(); ++i) {
        run.Frame();
        // Only frames before the announcement count, as the overlay may go in the same frame as
        // the announcement. After 30 frames, half a second, the loop gives up and the empty name
        // fails the check below.
        if (loadedWhenHidden.empty() && !overlay->ActiveSelf()) hiddenBeforeLoad = true;
    }
    CustomSceneManager::OnSceneLoaded.Disconnect(id);
    EXPECT_FALSE(hiddenBeforeLoad);
    EXPECT_EQ(loadedWhenHidden, "splash");
    EXPECT_FALSE(overlay->ActiveSelf()) << "hidden in the frame the scene finished loading";
}

TEST(SceneFlowOverlay, SplashToMenuNeverShowsTheOverlay) {
    GameRun run("flow-no-overlay");
    ASSERT_TRUE(run.session.LoadBase());
    run.Frame();
    engine::GameObject* overlay = run.Find("PersistentCanvas/Loading");
    ASSERT_TRUE(overlay);
    bool shown = false;
    run.RunFor(4.5, [&] {
        // Sampled before the return, so the frame in which the menu arrives is checked too; once
        // true, it stays true.
        shown = shown || overlay->ActiveSelf();
        return run.Loaded("Menu");
    });
    EXPECT_TRUE(run.Loaded("Menu"));
    EXPECT_FALSE(shown);
}

TEST(SceneFlowOverlay, EachLevelEventShowsIt) {
    GameRun run("flow-overlay-events");
    ASSERT_TRUE(run.session.LoadBase());
    run.Frame();
    game::PrisitanceCanvas* canvas = game::PrisitanceCanvas::instance.Get();
    ASSERT_TRUE(canvas);
    engine::GameObject* overlay = run.Find("PersistentCanvas/Loading");
    using Raise = void (game::PrisitanceCanvas::*)(int);
    for (Raise raise : {&game::PrisitanceCanvas::OnLevelStart, &game::PrisitanceCanvas::OnPetStoreStart,
                        &game::PrisitanceCanvas::OnLevelNext}) {
        // Called directly to hide the overlay, so each event has to show it itself and cannot pass
        // on what the previous one left.
        canvas->OnSceneLoaded("splash");
        ASSERT_FALSE(overlay->ActiveSelf());
        (canvas->*raise)(0);
        EXPECT_TRUE(overlay->ActiveSelf());
    }
}
