// A virtual camera's noise stage: shakes the finished shot with Perlin noise from a profile, scaled by amplitude and frequency gains.
#pragma once
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/CameraState.h"
#include "engine/vcam/NoiseProfile.h"
#include <array>

namespace engine {

/// A value type owned by a camera (one per orbit rig on a free-look camera). Game code raises the gains
/// for a shake and sets them back; the profile says what the gains multiply.
///
/// Noise time runs at brain time × FrequencyGain, so it stands still at time scale 0 and a gain of 2
/// plays the same shake twice as fast. AmplitudeGain 0 removes the shake while the time keeps running,
/// so raising the gain again resumes mid-motion rather than from the start.
class PerlinNoise {
public:
    float AmplitudeGain = 1.0f;
    float FrequencyGain = 1.0f;

    /// The built-in profile (see NoiseProfile::Find) or one the caller keeps alive; null shakes nothing.
    const NoiseProfile* Profile() const { return m_Profile; }
    void SetProfile(const NoiseProfile* profile) { m_Profile = profile; }

    float NoiseTime() const { return m_NoiseTime; }
    void SetNoiseTime(float t) { m_NoiseTime = t; }

    /// Moves noise time on by deltaTime × FrequencyGain.
    void Advance(float deltaTime) { m_NoiseTime += deltaTime * FrequencyGain; }

    /// The shake at the current noise time, already scaled by AmplitudeGain: a position offset in the
    /// camera's own frame (metres) and Euler angles in degrees applied after the camera's rotation.
    /// The random phase of each axis is drawn from the engine's generator on first use.
    void Sample(glm::vec3& positionOffset, glm::vec3& eulerOffset);

    /// Puts a shake on a shot: the position moves along the shot's own axes, then the rotation turns
    /// by the Euler offset about those axes.
    static void Apply(CameraState& state, const glm::vec3& positionOffset, const glm::vec3& eulerOffset);

    /// Two-dimensional Perlin gradient noise mapped to [0, 1]: 0.5 on every integer lattice point,
    /// smooth (continuous first and second derivatives) and repeating every 256 units.
    static float Noise(float x, float y);

private:
    const NoiseProfile* m_Profile = nullptr;
    float m_NoiseTime = 0.0f;
    bool m_HasPhases = false;
    std::array<float, 6> m_Phases{}; // position x, y, z, then rotation x, y, z
};

/// `{"Profile": "Handheld", "AmplitudeGain": 1, "FrequencyGain": 1}`; keys left out keep their values.
/// Profiles: "None", "Handheld", "Shake".
template <>
struct FieldCodec<PerlinNoise> {
    static constexpr const char* kName = "noise";
    static bool Read(const nlohmann::json& j, PerlinNoise& out, ReadContext& ctx);
    static void Write(const PerlinNoise& n, nlohmann::json& out);
};

} // namespace engine
