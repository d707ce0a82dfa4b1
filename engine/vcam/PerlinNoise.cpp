/*
 * Turns a noise profile into a small position and rotation offset for a camera, and reads and
 * writes the noise stage as JSON. Sample sums the profile's channels for each axis at the current
 * noise time, and Apply lays the two offsets over a camera state. The noise itself is a pure
 * function of its inputs and a table built at compile time; what sets one stage apart from another
 * with the same settings and time is its random phases.
 */
#include "engine/vcam/PerlinNoise.h"
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// A fixed shuffle of 0..255, built at compile time so every run (and every platform) shakes alike.
struct Permutation {
    // The 256 values are stored twice so that Noise can add two bytes and 1 without wrapping: the
    // largest index is 255 + 255 + 1 = 511.
    std::array<uint8_t, 512> p{};
    constexpr Permutation() {
        std::array<uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i) base[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        uint32_t state = 0x9E3779B9u;
        // Swapping each place with one at or below it keeps every value exactly once. The
        // generator's state must start nonzero, because shifts and xors would keep a zero at zero
        // forever.
        for (int i = 255; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int j = static_cast<int>(state % static_cast<uint32_t>(i + 1));
            const uint8_t t = base[static_cast<size_t>(i)];
            base[static_cast<size_t>(i)] = base[static_cast<size_t>(j)];
            base[static_cast<size_t>(j)] = t;
        }
        for (int i = 0; i < 512; ++i) p[static_cast<size_t>(i)] = base[static_cast<size_t>(i & 255)];
    }
};
constexpr Permutation kPermutation;

// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without a visible
// kink in the motion.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Eight gradients: the diagonals and the axes.
inline float Gradient(uint8_t hash, float x, float y) {
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

// Both kinds of channel swing at most half the amplitude either side of zero: an Amplitude of 2
// stays within -1 to 1. The phase is added after the frequency is applied, so it shifts the start
// without changing the speed.
float Channels(const std::vector<NoiseChannel>& channels, float time, float phase) {
    float sum = 0.0f;
    for (const NoiseChannel& c : channels) {
        const float t = c.Frequency * time + phase;
        if (c.Constant) sum += std::cos(t * 2.0f * Mathf::kPi) * c.Amplitude * 0.5f;
        else sum += (PerlinNoise::Noise(t, 0.0f) - 0.5f) * c.Amplitude;
    }
    return sum;
}

} // namespace

float PerlinNoise::Noise(float x, float y) {
    // Floor, not a plain cast, because phases can make x negative: -0.25 must fall in cell -1 with
    // fraction 0.75. The mask then turns -1 into 255, so the pattern repeats every 256 units.
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
    x -= fx;
    y -= fy;
    const float u = Fade(x), v = Fade(y);
    const auto& p = kPermutation.p;
    const uint8_t aa = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi)];
    const uint8_t ab = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi + 1)];
    const uint8_t ba = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi)];
    const uint8_t bb = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi + 1)];
    const float x0 = Gradient(aa, x, y) + u * (Gradient(ba, x - 1.0f, y) - Gradient(aa, x, y));
    const float x1 = Gradient(ab, x, y - 1.0f) + u * (Gradient(bb, x - 1.0f, y - 1.0f) - Gradient(ab, x, y - 1.0f));
    const float n = x0 + v * (x1 - x0); // within [-1, 1] for these gradients
    // Maps -1..1 to 0..1, with 0.5 at every whole-number point; the clamp catches rounding at the
    // ends.
    return Mathf::Clamp01(0.5f * n + 0.5f);
}

void PerlinNoise::Sample(glm::vec3& positionOffset, glm::vec3& eulerOffset) {
    // Clearing both first means a stage without a profile yields no shake instead of leaving the
    // caller's old values.
    positionOffset = glm::vec3(0.0f);
    eulerOffset = glm::vec3(0.0f);
    if (!m_Profile) return;
    // Phases are drawn once, at the first sample that has a profile; drawing them again would make
    // the camera jump.
    if (!m_HasPhases) {
        // Each axis starts somewhere else on the noise line, so axes with equal frequencies differ.
        for (float& phase : m_Phases) phase = Mathf::RandomRange(-1000.0f, 1000.0f);
        m_HasPhases = true;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = static_cast<size_t>(axis);
        // Phases 0 to 2 serve the position axes and 3 to 5 the rotation axes.
        positionOffset[axis] = Channels(m_Profile->Position[a], m_NoiseTime, m_Phases[a]) * AmplitudeGain;
        eulerOffset[axis] = Channels(m_Profile->Orientation[a], m_NoiseTime, m_Phases[a + 3]) * AmplitudeGain;
    }
}

void PerlinNoise::Apply(CameraState& state, const glm::vec3& positionOffset, const glm::vec3& eulerOffset) {
    // The position moves first, along the axes of the unshaken rotation; after the next line the
    // same offset would point elsewhere. Normalizing there keeps rounding from building up in the
    // quaternion.
    state.Position += state.Rotation * positionOffset;
    state.Rotation = glm::normalize(state.Rotation * Mathf::Euler(eulerOffset));
}

bool FieldCodec<PerlinNoise>::Read(const nlohmann::json& j, PerlinNoise& out, ReadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("expected a noise stage {\"Profile\", \"AmplitudeGain\", \"FrequencyGain\"}, found " +
                        codec::Describe(j));
    // Works on a copy, so keys that are absent keep their present values and a failure part way
    // leaves the caller's stage untouched.
    PerlinNoise read = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok = true;
        if (key == "AmplitudeGain") {
            ok = FieldCodec<float>::Read(it.value(), read.AmplitudeGain, ctx);
        } else if (key == "FrequencyGain") {
            ok = FieldCodec<float>::Read(it.value(), read.FrequencyGain, ctx);
        } else if (key == "Profile") {
            std::string name;
            ok = FieldCodec<std::string>::Read(it.value(), name, ctx);
            if (ok) {
                // Find returns null both for None and for a name it does not know, so the name has
                // to be checked against the list first.
                bool known = false;
                for (std::string_view n : NoiseProfile::BuiltInNames()) known = known || n == name;
                if (!known) {
                    std::string all;
                    for (std::string_view n : NoiseProfile::BuiltInNames()) all += (all.empty() ? "" : ", ") + std::string(n);
                    ok = ctx.Fail("unknown profile \"" + name + "\" (one of: " + all + ")");
                } else {
                    read.SetProfile(NoiseProfile::Find(name));
                }
            }
        } else {
            return ctx.Fail("unknown key \"" + key + "\" in a noise stage (keys: Profile, AmplitudeGain, FrequencyGain)");
        }
        if (!ok) {
            // The inner message is taken out and the error cleared before failing again, so the
            // report starts with the key it concerns.
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(key + ": " + inner);
        }
    }
    out = read;
    return true;
}

void FieldCodec<PerlinNoise>::Write(const PerlinNoise& n, nlohmann::json& out) {
    nlohmann::json j = nlohmann::json::object();
    // A stage without a profile is written as None, a name Read accepts and turns back into no
    // profile.
    j["Profile"] = n.Profile() ? n.Profile()->Name : std::string("None");
    j["AmplitudeGain"] = n.AmplitudeGain;
    j["FrequencyGain"] = n.FrequencyGain;
    out = j;
}

} // namespace engine
