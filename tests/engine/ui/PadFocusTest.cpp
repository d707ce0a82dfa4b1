// The gamepad's focus over a canvas: where it starts, where pushes move it, what it skips, and what presses do.
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace ui_test;
using engine::Input;
using engine::InputDevice;
using engine::InputSource;

namespace {

// A menu of two rows on a 1920 x 1080 canvas, and things the focus must pass over:
//   Play (wide, top middle)
//   Left   Middle   Right        (a row under it)
//   Ghost: alpha 0 under a group; Quiet: navigation None; Covered: under a dialog's backdrop elsewhere.
struct Menu {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    int playClicks = 0, leftClicks = 0, backClicks = 0;
    engine::Button& play = w.AddButton(canvas, "Play", At({660, 700}, {600, 200}), &playClicks);
    engine::Button& left = w.AddButton(canvas, "Left", At({200, 300}, {300, 150}), &leftClicks);
    engine::Button& middle = w.AddButton(canvas, "Middle", At({810, 300}, {300, 150}), nullptr);
    engine::Button& right = w.AddButton(canvas, "Right", At({1420, 300}, {300, 150}), nullptr);
    engine::Button& quiet = w.AddButton(canvas, "Quiet", At({1420, 800}, {200, 200}), nullptr);
    engine::GameObject& faded = w.AddElement(canvas, "Faded", At({0, 0}, {1920, 1080}));
    engine::Button& ghost = w.AddButton(faded, "Ghost", At({810, 50}, {300, 150}), nullptr);
    engine::Button& back = w.AddButton(canvas, "Back", At({40, 900}, {150, 150}), &backClicks);

    Menu() {
        quiet.navigation = engine::SelectableNavigation::None;
        faded.AddComponent<engine::CanvasGroup>().alpha = 0.0f;
        back.navigation = engine::SelectableNavigation::None;
        back.padButtons = {"Cancel"};
    }

    void Push(float x, float y) {
        w.Step([&] {
            w.input.SetAxis(Input::HorizontalAxis, InputSource::Gamepad, x);
            w.input.SetAxis(Input::VerticalAxis, InputSource::Gamepad, y);
            w.input.NoteDevice(InputDevice::Gamepad);
        });
        w.Step([&] {
            w.input.SetAxis(Input::HorizontalAxis, InputSource::Gamepad, 0.0f);
            w.input.SetAxis(Input::VerticalAxis, InputSource::Gamepad, 0.0f);
        });
    }
    void Press(engine::ButtonId button) {
        w.Step([&] {
            w.input.SetButton(button, InputSource::Gamepad, true);
            w.input.NoteDevice(InputDevice::Gamepad);
        });
        w.Step([&] { w.input.SetButton(button, InputSource::Gamepad, false); });
    }
    std::string FocusName() const {
        const engine::Selectable* f = w.ui.Focused();
        return f ? f->GetGameObject().Name() : "(none)";
    }
};

} // namespace

TEST(PadFocus, ShowsOnlyWhileThePadIsTheLastDeviceAndStartsTopLeft) {
    Menu m;
    m.w.Step();
    EXPECT_EQ(m.FocusName(), "(none)") << "no pad used yet";
    m.Push(0, -1);
    EXPECT_EQ(m.FocusName(), "Play") << "the push that brings the focus up only shows it";
    EXPECT_TRUE(m.play.IsFocused());
    m.w.Step([&] { m.w.input.TouchDown(0, {5, 5}); });
    EXPECT_EQ(m.FocusName(), "(none)") << "a touch hides the focus";
    EXPECT_FALSE(m.play.IsFocused());
    m.Push(0, -1);
    EXPECT_EQ(m.FocusName(), "Play") << "back with the pad, from the top";
    m.Push(0, -1);
    EXPECT_EQ(m.FocusName(), "Middle");
}

TEST(PadFocus, PushesMoveToTheNearestControlThatWay) {
    struct Case {
        glm::vec2 push;
        const char* expected;
    };
    // One path through the menu; each push starts where the previous one ended.
    const Case path[] = {
        {{0, -1}, "Middle"},    // straight down from Play
        {{-1, 0}, "Left"},
        {{-1, 0}, "Left"},      // nothing further left: stays
        {{0, 1}, "Play"},
        {{1, 0}, "Right"},      // Quiet is nearer that way but not navigable; Right lies right and below
        {{0, -1}, "Right"},     // Ghost below is faded out
        {{-1, 0}, "Middle"},
        {{0.3f, -0.2f}, "Middle"},  // under the threshold
        {{0.2f, 0.9f}, "Play"},     // mostly up
    };
    Menu m;
    m.w.Step([&] { m.w.input.NoteDevice(InputDevice::Gamepad); });
    for (const Case& c : path) {
        m.Push(c.push.x, c.push.y);
        EXPECT_EQ(m.FocusName(), c.expected) << "push " << c.push.x << ", " << c.push.y;
    }
}

