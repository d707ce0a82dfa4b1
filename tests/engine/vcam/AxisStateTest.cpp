/*
 * Checks how an input axis turns an input value into a moving value that clamps or wraps at its
 * ends. A test builds an AxisState, sets its tuning and input fields, calls Update with a time
 * step, an optional Input service and a frame number, then compares Value and Speed with results
 * worked out by hand. Speed carries over from one Update to the next, so the order of calls within
 * a test matters. The last test goes through FieldCodec instead, reading JSON into an axis and
 * writing it back.
 */
#include "engine/vcam/AxisState.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::AxisState;
using engine::Input;

namespace {
// One eighth is exact in binary, so steps such as 10 * 0.125 = 1.25 carry no rounding error of
// their own.
constexpr float kDt = 0.125f;

// A wide unbound axis that never reaches its ends in these tests.
AxisState FreeAxis(float maxSpeed, float accel, float decel) {
    // The empty name leaves the axis unbound, so InputAxisValue stays as the test sets it and
    // Update can take a null Input.
    AxisState a(-1e6f, 1e6f, false, maxSpeed, accel, decel, "", false);
    a.Value = 0.0f;
    return a;
}
} // namespace

TEST(VcamAxis, SpeedRampsTowardInputTimesMaxSpeedWithAccelTime) {
    AxisState a = FreeAxis(100.0f, 0.5f, 0.25f);
    a.InputAxisValue = 1.0f;
    float expectedSpeed = 0.0f, expectedValue = 0.0f;
    uint64_t frame = 1;
    for (int i = 0; i < 12; ++i) {
        // The frame number has to advance with each call, because an axis refuses a second update
        // in the same frame.
        ASSERT_TRUE(a.Update(kDt, nullptr, frame++));
        // Each step closes dt / accelTime of the gap to the target speed.
        expectedSpeed += (100.0f - expectedSpeed) * (kDt / 0.5f);
        // The value moves by the speed already updated in this step, not the one before it: step
        // one gives speed 25 and value 3.125, step two gives 43.75 and 8.59375.
        expectedValue += expectedSpeed * kDt;
        EXPECT_NEAR(a.Speed(), expectedSpeed, 1e-3f) << "step " << i;
        EXPECT_NEAR(a.Value, expectedValue, 1e-2f) << "step " << i;
        EXPECT_LE(a.Speed(), 100.0f);
    }
    EXPECT_FLOAT_EQ(FreeAxis(100, 0.5f, 0.25f).Speed(), 0.0f);
}

TEST(VcamAxis, LettingGoSlowsDownWithDecelTimeNotAccelTime) {
    AxisState a = FreeAxis(100.0f, 0.0f, 0.25f);
    a.InputAxisValue = 1.0f;
    a.Update(kDt, nullptr, 1);
    EXPECT_FLOAT_EQ(a.Speed(), 100.0f) << "no accel time: full speed at once";
    a.InputAxisValue = 0.0f;
    a.Update(kDt, nullptr, 2);
    // A step of 0.125 over a decel time of 0.25 closes half the gap to zero, so 100 drops to 50
    // and then to 25.
    EXPECT_FLOAT_EQ(a.Speed(), 50.0f);
    a.Update(kDt, nullptr, 3);
    EXPECT_FLOAT_EQ(a.Speed(), 25.0f);
    // A smaller input the same way round is slowing down too.
    a.InputAxisValue = 0.1f;
    a.Update(kDt, nullptr, 4);
    // The target is now 0.1 * 100 = 10, below the current 25 and of the same sign, so decel time
    // applies: half of the gap of 15 goes, leaving 17.5.
    EXPECT_FLOAT_EQ(a.Speed(), 25.0f + (10.0f - 25.0f) * 0.5f);
    // Turning round is speeding up (accel time 0 here: at once).
    a.InputAxisValue = -1.0f;
    a.Update(kDt, nullptr, 5);
    EXPECT_FLOAT_EQ(a.Speed(), -100.0f);
}

TEST(VcamAxis, InvertNegatesTheInput) {
    AxisState a = FreeAxis(10.0f, 0.0f, 0.0f);
    a.InvertInput = true;
    a.InputAxisValue = 1.0f;
    a.Update(kDt, nullptr, 1);
    // One step is -1 * 10 * 0.125. The sign flips in the motion, while the test leaves the input
    // itself at +1.
    EXPECT_FLOAT_EQ(a.Value, -1.25f);
}

