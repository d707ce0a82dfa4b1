// The one registry of component types: name, factory, designer fields with defaults, public operations.
// The scene loader, event lists, delayed calls by name, the validator and the inspector all read it.
//
// Registration, once per type, in the type's source file (which also includes the codecs of the
// field types it uses, engine/data/FieldCodecs.h for the engine's own):
//
//   PURRVALE_REGISTER(Door) {
//       type.Field("OpenAngle", &Door::OpenAngle);
//       type.Operation("Open", &Door::Open);
//   }
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Argument.h"
#include "engine/core/reflect/FieldCodec.h"
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <optional>
#include <typeindex>
#include <vector>

namespace engine {

/// Writes one field of a component as a scene-file value.
class FieldWriter {
public:
    using Function = std::function<void(const Component&, nlohmann::json& out)>;
    FieldWriter() = default;
    explicit FieldWriter(Function write) : m_Write(std::move(write)) {}

    /// The field's value (callers include the full JSON header).
    nlohmann::json operator()(const Component& c) const;
    void operator()(const Component& c, nlohmann::json& out) const { m_Write(c, out); }
    explicit operator bool() const { return static_cast<bool>(m_Write); }

private:
    Function m_Write;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<bool(Component&, const nlohmann::json&, ReadContext&)> read;
    FieldWriter write;
};

struct OperationInfo {
    std::string name;
    ArgKind argument = ArgKind::None;
    std::function<void(Object&, const Argument&)> invoke;
    void Call(Object& target, const Argument& a) const { invoke(target, a); }
};

class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index id) : m_Name(std::move(name)), m_Id(id) {}

    const std::string& Name() const { return m_Name; }
    std::type_index Id() const { return m_Id; }
    const TypeInfo* Base() const;
    bool IsA(const TypeInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(m_Factory); }
    /// A new, unattached instance with its default field values.
    std::unique_ptr<Component> Create() const;

    /// Own and inherited fields, base first.
    void AllFields(std::vector<const FieldInfo*>& out) const;
    const FieldInfo* FindField(std::string_view name) const;
    /// Own and inherited operations with that name (overloads differ by argument).
    void FindOperations(std::string_view name, std::vector<const OperationInfo*>& out) const;
    const OperationInfo* FindOperation(std::string_view name, ArgKind argument) const;
    const std::vector<FieldInfo>& Fields() const { return m_Fields; }
    const std::vector<OperationInfo>& Operations() const { return m_Operations; }

private:
    friend class Registry;
    template <class T>
    friend class TypeBuilder;
    std::string m_Name;
    std::type_index m_Id;
    std::optional<std::type_index> m_BaseId; // resolved late: registration order across files is unknown
    std::function<std::unique_ptr<Component>()> m_Factory;
    std::vector<FieldInfo> m_Fields;
    std::vector<OperationInfo> m_Operations;
};

namespace detail {
template <class A>
struct ArgTraits;
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; static bool Get(const Argument& a) { return a.boolValue; } };
template <> struct ArgTraits<int> { static constexpr ArgKind kind = ArgKind::Int; static int Get(const Argument& a) { return a.intValue; } };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; static float Get(const Argument& a) { return a.floatValue; } };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; static const std::string& Get(const Argument& a) { return a.stringValue; } };
template <> struct ArgTraits<std::string_view> { static constexpr ArgKind kind = ArgKind::String; static std::string_view Get(const Argument& a) { return a.stringValue; } };
template <class P>
struct ArgTraits<P*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static P* Get(const Argument& a) {
        Object* o = a.objectValue.Get();
        if constexpr (std::is_same_v<P, Node>) {
            if (auto* go = dynamic_cast<GameObject*>(o)) return &go->GetNode();
        } else if constexpr (std::is_same_v<P, GameObject>) {
            if (auto* node = dynamic_cast<Node*>(o)) return &node->GetGameObject();
            if (auto* c = dynamic_cast<Component*>(o)) return &c->GetGameObject();
        }
        return dynamic_cast<P*>(o);
    }
};
} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_Info(info) {}

    /// Inherits the fields and operations registered for a base type.
    template <class B>
    TypeBuilder& Base();

    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        static_assert(WritableField<V>, "FieldCodec<V>::Write takes (const V&, nlohmann::json& out): see "
                                        "engine/core/reflect/FieldCodec.h; the engine's codecs are in engine/data/FieldCodecs.h");
        FieldInfo field;
        field.name = std::move(name);
        field.typeName = FieldCodec<V>::kName;
        field.read = [member](Component& c, const nlohmann::json& j, ReadContext& ctx) {
            return FieldCodec<V>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        field.write = FieldWriter([member](const Component& c, nlohmann::json& out) {
            FieldCodec<V>::Write(static_cast<const T&>(c).*member, out);
        });
        m_Info.m_Fields.push_back(std::move(field));
        return *this;
    }
    /// As above; `changed` runs on the component after each successful read, for a field whose new
    /// value the component must act on (it is written behind the component's back).
    template <class V>
    TypeBuilder& Field(std::string name, V T::*member, void (T::*changed)()) {
        Field(std::move(name), member);
        auto read = std::move(m_Info.m_Fields.back().read);
        m_Info.m_Fields.back().read = [read = std::move(read), changed](Component& c, const nlohmann::json& j, ReadContext& ctx) {
            if (!read(c, j, ctx)) return false;
            (static_cast<T&>(c).*changed)();
            return true;
        };
        return *this;
    }

    TypeBuilder& Operation(std::string name, void (T::*method)()) {
        m_Info.m_Operations.push_back({std::move(name), ArgKind::None,
                                       [method](Object& o, const Argument&) { (static_cast<T&>(o).*method)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Operation(std::string name, void (T::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        m_Info.m_Operations.push_back({std::move(name), detail::ArgTraits<Plain>::kind, [method](Object& o, const Argument& a) {
                                           (static_cast<T&>(o).*method)(detail::ArgTraits<Plain>::Get(a));
                                       }});
        return *this;
    }

private:
    TypeInfo& m_Info;
};

class Registry {
public:
    /// Registers T under `name`; `build` adds its fields and operations.
    template <class T>
    static TypeInfo& Register(std::string name, void (*build)(TypeBuilder<T>&)) {
        TypeInfo& info = Add(std::move(name), typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info.m_Factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
        TypeBuilder<T> builder(info);
        build(builder);
        return info;
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index id);
    template <class T>
    static const TypeInfo* Find() { return Find(std::type_index(typeid(T))); }
    /// The pseudo-type of scene objects themselves ("SetActive" and friends).
    static const TypeInfo& GameObjectType();
    static const std::vector<std::unique_ptr<TypeInfo>>& All();

private:
    static TypeInfo& Add(std::string name, std::type_index id);
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    m_Info.m_BaseId = std::type_index(typeid(B));
    return *this;
}

} // namespace engine

#define PURRVALE_REGISTER_AS(Type, NameText)                                                                       \
    static void PurrvaleRegister_##Type(::engine::TypeBuilder<Type>& type);                                        \
    [[maybe_unused]] static const ::engine::TypeInfo& s_PurrvaleType_##Type =                                     \
        ::engine::Registry::Register<Type>(NameText, &PurrvaleRegister_##Type);                                    \
    static void PurrvaleRegister_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& type)

#define PURRVALE_REGISTER(Type) PURRVALE_REGISTER_AS(Type, #Type)
