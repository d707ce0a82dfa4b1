/*
 * Keeps the process-wide list of state behaviour types and builds configured instances from JSON.
 * Register() obtains an entry from Add() and then fills in its factory and fields; later, Find()
 * looks the entry up by name and Instantiate() runs the factory and passes each value to the
 * matching field's reader. Registration must therefore come before lookup, and the list has no
 * lock of its own.
 */
#include "engine/anim/BehaviourRegistry.h"
#include <cassert>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Entries are held by pointer, so references returned by Register() survive growth of the vector.
std::vector<std::unique_ptr<BehaviourType>>& Types() {
    static std::vector<std::unique_ptr<BehaviourType>> types; // made on first use: registration order across files is unknown
    return types;
}
} // namespace

const BehaviourField* BehaviourType::FindField(std::string_view name) const {
    for (const BehaviourField& f : m_Fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Null fields leave the instance as its constructor made it. The first bad entry ends the read,
// and the half-filled instance is destroyed rather than returned.
std::unique_ptr<StateMachineBehaviour> BehaviourType::Instantiate(const nlohmann::json& fields, std::string& error) const {
    std::unique_ptr<StateMachineBehaviour> made = m_Factory();
    if (fields.is_null()) return made;
    if (!fields.is_object()) {
        error = "fields: expected an object of field name to value, found " + codec::Describe(fields);
        return nullptr;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const BehaviourField* field = FindField(it.key());
        if (!field) {
            std::string known;
            for (const BehaviourField& f : m_Fields) known += (known.empty() ? "" : ", ") + f.name;
            error = "fields." + it.key() + ": \"" + m_Name + "\" has no such field" +
                    (known.empty() ? std::string(" (it has none)") : " (its fields: " + known + ")");
            return nullptr;
        }
        // A fresh context per field keeps one field's error and fixups from being attributed to
        // another.
        ReadContext ctx;
        if (!field->read(*made, it.value(), ctx)) {
            error = "fields." + it.key() + ": " + ctx.Error();
            return nullptr;
        }
        // A read can succeed yet leave a reference to be resolved later; nothing here resolves it,
        // so it counts as an error.
        if (!ctx.Fixups().empty()) {
            error = "fields." + it.key() + ": behaviours cannot refer to scene objects";
            return nullptr;
        }
    }
    return made;
}

const BehaviourType* BehaviourRegistry::Find(std::string_view name) {
    for (auto& t : Types())
        if (t->Name() == name) return t.get();
    return nullptr;
}

const std::vector<std::unique_ptr<BehaviourType>>& BehaviourRegistry::All() { return Types(); }

BehaviourType& BehaviourRegistry::Add(std::string name) {
    for (auto& t : Types()) {
        if (t->Name() == name) {
            // Two types under one name: a programmer error, caught at start-up in debug builds.
            assert(!"a state behaviour type name is registered twice");
            *t = BehaviourType(std::move(name));
            // Overwriting in place keeps the entry's address, and Register() then refills the
            // emptied factory and fields.
            return *t;
        }
    }
    Types().push_back(std::make_unique<BehaviourType>(std::move(name)));
    return *Types().back();
}

} // namespace engine