TEST(VcamAxis, HeadingWrapsAroundPlusMinus180) {
    struct Case { float start, input, expected; };
    // 80 degrees per second, no ramp: 10 degrees per step.
    const Case cases[] = {{175, 1, -175}, {-175, -1, 175}, {170, 1, 180}, {-170, -1, -180}, {0, 1, 10}};
    // From 175 a step reaches 185, which wraps to -175. Landing exactly on an end does not wrap:
    // 170 gives 180 and -170 gives -180.
    for (const Case& c : cases) {
        AxisState a(-180, 180, true, 80, 0, 0, "", false);
        a.Value = c.start;
        a.InputAxisValue = c.input;
        a.Update(kDt, nullptr, 1);
        EXPECT_NEAR(a.Value, c.expected, 1e-4f) << "from " << c.start;
    }
}

TEST(VcamAxis, VerticalClampsAndStopsAtItsEnds) {
    AxisState a(0, 1, false, 2, 0, 0, "", false);
    EXPECT_FLOAT_EQ(a.Value, 0.5f) << "axes start in the middle of their range";
    a.Value = 0.9f;
    a.InputAxisValue = 1.0f;
    a.Update(kDt, nullptr, 1);
    // At speed 2 a step is 0.25, so 0.9 would reach 1.15 and is held at 1.
    EXPECT_FLOAT_EQ(a.Value, 1.0f);
    EXPECT_FLOAT_EQ(a.Speed(), 0.0f) << "no speed left pushing into the end";
    a.InputAxisValue = -1.0f;
    a.Update(kDt, nullptr, 2);
    // Since no speed was stored up against the end, the first step back already moves the full
    // 0.25.
    EXPECT_FLOAT_EQ(a.Value, 0.75f);
    a.Value = 0.1f;
    a.Update(kDt, nullptr, 3);
    EXPECT_FLOAT_EQ(a.Value, 0.0f);
}

TEST(VcamAxis, AnAxisMovesAtMostOncePerFrame) {
    AxisState a = FreeAxis(10, 0, 0);
    a.InputAxisValue = 1;
    EXPECT_TRUE(a.Update(kDt, nullptr, 7));
    // Frame 7 was used by the call above, so this one returns false and leaves the value at 1.25.
    // The next frame number moves it again.
    EXPECT_FALSE(a.Update(kDt, nullptr, 7));
    EXPECT_FLOAT_EQ(a.Value, 1.25f);
    EXPECT_TRUE(a.Update(kDt, nullptr, 8));
    EXPECT_FLOAT_EQ(a.Value, 2.5f);
}

TEST(VcamAxis, ANamedInputOverwritesTheInputValueAndAnEmptyNameKeepsIt) {
    Input input;
    input.SetAxis(Input::MouseXAxis, engine::InputSource::Mouse, 0.5f);
    AxisState a = FreeAxis(10, 0, 0);
    a.InputAxisName = "Mouse X";
    a.InputAxisValue = 9.0f;  // written by code, but the binding wins
    a.Update(kDt, &input, 1);
    EXPECT_FLOAT_EQ(a.InputAxisValue, 0.5f);
    // The bound reading of 0.5 drives the motion, 0.5 * 10 * 0.125, not the 9 written by hand.
    EXPECT_FLOAT_EQ(a.Value, 0.625f);

    // A new name is followed from the next update on.
    input.SetAxis(Input::HorizontalAxis, engine::InputSource::Keyboard, -1.0f);
    a.InputAxisName = "Horizontal";
    a.Update(kDt, &input, 2);
    EXPECT_FLOAT_EQ(a.InputAxisValue, -1.0f);

    // A name nobody feeds yet reads 0 until something does.
    a.InputAxisName = "Camera Orbit";
    a.Update(kDt, &input, 3);
    EXPECT_FLOAT_EQ(a.InputAxisValue, 0.0f);
    // The axis picks up this feed on its next update without its name being set again.
    input.SetAxis(input.FindAxis("Camera Orbit"), engine::InputSource::OnScreen, 0.25f);
    a.Update(kDt, &input, 4);
    EXPECT_FLOAT_EQ(a.InputAxisValue, 0.25f);

    // Cleared name: the value code writes is used as it is, frame after frame.
    a.InputAxisName.clear();
    a.InputAxisValue = 0.75f;
    a.Update(kDt, &input, 5);
    // The second update shows that an unbound axis does not reset the code's value after using it.
    a.Update(kDt, &input, 6);
    EXPECT_FLOAT_EQ(a.InputAxisValue, 0.75f);

    // No input service: a bound axis reads 0.
    a.InputAxisName = "Mouse X";
    a.Update(kDt, nullptr, 7);
    EXPECT_FLOAT_EQ(a.InputAxisValue, 0.0f);
}

