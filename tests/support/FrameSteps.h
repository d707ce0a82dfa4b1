// Playing frames of a test world as the game's loop does, and a finger's tap on a shown control.
#pragma once
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

/// The game's fixed frame time.
inline constexpr double kFrame = 1.0 / 60.0;

/// `n` frames of `dt`, each after the input's new frame; `each` (when set) plays the device's part then.
inline void PlayFrames(engine::World& world, engine::Input& input, int n, double dt = kFrame,
                       const std::function<void()>& each = {}) {
    for (int i = 0; i < n; ++i) {
        input.BeginFrame();
        if (each) each();
        world.Frame(dt);
    }
}

/// The whole frames of `dt` nearest to `seconds`.
inline int FramesIn(double seconds, double dt = kFrame) { return static_cast<int>(std::lround(seconds / dt)); }

/// A finger down on the centre of the shown UI object at `path` in one frame, up in the next.
inline void TapShown(engine::World& world, engine::Input& input, const engine::UiSystem& ui, const std::string& path) {
    const auto at = ui.ScreenCentreOf(path);
    ASSERT_TRUE(at.has_value()) << path << " is not on screen";
    input.BeginFrame();
    input.TouchDown(0, *at);
    world.Frame(kFrame);
    input.BeginFrame();
    input.TouchUp(0);
    world.Frame(kFrame);
}

} // namespace testing_support
