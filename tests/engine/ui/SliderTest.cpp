/*
 * Checks how a slider limits and rounds its value, when it notifies, and how the value is tied to
 * the pointer, the fill and the handle. SliderRig builds a slider in code at known pixels and
 * counts its notifications in one counter, which the tests reset before the part they measure. The
 * setters are driven one after another from a table, a second slider comes from scene JSON, and
 * the last test presses and drags with a finger through whole frames.
 */
#include "engine/data/SceneLoader.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestWorld.h"
#include <functional>
#include <nlohmann/json.hpp>

using namespace ui_test;
using engine::Slider;
using engine::UiRect;

namespace {

// A slider along x from 200 to 1000 (a fill area and a handle area with the same span).
struct SliderRig {
    // Members are built from top to bottom and the references point at objects living in this
    // world, so it must stay first and parents must come before their children.
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& root = w.AddPanel(canvas, "Slider", At({200, 500}, {800, 40}));
    Slider& slider = root.AddComponent<Slider>();
    engine::GameObject& fillArea = w.AddElement(root, "FillArea", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    engine::GameObject& fill = w.AddPanel(fillArea, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    engine::GameObject& handleArea = w.AddElement(root, "HandleArea", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Both x anchors are equal, so the width is just the 30 of the size, centred on the anchor:
    // moving the anchor moves the handle's middle.
    engine::GameObject& handle = w.AddPanel(handleArea, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {30, 0}});
    int changes = 0;

    SliderRig() {
        slider.fillRect.Reset(UiRect::Of(fill));
        slider.handleRect.Reset(UiRect::Of(handle));
        // The listener captures this, so the rig must stay where it was built.
        slider.onValueChanged.AddListener([this] { ++changes; });
    }
};

} // namespace

TEST(UiSlider, ValueIsClampedAndRoundedAndNotifiesOnlyWhenItChanges) {
    struct Step {
        const char* what;
        std::function<void(Slider&)> act;
        float value;
        int changes;  // total so far
    };
    // The rows share one slider: each starts from the value, limits and rounding the row before
    // left, so inserting or moving one shifts the totals after it. In the last row the limits are
    // 4.5 and 5, so a normalized 0.5 gives 4.5 + 0.5 * 0.5 = 4.75.
    const Step steps[] = {
        {"rounds", [](Slider& s) { s.SetValue(3.4f); }, 3.0f, 1},
        {"rounds to the same", [](Slider& s) { s.SetValue(3.2f); }, 3.0f, 1},
        {"half to even", [](Slider& s) { s.SetValue(2.5f); }, 2.0f, 2},
        {"clamped to max", [](Slider& s) { s.SetValue(12.0f); }, 10.0f, 3},
        {"clamped to max again", [](Slider& s) { s.SetValue(99.0f); }, 10.0f, 3},
        {"clamped to min", [](Slider& s) { s.SetValue(-1.0f); }, 0.0f, 4},
        {"without notify", [](Slider& s) { s.SetValueWithoutNotify(7.0f); }, 7.0f, 4},
        {"same value after a silent set", [](Slider& s) { s.SetValue(7.0f); }, 7.0f, 4},
        {"lower max pulls the value", [](Slider& s) { s.SetMaxValue(5.0f); }, 5.0f, 5},
        {"fractions once whole numbers are off", [](Slider& s) { s.SetWholeNumbers(false); s.SetValue(4.25f); }, 4.25f, 6},
        {"higher min pushes the value", [](Slider& s) { s.SetMinValue(4.5f); }, 4.5f, 7},
        {"normalized", [](Slider& s) { s.SetNormalizedValue(0.5f); }, 4.75f, 8},
    };
    SliderRig rig;
    rig.slider.SetMaxValue(10.0f);
    rig.slider.SetWholeNumbers(true);
    // Setting the range may already have notified, so counting starts after it.
    rig.changes = 0;
    for (const Step& step : steps) {
        step.act(rig.slider);
        EXPECT_FLOAT_EQ(rig.slider.Value(), step.value) << step.what;
        EXPECT_EQ(rig.changes, step.changes) << step.what;
    }
}

TEST(UiSlider, SceneValueOutsideTheRangeReadsClampedAndShowsInTheFill) {
    UiWorld w;
    nlohmann::json doc;
    std::string error;
    ASSERT_TRUE(engine::ParseJsonText(R"({"objects": [{"name": "Canvas", "components": [{"type": "UiRect"}, {"type": "Canvas"}],
      "children": [{"name": "Volume", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 15, "wholeNumbers": true, "fillRect": "@Canvas/Volume/Fill"}}],
        "children": [{"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image"}]}]}]}]})",
                                      "scenes/Settings.json", doc, error)) << error;
    engine::SceneLoader loader{engine::ContentPaths{}};
    engine::Scene& scene = w.world.CreateScene("Settings");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "scenes/Settings.json", scene, nullptr, errors)) << errors[0];
    w.world.Activate(scene);
    Slider* slider = w.world.Find("Canvas/Volume")->GetComponent<Slider>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->Value(), 10.0f);
    int changes = 0;
    slider->onValueChanged.AddListener([&] { ++changes; });
    slider->SetValue(10.0f);
    EXPECT_EQ(changes, 0) << "the stored value already is 10";
    slider->SetValue(2.0f);
    EXPECT_EQ(changes, 1);
    // 2 in a range of 0 to 10 is 0.2. No frame runs after the set, so the fill has to follow
    // without one.
    EXPECT_FLOAT_EQ(UiRect::Of(*w.world.Find("Canvas/Volume/Fill"))->AnchorMax().x, 0.2f);
}

