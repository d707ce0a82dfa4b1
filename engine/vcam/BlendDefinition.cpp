/*
 * Turns normalised blend time into the weight of the incoming shot, and reads and writes blend
 * settings as JSON. Evaluate clamps the time, settles Cut and Custom first, then feeds the slopes
 * from EndSlopes into one cubic. Reading fills a copy that replaces the target only after every
 * key and the duration pass.
 */
#include "engine/vcam/BlendDefinition.h"
#include "engine/core/Mathf.h"
#include <nlohmann/json.hpp>

namespace engine {

// On false, m0 and m1 keep the values the caller put in.
bool BlendDefinition::EndSlopes(BlendStyle style, float& m0, float& m1) {
    switch (style) {
    case BlendStyle::EaseInOut: m0 = 0.0f; m1 = 0.0f; return true;
    case BlendStyle::EaseIn: m0 = 1.4f; m1 = 0.0f; return true;
    case BlendStyle::EaseOut: m0 = 0.0f; m1 = 1.4f; return true;
    case BlendStyle::HardIn: m0 = 0.0f; m1 = 3.0f; return true;
    case BlendStyle::HardOut: m0 = 3.0f; m1 = 0.0f; return true;
    case BlendStyle::Linear: m0 = 1.0f; m1 = 1.0f; return true;
    case BlendStyle::Cut:
    case BlendStyle::Custom: break;
    }
    return false;
}

float BlendDefinition::Evaluate(float t01) const {
    const float t = Mathf::Clamp01(t01);
    if (Style == BlendStyle::Cut) return 1.0f;
    if (Style == BlendStyle::Custom) return CustomCurve.Empty() ? t : Mathf::Clamp01(CustomCurve.Evaluate(t));
    // With both slopes 1 the cubic below reduces to t.
    float m0 = 1.0f, m1 = 1.0f;
    EndSlopes(Style, m0, m1);
    const float t2 = t * t, t3 = t2 * t;
    // The start value is 0, so its term drops out. EaseIn at t = 0.25 gives 0.140625 × 1.4 +
    // 0.15625, about 0.353, against 0.156 for EaseInOut.
    return Mathf::Clamp01((t3 - 2.0f * t2 + t) * m0 + (-2.0f * t3 + 3.0f * t2) + (t3 - t2) * m1);
}

bool FieldCodec<BlendDefinition>::Read(const nlohmann::json& j, BlendDefinition& out, ReadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("expected a blend definition {\"style\", \"time\", \"curve\"}, found " + codec::Describe(j));
    BlendDefinition read = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok;
        if (key == "style") ok = FieldCodec<BlendStyle>::Read(it.value(), read.Style, ctx);
        else if (key == "time") ok = FieldCodec<float>::Read(it.value(), read.Time, ctx);
        else if (key == "curve") ok = FieldCodec<AnimationCurve>::Read(it.value(), read.CustomCurve, ctx);
        else return ctx.Fail("unknown key \"" + key + "\" in a blend definition (keys: style, time, curve)");
        if (!ok) {
            // The inner message is raised again with the key in front, so the reader learns which
            // entry failed.
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(key + ": " + inner);
        }
    }
    // Zero passes, and IsCut treats it as a cut.
    if (read.Time < 0.0f) return ctx.Fail("time: a blend cannot last a negative time");
    out = std::move(read);
    return true;
}

void FieldCodec<BlendDefinition>::Write(const BlendDefinition& b, nlohmann::json& out) {
    nlohmann::json j = nlohmann::json::object();
    j["style"] = codec::WriteValue(b.Style);
    j["time"] = b.Time;
    j["curve"] = codec::WriteValue(b.CustomCurve);
    out = j;
}

nlohmann::json FieldCodec<BlendDefinition>::Write(const BlendDefinition& b) { return codec::WriteValue(b); }

} // namespace engine
