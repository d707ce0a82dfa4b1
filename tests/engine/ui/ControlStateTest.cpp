/*
 * Checks that a control's state shows in what is painted: a button's tint follows hovering,
 * pressing and interactability, and a toggle's graphic follows its value. Each check steps the
 * world after changing input or settings and then reads the painted quads, because the colours are
 * looked at as drawn and not as stored.
 */
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace ui_test;

namespace {

std::array<int, 4> PaintedColour(engine::UiSystem& ui, size_t index) {
    const auto quads = PaintedQuads(ui);
    // No painted byte can be -1, so a missing quad fails the colour comparison instead of reading
    // past the end.
    if (index >= quads.size()) return {-1, -1, -1, -1};
    const PaintedQuad& q = quads[index];
    return {q.r, q.g, q.b, q.a};
}

} // namespace

TEST(UiControlState, ButtonTintShowsNormalHighlightedPressedAndDisabled) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::Button& button = w.AddButton(canvas, "Button", At({100, 100}, {200, 200}), nullptr);
    // Half alpha shows that the tint multiplies the image's colour instead of replacing it: 0.5 x
    // 255 rounds to 128 in every state below.
    button.GetGameObject().GetComponent<engine::Image>()->color = {1, 1, 1, 0.5f};
    button.normalColor = {1, 1, 1, 1};
    button.highlightedColor = {1, 0, 0, 1};
    button.pressedColor = {0, 1, 0, 1};
    button.disabledColor = {0, 0, 1, 1};
    using C = std::array<int, 4>;

    w.Step();
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{255, 255, 255, 128}));
    w.Step([&] { w.input.SetMousePosition({150, 150}); });
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{255, 0, 0, 128})) << "hovered";
    w.Step([&] { w.input.SetMouseButton(0, true); });
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{0, 255, 0, 128})) << "pressed";
    w.Step([&] { w.input.SetMousePosition({900, 900}); });
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{255, 255, 255, 128})) << "held but dragged off";
    w.Step([&] { w.input.SetMousePosition({150, 150}); });
    w.Step([&] { w.input.SetMouseButton(0, false); });
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{255, 0, 0, 128})) << "released over it";
    // The mouse is still over the button, so this also shows that the disabled tint wins over the
    // highlighted one.
    canvas.AddComponent<engine::CanvasGroup>().interactable = false;
    w.Step();
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{0, 0, 255, 128})) << "its group took interaction away";
    // With no transition the image's own white is painted, although the button is still not
    // interactable.
    button.transition = engine::SelectableTransition::None;
    w.Step();
    EXPECT_EQ(PaintedColour(w.ui, 0), (C{255, 255, 255, 128}));
}

TEST(UiControlState, ToggleFlipsOnClickAndShowsItsGraphicOnlyWhileOn) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& box = w.AddPanel(canvas, "Sound", At({100, 100}, {100, 100}), {0, 0, 1, 1});
    engine::GameObject& check = w.AddPanel(box, "Check", At({10, 10}, {80, 80}), {0, 1, 0, 1});
    auto& toggle = box.AddComponent<engine::Toggle>();
    toggle.graphic.Reset(check.GetComponent<engine::Image>());
    int changes = 0;
    toggle.onValueChanged.AddListener([&] { ++changes; });

    w.Step();
    EXPECT_EQ(PaintedQuads(w.ui).size(), 2u);
    w.Tap({150, 150});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PaintedQuads(w.ui).size(), 1u) << "the check mark is hidden";
    // The check mark lies over the box and still takes the hit, so the next tap has to pass from
    // it up to the toggle on its parent.
    EXPECT_EQ(w.ui.Raycast({150, 150}), check.GetComponent<engine::Image>()) << "hidden by tint, still there";
    w.Tap({150, 150});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(changes, 2);
    // The silent setter turns the toggle off without a notification. The SetIsOn call after it
    // finds the value already false, so it does not notify either, and the count stays at 2.
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetIsOn(false);
    EXPECT_EQ(changes, 2);
    toggle.interactable = false;
    w.Tap({150, 150});
    EXPECT_FALSE(toggle.IsOn());
}
