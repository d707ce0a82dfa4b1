// The directional light's shadow map: a depth texture fitted around the part of the camera's view near it.
#pragma once
#include <glm/glm.hpp>

namespace engine {

/// One cascade: a sphere around the view frustum up to `distance` from the camera, seen by an
/// orthographic projection along the light. The sphere's centre moves in whole texels of the map, so
/// shadow edges stay still while the camera turns and moves.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool Create(int size);
    void Destroy();

    /// Fits the map. `cameraRotation` turns view space (+Z ahead) into the world; `lightDirection`
    /// is the way the light travels. `casterReach` is how far behind the sphere (towards the light)
    /// objects still cast into it.
    void Fit(const glm::vec3& cameraPosition, const glm::quat& cameraRotation, float verticalFovRadians, float aspect,
             float nearPlane, float distance, const glm::vec3& lightDirection, float casterReach);

    /// World to the map's clip space (x, y, z in -1..1).
    const glm::mat4& LightViewProjection() const { return m_ViewProjection; }
    /// True when a sphere could throw a shadow into the fitted region (it lies inside the light's box,
    /// which reaches towards the light by the caster reach).
    bool MayCast(const glm::vec3& centre, float radius) const;

    /// Binds the map as the render target, clears it and sets the viewport.
    void BeginPass() const;
    unsigned Texture() const { return m_Texture; }
    /// The width of one texel in world units, after the last Fit.
    float TexelWorldSize() const { return m_TexelWorld; }
    int Size() const { return m_Size; }

private:
    unsigned m_Framebuffer = 0;
    unsigned m_Texture = 0;
    int m_Size = 0;
    glm::mat4 m_View{1.0f};
    glm::mat4 m_ViewProjection{1.0f};
    glm::vec3 m_BoxMin{0.0f}, m_BoxMax{0.0f}; // light view space
    float m_TexelWorld = 0.0f;
};

} // namespace engine
