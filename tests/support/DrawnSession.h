// Starting a drawn game session on a fresh data folder, for the drawing tests and the frame benchmarks.
#pragma once
#include "app/GameSession.h"
#include "game/progression/SavedProgress.h"
#include <filesystem>
#include <fstream>
#include <glm/vec2.hpp>
#include <string>
#include <unistd.h>

namespace testing_support {

/// An empty folder under the system's temporary one, named "purrvale-`name`-" and this process's id, so
/// that runs side by side never share saved progress.
inline std::filesystem::path FreshDataDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("purrvale-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// Saved progress in `dataDir` as a player has it on reaching `level`: the level is the current one and
/// unlocked, and the first-time guide has been seen.
inline void SaveLevelReached(const std::filesystem::path& dataDir, int level) {
    std::ofstream(dataDir / "prefs.json") << "{\"" << game::SavedProgress::kActivity << "\": " << level << ", \""
                                          << game::SavedProgress::kUnlockLevel << "\": " << level << ", \""
                                          << game::SavedProgress::kGuideShown << "\": 1}\n";
}

/// Settings for a drawn session on the shipped content with its data in `dataDir`, its screen `drawable`
/// pixels (left as the session's default when zero).
inline app::SessionSettings DrawnSessionSettings(const std::filesystem::path& dataDir, glm::ivec2 drawable = {}) {
    app::SessionSettings settings;
    settings.contentRoot = PURRVALE_SOURCE_CONTENT;
    settings.dataDir = dataDir;
    settings.headless = false;
    if (drawable.x > 0 && drawable.y > 0) {
        settings.screenWidth = drawable.x;
        settings.screenHeight = drawable.y;
    }
    return settings;
}

} // namespace testing_support
