// The registry of state-behaviour types: name, factory and designer fields, read from controller files.
//
// Registration, once per type, in the type's source file:
//
//   PURRVALE_REGISTER_BEHAVIOUR(SetBoolOnExit) {
//       type.Field("Parameter", &SetBoolOnExit::Parameter);
//       type.Field("Value", &SetBoolOnExit::Value);
//   }
//
// Field values use the scene files' codecs (engine/data/FieldCodecs.h); references to scene objects are not
// available to behaviours, which belong to controller files rather than scenes.
#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/data/FieldCodecs.h"
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct BehaviourField {
    std::string name;
    std::string typeName;
    std::function<bool(StateMachineBehaviour&, const nlohmann::json&, ReadContext&)> read;
};

class BehaviourType {
public:
    explicit BehaviourType(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }
    const std::vector<BehaviourField>& Fields() const { return m_Fields; }
    const BehaviourField* FindField(std::string_view name) const;

    /// A new instance with `fields` (an object of field name to value, or null) applied. Null with `error`
    /// saying which field and why when a name is unknown or a value does not fit.
    std::unique_ptr<StateMachineBehaviour> Instantiate(const nlohmann::json& fields, std::string& error) const;

private:
    friend class BehaviourRegistry;
    template <class T>
    friend class BehaviourTypeBuilder;
    std::string m_Name;
    std::function<std::unique_ptr<StateMachineBehaviour>()> m_Factory;
    std::vector<BehaviourField> m_Fields;
};

template <class T>
class BehaviourTypeBuilder {
public:
    explicit BehaviourTypeBuilder(BehaviourType& type) : m_Type(type) {}

    template <class V>
    BehaviourTypeBuilder& Field(std::string name, V T::*member) {
        BehaviourField field;
        field.name = std::move(name);
        field.typeName = FieldCodec<V>::kName;
        field.read = [member](StateMachineBehaviour& b, const nlohmann::json& j, ReadContext& ctx) {
            return FieldCodec<V>::Read(j, static_cast<T&>(b).*member, ctx);
        };
        m_Type.m_Fields.push_back(std::move(field));
        return *this;
    }

private:
    BehaviourType& m_Type;
};

class BehaviourRegistry {
public:
    template <class T>
    static const BehaviourType& Register(std::string name, void (*build)(BehaviourTypeBuilder<T>&)) {
        static_assert(std::is_base_of_v<StateMachineBehaviour, T> && std::is_default_constructible_v<T>,
                      "a state behaviour derives from StateMachineBehaviour and has a default constructor");
        BehaviourType& type = Add(std::move(name));
        type.m_Factory = [] { return std::unique_ptr<StateMachineBehaviour>(std::make_unique<T>()); };
        BehaviourTypeBuilder<T> builder(type);
        build(builder);
        return type;
    }
    static const BehaviourType* Find(std::string_view name);
    static const std::vector<std::unique_ptr<BehaviourType>>& All();

private:
    static BehaviourType& Add(std::string name);
};

} // namespace engine

#define PURRVALE_REGISTER_BEHAVIOUR_AS(Type, NameText)                                                             \
    static void PurrvaleRegisterBehaviour_##Type(::engine::BehaviourTypeBuilder<Type>& type);                      \
    [[maybe_unused]] static const ::engine::BehaviourType& s_PurrvaleBehaviour_##Type =                           \
        ::engine::BehaviourRegistry::Register<Type>(NameText, &PurrvaleRegisterBehaviour_##Type);                  \
    static void PurrvaleRegisterBehaviour_##Type([[maybe_unused]] ::engine::BehaviourTypeBuilder<Type>& type)

#define PURRVALE_REGISTER_BEHAVIOUR(Type) PURRVALE_REGISTER_BEHAVIOUR_AS(Type, #Type)
