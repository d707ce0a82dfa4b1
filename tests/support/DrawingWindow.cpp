/*
 * Tries SDL video drivers in order of preference until the caller's window opens, gathering each
 * failure into one message.
 */
#include "tests/support/DrawingWindow.h"
#include <cstdlib>
#include <vector>

namespace testing_support {

bool OpenDrawingWindow(engine::Window& window, const std::string& title, int width, int height, std::string& why) {
    const char* display = std::getenv("DISPLAY");
    std::vector<const char*> drivers;
    if (display && *display) drivers.push_back("x11");
    drivers.push_back("offscreen");
    for (const char* driver : drivers) {
        // SDL reads this when its video starts, so it comes before Open; the 1 replaces a value
        // already set.
        setenv("SDL_VIDEODRIVER", driver, 1);
        engine::WindowSettings settings;
        settings.title = title;
        settings.width = width;
        settings.height = height;
        settings.vsync = false;
        settings.resizable = false;
        settings.highDpi = false;
        std::string error;
        if (window.Open(settings, error)) return true;
        // From an empty why, two failures read "x11: ...; offscreen: ...".
        why += std::string(why.empty() ? "" : "; ") + driver + ": " + error;
    }
    return false;
}

} // namespace testing_support
