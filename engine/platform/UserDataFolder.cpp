/*
 * Wraps SDL's per-user folder lookup, with a fallback when it fails.
 */
#include "engine/platform/UserDataFolder.h"
#include <SDL.h>

namespace engine {

std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& application,
                                     const std::filesystem::path& fallback) {
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!path) return fallback;
    // Copied before SDL_free, because SDL hands the string over to the caller.
    std::filesystem::path result(path);
    SDL_free(path);
    return result;
}

} // namespace engine
