// The screen fader's timings and start-up contract, the cover timers, and the run-long helpers.
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/scenes/DOYU.h"
#include "game/scenes/DOYU1.h"
#include "game/scenes/Fading.h"
#include "game/scenes/ShopLoading.h"
#include "game/scenes/fader.h"
#include "game/scenes/load.h"
#include "tests/game/scenes/SceneFlowTestWorld.h"
#include <memory>

using namespace scenes_test;
using game::Fading;
using game::FadingMode;

namespace {

// Steps small worlds through simulated frames of kStep seconds and checks state shortly before and
// after each expected deadline. The fade tests build a FadeWorld, start a fade directly or through
// start-up, then read the cover's alpha, its active flag and the count of finished fades. The
// later tests use a BareWorld with one helper component on an object, or a scene file written to a
// scratch folder. Deadlines are bracketed rather than hit exactly, so a frame of rounding either
// way does not matter.
constexpr double kStep = 0.02;

// A world with one Fading wired to a hidden cover. The raw pointers do not own anything: the cover
// and the fader belong to their game objects and live as long as the world.
struct FadeWorld : BareWorld {
    engine::CanvasGroup* cover = nullptr;
    Fading* fading = nullptr;
    int ends = 0;

    // The optional manager is created before the fader, and the fader's fields are filled in
    // before Attach hands it over, so its start-up already sees the chosen flags, cover and
    // listener. The listener captures this, so a FadeWorld must stay where it was built.
    explicit FadeWorld(bool initFromGameManager = false, bool fadeOutOnLoad = false, bool withManager = false)
        : BareWorld(ScratchContent("fader", {})) {
        if (withManager) Object("GameManager").AddComponent<game::GameManager>();
        engine::GameObject& coverObject = Object("Cover");
        coverObject.SetActive(false);
        cover = &coverObject.AddComponent<engine::CanvasGroup>();
        auto component = std::make_unique<Fading>();
        component->InitFromGameManager = initFromGameManager;
        component->FadeOutOnLoad = fadeOutOnLoad;
        component->Fader = cover;
        component->OnFadeEnd.AddListener([this] { ++ends; });
        fading = static_cast<Fading*>(&Object("Fading").Attach(std::move(component)));
    }
    bool Covering() const { return cover->GetGameObject().ActiveSelf(); }
};

} // namespace

TEST(FaderFade, FadeOutShowsTheCoverForTheWaitThenFadesAtItsSpeed) {
    FadeWorld w;
    // The second argument is the speed in alpha per second, the third the wait in seconds: opaque
    // until t = 1, clear at t = 2.
    w.fading->DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
    EXPECT_TRUE(w.Covering());
    EXPECT_TRUE(w.cover->blocksRaycasts);

    w.RunFor(0.96, kStep);
    EXPECT_FLOAT_EQ(w.cover->alpha, 1.0f) << "still waiting";
    w.RunFor(0.54, kStep); // t = 1.5
    EXPECT_NEAR(w.cover->alpha, 0.5f, 0.05f);
    EXPECT_TRUE(w.Covering());
    // At t = 1.86 alpha should be about 0.14, so the cover must still be on and the end event not
    // yet raised.
    w.RunFor(0.36, kStep); // t = 1.86
    EXPECT_TRUE(w.Covering());
    EXPECT_EQ(w.ends, 0);
    w.RunFor(0.3, kStep);
    EXPECT_FALSE(w.Covering());
    EXPECT_FLOAT_EQ(w.cover->alpha, 0.0f);
    EXPECT_FALSE(w.cover->blocksRaycasts);
    EXPECT_EQ(w.ends, 1);
    w.RunFor(2.0, kStep);
    EXPECT_EQ(w.ends, 1) << "OnFadeEnd fires once";
}

TEST(FaderFade, FadeInStartsClearAndSwitchesOffWhenOpaque) {
    FadeWorld w;
    // Called without arguments, this fades in with a one-second wait and a speed of 1, as the
    // timings below show.
    w.fading->DoFadingDo();
    EXPECT_TRUE(w.Covering());
    EXPECT_FLOAT_EQ(w.cover->alpha, 0.0f);
    w.RunFor(0.96, kStep);
    EXPECT_FLOAT_EQ(w.cover->alpha, 0.0f);
    w.RunFor(0.54, kStep);
    EXPECT_NEAR(w.cover->alpha, 0.5f, 0.05f);
    bool sawOpaqueWhileOn = false;
    // At most 40 frames, 0.8 s, carry the clock from 1.5 to 2.3, past the expected end at 2.0. The
    // loop stops at the first frame that finds the cover off, and the limit keeps a stuck fade
    // from hanging the test.
    for (int i = 0; i < 40 && w.Covering(); ++i) {
        w.Frame(kStep);
        if (w.Covering() && w.cover->alpha >= 1.0f) sawOpaqueWhileOn = true;
    }
    EXPECT_FALSE(w.Covering());
    EXPECT_FALSE(sawOpaqueWhileOn) << "the cover is switched off the moment it is opaque";
    EXPECT_FLOAT_EQ(w.cover->alpha, 1.0f);
    EXPECT_EQ(w.ends, 1);
}

