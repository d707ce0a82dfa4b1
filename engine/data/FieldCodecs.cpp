/*
 * Converts the engine's value types to and from JSON and parses the "@Path:Type" reference syntax.
 * A reader checks the JSON kind and range first, then stores the value, or returns false through
 * ctx.Fail with a message that quotes what was found. References are not resolved here: they are
 * queued in the ReadContext and assigned once the whole object tree exists. The helpers in the
 * codec namespace carry the JSON work for the templates in the header, which see only the JSON
 * forward declarations.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/core/Mathf.h"
#include "engine/core/reflect/Registry.h"
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

// Splits at the last colon, so "@Rig/Arm:Camera" gives the path "Rig/Arm" and the type "Camera",
// and "@A:B:C" gives "A:B" and "C". An empty path or an empty type after a colon is refused. On
// failure componentType may already have been changed, while path is written only on success.
bool ParseReference(std::string_view text, std::string& path, std::string& componentType) {
    if (text.size() < 2 || text.front() != '@') return false;
    text.remove_prefix(1);
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        componentType = std::string(text.substr(colon + 1));
        text = text.substr(0, colon);
        if (componentType.empty()) return false;
    } else {
        // Cleared so that a caller reusing its string does not keep the type of an earlier
        // reference.
        componentType.clear();
    }
    if (text.empty()) return false;
    path = std::string(text);
    return true;
}

namespace codec {

// Texts are quoted and numbers printed as JSON, so that a message shows the offending value;
// containers are only named, because their contents could be long.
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

// The comparison is made as a double, before any narrowing: 3e38 passes, 1e39 does not.
bool FitsFloat(const nlohmann::json& j) {
    return j.is_number() && std::abs(j.get<double>()) <= std::numeric_limits<float>::max();
}

// The unsigned case must come first, because is_number_integer is also true for unsigned values.
// Read as int64, 18446744073709551615 would become -1 and seem to fit. A number stored as a float,
// even 2.0, gives false.
bool FitsInt(const nlohmann::json& j) {
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    if (j.is_number_integer())
        return j.get<int64_t>() >= std::numeric_limits<int>::min() && j.get<int64_t>() <= std::numeric_limits<int>::max();
    return false;
}

// The array must hold exactly `count` numbers. Elements are stored as they are checked, so a
// failure at element 2 leaves elements 0 and 1 already overwritten.
bool ReadFloats(const nlohmann::json& j, float* out, int count, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != count)
        return ctx.Fail("expected an array of " + std::to_string(count) + " numbers, found " + Describe(j));
    for (int i = 0; i < count; ++i) {
        const auto& e = j[static_cast<size_t>(i)];
        if (!e.is_number()) return ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
        if (!FitsFloat(e)) return ctx.Fail("element " + std::to_string(i) + ": the number " + e.dump() + " is beyond the range of a float");
        out[i] = e.get<float>();
    }
    return true;
}

nlohmann::json WriteFloats(const float* in, int count) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < count; ++i) a.push_back(in[i]);
    return a;
}

// This form fills an existing value, so header templates can call it without the complete JSON
// type that returning one by value needs.
void WriteFloats(const float* in, int count, nlohmann::json& out) { out = WriteFloats(in, count); }

// The index found is cast straight to the enumeration by the caller, so `names` must list the
// values in order from 0. Names are compared exactly, including case.
bool ReadEnum(const nlohmann::json& j, std::span<const std::string_view> names, size_t& index, ReadContext& ctx) {
    if (j.is_string()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == j.get<std::string>()) {
                index = i;
                return true;
            }
        }
        // A failed name lists the accepted ones, so a misspelling can be corrected from the
        // message alone.
        std::string all;
        for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        return ctx.Fail("unknown value \"" + j.get<std::string>() + "\" (one of: " + all + ")");
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        // The signed read also covers huge unsigned numbers: they turn negative and are refused
        // here.
        if (v < 0 || v >= static_cast<int64_t>(names.size())) return ctx.Fail("enumeration index out of range");
        index = static_cast<size_t>(v);
        return true;
    }
    return ctx.Fail("expected the name of a value, found " + Describe(j));
}

void WriteEnum(std::span<const std::string_view> names, int64_t raw, nlohmann::json& out) {
    if (raw >= 0 && raw < static_cast<int64_t>(names.size())) out = std::string(names[static_cast<size_t>(raw)]);
    else out = static_cast<int>(raw);
}

// Success here means only that the text is well formed. The object may appear later in the file,
// so the assignment waits in a fix-up until the tree is complete. `assign` usually points into the
// field being read, which must therefore not move or be destroyed before then.
bool ReadReference(const nlohmann::json& j, ReadContext& ctx, bool& isNull,
                   std::function<bool(GameObject& target, std::string_view componentType, std::string& error)> assign) {
    isNull = j.is_null();
    if (isNull) return true;
    std::string path, type;
    if (!j.is_string() || !ParseReference(j.get<std::string>(), path, type))
        return ctx.Fail("expected a reference \"@Path/To/Object\", found " + Describe(j));
    ctx.AddFixup({path, type, {}, std::move(assign)});
    return true;
}

void WriteText(std::string text, nlohmann::json& out) { out = std::move(text); }
void WriteNull(nlohmann::json& out) { out = nullptr; }

bool ArraySize(const nlohmann::json& j, size_t& size, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an array, found " + Describe(j));
    size = j.size();
    return true;
}

const nlohmann::json& Element(const nlohmann::json& j, size_t index) { return j[index]; }
void MakeArray(nlohmann::json& out) { out = nlohmann::json::array(); }
// The returned reference holds until the next Append to the same array, which may move the
// elements. Fill each element before adding another.
nlohmann::json& Append(nlohmann::json& array) {
    array.push_back(nullptr);
    return array.back();
}

// Falls back to a lookup by the component's dynamic C++ type when the component carries no type
// record of its own.
const TypeInfo* TypeOfComponent(const Component& c) { return c.Type() ? c.Type() : Registry::Find(typeid(c)); }

// Matches through IsA, so a component also answers to the names of its base types. An unregistered
// name matches nothing.
bool ComponentIsNamed(const Component& c, std::string_view typeName) {
    const TypeInfo* named = Registry::Find(typeName);
    const TypeInfo* actual = TypeOfComponent(c);
    return named && actual && actual->IsA(*named);
}

} // namespace codec

bool FieldCodec<bool>::Read(const nlohmann::json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false, found " + codec::Describe(j));
    out = j.get<bool>();
    return true;
}
void FieldCodec<bool>::Write(bool v, nlohmann::json& out) { out = v; }

// A float with no fractional part is accepted, so 3.0 reads as 3 while 3.5 is refused.
bool FieldCodec<int>::Read(const nlohmann::json& j, int& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        if (!codec::FitsInt(j)) return ctx.Fail("the number " + j.dump() + " is beyond the 32-bit integer range");
        out = j.get<int>();
        return true;
    }
    if (j.is_number_float()) {
        // The range first: converting a double beyond int64 is undefined.
        double d = j.get<double>();
        if (std::abs(d) < 2147483647.0 && d == std::trunc(d)) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return ctx.Fail("expected an integer, found " + codec::Describe(j));
}
void FieldCodec<int>::Write(int v, nlohmann::json& out) { out = v; }

// JSON has no literal for infinity, so it is spelled as a text. A number too large for a float is
// an error rather than a silent infinity.
bool FieldCodec<float>::Read(const nlohmann::json& j, float& out, ReadContext& ctx) {
    if (j.is_number()) {
        if (!codec::FitsFloat(j)) return ctx.Fail("the number " + j.dump() + " is beyond the range of a float (write \"infinity\" for no limit)");
        out = j.get<float>();
        return true;
    }
    if (j.is_string() && (j.get<std::string>() == "inf" || j.get<std::string>() == "infinity")) {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    return ctx.Fail("expected a number, found " + codec::Describe(j));
}
void FieldCodec<float>::Write(float v, nlohmann::json& out) {
    if (std::isinf(v)) out = "infinity";
    else out = v;
}

bool FieldCodec<std::string>::Read(const nlohmann::json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a text, found " + codec::Describe(j));
    out = j.get<std::string>();
    return true;
}
void FieldCodec<std::string>::Write(const std::string& v, nlohmann::json& out) { out = v; }

// The file holds three angles, not the four quaternion components; Mathf::Euler does the
// conversion.
bool FieldCodec<glm::quat>::Read(const nlohmann::json& j, glm::quat& out, ReadContext& ctx) {
    glm::vec3 euler;
    if (!codec::ReadFloats(j, &euler[0], 3, ctx)) return false;
    out = Mathf::Euler(euler);
    return true;
}

// Many sets of angles describe the same rotation, so reading and writing back can give other
// numbers than the file had.
void FieldCodec<glm::quat>::Write(const glm::quat& q, nlohmann::json& out) {
    glm::vec3 e = Mathf::EulerAngles(q);
    codec::WriteFloats(&e[0], 3, out);
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Alpha starts at 255, so the six-digit form is opaque. "#FF8000" gives 255, 128, 0 and
        // becomes about (1, 0.502, 0, 1).
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        // The length is checked because sscanf would ignore anything after the digits it needs.
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + codec::Describe(j));
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha keeps its 1 when the array has three elements. The components are not clamped to
        // the range 0 to 1.
        float v[4] = {1, 1, 1, 1};
        if (!codec::ReadFloats(j, v, static_cast<int>(j.size()), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return ctx.Fail("expected a colour \"#RRGGBB\" or [r, g, b, a], found " + codec::Describe(j));
}

// Written as four floats rather than hex, which would round each component to a multiple of 1/255
// and could not hold values above 1.
void FieldCodec<Color>::Write(const Color& c, nlohmann::json& out) {
    float v[4] = {c.r, c.g, c.b, c.a};
    codec::WriteFloats(v, 4, out);
}

// Works in two passes, because a key's default slope needs the key after it, which has not been
// read yet in the first. `out` is assigned at the end, so a bad key leaves the old curve in place.
bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a curve: an array of [time, value] keys, found " + codec::Describe(j));
    std::vector<CurveKey> keys;
    // Runs parallel to `keys` and marks those whose tangents came from the file, which the second
    // pass must not replace.
    std::vector<bool> explicitTangents;
    for (const auto& k : j) {
        CurveKey key;
        bool hasTangents = false;
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            float v[4] = {0, 0, 0, 0};
            if (!codec::ReadFloats(k, v, static_cast<int>(k.size()), ctx)) return false;
            key = {v[0], v[1], v[2], v[3]};
            hasTangents = k.size() == 4;
        } else if (k.is_object() && k.contains("time") && k.contains("value") && codec::FitsFloat(k["time"]) && codec::FitsFloat(k["value"])) {
            key.time = k["time"].get<float>();
            key.value = k["value"].get<float>();
            // Naming one tangent makes both explicit: the one left out becomes 0, not the
            // neighbours' slope.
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
        // An end key stands in for its missing neighbour. For keys (0,0), (1,2), (3,2) the slopes
        // are 2/1 = 2, then 2/3, then 0/2 = 0.
        const CurveKey& prev = keys[i > 0 ? i - 1 : i];
        const CurveKey& next = keys[i + 1 < keys.size() ? i + 1 : i];
        float dt = next.time - prev.time;
        // A single key, or neighbours with equal or falling times, gets a flat tangent instead of
        // a division by zero or a reversed slope.
        float slope = dt > 0 ? (next.value - prev.value) / dt : 0.0f;
        keys[i].inTangent = keys[i].outTangent = slope;
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// Tangents are written for each key, so reading the curve back takes them as explicit and does not
// compute new slopes.
void FieldCodec<AnimationCurve>::Write(const AnimationCurve& c, nlohmann::json& out) {
    nlohmann::json a = nlohmann::json::array();
    for (const CurveKey& k : c.Keys()) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
    out = std::move(a);
}

// A bare number is the bit pattern, but a number inside an array is a layer index: 3 selects
// layers 0 and 1, while [3] selects layer 3 and gives the value 8.
bool FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() ? j.get<uint64_t>() > std::numeric_limits<uint32_t>::max() : j.get<int64_t>() < 0)
            return ctx.Fail("a layer mask number must be from 0 to 4294967295, found " + j.dump());
        out.value = static_cast<uint32_t>(j.get<uint64_t>());
        return true;
    }
    if (j.is_string()) {
        if (j.get<std::string>() == "Everything") { out = LayerMask::All(); return true; }
        if (j.get<std::string>() == "Nothing") { out = {}; return true; }
    }
    if (!j.is_array()) return ctx.Fail("expected a layer mask (a number or an array of layer names), found " + codec::Describe(j));
    // Collected separately, so an unknown layer leaves `out` as it was.
    LayerMask mask;
    for (const auto& e : j) {
        int layer = -1;
        if (codec::FitsInt(e)) layer = e.get<int>();
        else if (e.is_string()) layer = Layers::NameToLayer(e.get<std::string>());
        // Also catches elements that are neither a number nor a text, since `layer` is still -1
        // for them. The upper limit keeps the shift within 32 bits.
        if (layer < 0 || layer >= 32) return ctx.Fail("unknown layer " + codec::Describe(e));
        mask.value |= 1u << layer;
    }
    out = mask;
    return true;
}

void FieldCodec<LayerMask>::Write(const LayerMask& m, nlohmann::json& out) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < 32; ++i) {
        if (!m.Contains(i)) continue;
        const std::string& name = Layers::LayerToName(i);
        // An unnamed layer is written as its index, which Read accepts in the same array.
        if (name.empty()) a.push_back(i);
        else a.push_back(name);
    }
    out = std::move(a);
}

} // namespace engine
