// Field codecs for the engine's own value types: numbers, texts, vectors, colours, curves, layer masks,
// enumerations, references to objects, nodes and components, and arrays of all of these.
// Sources that register fields of these types include this header; the bodies that read and write
// JSON values are in FieldCodecs.cpp, so it needs only the JSON forward declarations.
#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/reflect/FieldCodec.h"
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class TypeInfo;

/// Splits "@Path/To/Object:Type" into path and component type; false when it is not a reference.
bool ParseReference(std::string_view text, std::string& path, std::string& componentType);

namespace codec {
std::string Describe(const nlohmann::json& j); // "a text", "an array", ... for messages
bool ReadFloats(const nlohmann::json& j, float* out, int count, ReadContext& ctx);
nlohmann::json WriteFloats(const float* in, int count);
void WriteFloats(const float* in, int count, nlohmann::json& out);
const TypeInfo* TypeOfComponent(const Component& c);
bool ComponentIsNamed(const Component& c, std::string_view typeName);

// The JSON side of the codec templates below, so that they need no JSON definitions.
/// A value name of `names` or its index; false + ctx.Fail otherwise.
bool ReadEnum(const nlohmann::json& j, std::span<const std::string_view> names, size_t& index, ReadContext& ctx);
/// The name of value `raw`, or the number when it has none.
void WriteEnum(std::span<const std::string_view> names, int64_t raw, nlohmann::json& out);
/// Null (`isNull`), or "@Path[:Type]" recorded as a fix-up that calls `assign`; false + ctx.Fail otherwise.
bool ReadReference(const nlohmann::json& j, ReadContext& ctx, bool& isNull,
                   std::function<bool(GameObject& target, std::string_view componentType, std::string& error)> assign);
void WriteText(std::string text, nlohmann::json& out);
void WriteNull(nlohmann::json& out);
/// Whether `j` is a number a float holds without turning into infinity.
bool FitsFloat(const nlohmann::json& j);
/// Whether `j` is a whole number a 32-bit int holds.
bool FitsInt(const nlohmann::json& j);
/// The number of elements of an array; false + ctx.Fail when `j` is not one.
bool ArraySize(const nlohmann::json& j, size_t& size, ReadContext& ctx);
const nlohmann::json& Element(const nlohmann::json& j, size_t index);
/// Makes `out` an empty array; Append adds a null element to it and returns it for writing.
void MakeArray(nlohmann::json& out);
nlohmann::json& Append(nlohmann::json& array);

/// `v` as a JSON value, for codec sources that build composite values (they include the full header).
template <class V, class Json = nlohmann::json>
Json WriteValue(const V& v) {
    Json out;
    FieldCodec<V>::Write(v, out);
    return out;
}
} // namespace codec

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static bool Read(const nlohmann::json& j, bool& out, ReadContext& ctx);
    static void Write(bool v, nlohmann::json& out);
};

template <>
struct FieldCodec<int> {
    static constexpr const char* kName = "int";
    static bool Read(const nlohmann::json& j, int& out, ReadContext& ctx);
    static void Write(int v, nlohmann::json& out);
};

/// A number, or "inf" / "infinity".
template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static bool Read(const nlohmann::json& j, float& out, ReadContext& ctx);
    static void Write(float v, nlohmann::json& out);
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "text";
    static bool Read(const nlohmann::json& j, std::string& out, ReadContext& ctx);
    static void Write(const std::string& v, nlohmann::json& out);
};

template <int N>
struct VectorCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const nlohmann::json& j, V& out, ReadContext& ctx) { return codec::ReadFloats(j, &out[0], N, ctx); }
    static void Write(const V& v, nlohmann::json& out) { codec::WriteFloats(&v[0], N, out); }
};
template <> struct FieldCodec<glm::vec2> : VectorCodec<2> { static constexpr const char* kName = "vector2"; };
template <> struct FieldCodec<glm::vec3> : VectorCodec<3> { static constexpr const char* kName = "vector3"; };
template <> struct FieldCodec<glm::vec4> : VectorCodec<4> { static constexpr const char* kName = "vector4"; };

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static constexpr const char* kName = "rotation";
    static bool Read(const nlohmann::json& j, glm::quat& out, ReadContext& ctx);
    static void Write(const glm::quat& q, nlohmann::json& out);
};

/// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components from 0 to 1.
template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "colour";
    static bool Read(const nlohmann::json& j, Color& out, ReadContext& ctx);
    static void Write(const Color& c, nlohmann::json& out);
};

/// [[time, value], ...] or [{"time", "value", "in", "out"}, ...]; tangents default to the neighbours' slope.
template <>
struct FieldCodec<AnimationCurve> {
    static constexpr const char* kName = "curve";
    static bool Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx);
    static void Write(const AnimationCurve& c, nlohmann::json& out);
};

/// A number (the bits), or an array of layer names and numbers, or "Everything" / "Nothing".
template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* kName = "layer mask";
    static bool Read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx);
    static void Write(const LayerMask& m, nlohmann::json& out);
};

/// The value's name from EnumNames<E>, or its index.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enumeration";
    static bool Read(const nlohmann::json& j, E& out, ReadContext& ctx) {
        size_t index = 0;
        if (!codec::ReadEnum(j, EnumNames<E>::names, index, ctx)) return false;
        out = static_cast<E>(index);
        return true;
    }
    static void Write(E v, nlohmann::json& out) { codec::WriteEnum(EnumNames<E>::names, static_cast<int64_t>(v), out); }
};

/// "@Path/To/Object" for an object or node, "@Path:Type" (or just "@Path") for a component, null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kName = "reference";
    static bool Read(const nlohmann::json& j, Ref<T>& out, ReadContext& ctx) {
        Ref<T>* target = &out;
        bool isNull = false;
        if (!codec::ReadReference(j, ctx, isNull, [target](GameObject& object, std::string_view componentType, std::string& error) {
                return Assign(object, componentType, *target, error);
            }))
            return false;
        if (isNull) out.Reset();
        return true;
    }
    static bool Assign(GameObject& object, std::string_view componentType, Ref<T>& out, std::string& error) {
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
            out.Reset(&object);
            return true;
        } else if constexpr (std::is_same_v<T, Node>) {
            out.Reset(&object.GetNode());
            return true;
        } else {
            for (auto& c : object.Components()) {
                if (!componentType.empty() && !codec::ComponentIsNamed(*c, componentType)) continue;
                if (T* t = dynamic_cast<T*>(c.get())) {
                    out.Reset(t);
                    return true;
                }
            }
            error = "object \"" + object.Path() + "\" has no component " +
                    (componentType.empty() ? std::string("of the type this field needs") : "\"" + std::string(componentType) + "\" of the type this field needs");
            return false;
        }
    }
    static void Write(const Ref<T>& r, nlohmann::json& out) {
        auto* t = r.Get();
        if (!t) return codec::WriteNull(out);
        if constexpr (std::is_same_v<T, GameObject>) {
            codec::WriteText("@" + t->Path(), out);
        } else if constexpr (std::is_same_v<T, Node>) {
            codec::WriteText("@" + t->GetGameObject().Path(), out);
        } else if constexpr (std::is_same_v<T, Object>) {
            codec::WriteText("@object", out);
        } else {
            codec::WriteText("@" + t->GetGameObject().Path(), out);
        }
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "array";
    static bool Read(const nlohmann::json& j, std::vector<T>& out, ReadContext& ctx) {
        size_t count = 0;
        if (!codec::ArraySize(j, count, ctx)) return false;
        out.clear();
        out.resize(count); // sized once: reference fix-ups point into the elements
        for (size_t i = 0; i < count; ++i) {
            if (!FieldCodec<T>::Read(codec::Element(j, i), out[i], ctx)) {
                std::string inner = ctx.Error();
                ctx.ClearError();
                return ctx.Fail("element " + std::to_string(i) + ": " + inner);
            }
        }
        return true;
    }
    static void Write(const std::vector<T>& v, nlohmann::json& out) {
        codec::MakeArray(out);
        for (const T& e : v) FieldCodec<T>::Write(e, codec::Append(out));
    }
};

} // namespace engine
