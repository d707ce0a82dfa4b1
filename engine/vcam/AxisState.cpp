/*
 * Turns an input reading into a value that moves smoothly within a range, and reads and writes the
 * axis settings as JSON. Each update runs from input to target speed, to a ramped speed, to the
 * value, which is then wrapped or clamped. The ramped speed carries over between frames, so motion
 * eases in and out instead of following the input directly.
 */
#include "engine/vcam/AxisState.h"
#include "engine/core/Mathf.h"
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Share of the remaining speed gap closed this step: the gap shrinks at a rate of |gap| / time.
float RampStep(float deltaTime, float time) {
    // A zero, negative or NaN time closes the whole gap at once, which also keeps the division
    // below away from zero.
    if (!(time > 0.0f)) return 1.0f;
    // With deltaTime 0.02 and time 0.1 the share is 0.2; a step longer than time gives 1, so the
    // speed lands on its target without overshooting.
    return Mathf::Clamp01(deltaTime / time);
}
} // namespace

AxisState::AxisState(float minValue, float maxValue, bool wrap, float maxSpeed, float accelTime, float decelTime,
                     std::string inputAxisName, bool invertInput)
    : Value(0.5f * (minValue + maxValue)), MaxSpeed(maxSpeed), AccelTime(accelTime), DecelTime(decelTime),
      InputAxisName(std::move(inputAxisName)), InvertInput(invertInput), MinValue(minValue), MaxValue(maxValue),
      Wrap(wrap) {}

float AxisState::NormalizedValue() const {
    const float range = MaxValue - MinValue;
    // An empty range has no position within it, so it reads as 0.
    return range > 0.0f ? (Value - MinValue) / range : 0.0f;
}

bool AxisState::Update(float deltaTime, Input* input, uint64_t frame) {
    // The value advances once per frame number; a repeated call in the same frame changes nothing
    // and returns false.
    if (frame == m_LastFrame) return false;
    m_LastFrame = frame;

    if (!InputAxisName.empty()) {
        // The name is looked up again only when the input object or the name changes, so other
        // frames reuse the resolved id.
        if (input != m_ResolvedFor || InputAxisName != m_ResolvedName) {
            m_Axis = input ? input->Axis(InputAxisName) : AxisId{};
            m_ResolvedName = InputAxisName;
            m_ResolvedFor = input;
        }
        // With an empty axis name this is skipped, and InputAxisValue keeps whatever was last put
        // in it.
        InputAxisValue = input && m_Axis.IsValid() ? input->GetAxis(m_Axis) : 0.0f;
    }
    const float in = InvertInput ? -InputAxisValue : InputAxisValue;
    const float target = in * MaxSpeed;

    // Slowing down: the target is at rest, or the same way round and smaller. Anything else
    // (including turning round) speeds up.
    const bool slowing = target == 0.0f || (Mathf::Sign(target) == Mathf::Sign(m_Speed) && std::abs(target) < std::abs(m_Speed));
    // At speed 100 with target 0, DecelTime 0.1 and deltaTime 0.02, the speed drops to 80.
    m_Speed += (target - m_Speed) * RampStep(deltaTime, slowing ? DecelTime : AccelTime);
    // Outside MaxSpeed mode the speed is added per update, unscaled by time, so without this check
    // the value would move on a zero-length step.
    if (deltaTime > 0.0f) {
        Value += SpeedMode == AxisSpeedMode::MaxSpeed ? m_Speed * deltaTime : m_Speed;
    }

    const float range = MaxValue - MinValue;
    if (Wrap && range > 0.0f) {
        // In a range of -180 to 180, 190 becomes -180 + Repeat(370, 360) = -170. A value exactly
        // on either limit is left alone.
        if (Value < MinValue || Value > MaxValue) Value = MinValue + Mathf::Repeat(Value - MinValue, range);
    } else if (Value < MinValue) {
        Value = MinValue;
        // Speed pushing into the limit is dropped, so reversed input moves the value away without
        // first unwinding it.
        if (m_Speed < 0.0f) m_Speed = 0.0f;
    } else if (Value > MaxValue) {
        Value = MaxValue;
        if (m_Speed > 0.0f) m_Speed = 0.0f;
    }
    return true;
}

bool FieldCodec<AxisState>::Read(const nlohmann::json& j, AxisState& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an axis {\"Value\", \"MaxSpeed\", ...}, found " + codec::Describe(j));
    // Work goes into a copy: absent keys keep their current values, and a failed read leaves `out`
    // untouched.
    AxisState read = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        bool ok;
        if (key == "Value") ok = FieldCodec<float>::Read(v, read.Value, ctx);
        else if (key == "MaxSpeed") ok = FieldCodec<float>::Read(v, read.MaxSpeed, ctx);
        else if (key == "AccelTime") ok = FieldCodec<float>::Read(v, read.AccelTime, ctx);
        else if (key == "DecelTime") ok = FieldCodec<float>::Read(v, read.DecelTime, ctx);
        else if (key == "InputAxisName") ok = FieldCodec<std::string>::Read(v, read.InputAxisName, ctx);
        else if (key == "InputAxisValue") ok = FieldCodec<float>::Read(v, read.InputAxisValue, ctx);
        else if (key == "InvertInput") ok = FieldCodec<bool>::Read(v, read.InvertInput, ctx);
        else if (key == "MinValue") ok = FieldCodec<float>::Read(v, read.MinValue, ctx);
        else if (key == "MaxValue") ok = FieldCodec<float>::Read(v, read.MaxValue, ctx);
        else if (key == "Wrap") ok = FieldCodec<bool>::Read(v, read.Wrap, ctx);
        else if (key == "SpeedMode") ok = FieldCodec<AxisSpeedMode>::Read(v, read.SpeedMode, ctx);
        else
            return ctx.Fail("unknown key \"" + key +
                            "\" in an axis (keys: Value, MaxSpeed, AccelTime, DecelTime, InputAxisName, "
                            "InputAxisValue, InvertInput, MinValue, MaxValue, Wrap, SpeedMode)");
        if (!ok) {
            // The message is copied before the context is cleared, then reported again with the
            // key in front.
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(key + ": " + inner);
        }
    }
    // Checked after the loop because keys may come in any order, and a limit given alone must fit
    // the one already held.
    if (read.MaxValue < read.MinValue) return ctx.Fail("MaxValue is below MinValue");
    if (read.AccelTime < 0.0f || read.DecelTime < 0.0f) return ctx.Fail("AccelTime and DecelTime cannot be negative");
    out = std::move(read);
    return true;
}

void FieldCodec<AxisState>::Write(const AxisState& a, nlohmann::json& out) {
    out = nlohmann::json{{"Value", a.Value},
                         {"MaxSpeed", a.MaxSpeed},
                         {"AccelTime", a.AccelTime},
                         {"DecelTime", a.DecelTime},
                         {"InputAxisName", a.InputAxisName},
                         {"InputAxisValue", a.InputAxisValue},
                         {"InvertInput", a.InvertInput},
                         {"MinValue", a.MinValue},
                         {"MaxValue", a.MaxValue},
                         {"Wrap", a.Wrap},
                         {"SpeedMode", codec::WriteValue(a.SpeedMode)}};
}

nlohmann::json FieldCodec<AxisState>::Write(const AxisState& a) { return codec::WriteValue(a); }

} // namespace engine
