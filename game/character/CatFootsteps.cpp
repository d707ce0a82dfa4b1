/*
 * Plays paw sounds by watching the phase of the walk animation instead of running a timer. Update
 * compares this frame's phase with the last one and calls Step when a step phase was passed. Step
 * probes the floor, chooses the list of clips and plays one with varied pitch and volume. The last
 * phase links the frames and is dropped whenever the character stops walking.
 */
#include "game/character/CatFootsteps.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/GroundLocomotion.h"
#include "game/character/GroundSurface.h"
#include "game/character/LocomotionIds.h"
#include <algorithm>
#include <cmath>

namespace game {

namespace {

// LastSurface returns a reference, so the default needs a string that outlives the call.
const std::string kDefaultSurface;

/// True when going from phase `from` to `to` (both 0..1, wrapping at 1) passes `p`.
bool Passes(float from, float to, float p) {
    // The start is excluded and the end included, so a phase landing exactly on a mark counts
    // once: 0.2 to 0.25 passes 0.25, and 0.25 to 0.3 does not. An unchanged phase passes nothing.
    if (to >= from) return p > from && p <= to;
    // The cycle wrapped: 0.9 to 0.1 passes 0.95 and 0, but not 0.5.
    return p > from || p <= to;
}

} // namespace

const std::string& CatFootsteps::LastSurface() const {
    if (m_LastOnDefault) return kDefaultSurface;
    const GroundSurface* surface = m_LastSurface.Get();
    return surface ? surface->surface : kDefaultSurface;
}

void CatFootsteps::Start() {
    engine::GameObject& self = GetGameObject();
    m_Locomotion = self.GetComponent<GroundLocomotion>();
    m_Animator = self.GetComponent<engine::Animator>();
    if (!Source) engine::Log::Error("CatFootsteps: \"Source\" (where the steps are played) is not set", this);
    // Read once before any step, because Step overwrites the source's pitch and a later reading
    // would include an earlier variation.
    if (const engine::AudioSource* source = Source.Get()) m_BasePitch = source->pitch;
    // Clips that fail to load are left out here, so Step cannot draw one and fall silent by
    // chance.
    if (engine::AudioSystem* audio = GetWorld().Service<engine::AudioSystem>())
        for (const std::string& name : Clips)
            if (const engine::AudioClip& clip = audio->GetClip(name); clip.IsLoaded()) m_DefaultClips.push_back(&clip);
}

void CatFootsteps::Update() {
    const GroundLocomotion* locomotion = m_Locomotion.Get();
    const engine::Animator* animator = m_Animator.Get();
    if (!locomotion || !animator || !locomotion->IsActiveAndEnabled() || StepPhases.empty()) return;

    bool walking = locomotion->m_IsGrounded;
    if (walking) {
        const engine::Rigidbody* body = locomotion->m_Rigidbody.Get();
        const glm::vec3 v = body ? body->Velocity() : glm::vec3(0.0f);
        // Only horizontal speed counts, so being carried straight up or down makes no steps.
        walking = std::hypot(v.x, v.z) > MinSpeed;
    }
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    walking = walking && state.shortNameHash == locomotion_ids::kGroundedState;
    if (!walking) {
        // Forgetting the phase means the first walking frame only records where the cycle is;
        // comparing with a phase from before the pause could sound a false step.
        m_LastPhase = -1.0f;
        return;
    }
    // The whole cycles are removed, so 3.2 becomes 0.2. Step phases are wrapped likewise below,
    // which makes a designer's 1 equal to 0.
    const float phase = state.normalizedTime - std::floor(state.normalizedTime);
    if (m_LastPhase >= 0.0f) {
        // However many paws a long frame passed, one sound: a burst would only clatter.
        for (float p : StepPhases)
            if (Passes(m_LastPhase, phase, p - std::floor(p))) {
                Step();
                break;
            }
    }
    m_LastPhase = phase;
}

void CatFootsteps::Step() {
    // The count and the surface are updated before the source is checked, so they stay right for
    // silent steps too.
    ++m_Steps;
    m_LastOnDefault = true;
    const std::vector<const engine::AudioClip*>* clips = &m_DefaultClips;
    engine::AudioSystem* audio = GetWorld().Service<engine::AudioSystem>();
    if (engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>()) {
        // The ray starts 0.1 above the node so that it does not begin in the floor; a ProbeLength
        // of 0.4 therefore reaches 0.3 below the node.
        const glm::vec3 origin = GetNode().Position() + glm::vec3(0.0f, 0.1f, 0.0f);
        engine::RaycastHit hit;
        if (physics->Raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), hit, ProbeLength, GroundMask) && hit.gameObject)
            if (GroundSurface* surface = hit.gameObject->GetComponent<GroundSurface>()) {
                m_LastSurface = surface;
                m_LastOnDefault = false;
                // The surface's list replaces the default one even when it is empty, in which case
                // the step is silent.
                if (audio) clips = &surface->Clips(*audio);
            }
    }
    engine::AudioSource* source = Source.Get();
    if (!source || !source->IsActiveAndEnabled() || clips->empty()) {
        m_LastClip = nullptr;
        return;
    }

    const int count = static_cast<int>(clips->size());
    int pick = engine::Mathf::RandomRange(0, count);
    // With 4 clips and index 2 played last, drawing 2 again moves on by 1 to 3 places, to 3, 0 or
    // 1. The other three stay equally likely, and 2 cannot come back.
    if (count > 1 && (*clips)[pick] == m_LastClip) pick = (pick + 1 + engine::Mathf::RandomRange(0, count - 1)) % count;
    m_LastClip = (*clips)[pick];
    // Varied from the stored base, not the current pitch, so the changes do not add up: a base of
    // 1 and a jitter of 0.08 give 0.92 to 1.08.
    source->pitch = m_BasePitch * (1.0f + engine::Mathf::RandomRange(-PitchJitter, PitchJitter));
    // The jitter only makes a step quieter: 0.5 with a jitter of 0.25 gives 0.375 to 0.5.
    const float volume = std::clamp(Volume * (1.0f - engine::Mathf::RandomRange(0.0f, VolumeJitter)), 0.0f, 1.0f);
    source->PlayOneShot(*m_LastClip, volume);
}

PURRVALE_REGISTER(CatFootsteps) {
    type.Field("Source", &CatFootsteps::Source);
    type.Field("Clips", &CatFootsteps::Clips);
    type.Field("StepPhases", &CatFootsteps::StepPhases);
    type.Field("Volume", &CatFootsteps::Volume);
    type.Field("PitchJitter", &CatFootsteps::PitchJitter);
    type.Field("VolumeJitter", &CatFootsteps::VolumeJitter);
    type.Field("MinSpeed", &CatFootsteps::MinSpeed);
    type.Field("GroundMask", &CatFootsteps::GroundMask);
    type.Field("ProbeLength", &CatFootsteps::ProbeLength);
}

} // namespace game
