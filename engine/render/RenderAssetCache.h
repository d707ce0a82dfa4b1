// The renderer's meshes and textures by name: each loaded once, on first use, and kept (missing ones too).
#pragma once
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Object;

/// Meshes come from the built-in shapes or content/meshes/NAME.mesh.json, textures from
/// content/textures/NAME. A name that failed is logged once and stays known as missing. Each loaded
/// mesh and texture gets a small sort index, so draws can be ordered by them.
class RenderAssetCache {
public:
    /// `contentRoot` holds meshes/ and textures/; nothing loads while `enabled` is false (no GL context).
    RenderAssetCache(std::filesystem::path contentRoot, bool enabled);

    /// A built-in shape or content/meshes/NAME.mesh.json; null (logged once) if unknown.
    const Mesh* FindMesh(std::string_view name, const Object* context = nullptr);
    /// content/textures/NAME (".png", ".jpg", ".jpeg", ".tga" tried when NAME has none); null (logged
    /// once) if missing.
    const Texture* FindTexture(std::string_view name, const Object* context = nullptr);
    const std::filesystem::path& ContentRoot() const { return m_ContentRoot; }

private:
    std::filesystem::path m_ContentRoot;
    bool m_Enabled;
    std::map<std::string, std::unique_ptr<Mesh>, std::less<>> m_Meshes;       // null: known to be missing
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> m_Textures;  // null: known to be missing
    uint16_t m_NextMeshIndex = 1, m_NextTextureIndex = 1;
};

} // namespace engine