TEST(UiSlider, PressingAndDraggingSetTheValueFromThePointer) {
    SliderRig rig;
    rig.slider.SetMaxValue(100.0f);
    rig.changes = 0;
    // The bar runs from x 200 to 1000, so a press at 400 is (400 - 200) / 800 = 0.25 of the range.
    rig.w.Step([&] { rig.w.input.TouchDown(0, {400, 520}); });
    EXPECT_FLOAT_EQ(rig.slider.Value(), 25.0f);
    rig.w.Step([&] { rig.w.input.TouchMove(0, {800, 600}); });  // off the bar vertically: still dragging
    EXPECT_FLOAT_EQ(rig.slider.Value(), 75.0f);
    // Past the bar's end at x 1000, so the value stops at the maximum.
    rig.w.Step([&] { rig.w.input.TouchMove(0, {1500, 520}); });
    EXPECT_FLOAT_EQ(rig.slider.Value(), 100.0f);
    rig.w.Step([&] { rig.w.input.TouchUp(0); });
    // One change for the press and one for each move; lifting the finger adds none.
    EXPECT_EQ(rig.changes, 3);
    // The fill spans the value; the handle sits at it.
    rig.w.Step();
    EXPECT_FLOAT_EQ(UiRect::Of(rig.fill)->AnchorMax().x, 1.0f);
    // At the maximum the handle's middle is at x 1000, so its 30 pixels start at 985.
    ExpectRect(UiRect::Of(rig.handle)->ScreenRect(), {985, 500, 30, 40});

    rig.slider.SetValue(50.0f);
    ExpectRect(UiRect::Of(rig.fill)->ScreenRect(), {200, 500, 400, 40});

    // Not interactable: presses and drags change nothing.
    rig.slider.interactable = false;
    rig.changes = 0;
    // If they counted, x 300 would give 12.5 and x 900 would give 87.5.
    rig.w.Step([&] { rig.w.input.TouchDown(0, {300, 520}); });
    rig.w.Step([&] { rig.w.input.TouchMove(0, {900, 520}); });
    rig.w.Step([&] { rig.w.input.TouchUp(0); });
    EXPECT_EQ(rig.changes, 0);
    EXPECT_FLOAT_EQ(rig.slider.Value(), 50.0f);
}