TEST(PadFocus, HoldingRepeatsAfterADelayInRealTime) {
    Menu m;
    m.w.Step([&] { m.w.input.NoteDevice(InputDevice::Gamepad); });
    m.Push(0, -1);
    m.Push(-1, 0);
    ASSERT_EQ(m.FocusName(), "Left");
    // Paused game: the repeat still comes, by the real clock.
    m.w.world.GetClock().SetTimeScale(0.0f);
    m.w.input.SetAxis(Input::HorizontalAxis, InputSource::Gamepad, 1.0f);
    m.w.Step();
    EXPECT_EQ(m.FocusName(), "Middle") << "the first frame of a push moves";
    const int delayFrames = static_cast<int>(engine::UiSystem::kRepeatDelay / kStep) - 1;
    for (int i = 0; i < delayFrames; ++i) m.w.Step();
    EXPECT_EQ(m.FocusName(), "Middle") << "held, but the repeat delay has not passed";
    for (int i = 0; i < 3; ++i) m.w.Step();
    EXPECT_EQ(m.FocusName(), "Right");
}

TEST(PadFocus, SubmitClicksTheFocusButNotOnTheFrameItAppears) {
    Menu m;
    // The press that makes the pad the last device is the one a panel may have opened with.
    m.w.Step([&] {
        m.w.input.SetButton(Input::SubmitButton, InputSource::Gamepad, true);
        m.w.input.NoteDevice(InputDevice::Gamepad);
    });
    m.w.Step([&] { m.w.input.SetButton(Input::SubmitButton, InputSource::Gamepad, false); });
    EXPECT_EQ(m.playClicks, 0);
    m.Press(Input::SubmitButton);
    EXPECT_EQ(m.playClicks, 1);
    // The keyboard's Submit (Return) is not the pad's.
    m.w.Step([&] { m.w.input.SetKey(engine::KeyCode::Return, true); });
    m.w.Step([&] { m.w.input.SetKey(engine::KeyCode::Return, false); });
    EXPECT_EQ(m.playClicks, 1);
}

TEST(PadFocus, APadButtonPressesTheControlThatNamesItWhileReachable) {
    Menu m;
    m.Press(Input::CancelButton);
    EXPECT_EQ(m.backClicks, 1);
    EXPECT_EQ(m.playClicks, 0) << "the focus is not pressed too";
    // The Escape key is the keyboard's Cancel; it stays the back key's own.
    m.w.Step([&] { m.w.input.SetKey(engine::KeyCode::Escape, true); });
    m.w.Step([&] { m.w.input.SetKey(engine::KeyCode::Escape, false); });
    EXPECT_EQ(m.backClicks, 1);

    // A dialog's backdrop over the whole screen: Back and the menu are out of reach.
    engine::GameObject& dialog = m.w.AddCanvas("Dialog", 5);
    m.w.AddPanel(dialog, "Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, engine::Color{0, 0, 0, 0.5f});
    int okClicks = 0;
    m.w.AddButton(dialog, "Ok", At({800, 400}, {320, 160}), &okClicks);
    m.Press(Input::CancelButton);
    EXPECT_EQ(m.backClicks, 1);
    m.w.Step();
    EXPECT_EQ(m.FocusName(), "Ok") << "the focus moves into the dialog";
    m.Push(0, 1);
    EXPECT_EQ(m.FocusName(), "Ok") << "and stays in it";
    m.Press(Input::SubmitButton);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(m.playClicks, 0);
}

TEST(PadFocus, ASliderTakesPushesAlongItselfAndLetsTheOthersMoveOn) {
    Menu m;
    engine::GameObject& volume = m.w.AddPanel(m.canvas, "Volume", At({660, 500}, {600, 80}));
    auto& slider = volume.AddComponent<engine::Slider>();
    slider.SetValue(0.5f);
    m.w.Step([&] { m.w.input.NoteDevice(InputDevice::Gamepad); });
    m.Push(0, -1);
    ASSERT_EQ(m.FocusName(), "Volume");
    m.Push(1, 0);
    EXPECT_NEAR(slider.Value(), 0.6f, 1e-5f);
    m.Push(-1, 0);
    m.Push(-1, 0);
    EXPECT_NEAR(slider.Value(), 0.4f, 1e-5f);
    EXPECT_EQ(m.FocusName(), "Volume");
    m.Push(0, -1);
    EXPECT_EQ(m.FocusName(), "Middle");
}

TEST(PadFocus, TheRingIsDrawnAroundTheFocusOnTopOfEverything) {
    Menu m;
    const size_t before = PaintedQuads(m.w.ui).size();
    m.w.Step([&] { m.w.input.NoteDevice(InputDevice::Gamepad); });
    const std::vector<PaintedQuad> quads = PaintedQuads(m.w.ui);
    ASSERT_EQ(quads.size(), before + 8) << "two rings of four bars";
    const engine::Rect play = engine::UiRect::Of(m.play.GetGameObject())->ScreenRect();
    for (size_t i = before; i < quads.size(); ++i) {
        const engine::Rect& bar = quads[i].rect;
        const bool outside = bar.Right() <= play.Left() + 0.5f || bar.Left() >= play.Right() - 0.5f ||
                             bar.Top() <= play.Bottom() + 0.5f || bar.Bottom() >= play.Top() - 0.5f;
        EXPECT_TRUE(outside) << "a bar of the ring covers the button itself";
        EXPECT_LT(bar.Left(), play.Right() + 60.0f);
        EXPECT_GT(bar.Right(), play.Left() - 60.0f);
    }
    // Light band inside a dark one.
    EXPECT_EQ(quads.back().r, 255);
    EXPECT_LT(quads[before].r, 100);
}
