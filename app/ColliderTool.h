// The command-line form of the collider authoring tool: runs it on a prefab or scene file and writes the file back.
#pragma once
#include <filesystem>

namespace app {

/// Builds `file` without starting it, gives every active mesh without a collider a mesh collider
/// (or, with `remove`, takes every collider away), and rewrites the file with the result; the
/// objects it changed are listed on standard output. Objects that come from another prefab placed in
/// the file are reported and left alone: run the tool on that prefab. Returns the exit code: 0 done
/// (also when nothing needed changing), 1 when the file cannot be read, built or written.
int RunColliderTool(const std::filesystem::path& contentRoot, const std::filesystem::path& file, bool remove);

} // namespace app
