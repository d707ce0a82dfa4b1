// A light loose thing in the house (a cup, a pen, a toy) that makes its landing sound when it hits something, as loud as it hit.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>

namespace engine {
class AudioSource;
class Rigidbody;
} // namespace engine

namespace game {

/// Needs a Rigidbody and an AudioSource on its object. Its speed is taken before every physics step;
/// when the body starts touching something (a contact pair begins) at `MinImpactSpeed` or more, it
/// plays `LandingClip` once, at `Volume` scaled from a fifth at `MinImpactSpeed` up to all of it at
/// `FullImpactSpeed`. A prop that only rests, slides or is nudged by the cat stays quiet, and a
/// landing that touches several things at once is one sound: after a sound it keeps quiet for
/// `QuietSeconds` of game time.
///
/// Designer fields: "LandingClip" ("clink"), "Volume" (1), "MinImpactSpeed" (0.8 m/s),
/// "FullImpactSpeed" (3.5 m/s), "QuietSeconds" (0.3 s).
class LightProp : public engine::Component {
public:
    std::string LandingClip = "clink";
    float Volume = 1.0f;
    float MinImpactSpeed = 0.8f;
    float FullImpactSpeed = 3.5f;
    float QuietSeconds = 0.3f;

    /// Landing sounds played so far, and the volume scale of the last one.
    int Landings() const { return m_Landings; }
    float LastLandingVolume() const { return m_LastVolume; }
    /// The speed the last landing sound was played for.
    float LastImpactSpeed() const { return m_LastImpact; }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(engine::Component& other) override;

private:
    engine::Ref<engine::Rigidbody> m_Body;
    engine::Ref<engine::AudioSource> m_Sound;
    float m_SpeedBefore = 0.0f;
    double m_QuietUntil = 0.0;
    int m_Landings = 0;
    float m_LastVolume = 0.0f;
    float m_LastImpact = 0.0f;
};

} // namespace game
