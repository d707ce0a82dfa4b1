#include "engine/render/RenderScalePicker.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using engine::RenderScalePicker;

namespace {

constexpr double kMs = 1e-3;
constexpr int kWindow = RenderScalePicker::kWindow;

// One window of frames at `ms` milliseconds each, with `slow` of them at `slowMs` instead.
void FeedWindow(RenderScalePicker& picker, double ms, int slow = 0, double slowMs = 0.0) {
    for (int i = 0; i < kWindow; ++i) picker.AddFrame((i < slow ? slowMs : ms) * kMs);
}

} // namespace

TEST(RenderScalePicker, WindowsOfFrameTimesGiveTheseScales) {
    struct Case {
        const char* what;
        float start;
        std::vector<double> windows; // each window's frame time, milliseconds
        std::vector<float> scales;   // the scale after each window
    };
    // The target is 60 fps: 16.7 ms a frame.
    const Case cases[] = {
        {"fast at full scale stays there: the ceiling", 1.0f, {8.0, 8.0}, {1.0f, 1.0f}},
        {"far over budget drops at once to where the pixels would fit", 1.0f, {40.0}, {0.60f}},
        {"never below the floor however slow", 1.0f, {200.0, 200.0, 200.0}, {0.5f, 0.5f, 0.5f}},
        {"just over budget drops one step", 1.0f, {17.6}, {0.95f}},
        {"a little over, inside the margin, keeps the scale", 1.0f, {17.2, 17.2}, {1.0f, 1.0f}},
        {"under budget rises a step at a time", 0.5f, {6.0, 6.0, 6.0}, {0.55f, 0.60f, 0.65f}},
        {"under budget, but a step up would not fit if it were all pixels: stays", 0.7f, {15.0, 15.0}, {0.7f, 0.7f}},
        {"a drop is not undone by the next, faster window", 1.0f, {20.0, 15.5, 15.5}, {0.90f, 0.90f, 0.90f}},
        {"an odd start value settles on the grid", 0.77f, {18.0}, {0.70f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderScalePicker picker;
        picker.SetTargetFrameRate(60);
        picker.Reset(c.start);
        for (size_t w = 0; w < c.windows.size(); ++w) {
            FeedWindow(picker, c.windows[w]);
            EXPECT_NEAR(picker.Scale(), c.scales[w], 1e-4f) << "after window " << w + 1;
        }
    }
}

TEST(RenderScalePicker, DecidesOnlyOnWholeWindowsOfUsableTimes) {
    RenderScalePicker picker;
    picker.SetTargetFrameRate(60);
    // A few slow frames (a shadow map redrawn, a hitch) do not move the median.
    FeedWindow(picker, 10.0, 5, 500.0);
    EXPECT_FLOAT_EQ(picker.Scale(), 1.0f);
    picker.Reset(0.5f);
    FeedWindow(picker, 6.0, 5, 500.0);
    EXPECT_NEAR(picker.Scale(), 0.55f, 1e-4f) << "the window was fast apart from the hitches";

    // Times that are not real frame times count for nothing: no decision until a full window.
    picker.Reset(1.0f);
    const double bad[] = {0.0, -0.02, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (int i = 0; i < kWindow - 1; ++i) {
        EXPECT_FALSE(picker.AddFrame(bad[i % 4]));
        EXPECT_FALSE(picker.AddFrame(0.05));
    }
    EXPECT_FLOAT_EQ(picker.Scale(), 1.0f);
    EXPECT_TRUE(picker.AddFrame(0.05)) << "the thirtieth good frame decides";
    EXPECT_LT(picker.Scale(), 1.0f);

    // Another target: at 30 fps, 25 ms is within budget.
    picker.SetTargetFrameRate(30);
    picker.Reset(1.0f);
    FeedWindow(picker, 25.0);
    EXPECT_FLOAT_EQ(picker.Scale(), 1.0f);
    picker.SetTargetFrameRate(0); // none set: 60
    FeedWindow(picker, 25.0);
    EXPECT_LT(picker.Scale(), 1.0f);
}

// Frames whose cost is partly fixed and partly grows with the pixels, as the scale changes: the
// picker settles, never turns back, and ends within budget or at the floor.
TEST(RenderScalePicker, SettlesWithoutOscillatingUnderACostThatFollowsThePixels) {
    struct Case {
        const char* what;
        float start;
        double fixedMs, fullPixelsMs;
    };
    const Case cases[] = {
        {"mostly pixels, from full scale", 1.0f, 2.0, 40.0},
        {"mostly fixed cost, from full scale", 1.0f, 12.0, 10.0},
        {"too slow even at the floor", 1.0f, 20.0, 30.0},
        {"cheap, from the floor", 0.5f, 3.0, 10.0},
        {"just fits at full scale, from the floor", 0.5f, 1.0, 14.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderScalePicker picker;
        picker.SetTargetFrameRate(60);
        picker.Reset(c.start);
        std::vector<float> scales{picker.Scale()};
        for (int w = 0; w < 60; ++w) {
            const double s = picker.Scale();
            FeedWindow(picker, c.fixedMs + c.fullPixelsMs * s * s);
            scales.push_back(picker.Scale());
        }
        int turns = 0;
        for (size_t i = 2; i < scales.size(); ++i) {
            const float before = scales[i - 1] - scales[i - 2], now = scales[i] - scales[i - 1];
            if (before * now < 0.0f) ++turns;
        }
        EXPECT_EQ(turns, 0) << "the scale went up and down";
        for (size_t i = 20; i < scales.size(); ++i) {
            EXPECT_FLOAT_EQ(scales[i], scales.back()) << "still moving at window " << i;
        }
        const double settled = c.fixedMs + c.fullPixelsMs * scales.back() * scales.back();
        if (scales.back() > RenderScalePicker::kFloor) {
            EXPECT_LE(settled, 1000.0 / 60.0 * RenderScalePicker::kOverBudget);
        }
        // No lower than it need be by more than the rise's margin: one step up would not fit.
        if (scales.back() < RenderScalePicker::kCeiling) {
            const double up = scales.back() + RenderScalePicker::kStep;
            EXPECT_GT((c.fixedMs + c.fullPixelsMs * up * up) / (1000.0 / 60.0), 0.75) << "settled needlessly low";
        }
    }
}
