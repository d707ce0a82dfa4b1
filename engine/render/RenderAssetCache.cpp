/*
 * Turns names into uploaded meshes and textures and remembers each outcome in a map, so a repeated
 * request ends at a lookup. A failure is stored as a null entry, which spares that name further
 * disk access and log lines. The maps own what they hold, and callers get bare pointers that last
 * as long as the cache.
 */
#include "engine/render/RenderAssetCache.h"
#include "engine/core/Log.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshFile.h"
#include "engine/render/Primitives.h"

namespace engine {

namespace {

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

RenderAssetCache::RenderAssetCache(std::filesystem::path contentRoot, bool enabled)
    : m_ContentRoot(std::move(contentRoot)), m_Enabled(enabled) {}

const Mesh* RenderAssetCache::FindMesh(std::string_view name, const Object* context) {
    if (!m_Enabled) return nullptr;
    // "Cube" and "CUBE" both become the key "#cube", and the coarse build goes under
    // "#cube~coarse".
    const bool primitive = Primitives::IsPrimitiveName(name);
    // Shapes ignore case; model files are named exactly.
    const std::string key = primitive ? "#" + Lowercase(name) : std::string(name);
    if (auto it = m_Meshes.find(key); it != m_Meshes.end()) return it->second.get();
    MeshData data;
    std::string error;
    bool ok = primitive ? Primitives::ByName(name, data) : !name.empty() && MeshFile::Load(m_ContentRoot, name, data, error);
    if (name.empty()) error = "no mesh named";
    std::unique_ptr<Mesh> mesh;
    if (ok) {
        mesh = std::make_unique<Mesh>();
        if (!mesh->Upload(data)) {
            error = "the GPU refused its buffers";
            mesh.reset();
        } else {
            mesh->SetSortIndex(m_NextMeshIndex++);
            MeshData coarseData;
            if (primitive && Primitives::CoarseByName(name, coarseData)) {
                auto coarse = std::make_unique<Mesh>();
                if (coarse->Upload(coarseData)) {
                    coarse->SetSortIndex(m_NextMeshIndex++);
                    // The full mesh is handed a bare pointer, so the coarse one has to stay in the
                    // map as long as it does. If the coarse upload fails, the full mesh just has
                    // no coarse level.
                    mesh->SetCoarse(coarse.get());
                    m_Meshes.emplace(key + "~coarse", std::move(coarse));
                }
            }
        }
    }
    if (!mesh) Log::Error("mesh \"" + std::string(name) + "\": " + error, context);
    return m_Meshes.emplace(key, std::move(mesh)).first->second.get();
}

const Texture* RenderAssetCache::FindTexture(std::string_view name, const Object* context) {
    if (!m_Enabled || name.empty()) return nullptr;
    if (auto it = m_Textures.find(name); it != m_Textures.end()) return it->second.get();
    const std::filesystem::path folder = m_ContentRoot / "textures";
    std::filesystem::path file = folder / std::string(name);
    if (!file.has_extension()) {
        // For "wood", wood.png wins over wood.jpg when both exist. With no match the bare name
        // goes to LoadFile, whose error is logged.
        for (const char* extension : {".png", ".jpg", ".jpeg", ".tga"}) {
            std::filesystem::path candidate = folder / (std::string(name) + extension);
            if (std::filesystem::exists(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    auto texture = std::make_unique<Texture>();
    std::string error;
    if (!texture->LoadFile(file, error)) {
        Log::Error("texture \"" + std::string(name) + "\": " + error, context);
        texture.reset();
    } else {
        // Texture numbers start at 1, so 0 in a draw key can stand for no texture.
        texture->SetSortIndex(m_NextTextureIndex++);
    }
    return m_Textures.emplace(std::string(name), std::move(texture)).first->second.get();
}

} // namespace engine
