/*
 * Feeds real frame lengths to the clock and checks the scaled, capped delta, then counts the fixed
 * steps that a Begin/End loop takes from the same game time.
 */
#include "engine/core/Clock.h"
#include <gtest/gtest.h>

TEST(Clock, DeltaIsScaledThenCappedAndScaleChangesCountFromTheNextFrame) {
    engine::Clock clock;
    clock.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.1f);
    clock.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.1f) << "this frame's delta is already fixed";
    clock.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.05f);
    clock.SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(clock.TimeScale(), 0.5f) << "negative scales are ignored";
    clock.SetTimeScale(10.0f);
    // 0.1 s at scale 10 would be 1 s, so the default cap of 1/3 s applies; the unscaled delta
    // keeps 0.1.
    clock.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.1f);
    clock.SetMaximumDeltaTime(0.001f);
    EXPECT_FLOAT_EQ(clock.MaximumDeltaTime(), 0.02f) << "never below the physics step";
}

TEST(Clock, PhysicsStepsCatchUpWithGameTime) {
    engine::Clock clock;
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        clock.BeginFrame(1.0 / 60.0);
        while (clock.BeginPhysicsStep()) {
            ++steps;
            EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.02f) << "inside a step, delta reads as the step";
            clock.EndPhysicsStep();
        }
    }
    // 60 frames of 1/60 s make 1 s, which is 50 steps of 0.02.
    EXPECT_EQ(steps, 50);
}
