// One input-driven axis of a camera rig (the free-look heading or height): value, range, speed ramping and its input binding.
#pragma once
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

enum class AxisSpeedMode : uint8_t {
    /// The input sets a target speed (input × MaxSpeed, units per second); the speed ramps toward it
    /// over AccelTime when speeding up and DecelTime when slowing down, and the value moves by speed × dt.
    MaxSpeed,
    /// The input is a change per frame (input × MaxSpeed, for per-frame deltas such as mouse motion),
    /// smoothed with the same accel and decel times.
    InputValueGain,
};

template <>
struct EnumNames<AxisSpeedMode> {
    static constexpr std::array<std::string_view, 2> names{"MaxSpeed", "InputValueGain"};
};

/// The fields are the rig's designer values and are meant to be written by game code:
///  - InputAxisName non-empty: every update overwrites InputAxisValue with that named input axis, so
///    code that drives InputAxisValue itself must clear the name first.
///  - InputAxisName empty: InputAxisValue is used as it is (and kept between frames).
/// InvertInput negates the input. A wrapping axis wraps modulo its range (a value exactly on MaxValue
/// stays), others clamp and lose their speed at the end they hit.
struct AxisState {
    float Value = 0.0f;
    float MaxSpeed = 300.0f;
    /// Seconds to reach the target speed from rest (0: at once).
    float AccelTime = 0.1f;
    /// Seconds to come to rest from full speed (0: at once).
    float DecelTime = 0.1f;
    std::string InputAxisName;
    float InputAxisValue = 0.0f;
    bool InvertInput = false;
    float MinValue = -180.0f;
    float MaxValue = 180.0f;
    bool Wrap = false;
    AxisSpeedMode SpeedMode = AxisSpeedMode::MaxSpeed;

    AxisState() = default;
    AxisState(float minValue, float maxValue, bool wrap, float maxSpeed, float accelTime, float decelTime,
              std::string inputAxisName, bool invertInput);

    /// Reads the bound input (through `input`, which may be null: then the named input reads 0) and
    /// moves the value. Runs at most once per `frame`: returns false, changing nothing, when this frame
    /// was already done. The axis name is resolved to an id only when it (or `input`) changes.
    bool Update(float deltaTime, Input* input, uint64_t frame);

    /// Current speed: units per second in MaxSpeed mode, units per frame in InputValueGain mode.
    float Speed() const { return m_Speed; }
    /// Stops the axis where it is.
    void ResetSpeed() { m_Speed = 0.0f; }

    /// Where the value sits in its range, 0 at MinValue and 1 at MaxValue.
    float NormalizedValue() const;

private:
    float m_Speed = 0.0f;
    AxisId m_Axis;
    std::string m_ResolvedName;
    const Input* m_ResolvedFor = nullptr;
    uint64_t m_LastFrame = std::numeric_limits<uint64_t>::max();
};

/// `{"Value": 0, "MaxSpeed": 300, "AccelTime": 0.1, "DecelTime": 0.1, "InputAxisName": "Mouse X",
///   "InputAxisValue": 0, "InvertInput": true, "MinValue": -180, "MaxValue": 180, "Wrap": true,
///   "SpeedMode": "MaxSpeed"}`; keys left out keep their values.
template <>
struct FieldCodec<AxisState> {
    static constexpr const char* kName = "axis";
    static bool Read(const nlohmann::json& j, AxisState& out, ReadContext& ctx);
    static void Write(const AxisState& a, nlohmann::json& out);
    /// The written value itself (for callers holding the full JSON header).
    static nlohmann::json Write(const AxisState& a);
};

} // namespace engine
