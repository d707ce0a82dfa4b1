#include "engine/ui/Joystick.h"
#include "engine/ui/UiInputButton.h"
#include "tests/engine/ui/UiTestWorld.h"
#include <array>

using namespace ui_test;
using engine::Input;
using engine::Joystick;

namespace {

struct StickRig {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    // Centre (250, 250), 300 wide: the knob travels 150 pixels by default.
    engine::GameObject& pad = w.AddPanel(canvas, "Pad", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {250, 250}, {300, 300}});
    engine::GameObject& knob = w.AddPanel(pad, "Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    Joystick& stick = pad.AddComponent<Joystick>();

    explicit StickRig(float deadZone = 0.0f) {
        stick.deadZone = deadZone;
        stick.handle.Reset(engine::UiRect::Of(knob));
    }
    glm::vec2 Axes() const {
        return {w.input.GetAxis(Input::HorizontalAxis), w.input.GetAxis(Input::VerticalAxis)};
    }
};

void ExpectVec(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST(UiJoystick, AFingerFromThePadDrivesTheAxesAndLiftingReturnsThemToZero) {
    StickRig rig;
    rig.w.Step([&] { rig.w.input.TouchDown(0, {250, 250}); });
    ExpectVec(rig.Axes(), {0, 0});
    EXPECT_TRUE(rig.stick.IsHeld());
    rig.w.Step([&] { rig.w.input.TouchMove(0, {400, 250}); });
    ExpectVec(rig.Axes(), {1, 0});
    rig.w.Step([&] { rig.w.input.TouchMove(0, {250, 175}); });
    ExpectVec(rig.Axes(), {0, -0.5f});
    EXPECT_EQ(rig.w.input.GetAxis(Input::VerticalAxis, engine::InputSource::OnScreen), -0.5f);
    // Far outside the pad: still this finger's, limited to the unit circle.
    rig.w.Step([&] { rig.w.input.TouchMove(0, {850, 850}); });
    ExpectVec(rig.Axes(), {0.70710677f, 0.70710677f});
    ExpectVec(engine::UiRect::Of(rig.knob)->AnchoredPosition(), {106.066f, 106.066f}, 1e-2f);
    // A second finger cannot take it over.
    rig.w.Step([&] { rig.w.input.TouchDown(1, {250, 250}); });
    ExpectVec(rig.Axes(), {0.70710677f, 0.70710677f});
    rig.w.Step([&] { rig.w.input.TouchUp(0); });
    ExpectVec(rig.Axes(), {0, 0});
    ExpectVec(engine::UiRect::Of(rig.knob)->AnchoredPosition(), {0, 0});
    EXPECT_FALSE(rig.stick.IsHeld());
    rig.w.Step([&] { rig.w.input.TouchMove(1, {400, 250}); });
    // The second finger went down while the stick was taken: it does not drive it afterwards.
    ExpectVec(rig.Axes(), {0, 0});
    rig.w.Step([&] { rig.w.input.TouchUp(1); });

    // A finger that begins outside the pad does not grab it on the way in.
    rig.w.Step([&] { rig.w.input.TouchDown(2, {900, 250}); });
    rig.w.Step([&] { rig.w.input.TouchMove(2, {300, 250}); });
    ExpectVec(rig.Axes(), {0, 0});
    rig.w.Step([&] { rig.w.input.TouchUp(2); });

    // Disabled while held: the axes let go at once.
    rig.w.Step([&] { rig.w.input.TouchDown(0, {250, 250}); });
    rig.w.Step([&] { rig.w.input.TouchMove(0, {250, 400}); });
    ExpectVec(rig.Axes(), {0, 1});
    rig.pad.SetActive(false);
    ExpectVec(rig.Axes(), {0, 0});
}

TEST(UiJoystick, DeadZoneAndRangeFollowTheCanvasScale) {
    struct Case {
        int width, height;
        float deadZone;
        float pixelsRight;  // from the centre, at that screen
        float expected;
    };
    const Case cases[] = {
        {1920, 1080, 0.2f, 15.0f, 0.0f},    // 0.1 of the range: inside the dead zone
        {1920, 1080, 0.2f, 90.0f, 0.5f},    // 0.6 -> (0.6 - 0.2) / 0.8
        {1920, 1080, 0.2f, 150.0f, 1.0f},
        {960, 540, 0.0f, 75.0f, 1.0f},      // half the screen: half the pixels
        {960, 540, 0.0f, 37.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " dead zone " << c.deadZone << " +" << c.pixelsRight);
        StickRig rig(c.deadZone);
        rig.w.ui.SetScreenSize(c.width, c.height);
        const glm::vec2 centre = engine::UiRect::Of(rig.pad)->ScreenRect().Centre();
        rig.w.Step([&] { rig.w.input.TouchDown(0, centre); });
        rig.w.Step([&] { rig.w.input.TouchMove(0, centre + glm::vec2(c.pixelsRight, 0)); });
        ExpectVec(rig.Axes(), {c.expected, 0});
    }
}

TEST(UiInputButton, HoldsTheNamedButtonWhilePressedSoDownAndUpShowOnce) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& jump = w.AddPanel(canvas, "Jump", At({1600, 100}, {200, 200}));
    jump.AddComponent<engine::UiInputButton>().buttonName = "Jump";
    engine::GameObject& run = w.AddPanel(canvas, "Run", At({1300, 100}, {200, 200}));
    run.AddComponent<engine::UiInputButton>().buttonName = "Run";
    const engine::ButtonId jumpId = Input::JumpButton, runId = Input::RunButton;

    // Down, held, up as game code sees them after each frame.
    std::vector<std::array<bool, 3>> jumps;
    auto record = [&] { jumps.push_back({w.input.GetButtonDown(jumpId), w.input.GetButton(jumpId), w.input.GetButtonUp(jumpId)}); };
    w.Step([&] { w.input.TouchDown(0, {1700, 200}); });
    record();
    w.Step();
    record();
    w.Step([&] { w.input.TouchMove(0, {900, 900}); });  // slid off: still held
    record();
    w.Step([&] { w.input.TouchUp(0); });
    record();
    w.Step();
    record();
    EXPECT_EQ(jumps, (std::vector<std::array<bool, 3>>{{true, true, false}, {false, true, false}, {false, true, false},
                                                       {false, false, true}, {false, false, false}}));

    // Two fingers on one button: held until the last one lifts.
    w.Step([&] { w.input.TouchDown(0, {1400, 200}); });
    w.Step([&] { w.input.TouchDown(1, {1450, 250}); });
    w.Step([&] { w.input.TouchUp(0); });
    EXPECT_TRUE(w.input.GetButton(runId));
    w.Step([&] { w.input.TouchUp(1); });
    EXPECT_FALSE(w.input.GetButton(runId));
    EXPECT_TRUE(w.input.GetButtonUp(runId));
}
