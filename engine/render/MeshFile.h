// Reads the game's model files, content/meshes/NAME.mesh.json (format in content/meshes/README.md).
#pragma once
#include "engine/render/MeshData.h"
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

namespace MeshFile {

/// Reads meshes/NAME.mesh.json under `contentRoot`; parts may name built-in shapes or other model
/// files. False with `error` ("meshes/NAME.mesh.json: parts: element 2: ...") on any problem.
bool Load(const std::filesystem::path& contentRoot, std::string_view name, MeshData& out, std::string& error);

/// Builds a mesh from a parsed model document; `label` starts error messages.
bool Read(const nlohmann::json& document, const std::filesystem::path& contentRoot, std::string_view label,
          MeshData& out, std::string& error);

} // namespace MeshFile

} // namespace engine
