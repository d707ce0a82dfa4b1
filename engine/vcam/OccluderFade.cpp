/*
 * Each late update this casts rays from the live shot's targets to the camera, marks the objects
 * they hit, and turns each mark into an alpha on the object's mesh renderers. Marked objects sit
 * in a fixed pool of slots that Awake creates, and a slot lives until its fade has run back to
 * zero. The order within a frame matters: clear the marks, cast, fade the followed character by
 * distance, set pooled renderers to 1, then lower them again slot by slot. Disabling the component
 * puts every renderer it still tracks back to 1.
 */
#include "engine/vcam/OccluderFade.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCameraBase.h"
#include <algorithm>

namespace engine {
namespace {

// How far above the followed node the ray looking for its floor starts, and how far down it looks.
constexpr float kSupportProbeLift = 0.25f;
constexpr float kSupportProbeLength = 0.5f;

// The clamp lets callers pass values outside 0 to 1, which FadeWatched does whenever the camera is
// far away or very near.
float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The share of a fade (0 to 1) that `dt` moves through when the whole fade takes `seconds`.
float Share(float dt, float seconds) { return seconds > 0.0f ? dt / seconds : 1.0f; }

// Part of what the shot watches: the character (or thing) itself is never faded.
bool Watched(const Node& node, const Node* follow, const Node* lookAt) {
    return (follow && node.IsChildOf(*follow)) || (lookAt && node.IsChildOf(*lookAt));
}

} // namespace

// The slot count is set once here; Mark only searches the slots and never adds one, and LateUpdate
// does nothing while there are none.
void OccluderFade::Awake() {
    m_Faded.resize(kMaxFaded);
    for (Faded& f : m_Faded) f.renderers.reserve(8);
    m_Hits.reserve(32);
    m_Found.reserve(32);
    m_WatchedRenderers.reserve(64);
}

int OccluderFade::FadedCount() const {
    return static_cast<int>(std::count_if(m_Faded.begin(), m_Faded.end(), [](const Faded& f) { return f.inUse; }));
}

// Looks only at objects that hold a slot, so a child faded through its parent, or the followed
// character faded by closeness, still reports 1.
float OccluderFade::FadeOf(const GameObject& object) const {
    for (const Faded& f : m_Faded)
        if (f.inUse && f.object.Get() == &object) return AlphaOf(f);
    return 1.0f;
}

// FadedAlpha is read on each call, so a change made while something is faded shows at the next
// update. At progress 0.5 and FadedAlpha 0.3 the result is 0.65.
float OccluderFade::AlphaOf(const Faded& faded) const {
    return 1.0f - (1.0f - std::clamp(FadedAlpha, 0.0f, 1.0f)) * SmoothStep(faded.progress);
}

void OccluderFade::Mark(GameObject& object) {
    Faded* free = nullptr;
    for (Faded& f : m_Faded) {
        if (f.inUse && f.object.Get() == &object) {
            f.seen = true;
            return;
        }
        // Remember the first free slot but keep searching: the object may already hold a later
        // one, and stopping here would give it two.
        if (!f.inUse && !free) free = &f;
    }
    if (!free) return; // as many as can fade at once already do; this one shows as it is
    m_Found.clear();
    object.GetComponentsInChildren(m_Found);
    free->object = &object;
    free->renderers.clear();
    // The renderers are gathered once, when the slot is taken; one added under the object later
    // stays unfaded until the slot is released and taken again.
    for (MeshRenderer* r : m_Found) free->renderers.emplace_back(r);
    free->progress = 0.0f;
    free->sinceSeen = 0.0f;
    free->inUse = true;
    free->seen = true;
}

void OccluderFade::Look(const glm::vec3& target, const glm::vec3& camera, const Node* follow, const Node* lookAt,
                        const GameObject* support) {
    PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>();
    const glm::vec3 toCamera = camera - target;
    const float distance = glm::length(toCamera);
    // Written as a negated comparison so that a NaN distance is turned away along with one too
    // short to give a direction.
    if (!physics || !(distance > 1e-4f)) return;
    // From the target out, so something the camera itself is inside counts too.
    physics->RaycastAll(target, toCamera, m_Hits, distance, Layers, QueryTriggers::Ignore);
    for (const RaycastHit& hit : m_Hits) {
        GameObject* object = hit.gameObject;
        if (!object || object == support) continue;
        if (Watched(object->GetNode(), follow, lookAt)) continue;
        Mark(*object);
    }
}

void OccluderFade::LateUpdate() {
    if (m_Faded.empty()) return;
    const CameraBrain* brain = GetGameObject().GetComponent<CameraBrain>();
    const VirtualCameraBase* shot = brain ? brain->ActiveVirtualCamera() : nullptr;
    // Dropping the shot leaves both targets null, so nothing is marked below and existing fades
    // run back through the normal hold and fade-in.
    if (Shot && shot != Shot.Get()) shot = nullptr;
    const Node* follow = shot ? shot->Follow.Get() : nullptr;
    const Node* lookAt = shot ? shot->LookAt.Get() : nullptr;
    const float dt = brain ? brain->DeltaTime() : GetWorld().GetClock().FrameDeltaTime();

    // Marks last one frame; an object whose mark was not cleared would never start its way back.
    for (Faded& f : m_Faded) f.seen = false;
    if (Layers.value != 0u && (follow || lookAt)) {
        const glm::vec3 camera = GetNode().Position();
        const GameObject* support = nullptr;
        if (follow) {
            // The first thing under the followed node that is not part of it is what it stands on.
            PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>();
            // Starting 0.25 above the node and reaching 0.5 down, the ray ends 0.25 below it, so a
            // floor level with the node is still crossed.
            const glm::vec3 probe = follow->Position() + glm::vec3(0.0f, kSupportProbeLift, 0.0f);
            if (physics && physics->RaycastAll(probe, glm::vec3(0.0f, -1.0f, 0.0f), m_Hits, kSupportProbeLength, Layers,
                                               QueryTriggers::Ignore) > 0) {
                for (const RaycastHit& hit : m_Hits) {
                    if (hit.gameObject && !Watched(hit.gameObject->GetNode(), follow, lookAt)) {
                        support = hit.gameObject;
                        break;
                    }
                }
            }
            Look(follow->Position() + glm::vec3(0.0f, BodyHeight, 0.0f), camera, follow, lookAt, support);
        }
        if (lookAt) Look(lookAt->Position(), camera, follow, lookAt, support);
    }
    // Called even without a Follow, because that is how a character faded in an earlier shot gets
    // shown again.
    FadeWatched(follow, GetNode().Position());

    // Every renderer shows the deepest fade of the faded objects it belongs to (an object and one of
    // its children can both be in the way).
    for (Faded& f : m_Faded) {
        if (!f.inUse) continue;
        for (const Ref<MeshRenderer>& r : f.renderers)
            if (MeshRenderer* renderer = r.Get()) renderer->SetFade(1.0f);
    }
    // This must be a second loop. If each slot reset its renderers just before fading them, a
    // later slot would wipe the fade an earlier one had put on a shared renderer.
    for (Faded& f : m_Faded) {
        if (!f.inUse) continue;
        // The object was destroyed while faded; releasing the slot is enough, since any renderers
        // that outlived it were set to 1 above.
        if (!f.object) {
            f.inUse = false;
            continue;
        }
        if (f.seen) {
            f.sinceSeen = 0.0f;
            // With dt 0.05 and FadeOutTime 0.2, the first frame brings progress to 0.25, which
            // eases to about 0.16 and gives an alpha near 0.89 for FadedAlpha 0.3. A time of 0
            // finishes the fade in one frame.
            f.progress = std::min(1.0f, f.progress + Share(dt, FadeOutTime));
        } else {
            f.sinceSeen += dt;
            // During the hold progress stays where it was, so an object that was only half faded
            // waits at half.
            if (f.sinceSeen >= HoldTime) f.progress = std::max(0.0f, f.progress - Share(dt, FadeInTime));
        }
        // The test on seen keeps a slot that was just taken in a frame with zero dt, when progress
        // is still 0.
        if (f.progress <= 0.0f && !f.seen) {
            f.inUse = false; // back as designed; its renderers were set to 1 above
            continue;
        }
        const float alpha = AlphaOf(f);
        for (const Ref<MeshRenderer>& r : f.renderers)
            if (MeshRenderer* renderer = r.Get()) renderer->SetFade(std::min(renderer->Fade(), alpha));
    }
}

// Forgetting the watched object as well makes the next FadeWatched gather its renderers afresh.
void OccluderFade::ShowWatched() {
    for (const Ref<MeshRenderer>& r : m_WatchedRenderers)
        if (MeshRenderer* renderer = r.Get()) renderer->SetFade(1.0f);
    m_WatchedRenderers.clear();
    m_Watched.Reset();
}

void OccluderFade::FadeWatched(const Node* follow, const glm::vec3& camera) {
    // A NearDistance of 0 must leave here, as the division below would otherwise be by zero.
    if (!follow || !(NearDistance > 0.0f)) {
        ShowWatched();
        return;
    }
    GameObject& watched = follow->GetGameObject();
    // Renderers are gathered only when the followed object changes; the previous character is
    // shown first so it does not stay faded.
    if (m_Watched.Get() != &watched) {
        ShowWatched();
        m_Found.clear();
        watched.GetComponentsInChildren(m_Found);
        for (MeshRenderer* r : m_Found) m_WatchedRenderers.emplace_back(r);
        m_Watched = &watched;
    }
    const float distance = glm::length(camera - (follow->Position() + glm::vec3(0.0f, BodyHeight, 0.0f)));
    const float near = 0.5f * NearDistance;
    // With NearDistance 1 and the camera 0.75 away, this is 0.25 / 0.5 = 0.5, which eases to 0.5
    // and gives alpha 0.65 for NearAlpha 0.3. Beyond NearDistance the value is negative and clamps
    // to no fade.
    const float closeness = SmoothStep((NearDistance - distance) / (NearDistance - near));
    const float alpha = 1.0f - (1.0f - std::clamp(NearAlpha, 0.0f, 1.0f)) * closeness;
    for (const Ref<MeshRenderer>& r : m_WatchedRenderers)
        if (MeshRenderer* renderer = r.Get()) renderer->SetFade(alpha);
}

void OccluderFade::RestoreAll() {
    ShowWatched();
    for (Faded& f : m_Faded) {
        if (!f.inUse) continue;
        for (const Ref<MeshRenderer>& r : f.renderers)
            if (MeshRenderer* renderer = r.Get()) renderer->SetFade(1.0f);
        // Progress is left as it is because Mark resets it when the slot is taken again.
        f.inUse = false;
    }
}

void OccluderFade::OnDisable() { RestoreAll(); }

PURRVALE_REGISTER(OccluderFade) {
    type.Field("Shot", &OccluderFade::Shot);
    type.Field("Layers", &OccluderFade::Layers);
    type.Field("FadedAlpha", &OccluderFade::FadedAlpha);
    type.Field("FadeOutTime", &OccluderFade::FadeOutTime);
    type.Field("FadeInTime", &OccluderFade::FadeInTime);
    type.Field("HoldTime", &OccluderFade::HoldTime);
    type.Field("BodyHeight", &OccluderFade::BodyHeight);
    type.Field("NearDistance", &OccluderFade::NearDistance);
    type.Field("NearAlpha", &OccluderFade::NearAlpha);
}

} // namespace engine