TEST(FaderFade, ANewFadeStopsTheRunningOneAndStartsOver) {
    FadeWorld w;
    w.fading->DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
    w.RunFor(1.5, kStep);
    ASSERT_NEAR(w.cover->alpha, 0.5f, 0.05f);
    // Interrupts a half-finished fade-out with the opposite mode, so a leftover first fade would
    // show up as alpha above zero during the new wait, or as a second end event.
    w.fading->DoFading(FadingMode::FadeIn, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(w.cover->alpha, 0.0f);
    w.RunFor(0.46, kStep);
    EXPECT_FLOAT_EQ(w.cover->alpha, 0.0f) << "the first fade is not still running";
    w.RunFor(0.3, kStep); // 0.26 s of fading at 2 per second
    EXPECT_NEAR(w.cover->alpha, 0.5f, 0.06f);
    w.RunFor(1.0, kStep);
    EXPECT_FALSE(w.Covering());
    EXPECT_FLOAT_EQ(w.cover->alpha, 1.0f);
    EXPECT_EQ(w.ends, 1) << "only the fade that finished";
}

TEST(FaderFade, WaitRunsOnGameTime) {
    FadeWorld w;
    // Five seconds of frames are only 0.005 s of game time here, far short of the one-second wait.
    // A fade on unscaled time would have finished after two.
    w.world.GetClock().SetTimeScale(0.001f);
    w.fading->DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
    w.RunFor(5.0, kStep);
    EXPECT_FLOAT_EQ(w.cover->alpha, 1.0f);
    EXPECT_TRUE(w.Covering());
}

TEST(FaderInit, FadeOutOnLoadRunsOnceFromTheGameManagerOrTheStartStep) {
    struct Case {
        bool initFromGameManager, fadeOutOnLoad, withManager;
        int fades;
        bool warns;
    };
    const Case cases[] = {
        {true, true, true, 1, false},   // the game manager's initialisation runs it
        {true, false, true, 0, false},
        {false, true, false, 1, false}, // the start step runs it
        {false, true, true, 1, false},  // not also from the manager
        {true, true, false, 0, true},   // nobody to initialise it
        {false, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "InitFromGameManager " << c.initFromGameManager << ", FadeOutOnLoad "
                                        << c.fadeOutOnLoad << ", game manager " << c.withManager);
        FadeWorld w(c.initFromGameManager, c.fadeOutOnLoad, c.withManager);
        // One frame is enough for either route to start the fade, and a fade-out shows its cover
        // at once, so Covering tells whether one began.
        w.Frame(kStep);
        EXPECT_EQ(w.Covering(), c.fades == 1);
        if (c.fades) { EXPECT_FLOAT_EQ(w.cover->alpha, 1.0f); }
        w.RunFor(3.0, kStep);
        EXPECT_EQ(w.ends, c.fades);
        // The last row expects no warning right after a row that warns, so the count has to start
        // afresh with each world.
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning) > 0, c.warns) << Problems();
    }
}

TEST(FaderInit, InstanceIsTheFirstFaderOrFoundInTheScenes) {
    FadeWorld w;
    EXPECT_EQ(Fading::Instance(), w.fading);
    auto second = std::make_unique<Fading>();
    second->InitFromGameManager = false;
    w.Object("Second").Attach(std::move(second));
    EXPECT_EQ(Fading::Instance(), w.fading) << "the first one wins";
    // Emptying the static forces a lookup while two faders exist, and it must still return the
    // first.
    Fading::_Instance = nullptr;
    EXPECT_EQ(Fading::Instance(), w.fading) << "looked up again when empty";
}

// ---------------------------------------------------------------- cover timers

TEST(FaderCovers, LoadHidesThreeSecondsAfterItsFirstStartOnly) {
    BareWorld w(ScratchContent("cover-load", {}));
    engine::GameObject& cover = w.Object("Cover");
    cover.AddComponent<game::load>();
    w.RunFor(2.9, kStep);
    EXPECT_TRUE(cover.ActiveSelf());
    w.RunFor(0.2, kStep);
    EXPECT_FALSE(cover.ActiveSelf());
    // Four seconds is longer than the timer, so a timer that restarted on enabling would hide the
    // cover again.
    cover.SetActive(true);
    w.RunFor(4.0, kStep);
    EXPECT_TRUE(cover.ActiveSelf()) << "enabled again, it stays";
}

