// Draws a mesh (a built-in shape or a model file) with a simple material at its object's placement.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace engine {

class Mesh;
class RenderSystem;

/// Designer fields: "mesh" (a shape name such as "Cube" or a model in content/meshes), "color",
/// "texture" (a file in content/textures), "castShadows", "receiveShadows", "unlit", "transparent".
/// The mesh and texture are looked up when the component is enabled; after changing those names
/// at run time call Refresh (SetMesh and SetTexture do). Colour changes show at once.
class MeshRenderer : public Component {
public:
    std::string mesh = "Cube";
    Color color = Color::White();
    std::string texture;
    bool castShadows = true;
    bool receiveShadows = true;
    bool unlit = false;
    bool transparent = false;

    void OnEnable() override;
    void OnDisable() override;

    void SetMesh(std::string name);
    void SetTexture(std::string name);
    void SetColor(const Color& c) { color = c; }
    /// Looks the mesh and texture names up again.
    void Refresh();

    /// How much of the object shows, 0 to 1 (1: as designed). Below 1 it is drawn blended, its colour's
    /// alpha times this, after the opaque things; its shadow stays. Set by code (an occluder fading
    /// out of the camera's way), never by a scene file.
    float Fade() const { return m_Fade; }
    void SetFade(float fade);

    /// The material as drawn: colour (with the fade in its alpha), texture and flags.
    Material GetMaterial() const;
    /// The resolved mesh; null without a renderer or when the name is unknown.
    const Mesh* ResolvedMesh() const { return m_Mesh; }

private:
    friend class RenderSystem;
    const Mesh* m_Mesh = nullptr;
    const Texture* m_Texture = nullptr;
    int m_RenderSlot = -1;
    float m_Fade = 1.0f;
    // How the renderer tells still casters (drawn once into the cached shadow map) from moving ones.
    glm::mat4 m_LastModel{1.0f}; // the placement seen last frame
    uint32_t m_StillFrames = 0;  // frames in a row it has not moved
    bool m_Tracked = false;      // m_LastModel holds a placement seen by the renderer
    bool m_EverMoved = false;
    bool m_InStaticShadow = false; // drawn into the static shadow map as it stands
};

} // namespace engine
