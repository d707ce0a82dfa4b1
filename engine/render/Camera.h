// A camera: perspective projection, clear colour, culling mask and per-layer culling distances, and the
// conversions between screen pixels and the world.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Ray.h"
#include <glm/glm.hpp>
#include <vector>

namespace engine {

/// Designer fields: "fieldOfView" (vertical, degrees), "nearClipPlane", "farClipPlane",
/// "backgroundColor", "depth" (the enabled camera with the highest depth draws), "cullingMask",
/// "layerCullDistances" (one distance per layer, 0 meaning the far plane; missing entries are 0).
///
/// Views are left-handed like the world: the camera looks along its node's +Z with +Y up. Screen
/// points are pixels with the origin at the bottom left; their z is the distance in front of the
/// camera along its forward axis.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;
    LayerMask cullingMask = LayerMask::All();
    std::vector<float> layerCullDistances;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The enabled, active camera tagged "MainCamera" in `world` (the first one enabled), or null.
    static Camera* Main(World& world);
    /// Every enabled, active camera of `world`, in the order they were enabled.
    static void AllCameras(World& world, std::vector<Camera*>& out);

    /// Screen size used by the conversions when no renderer gives one (windowless runs).
    static void SetDefaultScreenSize(glm::ivec2 pixels);
    /// The size of the screen this camera draws on, in pixels.
    glm::vec2 PixelSize() const;
    float Aspect() const;

    /// How far objects on `layer` are drawn: its entry of layerCullDistances, or the far plane.
    float CullDistance(int layer) const;
    /// Sets all 32 distances at once (0 meaning the far plane).
    void SetLayerCullDistances(const float (&distances)[32]);

    /// World to view space (left-handed: +Z ahead).
    glm::mat4 ViewMatrix() const;
    /// View space to OpenGL's clip space (depth -1..1) for the given aspect ratio.
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ViewProjection() const { return ProjectionMatrix(Aspect()) * ViewMatrix(); }

    /// The ray from the camera through a screen pixel (z is ignored).
    Ray ScreenPointToRay(const glm::vec3& screenPoint) const;
    /// Pixels of a world point, z its distance ahead of the camera (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// The world point at screen pixel (x, y), z units ahead of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
};

} // namespace engine
