// Field codecs for the engine's own value types: numbers, texts, vectors, colours, curves, layer masks,
// enumerations, references to objects, nodes and components, and arrays of all of these.
#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <type_traits>

namespace engine {

namespace codec {
std::string Describe(const nlohmann::json& j); // "a text", "an array", ... for messages
bool ReadFloats(const nlohmann::json& j, float* out, int count, ReadContext& ctx);
nlohmann::json WriteFloats(const float* in, int count);
const TypeInfo* TypeOfComponent(const Component& c);
bool ComponentIsNamed(const Component& c, std::string_view typeName);
} // namespace codec

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static bool Read(const nlohmann::json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false, found " + codec::Describe(j));
        out = j.get<bool>();
        return true;
    }
    static nlohmann::json Write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static constexpr const char* kName = "int";
    static bool Read(const nlohmann::json& j, int& out, ReadContext& ctx) {
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return ctx.Fail("integer out of range");
            out = static_cast<int>(v);
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d == static_cast<double>(static_cast<int64_t>(d)) && std::abs(d) < 2147483647.0) {
                out = static_cast<int>(d);
                return true;
            }
        }
        return ctx.Fail("expected an integer, found " + codec::Describe(j));
    }
    static nlohmann::json Write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static bool Read(const nlohmann::json& j, float& out, ReadContext& ctx) {
        if (j.is_number()) {
            out = j.get<float>();
            return true;
        }
        if (j.is_string() && (j.get<std::string>() == "inf" || j.get<std::string>() == "infinity")) {
            out = std::numeric_limits<float>::infinity();
            return true;
        }
        return ctx.Fail("expected a number, found " + codec::Describe(j));
    }
    static nlohmann::json Write(float v) {
        if (std::isinf(v)) return "infinity";
        return v;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "text";
    static bool Read(const nlohmann::json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a text, found " + codec::Describe(j));
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

template <int N>
struct VectorCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const nlohmann::json& j, V& out, ReadContext& ctx) { return codec::ReadFloats(j, &out[0], N, ctx); }
    static nlohmann::json Write(const V& v) { return codec::WriteFloats(&v[0], N); }
};
template <> struct FieldCodec<glm::vec2> : VectorCodec<2> { static constexpr const char* kName = "vector2"; };
template <> struct FieldCodec<glm::vec3> : VectorCodec<3> { static constexpr const char* kName = "vector3"; };
template <> struct FieldCodec<glm::vec4> : VectorCodec<4> { static constexpr const char* kName = "vector4"; };

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static constexpr const char* kName = "rotation";
    static bool Read(const nlohmann::json& j, glm::quat& out, ReadContext& ctx);
    static nlohmann::json Write(const glm::quat& q);
};

/// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components from 0 to 1.
template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "colour";
    static bool Read(const nlohmann::json& j, Color& out, ReadContext& ctx);
    static nlohmann::json Write(const Color& c);
};

/// [[time, value], ...] or [{"time", "value", "in", "out"}, ...]; tangents default to the neighbours' slope.
template <>
struct FieldCodec<AnimationCurve> {
    static constexpr const char* kName = "curve";
    static bool Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx);
    static nlohmann::json Write(const AnimationCurve& c);
};

/// A number (the bits), or an array of layer names and numbers, or "Everything" / "Nothing".
template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* kName = "layer mask";
    static bool Read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx);
    static nlohmann::json Write(const LayerMask& m);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enumeration";
    static bool Read(const nlohmann::json& j, E& out, ReadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == j.get<std::string>()) {
                    out = static_cast<E>(i);
                    return true;
                }
            }
            std::string all;
            for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
            return ctx.Fail("unknown value \"" + j.get<std::string>() + "\" (one of: " + all + ")");
        }
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (v < 0 || v >= static_cast<int64_t>(names.size())) return ctx.Fail("enumeration index out of range");
            out = static_cast<E>(v);
            return true;
        }
        return ctx.Fail("expected the name of a value, found " + codec::Describe(j));
    }
    static nlohmann::json Write(E v) {
        const auto& names = EnumNames<E>::names;
        auto i = static_cast<size_t>(v);
        return i < names.size() ? nlohmann::json(std::string(names[i])) : nlohmann::json(static_cast<int>(v));
    }
};

/// "@Path/To/Object" for an object or node, "@Path:Type" (or just "@Path") for a component, null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kName = "reference";
    static bool Read(const nlohmann::json& j, Ref<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        std::string path, type;
        if (!j.is_string() || !ParseReference(j.get<std::string>(), path, type))
            return ctx.Fail("expected a reference \"@Path/To/Object\", found " + codec::Describe(j));
        Ref<T>* target = &out;
        ctx.AddFixup({path, type, {}, [target](GameObject& object, std::string_view componentType, std::string& error) {
                          return Assign(object, componentType, *target, error);
                      }});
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
    static nlohmann::json Write(const Ref<T>& r) {
        auto* t = r.Get();
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return "@" + t->Path();
        } else if constexpr (std::is_same_v<T, Node>) {
            return "@" + t->GetGameObject().Path();
        } else if constexpr (std::is_same_v<T, Object>) {
            return "@object";
        } else {
            return "@" + t->GetGameObject().Path();
        }
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "array";
    static bool Read(const nlohmann::json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected an array, found " + codec::Describe(j));
        out.clear();
        out.resize(j.size()); // sized once: reference fix-ups point into the elements
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], out[i], ctx)) {
                std::string inner = ctx.Error();
                ctx.ClearError();
                return ctx.Fail("element " + std::to_string(i) + ": " + inner);
            }
        }
        return true;
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

} // namespace engine
