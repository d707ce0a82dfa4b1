// Fades out whatever stands between the rendering camera and what its live virtual camera watches, so the watched character is never hidden.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class GameObject;
class MeshRenderer;
class Node;
class VirtualCameraBase;

/// On the rendering camera (beside its CameraBrain). Each frame, after every Update, it casts rays
/// from what the brain's live virtual camera watches (its LookAt, and a point "BodyHeight" above its
/// Follow) back to the camera, through the physics world's queries. Every object hit on "Layers"
/// fades (its mesh renderers and its descendants', MeshRenderer::SetFade) to "FadedAlpha" over
/// "FadeOutTime" seconds, eased; once no ray has hit it for "HoldTime" seconds it comes back over
/// "FadeInTime" seconds. The hold keeps an edge that a ray grazes on and off, as when the character
/// walks along a wall, from flickering.
///
/// Never faded: the watched objects themselves (anything under Follow or LookAt) and what stands
/// under Follow (the floor or furniture the character is on, found by a short ray down).
///
/// With "Shot" set, only that virtual camera's shots fade things (a cut-scene's framing is left as
/// it was made): while another camera is live, whatever was faded comes back.
///
/// The watched character itself fades only when a wall has pulled the camera in so close that it
/// would fill the picture: inside "NearDistance" of its body (the point "BodyHeight" above Follow) it
/// eases toward "NearAlpha", reached at half that distance, and comes back as the camera backs out.
///
/// Designer fields: "Shot" (none: any live camera), "Layers" (none: nothing fades), "FadedAlpha"
/// (0.3), "FadeOutTime" (0.2), "FadeInTime" (0.4), "HoldTime" (0.25), "BodyHeight" (0.15 m),
/// "NearDistance" (0: the character never fades), "NearAlpha" (0.3). At most kMaxFaded objects fade
/// at once; no allocation per frame once that many have been seen.
class OccluderFade : public Component {
public:
    static constexpr size_t kMaxFaded = 32;

    Ref<VirtualCameraBase> Shot;
    LayerMask Layers{0u};
    float FadedAlpha = 0.3f;
    float FadeOutTime = 0.2f;
    float FadeInTime = 0.4f;
    float HoldTime = 0.25f;
    float BodyHeight = 0.15f;
    float NearDistance = 0.0f;
    float NearAlpha = 0.3f;

    /// How many objects are faded, partly or fully, now.
    int FadedCount() const;
    /// How far `object` is faded in, 1 when it is not faded at all.
    float FadeOf(const GameObject& object) const;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Faded {
        Ref<GameObject> object;
        std::vector<Ref<MeshRenderer>> renderers;
        float progress = 0.0f;  // 0: as designed, 1: fully faded; eased into the alpha
        float sinceSeen = 0.0f; // seconds since a ray last hit it
        bool inUse = false;
        bool seen = false; // hit this frame
    };

    /// Casts from `target` to `camera` and marks what is hit.
    void Look(const glm::vec3& target, const glm::vec3& camera, const Node* follow, const Node* lookAt,
              const GameObject* support);
    void Mark(GameObject& object);
    float AlphaOf(const Faded& faded) const;
    void RestoreAll();
    /// Fades the followed character by how close the camera is to it.
    void FadeWatched(const Node* follow, const glm::vec3& camera);
    void ShowWatched();

    std::vector<Faded> m_Faded;
    std::vector<RaycastHit> m_Hits;
    std::vector<MeshRenderer*> m_Found;
    Ref<GameObject> m_Watched; // the followed object whose renderers m_WatchedRenderers holds
    std::vector<Ref<MeshRenderer>> m_WatchedRenderers;
};

} // namespace engine
