// Where the player's saved data lives: the system's per-user application data folder.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// The per-user data folder of `organisation`/`application` (created if missing), or `fallback`
/// when the system has none.
std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& application,
                                     const std::filesystem::path& fallback);

} // namespace engine
