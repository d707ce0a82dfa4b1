// Steady UI frames must not touch the heap: pointers held, dragged and tapped, controls refreshed, a paint.
#include "engine/render/Font.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiInputButton.h"
#include "tests/engine/ui/UiTestWorld.h"
#include "tests/support/AllocationCounter.h"
#include <cmath>

using namespace ui_test;

// Finger 0 circles on the joystick, finger 1 holds the jump button, finger 2 taps the lower row of
// buttons and the mouse passes over the upper row. The slider and the filled image get new values
// from code each frame.
TEST(UiAllocation, SteadyFramesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Hud");
    // Centred on (250, 250), which is where finger 0 lands.
    engine::GameObject& pad = w.AddPanel(canvas, "Pad", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {250, 250}, {300, 300}});
    engine::GameObject& knob = w.AddPanel(pad, "Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    pad.AddComponent<engine::Joystick>().handle.Reset(engine::UiRect::Of(knob));
    w.AddPanel(canvas, "Jump", At({1600, 100}, {200, 200})).AddComponent<engine::UiInputButton>();
    engine::GameObject& menu = w.AddElement(canvas, "Menu", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    menu.AddComponent<engine::CanvasGroup>().alpha = 0.8f;
    int clicks = 0;
    for (int i = 0; i < 20; ++i) {
        // Two rows of ten, 60 apart and 50 wide, so column k has its centre at x = 625 + 60 * k,
        // at y 525 in the lower row and 585 in the upper. The pointer positions in play rely on
        // these numbers.
        engine::Button& b = w.AddButton(menu, "B" + std::to_string(i), At({600.0f + 60.0f * (i % 10), 500.0f + 60.0f * (i / 10)}, {50, 50}), &clicks);
        engine::GameObject& label = w.AddElement(b.GetGameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        label.AddComponent<engine::Text>().text = "Level " + std::to_string(i);
    }
    engine::GameObject& bar = w.AddPanel(canvas, "Bar", At({600, 900}, {600, 40}));
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.fillRect.Reset(engine::UiRect::Of(w.AddPanel(bar, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})));
    w.AddPanel(canvas, "Sound", At({1300, 900}, {80, 80})).AddComponent<engine::Toggle>();
    auto* timer = w.AddPanel(canvas, "Timer", At({100, 900}, {120, 120})).GetComponent<engine::Image>();
    timer->type = engine::ImageType::Filled;

    // One list serves every frame and is cleared rather than rebuilt, so it can keep its buffers.
    engine::UiDrawList list(engine::Font::Default());
    int frame = 0;
    // The frame number runs on from the warm-up into the measured frames, so fingers 0 and 1 go
    // down once and stay down. Step takes its events as a template argument, so no std::function
    // is built around the inner lambda.
    auto play = [&] {
        const float t = float(frame) * 0.1f;
        w.Step([&] {
            if (frame == 0) {
                w.input.TouchDown(0, {250, 250});
                w.input.TouchDown(1, {1700, 200});
            } else {
                w.input.TouchMove(0, glm::vec2(250, 250) + 120.0f * glm::vec2(std::cos(t), std::sin(t)));
            }
            // A third finger taps the buttons in turn, and the mouse hovers over them.
            if (frame % 2 == 0) w.input.TouchDown(2, {625.0f + 60.0f * float((frame / 2) % 10), 525});
            else w.input.TouchUp(2);
            w.input.SetMousePosition({625.0f + 60.0f * float(frame % 10), 585});
            w.input.SetMouseButton(0, frame % 4 == 1);
        });
        slider.SetValue(0.5f + 0.5f * std::sin(t));
        timer->SetFillAmount(float(frame % 10) / 10.0f);
        list.Clear();
        w.ui.Paint(list);
        ++frame;
    };
    // Warm-up: every kind of event once, so vectors reach their working size.
    for (int i = 0; i < 40; ++i) play();
    long allocations = 0;
    const int clicksBefore = clicks;
    {
        testing_support::CountAllocations counting;
        for (int i = 0; i < 60; ++i) play();
        // Read inside the block and before the checks, so nothing the checks allocate is counted.
        allocations = counting.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(clicks, clicksBefore) << "the measured frames did click";
    EXPECT_GT(list.Vertices().size(), 0u);
    // Finger 1 was never lifted, so the button must still be held after 100 frames.
    EXPECT_TRUE(w.input.GetButton(engine::Input::JumpButton));
}
