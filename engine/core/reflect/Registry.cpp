/*
 * Keeps one process-wide table of component types and answers lookups by name, by C++ type and
 * along base types. Registrations run as static initialisers and fill it through Add; TypeInfo
 * queries then climb from a type to its base, with Component as the implied root. The entry for
 * GameObject stands outside the table and is reached through GameObjectType.
 */
#include "engine/core/reflect/Registry.h"
#include "engine/core/Log.h"
#include <map>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// `types` owns the entries; both maps hold plain pointers, which stay good when the vector grows
// because each TypeInfo has its own allocation.
struct RegistryState {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byId;
};

// A local static is built on first use, so registrations in other sources find it ready whatever
// order their static initialisers run in.
RegistryState& State() {
    static RegistryState state;
    return state;
}

} // namespace

// KindFromName accepts these same words, so a kind named in a message can be used as an "argType".
const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "text";
    case ArgKind::Object: return "object";
    }
    return "none";
}

nlohmann::json FieldWriter::operator()(const Component& c) const {
    nlohmann::json out;
    m_Write(c, out);
    return out;
}

// Looks the base up on each call because it may register after the derived type. A declared base
// that is not registered gives null and ends the chain there.
const TypeInfo* TypeInfo::Base() const {
    if (m_BaseId) return Registry::Find(*m_BaseId);
    // Every component type has at least the operations of Component itself.
    if (m_Id == std::type_index(typeid(Component)) || m_Id == std::type_index(typeid(GameObject))) return nullptr;
    return Registry::Find(std::type_index(typeid(Component)));
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    if (!m_Factory) return nullptr;
    std::unique_ptr<Component> c = m_Factory();
    c->m_Type = this;
    return c;
}

void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
    if (const TypeInfo* base = Base()) base->AllFields(out);
    for (const FieldInfo& f : m_Fields) out.push_back(&f);
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const FieldInfo& f : t->m_Fields)
            if (f.name == name) return &f;
    return nullptr;
}

// Derived types come first, so a caller that takes the first match gets the derived operation over
// an inherited one.
void TypeInfo::FindOperations(std::string_view name, std::vector<const OperationInfo*>& out) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const OperationInfo& op : t->m_Operations)
            if (op.name == name) out.push_back(&op);
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name, ArgKind argument) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const OperationInfo& op : t->m_Operations)
            if (op.name == name && op.argument == argument) return &op;
    return nullptr;
}

TypeInfo& Registry::Add(std::string name, std::type_index id) {
    RegistryState& state = State();
    if (auto it = state.byName.find(name); it != state.byName.end()) {
        // Two registrations under one name are a programming error; the first one stays.
        Log::Error("Component type \"" + name + "\" registered twice");
        return *it->second;
    }
    state.types.push_back(std::make_unique<TypeInfo>(name, id));
    TypeInfo* info = state.types.back().get();
    state.byName.emplace(std::move(name), info);
    // emplace keeps an existing entry: a C++ type registered under two names is found by id as the
    // first.
    state.byId.emplace(id, info);
    return *info;
}

const TypeInfo* Registry::Find(std::string_view name) {
    RegistryState& state = State();
    auto it = state.byName.find(name);
    return it == state.byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index id) {
    RegistryState& state = State();
    auto it = state.byId.find(id);
    return it == state.byId.end() ? nullptr : it->second;
}

const std::vector<std::unique_ptr<TypeInfo>>& Registry::All() { return State().types; }

const TypeInfo& Registry::GameObjectType() {
    static TypeInfo* info = [] {
        auto* t = new TypeInfo("GameObject", typeid(GameObject));
        t->m_Operations.push_back({"SetActive", ArgKind::Bool, [](Object& o, const Argument& a) {
                                       // For an object about to be destroyed the cast is given
                                       // null and yields null, so nothing is called.
                                       if (auto* go = dynamic_cast<GameObject*>(o.IsDestroyPending() ? nullptr : &o)) go->SetActive(a.boolValue);
                                   }});
        return t;
    }();
    return *info;
}

// Operations every component offers to event lists.
PURRVALE_REGISTER_AS(Component, "Component") {
    type.Operation("SetEnabled", &Component::SetEnabled);
}

} // namespace engine
