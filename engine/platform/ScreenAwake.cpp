/*
 * Disables the screen saver, so call it after SDL video has started.
 */
#include "engine/platform/ScreenAwake.h"
#include <SDL.h>

namespace engine {

void KeepScreenAwake() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DisableScreenSaver();
}

} // namespace engine
