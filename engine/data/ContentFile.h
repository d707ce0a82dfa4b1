// Reading a whole content file (scene, font, sound, input script) without trusting what stands at its path.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

/// The most a content file may hold unless its reader says otherwise.
inline constexpr std::uintmax_t kMaxContentFileBytes = std::uintmax_t(256) << 20;

/// Reads `file` whole into `out` when it is a regular file of at most `maxBytes`. A pipe, a device or a
/// folder in its place is refused without waiting on it. False with `why` saying what stood in the way
/// ("not a regular file", "larger than 256 MiB", "missing or not accessible"), for the caller's message
/// that names the file.
bool ReadContentFile(const std::filesystem::path& file, std::string& out, std::string& why,
                     std::uintmax_t maxBytes = kMaxContentFileBytes);

} // namespace engine