TEST(FaderCovers, ShopLoadingHidesThreeSecondsAfterEveryShowing) {
    BareWorld w(ScratchContent("cover-shop", {}));
    engine::GameObject& cover = w.Object("Cover");
    cover.AddComponent<game::ShopLoading>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.RunFor(2.9, kStep);
        EXPECT_TRUE(cover.ActiveSelf());
        w.RunFor(0.2, kStep);
        EXPECT_FALSE(cover.ActiveSelf());
        // Showing the cover again starts the next round's three seconds; nothing else is reset
        // between rounds.
        cover.SetActive(true);
    }
}

TEST(FaderCovers, TimersStretchWithTheTimeScale) {
    BareWorld w(ScratchContent("cover-slow", {}));
    w.world.GetClock().SetTimeScale(0.001f);
    engine::GameObject& shop = w.Object("Shop");
    shop.AddComponent<game::ShopLoading>();
    engine::GameObject& first = w.Object("First");
    first.AddComponent<game::load>();
    // Ten seconds at this scale are 0.01 s of game time, so neither three-second timer may run
    // out.
    w.RunFor(10.0, kStep);
    EXPECT_TRUE(shop.ActiveSelf());
    EXPECT_TRUE(first.ActiveSelf());
}

TEST(FaderCovers, FaderClearsItsGroupOnEveryShowing) {
    BareWorld w(ScratchContent("cover-fader", {}));
    engine::GameObject& o = w.Object("Panel");
    auto& group = o.AddComponent<engine::CanvasGroup>();
    o.AddComponent<game::fader>();
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    group.alpha = 1.0f;
    // No frame runs in this test, so the group has to be cleared within the SetActive call itself.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
}

// ---------------------------------------------------------------- run-long helpers

TEST(FaderKeepers, DoyuMovesItsObjectIntoTheBaseSceneSoItOutlivesItsScene) {
    fs::path content = ScratchContent("doyu", {});
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scene is loaded.
    std::ofstream(content / "scenes" / "Promo.json")
        << R"({"objects": [{"name": "Keeper", "components": [{"type": "DOYU"}], "children": [{"name": "Inside"}]},
                           {"name": "Other"}]})";
    BareWorld w(content);
    ASSERT_TRUE(w.scenes.LoadScene("Promo"));
    w.scenes.SetActiveScene("Promo");
    // The keeper needs this frame to move to the base scene before Promo is unloaded.
    w.Frame();
    w.scenes.UnloadScene("Promo");
    w.Frame();
    EXPECT_FALSE(w.scenes.IsLoaded("Promo"));
    EXPECT_FALSE(w.world.Find("Other"));
    // Finding the child by its path shows that the whole subtree moved, not just the object
    // carrying the component.
    ASSERT_TRUE(w.world.Find("Keeper/Inside"));
    EXPECT_EQ(&w.world.Find("Keeper")->GetScene(), &w.world.BaseScene());
}

TEST(FaderKeepers, DoyuRaisesTheCanvasOnlyWhileTheBaseSceneIsTheLastLoaded) {
    for (bool baseActive : {true, false}) {
        SCOPED_TRACE(baseActive);
        fs::path content = ScratchContent("doyu-canvas", {});
        std::ofstream(content / "scenes" / "Top.json") << R"({"objects": [{"name": "Keeper", "components": [{"type": "DOYU"}]}]})";
        BareWorld w(content);
        engine::UiSystem ui(w.world);
        auto& canvas = w.Object("Canvas").AddComponent<engine::Canvas>();
        engine::Scene* top = w.scenes.LoadScene("Top");
        ASSERT_TRUE(top);
        // Top is loaded in both passes; only the active scene differs, and that decides whether
        // the canvas is raised.
        if (!baseActive) w.world.SetActiveScene(*top);
        w.Frame();
        EXPECT_EQ(canvas.sortingOrder, baseActive ? game::DOYU::kCanvasSortingOrder : 0);
        // ui is declared after w and so is destroyed first. Clearing the scenes here removes the
        // canvas while ui still exists.
        w.world.DestroyAllScenes();
    }
}

TEST(FaderKeepers, Doyu1RefreshesTheMoreGamesPageEverySixSeconds) {
    BareWorld w(ScratchContent("doyu1", {}));
    auto& refresher = w.Object("Promo").AddComponent<game::DOYU1>();
    // Checked at 5.9, 6.1 and 12.1 s: nothing is refreshed at the start, and the timer repeats
    // after its first run.
    w.RunFor(5.9, kStep);
    EXPECT_EQ(refresher.RefreshCount(), 0);
    w.RunFor(0.2, kStep);
    EXPECT_EQ(refresher.RefreshCount(), 1);
    w.RunFor(6.0, kStep);
    EXPECT_EQ(refresher.RefreshCount(), 2);
}
