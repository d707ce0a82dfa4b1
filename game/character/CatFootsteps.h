// Soft paw steps in time with the walk and run cycle, sounding like the floor under the cat.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include <string>
#include <vector>

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class GroundLocomotion;
class GroundSurface;

/// On a character with a ground locomotion and an Animator whose layer 0 has the "Grounded" locomotion
/// state. A paw lands each time that state's normalised time passes one of StepPhases (fractions of a
/// cycle, where the clips put the paws down), so the steps keep time with the legs, faster at a run
/// than at a walk, and only while the character is on the ground and its body moves faster than
/// MinSpeed. At each step a short ray down from the body finds the floor: a GroundSurface on the hit
/// object gives the sounds, any other floor sounds like "Clips". One sound is drawn at random (not the
/// one just played), with its pitch (about Source's own) and volume varied a little, and played once
/// on Source.
///
/// Designer fields: "Source" (required), "Clips" (the default floor's sounds), "StepPhases" ([0, 0.25,
/// 0.5, 0.75]), "Volume" (0.5), "PitchJitter" (0.08), "VolumeJitter" (0.25), "MinSpeed" (0.15 m/s),
/// "GroundMask" (every layer but "Ignore Raycast"), "ProbeLength" (0.4).
class CatFootsteps : public engine::Component {
public:
    engine::Ref<engine::AudioSource> Source;
    std::vector<std::string> Clips;
    std::vector<float> StepPhases{0.0f, 0.25f, 0.5f, 0.75f};
    float Volume = 0.5f;
    float PitchJitter = 0.08f;
    float VolumeJitter = 0.25f;
    float MinSpeed = 0.15f;
    engine::LayerMask GroundMask = engine::LayerMask::DefaultRaycast();
    float ProbeLength = 0.4f;

    /// Steps taken so far, and what the last one fell on: the GroundSurface's "surface", or "" for the
    /// default floor.
    int Steps() const { return m_Steps; }
    const std::string& LastSurface() const;
    /// The sound of the last step; null before the first or when there was nothing to play.
    const engine::AudioClip* LastClip() const { return m_LastClip; }

    void Start() override;
    void Update() override;

private:
    void Step();

    engine::Ref<GroundLocomotion> m_Locomotion;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<GroundSurface> m_LastSurface;
    std::vector<const engine::AudioClip*> m_DefaultClips;
    const engine::AudioClip* m_LastClip = nullptr;
    float m_BasePitch = 1.0f;   // the source's own pitch, which each step varies about
    float m_LastPhase = -1.0f;  // below 0: not walking last frame
    int m_Steps = 0;
    bool m_LastOnDefault = true;
};

} // namespace game