// In this mode the input is taken as an amount for the frame: the step is input times MaxSpeed and
// is not multiplied by the frame time.
TEST(VcamAxis, InputValueGainAddsADampedPerFrameStep) {
    AxisState a = FreeAxis(2.0f, 0.0f, 0.25f);
    a.SpeedMode = engine::AxisSpeedMode::InputValueGain;
    a.InputAxisValue = 3.0f;  // e.g. a mouse delta
    a.Update(kDt, nullptr, 1);
    EXPECT_FLOAT_EQ(a.Value, 6.0f) << "input x max speed per frame, whatever the frame time";
    a.InputAxisValue = 0.0f;
    // The last step was 6 and the target is now 0. Decel time closes 0.125 / 0.25, or half, of
    // that gap, so a step of 3 is still added.
    a.Update(kDt, nullptr, 2);
    EXPECT_FLOAT_EQ(a.Value, 9.0f) << "half the step still coming with decel time 2 frames";
    // A zero frame time has to be handled apart, since the step in this mode does not shrink with
    // time by itself.
    a.Update(0.0f, nullptr, 3);
    EXPECT_FLOAT_EQ(a.Value, 9.0f) << "no time, no motion";
}

TEST(VcamAxis, DesignerFormReadsPartiallyAndRefusesUnknownKeys) {
    AxisState a(0, 1, false, 2, 0.2f, 0.1f, "Mouse Y", false);
    engine::ReadContext ctx;
    // Reading goes into an existing axis, so keys that the JSON leaves out keep what the
    // constructor gave them, as the AccelTime and Value checks below show.
    ASSERT_TRUE(engine::FieldCodec<AxisState>::Read(
        nlohmann::json::parse(R"({"MaxSpeed": 4, "InputAxisName": "", "SpeedMode": "InputValueGain"})"), a, ctx))
        << ctx.Error();
    EXPECT_FLOAT_EQ(a.MaxSpeed, 4.0f);
    EXPECT_TRUE(a.InputAxisName.empty());
    EXPECT_EQ(a.SpeedMode, engine::AxisSpeedMode::InputValueGain);
    EXPECT_FLOAT_EQ(a.AccelTime, 0.2f);
    EXPECT_FLOAT_EQ(a.Value, 0.5f);

    engine::ReadContext bad;
    EXPECT_FALSE(engine::FieldCodec<AxisState>::Read(nlohmann::json::parse(R"({"Speed": 4})"), a, bad));
    // The error has to name the refused key, so that whoever wrote the data can find it.
    EXPECT_NE(bad.Error().find("Speed"), std::string::npos);
    engine::ReadContext inverted;
    // Both keys are known and well formed here. The read fails because the minimum lies above the
    // maximum.
    EXPECT_FALSE(engine::FieldCodec<AxisState>::Read(nlohmann::json::parse(R"({"MinValue": 2, "MaxValue": 1})"), a, inverted));
    EXPECT_FLOAT_EQ(a.MaxSpeed, 4.0f);

    const nlohmann::json written = engine::FieldCodec<AxisState>::Write(a);
    AxisState back;
    engine::ReadContext again;
    ASSERT_TRUE(engine::FieldCodec<AxisState>::Read(written, back, again)) << again.Error();
    EXPECT_EQ(back.SpeedMode, a.SpeedMode);
    EXPECT_FLOAT_EQ(back.MaxValue, 1.0f);
    EXPECT_FLOAT_EQ(back.MaxSpeed, 4.0f);
}
