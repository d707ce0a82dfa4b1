#include "tests/engine/ui/UiTestWorld.h"
#include "tests/support/Probe.h"

using namespace ui_test;

TEST(UiPointerOver, AnswersPerFingerFromTheFramesPointerData) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    int clicks = 0;
    w.AddButton(canvas, "Button", At({100, 100}, {200, 200}), &clicks);
    // An image without a receiver is UI too; one that takes no raycasts is not.
    w.AddPanel(canvas, "Badge", At({1000, 100}, {100, 100}));
    w.AddPanel(canvas, "Glow", At({1500, 100}, {100, 100})).GetComponent<engine::Image>()->raycastTarget = false;

    // What game code sees during its per-frame step.
    std::vector<bool> seenByGame;
    auto& probe = w.world.BaseScene().CreateObject("Game").AddComponent<testing_support::Probe>();
    probe.onUpdate = [&](testing_support::Probe&) { seenByGame.push_back(w.ui.IsPointerOverUI(3)); };

    w.Step([&] {
        w.input.TouchDown(3, {150, 150});
        w.input.TouchDown(4, {700, 700});
        w.input.TouchDown(5, {1050, 150});
        w.input.TouchDown(6, {1550, 150});
    });
    EXPECT_TRUE(w.ui.IsPointerOverUI(3));
    EXPECT_FALSE(w.ui.IsPointerOverUI(4));
    EXPECT_TRUE(w.ui.IsPointerOverUI(5));
    EXPECT_FALSE(w.ui.IsPointerOverUI(6));
    EXPECT_FALSE(w.ui.IsPointerOverUI(0)) << "no such finger";
    EXPECT_FALSE(w.ui.IsPointerOverUI()) << "the mouse never moved";

    w.Step([&] {
        w.input.TouchMove(3, {700, 700});
        w.input.TouchMove(4, {150, 150});
    });
    EXPECT_FALSE(w.ui.IsPointerOverUI(3));
    EXPECT_TRUE(w.ui.IsPointerOverUI(4));

    w.Step([&] { w.input.TouchMove(3, {160, 160}); });
    w.Step();  // held still over the button
    EXPECT_TRUE(w.ui.IsPointerOverUI(3));
    w.Step([&] { w.input.TouchUp(3); });
    // The touch's data goes with its end, already in the frame it ends.
    EXPECT_FALSE(w.ui.IsPointerOverUI(3));
    EXPECT_EQ(seenByGame, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(clicks, 1);

    // UI that moves under a finger held still changes the answer.
    engine::UiRect::Of(*w.world.Find("Canvas/Button"))->SetAnchoredPosition({400, 400});
    w.Step();
    EXPECT_FALSE(w.ui.IsPointerOverUI(4));
}
