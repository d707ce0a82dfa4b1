// How tweens are written in scene files; included by the sources that read or register them.
#pragma once
#include "engine/data/FieldCodecs.h"
#include "engine/tween/Tween.h"
#include <array>
#include <string_view>

namespace engine {

template <>
struct EnumNames<TweenKind> {
    static constexpr std::array<std::string_view, 6> names{"Move",          "Rotate",        "Scale",
                                                           "PunchPosition", "PunchRotation", "PunchScale"};
};

template <>
struct EnumNames<Ease> {
    static constexpr std::array<std::string_view, 13> names{"Linear",   "InQuad",     "OutQuad", "InOutQuad", "InCubic",
                                                            "OutCubic", "InOutCubic", "InSine",  "OutSine",   "InOutSine",
                                                            "OutBack",  "OutBounce",  "OutElastic"};
};

template <>
struct EnumNames<LoopType> {
    static constexpr std::array<std::string_view, 2> names{"Restart", "Yoyo"};
};

/// `{"id": "kick", "kind": "PunchScale", "to": [0.3, 0.3, 0.3], "duration": 0.4, "ease": "OutQuad",
///   "loops": 1, "loopType": "Restart", "delay": 0, "relative": false, "path": [[x, y, z], ...],
///   "orientToPath": false, "autoPlay": false, "vibrato": 10, "elasticity": 1}`; only "id" is required.
template <>
struct FieldCodec<TweenDefinition> {
    static constexpr const char* kName = "tween";
    static bool Read(const nlohmann::json& j, TweenDefinition& out, ReadContext& ctx);
    static void Write(const TweenDefinition& t, nlohmann::json& out);
};

} // namespace engine
