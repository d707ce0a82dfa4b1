#include "engine/data/FieldCodecs.h"
#include "engine/core/Mathf.h"
#include "engine/data/Registry.h"
#include <cstdio>

namespace engine {

bool ParseReference(std::string_view text, std::string& path, std::string& componentType) {
    if (text.size() < 2 || text.front() != '@') return false;
    text.remove_prefix(1);
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        componentType = std::string(text.substr(colon + 1));
        text = text.substr(0, colon);
        if (componentType.empty()) return false;
    } else {
        componentType.clear();
    }
    if (text.empty()) return false;
    path = std::string(text);
    return true;
}

namespace codec {

std::string Describe(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string: return "the text \"" + j.get<std::string>() + "\"";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "the number " + j.dump();
    default: return "a value";
    }
}

bool ReadFloats(const nlohmann::json& j, float* out, int count, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != count)
        return ctx.Fail("expected an array of " + std::to_string(count) + " numbers, found " + Describe(j));
    for (int i = 0; i < count; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

nlohmann::json WriteFloats(const float* in, int count) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < count; ++i) a.push_back(in[i]);
    return a;
}

const TypeInfo* TypeOfComponent(const Component& c) { return c.Type() ? c.Type() : Registry::Find(typeid(c)); }

bool ComponentIsNamed(const Component& c, std::string_view typeName) {
    const TypeInfo* named = Registry::Find(typeName);
    const TypeInfo* actual = TypeOfComponent(c);
    return named && actual && actual->IsA(*named);
}

} // namespace codec

bool FieldCodec<glm::quat>::Read(const nlohmann::json& j, glm::quat& out, ReadContext& ctx) {
    glm::vec3 euler;
    if (!codec::ReadFloats(j, &euler[0], 3, ctx)) return false;
    out = Mathf::Euler(euler);
    return true;
}

nlohmann::json FieldCodec<glm::quat>::Write(const glm::quat& q) {
    glm::vec3 e = Mathf::EulerAngles(q);
    return codec::WriteFloats(&e[0], 3);
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + codec::Describe(j));
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        if (!codec::ReadFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return ctx.Fail("expected a colour \"#RRGGBB\" or [r, g, b, a], found " + codec::Describe(j));
}

nlohmann::json FieldCodec<Color>::Write(const Color& c) {
    float v[4] = {c.r, c.g, c.b, c.a};
    return codec::WriteFloats(v, 4);
}

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a curve: an array of [time, value] keys, found " + codec::Describe(j));
    std::vector<CurveKey> keys;
    std::vector<bool> explicitTangents;
    for (const auto& k : j) {
        CurveKey key;
        bool hasTangents = false;
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            float v[4] = {0, 0, 0, 0};
            if (!codec::ReadFloats(k, v, static_cast<int>(k.size()), ctx)) return false;
            key = {v[0], v[1], v[2], v[3]};
            hasTangents = k.size() == 4;
        } else if (k.is_object() && k.contains("time") && k.contains("value") && k["time"].is_number() && k["value"].is_number()) {
            key.time = k["time"].get<float>();
            key.value = k["value"].get<float>();
            if (k.contains("in") || k.contains("out")) {
                hasTangents = true;
                key.inTangent = k.value("in", 0.0f);
                key.outTangent = k.value("out", 0.0f);
            }
        } else {
            return ctx.Fail("a curve key must be [time, value], [time, value, in, out] or {\"time\", \"value\"}");
        }
        keys.push_back(key);
        explicitTangents.push_back(hasTangents);
    }
    // Keys without tangents get the slope between their neighbours (a smooth curve).
    for (size_t i = 0; i < keys.size(); ++i) {
        if (explicitTangents[i]) continue;
        const CurveKey& prev = keys[i > 0 ? i - 1 : i];
        const CurveKey& next = keys[i + 1 < keys.size() ? i + 1 : i];
        float dt = next.time - prev.time;
        float slope = dt > 0 ? (next.value - prev.value) / dt : 0.0f;
        keys[i].inTangent = keys[i].outTangent = slope;
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

nlohmann::json FieldCodec<AnimationCurve>::Write(const AnimationCurve& c) {
    nlohmann::json a = nlohmann::json::array();
    for (const CurveKey& k : c.Keys()) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return a;
}

bool FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        out.value = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    if (j.is_string()) {
        if (j.get<std::string>() == "Everything") { out = LayerMask::All(); return true; }
        if (j.get<std::string>() == "Nothing") { out = {}; return true; }
    }
    if (!j.is_array()) return ctx.Fail("expected a layer mask (a number or an array of layer names), found " + codec::Describe(j));
    LayerMask mask;
    for (const auto& e : j) {
        int layer = -1;
        if (e.is_number_integer()) layer = e.get<int>();
        else if (e.is_string()) layer = Layers::NameToLayer(e.get<std::string>());
        if (layer < 0 || layer >= 32) return ctx.Fail("unknown layer " + codec::Describe(e));
        mask.value |= 1u << layer;
    }
    out = mask;
    return true;
}

nlohmann::json FieldCodec<LayerMask>::Write(const LayerMask& m) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < 32; ++i) {
        if (!m.Contains(i)) continue;
        const std::string& name = Layers::LayerToName(i);
        if (name.empty()) a.push_back(i);
        else a.push_back(name);
    }
    return a;
}

} // namespace engine
