/*
 * Keeps a process-wide list of enabled cameras and converts between world positions and screen
 * pixels. OnEnable and OnDisable maintain the list, and lookups filter it by world. The
 * conversions share PixelSize, which prefers the renderer's target and falls back to a default,
 * and they take the camera's placement from its node. WorldToScreenPoint goes through the
 * matrices, while ScreenToWorldPoint and the ray built on it use the field of view directly.
 */
#include "engine/render/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/RenderSystem.h"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Cameras are few; a class-wide list serves windowless runs as well as the renderer.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
glm::ivec2 s_DefaultScreen{1920, 1080};

} // namespace

// Removes the pointer even if OnDisable never ran, so the list cannot keep a dangling camera.
Camera::~Camera() { std::erase(EnabledCameras(), this); }

void Camera::OnEnable() {
    auto& all = EnabledCameras();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Camera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

// The list is in enabling order, so a camera that is disabled and enabled again moves behind the
// others and may lose its place as the main one.
Camera* Camera::Main(World& world) {
    for (Camera* c : EnabledCameras())
        if (&c->GetWorld() == &world && c->GetGameObject().CompareTag("MainCamera") && !c->IsDestroyPending()) return c;
    return nullptr;
}

// Appends to `out` without clearing it.
void Camera::AllCameras(World& world, std::vector<Camera*>& out) {
    for (Camera* c : EnabledCameras())
        if (&c->GetWorld() == &world && !c->IsDestroyPending()) out.push_back(c);
}

// At least one pixel each way keeps the divisions by width and height below from dividing by zero.
void Camera::SetDefaultScreenSize(glm::ivec2 pixels) { s_DefaultScreen = glm::max(pixels, glm::ivec2(1)); }

glm::vec2 Camera::PixelSize() const {
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) {
        const glm::ivec2 size = render->TargetSize();
        if (size.x > 0 && size.y > 0) return glm::vec2(size);
    }
    return glm::vec2(s_DefaultScreen);
}

float Camera::Aspect() const {
    const glm::vec2 size = PixelSize();
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

float Camera::CullDistance(int layer) const {
    if (layer >= 0 && static_cast<size_t>(layer) < layerCullDistances.size()) {
        const float d = layerCullDistances[static_cast<size_t>(layer)];
        // With a far plane of 1000, an entry of 300 gives 300, 2000 gives 1000, and 0 or a
        // negative entry gives 1000.
        if (d > 0.0f) return std::min(d, farClipPlane);
    }
    return farClipPlane;
}

void Camera::SetLayerCullDistances(const float (&distances)[32]) { layerCullDistances.assign(distances, distances + 32); }

glm::mat4 Camera::ViewMatrix() const {
    const Node& node = GetNode();
    // Built from position and rotation only, so the node's scale does not affect the view.
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), node.Position()) * glm::mat4_cast(node.Rotation());
    return glm::inverse(placement);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives a far plane of 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    const float fov = glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f));
    // The one place the left-handed view meets GL's clip space.
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), nearPlane, farPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec2 size = PixelSize();
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(size.x / size.y) * view;
    // clip.w equals the distance ahead, so a point level with the lens has no projection; the
    // screen centre stands in for it.
    if (std::abs(clip.w) < 1e-12f) return {size * 0.5f, view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc * 0.5f + 0.5f) * size, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screenPoint) const {
    const glm::vec2 size = PixelSize();
    const glm::vec2 ndc = glm::vec2(screenPoint) / size * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // Undoes the projection at the given depth. On a 1920x1080 screen with a 60 degree field of
    // view, pixel (1920, 540) has ndc (1, 0); tanHalf is 0.577 and the aspect 1.778, so at z = 10
    // the view point is about (10.26, 0, 10).
    const glm::vec3 view(ndc.x * tanHalf * (size.x / size.y) * screenPoint.z, ndc.y * tanHalf * screenPoint.z, screenPoint.z);
    return GetNode().Position() + GetNode().Rotation() * view;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screenPoint) const {
    const glm::vec3 through = ScreenToWorldPoint({screenPoint.x, screenPoint.y, 1.0f});
    const glm::vec3 origin = GetNode().Position();
    // Rays start on the near plane, as picking expects: nothing between the lens and the plane is hit.
    const glm::vec3 direction = glm::normalize(through - origin);
    const float alongForward = glm::dot(direction, GetNode().Forward());
    // The near plane is measured along the forward axis, so a slanted ray must travel further to
    // reach it: at 60 degrees off axis the cosine is 0.5, and a near plane of 0.3 is met at 0.6.
    return {origin + direction * (nearClipPlane / std::max(alongForward, 1e-6f)), direction};
}

PURRVALE_REGISTER(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("depth", &Camera::depth);
    type.Field("cullingMask", &Camera::cullingMask);
    type.Field("layerCullDistances", &Camera::layerCullDistances);
}

} // namespace engine
