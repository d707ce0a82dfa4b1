// How the camera brain moves from one shot to the next: a curve style, a duration and, for the custom style, a curve.
#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/data/FieldCodecs.h"
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

/// Names describe the shots: "ease in" leaves the old shot linearly and eases into the new one,
/// "hard in" arrives abruptly. Cut switches at once whatever the duration.
enum class BlendStyle : uint8_t { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

template <>
struct EnumNames<BlendStyle> {
    static constexpr std::array<std::string_view, 8> names{"Cut",    "EaseInOut", "EaseIn", "EaseOut",
                                                           "HardIn", "HardOut",   "Linear", "Custom"};
};

struct BlendDefinition {
    BlendStyle Style = BlendStyle::EaseInOut;
    /// Seconds of brain time the blend lasts.
    float Time = 2.0f;
    /// Read for the Custom style only: time and value in [0, 1]. Left empty it behaves as Linear, so a
    /// custom blend nobody drew still arrives.
    AnimationCurve CustomCurve;

    BlendDefinition() = default;
    BlendDefinition(BlendStyle style, float time) : Style(style), Time(time) {}
    BlendDefinition(AnimationCurve curve, float time)
        : Style(BlendStyle::Custom), Time(time), CustomCurve(std::move(curve)) {}

    /// True when a switch with this definition is instant.
    bool IsCut() const { return Style == BlendStyle::Cut || !(Time > 0.0f); }

    /// Weight of the incoming shot at normalised blend time `t01` (clamped to [0, 1]); the result is
    /// in [0, 1] as well. The standard styles are cubic Hermite curves from (0, 0) to (1, 1) that
    /// differ only in their end slopes. A cut is fully in from the start.
    float Evaluate(float t01) const;

    /// The end slopes (at t = 0 and t = 1) of a standard style; false for Cut and Custom.
    static bool EndSlopes(BlendStyle style, float& m0, float& m1);
};

/// `{"style": "EaseInOut", "time": 2, "curve": [[0, 0], [1, 1]]}`; keys left out keep their values.
template <>
struct FieldCodec<BlendDefinition> {
    static constexpr const char* kName = "blend definition";
    static bool Read(const nlohmann::json& j, BlendDefinition& out, ReadContext& ctx);
    static void Write(const BlendDefinition& b, nlohmann::json& out);
    /// The written value itself (for callers holding the full JSON header).
    static nlohmann::json Write(const BlendDefinition& b);
};

} // namespace engine
