// Clips laid over an animator's pose from outside its state machines (a timeline's animation track).
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include <algorithm>

namespace engine {

// Hands out the lowest free slot and grows the list only when none is free. Slots are never erased
// here, so a number stays valid for its holder while others come and go.
int Animator::AddOverlay() {
    for (size_t i = 0; i < m_Overlays.size(); ++i) {
        if (m_Overlays[i].used) continue;
        m_Overlays[i] = Overlay{};
        m_Overlays[i].used = true;
        return static_cast<int>(i);
    }
    m_Overlays.emplace_back();
    m_Overlays.back().used = true;
    return static_cast<int>(m_Overlays.size() - 1);
}

// Records what to play; nodes get the clip's pose only in ApplyOverlays(). Passing the same clip
// again skips rebinding, so calls made every frame keep the rest pose captured at the first one.
void Animator::SetOverlay(int slot, const AnimationClip* clip, float time, float weight) {
    if (slot < 0 || slot >= static_cast<int>(m_Overlays.size()) || !m_Overlays[static_cast<size_t>(slot)].used) return;
    Overlay& overlay = m_Overlays[static_cast<size_t>(slot)];
    if (clip != overlay.clip) {
        // Must come before BindOverlay(), which drops the old tracks needed for restoring and
        // captures the nodes' current pose as the new rest pose.
        RestoreOverlay(overlay);
        BindOverlay(overlay, clip);
    }
    overlay.time = time;
    overlay.weight = std::clamp(weight, 0.0f, 1.0f);
}

// Removing a slot twice does nothing more, because RestoreOverlay() has already cleared the
// applied flag.
void Animator::RemoveOverlay(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_Overlays.size())) return;
    Overlay& overlay = m_Overlays[static_cast<size_t>(slot)];
    RestoreOverlay(overlay);
    overlay.used = false;
    overlay.clip = nullptr;
    overlay.tracks.clear();
}

// Resolves each track's path from the animator's own node and remembers the pose found there. A
// path without a node is logged and skipped, and the other tracks still play.
void Animator::BindOverlay(Overlay& overlay, const AnimationClip* clip) {
    overlay.clip = clip;
    overlay.tracks.clear(); // keeps its storage: a track moving from clip to clip stops allocating
    if (!clip) return;
    for (const ClipTrack& track : clip->Tracks()) {
        Node* node = GetNode().Find(track.path);
        if (!node) {
            Log::Warning("animator of \"" + GetGameObject().Path() + "\": clip \"" + clip->Name() + "\" animates \"" +
                             track.path + "\", which is not a node under this object",
                         this);
            continue;
        }
        OverlayTrack bound;
        // Points into the clip's own track list, so the clip must outlive this binding.
        bound.track = &track;
        bound.node.Reset(node);
        bound.restPosition = node->LocalPosition();
        bound.restRotation = node->LocalRotation();
        bound.restScale = node->LocalScale();
        overlay.tracks.push_back(bound);
    }
}

// m_Channels runs parallel to m_Nodes and holds a mask of kChannel bits for each node.
bool Animator::ControllerDrives(const Node* node, uint8_t channel) const {
    if (!m_Controller) return false;
    for (size_t n = 0; n < m_Nodes.size(); ++n)
        if (m_Nodes[n].Get() == node) return (m_Channels[n] & channel) != 0;
    return false;
}

// Puts back the rest pose once per application. Only channels the clip has keys for and the
// controller does not drive are written; the driven ones belong to the controller's pose.
void Animator::RestoreOverlay(Overlay& overlay) {
    if (!overlay.applied) return;
    overlay.applied = false;
    for (const OverlayTrack& t : overlay.tracks) {
        Node* node = t.node.Get();
        if (!node) continue;
        if (!t.track->position.empty() && !ControllerDrives(node, kChannelPosition)) node->SetLocalPosition(t.restPosition);
        if (!t.track->rotation.empty() && !ControllerDrives(node, kChannelRotation)) node->SetLocalRotation(t.restRotation);
        if (!t.track->scale.empty() && !ControllerDrives(node, kChannelScale)) node->SetLocalScale(t.restScale);
    }
}

// Blends each overlay in slot order. Driven channels start from the node's current value, so the
// controller's pose must be written first. Other channels start from the rest pose, so repeated
// calls do not creep: rest 0, sample 10 and weight 0.5 give 5 every time, not 5 and then 7.5.
void Animator::ApplyOverlays() {
    for (Overlay& overlay : m_Overlays) {
        if (!overlay.used || !overlay.clip) continue;
        // Fading to zero releases the nodes but keeps the binding, so raising the weight resumes
        // without a new lookup.
        if (overlay.weight <= 0.0f) {
            RestoreOverlay(overlay);
            continue;
        }
        const AnimationClip& clip = *overlay.clip;
        const float length = clip.Length();
        // At time 2.5 a looping 2-second clip samples at 0.5, while a non-looping one holds its
        // end at 2. The length test keeps a zero length away from Repeat().
        const float t = clip.Loop() && length > 0.0f ? Mathf::Repeat(overlay.time, length) : std::clamp(overlay.time, 0.0f, length);
        const float w = overlay.weight;
        for (const OverlayTrack& bound : overlay.tracks) {
            Node* node = bound.node.Get();
            if (!node) continue;
            const ClipTrack& track = *bound.track;
            if (!track.position.empty()) {
                const glm::vec3 base = ControllerDrives(node, kChannelPosition) ? node->LocalPosition() : bound.restPosition;
                const glm::vec3 sample = AnimationClip::Sample(track.position, t, track.interpolation);
                node->SetLocalPosition(base + (sample - base) * w);
            }
            if (!track.rotation.empty()) {
                const glm::quat base = ControllerDrives(node, kChannelRotation) ? node->LocalRotation() : bound.restRotation;
                const glm::quat sample = AnimationClip::Sample(track.rotation, t);
                node->SetLocalRotation(w >= 1.0f ? sample : Mathf::Slerp(base, sample, w));
            }
            if (!track.scale.empty()) {
                const glm::vec3 base = ControllerDrives(node, kChannelScale) ? node->LocalScale() : bound.restScale;
                const glm::vec3 sample = AnimationClip::Sample(track.scale, t, track.interpolation);
                node->SetLocalScale(base + (sample - base) * w);
            }
        }
        overlay.applied = true;
    }
}

} // namespace engine
