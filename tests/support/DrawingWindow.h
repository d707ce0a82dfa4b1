// Opening a window that can draw, for the drawing tests and the frame benchmarks.
#pragma once
#include "engine/platform/Window.h"
#include <string>

namespace testing_support {

/// Opens `window` (no vsync, fixed size, no high-DPI scaling) with a GL context: on the X server when
/// DISPLAY is set, else on Mesa's EGL offscreen driver, each tried when the other fails. The test
/// runner's own video driver cannot draw, so SDL_VIDEODRIVER is set for the one that works. False
/// with `why` naming each driver tried and its error.
bool OpenDrawingWindow(engine::Window& window, const std::string& title, int width, int height, std::string& why);

} // namespace testing_support
