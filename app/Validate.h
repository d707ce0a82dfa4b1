// `purrvale --validate`: checks scene and prefab files and reports every problem found.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// Checks `files`, or every shipped scene and prefab when empty; prints each problem on standard
/// error and returns the process exit code (1 if any file is bad).
int ValidateContent(const std::filesystem::path& contentRoot, const std::vector<std::string>& files);

} // namespace app
