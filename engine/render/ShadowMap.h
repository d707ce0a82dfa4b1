// The directional light's shadow map: the still part of the world drawn once into a cached map, moving casters over a copy of it each frame.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// Two depth maps over one region seen by an orthographic projection along the light: the static
/// map holds what does not move and is drawn only when the region or the light changes, or a
/// still object moves; the working map, which the scene samples, is the static one with this
/// frame's moving casters drawn over it. Only the texels the moving casters covered last frame
/// and cover now are copied back from the static map, so a frame costs what moves.
///
/// The region is a square around the camera that holds every point of the shadowed part of the
/// view whichever way the camera looks, its centre snapped to a coarse grid: the camera turning or
/// moving within a cell leaves the region, and so the cache, as it was.
class ShadowMap {
public:
    /// Texels of the map, as [x0, y0, x1, y1) (x1 <= x0 when empty).
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        TexelRect Union(const TexelRect& other) const;
    };

    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool Create(int size);
    void Destroy();

    /// Fits the region: every point within `reachRadius` of `cameraPosition`; `lightDirection` is
    /// the way the light travels and `casterReach` how far towards the light casters are still
    /// looked for. True when the region differs from the one before (the static map is then stale).
    bool Fit(const glm::vec3& cameraPosition, float reachRadius, const glm::vec3& lightDirection, float casterReach);

    /// World to the map's clip space (x, y, z in -1..1).
    const glm::mat4& LightViewProjection() const { return m_ViewProjection; }
    /// True when a sphere could throw a shadow into the region (it lies inside the light's box,
    /// which reaches towards the light by the caster reach).
    bool MayCast(const glm::vec3& centre, float radius) const;
    /// The texels a sphere's depth can land on, clamped to the map.
    TexelRect Footprint(const glm::vec3& centre, float radius) const;
    TexelRect Whole() const { return {0, 0, m_Size, m_Size}; }

    /// Binds the static map as the render target, clears it and sets the viewport.
    void BeginStaticPass() const;
    /// Copies the static map's depths over the working map's inside `rect`.
    void CopyStatic(const TexelRect& rect) const;
    /// Binds the working map as the render target without clearing it.
    void BeginOverlayPass() const;
    /// The map the scene samples.
    unsigned Texture() const { return m_Working.texture; }
    /// The width of one texel in world units, after the last Fit.
    float TexelWorldSize() const { return m_TexelWorld; }
    int Size() const { return m_Size; }

private:
    struct Target {
        unsigned framebuffer = 0, texture = 0;
    };
    bool MakeTarget(Target& target, bool sampled) const;
    static void DestroyTarget(Target& target);

    Target m_Static, m_Working;
    int m_Size = 0;
    glm::mat4 m_View{1.0f};
    glm::mat4 m_ViewProjection{1.0f};
    glm::vec3 m_BoxMin{0.0f}, m_BoxMax{0.0f}; // light view space
    float m_TexelWorld = 0.0f;
};

} // namespace engine
