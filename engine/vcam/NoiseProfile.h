// The shape of a camera shake: noise channels (frequency, amplitude) per position and rotation axis, and the built-in set.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct NoiseChannel {
    /// Cycles per second of noise time.
    float Frequency = 1.0f;
    /// Peak offset: metres for position channels, degrees for rotation channels.
    float Amplitude = 0.0f;
    /// A steady cosine wave instead of noise (for regular motion such as a walk bob).
    bool Constant = false;
};

struct NoiseProfile {
    std::string Name;
    /// Channels summed per axis: x, y, z of the camera's own frame.
    std::array<std::vector<NoiseChannel>, 3> Position;
    /// Channels summed per axis: pitch (x), yaw (y) and roll (z), Euler degrees.
    std::array<std::vector<NoiseChannel>, 3> Orientation;

    /// A built-in profile by name ("Handheld": slow drift of a hand-held camera, "Shake": a hard,
    /// fast jolt for hits); null for "None", the empty name and unknown names. Look names up when
    /// loading, never per frame.
    static const NoiseProfile* Find(std::string_view name);
    static const NoiseProfile& Handheld();
    static const NoiseProfile& Shake();
    /// Names Find knows, for messages.
    static const std::array<std::string_view, 3>& BuiltInNames();
};

} // namespace engine
