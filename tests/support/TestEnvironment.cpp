// Test programs never open a real window or sound device unless a test asks for one itself.
#include <cstdlib>

namespace {
struct QuietDevices {
    QuietDevices() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} s_QuietDevices;
} // namespace
