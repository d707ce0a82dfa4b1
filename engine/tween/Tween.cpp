/*
 * Turns linear progress into eased progress and converts tween definitions to and from JSON. Read
 * fills a local definition key by key, checks the result as a whole and assigns it to the caller's
 * object last, so a failed read leaves that object as it was. Write produces the same keys that
 * Read accepts. The ranges checked here are ones the player's arithmetic relies on, such as a
 * duration it can divide by.
 */
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCodec.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace engine {

namespace {

// Four parabolas of the same steepness, each shifted to its own low point and raised by 0, 0.75,
// 0.9375 or 0.984375. Since n is d squared, the first one reaches exactly 1 at t = 1/d, where the
// next takes over. For t = 0.5 the second branch applies: t becomes about -0.0455, and n * t * t +
// 0.75 gives about 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Only the input is limited. The result may still pass 1, as OutBack and OutElastic do, so
    // callers must accept values beyond the end.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // Two mirrored halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        const float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine: return 1.0f - std::cos(t * pi * 0.5f);
    case Ease::OutSine: return std::sin(t * pi * 0.5f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * pi));
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
        const float u = t - 1.0f;
        // With u running from -1 to 0, the start is 1 - c3 + c1 = 0. At t = 0.5 the result is
        // already about 1.088, the overshoot that then settles back to 1.
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutBounce: return OutBounce(t);
    case Ease::OutElastic: {
        // The formula does not land on 1 by itself: at t = 1 it gives about 1.0005, so the ends
        // are returned directly.
        if (t <= 0.0f || t >= 1.0f) return t;
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * pi / 3.0f)) + 1.0f;
    }
    }
    return t;
}

bool FieldCodec<TweenDefinition>::Read(const nlohmann::json& j, TweenDefinition& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a tween {\"id\", \"kind\", \"to\", \"duration\", ...}, found " + codec::Describe(j));
    TweenDefinition read;
    bool hasId = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        bool ok;
        // Sets both flags: hasId records that the key was present and readable, ok feeds the
        // common error check below.
        if (key == "id") ok = hasId = FieldCodec<std::string>::Read(v, read.Id, ctx);
        else if (key == "kind") ok = FieldCodec<TweenKind>::Read(v, read.Kind, ctx);
        else if (key == "to") ok = FieldCodec<glm::vec3>::Read(v, read.To, ctx);
        else if (key == "path") ok = FieldCodec<std::vector<glm::vec3>>::Read(v, read.Path, ctx);
        else if (key == "relative") ok = FieldCodec<bool>::Read(v, read.Relative, ctx);
        else if (key == "orientToPath") ok = FieldCodec<bool>::Read(v, read.OrientToPath, ctx);
        else if (key == "duration") ok = FieldCodec<float>::Read(v, read.Duration, ctx);
        else if (key == "delay") ok = FieldCodec<float>::Read(v, read.Delay, ctx);
        else if (key == "ease") ok = FieldCodec<Ease>::Read(v, read.Ease, ctx);
        else if (key == "loops") ok = FieldCodec<int>::Read(v, read.Loops, ctx);
        else if (key == "loopType") ok = FieldCodec<LoopType>::Read(v, read.LoopType, ctx);
        else if (key == "autoPlay") ok = FieldCodec<bool>::Read(v, read.AutoPlay, ctx);
        else if (key == "vibrato") ok = FieldCodec<int>::Read(v, read.Vibrato, ctx);
        else if (key == "elasticity") ok = FieldCodec<float>::Read(v, read.Elasticity, ctx);
        else
            return ctx.Fail("unknown key \"" + key +
                            "\" in a tween (keys: id, kind, to, path, relative, orientToPath, duration, delay, ease, "
                            "loops, loopType, autoPlay, vibrato, elasticity)");
        if (!ok) {
            // The message is copied before the context is cleared, then reported again with the
            // key in front, so the reader learns which field was wrong.
            std::string inner = ctx.Error();
            ctx.ClearError();
            return ctx.Fail(key + ": " + inner);
        }
    }
    if (!hasId || read.Id.empty()) return ctx.Fail("a tween needs an \"id\" to be played by");
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(read.Duration > 0.0f)) return ctx.Fail("duration: a tween must last longer than 0 seconds");
    if (read.Delay < 0.0f) return ctx.Fail("delay: cannot be negative");
    // Zero and anything below -1 are refused, because the player treats -1 alone as endless.
    if (read.Loops == 0 || read.Loops < -1) return ctx.Fail("loops: 1 or more, or -1 for ever");
    if (!read.Path.empty() && read.Kind != TweenKind::Move) return ctx.Fail("path: only a Move tween follows a path");
    if (read.Vibrato < 1) return ctx.Fail("vibrato: at least 1");
    if (read.Elasticity < 0.0f || read.Elasticity > 1.0f) return ctx.Fail("elasticity: from 0 to 1");
    out = std::move(read);
    return true;
}

void FieldCodec<TweenDefinition>::Write(const TweenDefinition& t, nlohmann::json& out) {
    nlohmann::json j = nlohmann::json::object();
    j["id"] = t.Id;
    j["kind"] = codec::WriteValue(t.Kind);
    j["to"] = codec::WriteValue(t.To);
    // An empty path is left out; reading the result back gives the default, which is also empty.
    if (!t.Path.empty()) j["path"] = codec::WriteValue(t.Path);
    j["relative"] = t.Relative;
    j["orientToPath"] = t.OrientToPath;
    j["duration"] = t.Duration;
    j["delay"] = t.Delay;
    j["ease"] = codec::WriteValue(t.Ease);
    j["loops"] = t.Loops;
    j["loopType"] = codec::WriteValue(t.LoopType);
    j["autoPlay"] = t.AutoPlay;
    j["vibrato"] = t.Vibrato;
    j["elasticity"] = t.Elasticity;
    out = j;
}

} // namespace engine
