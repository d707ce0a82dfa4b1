/*
 * Runs the calls a scene file attaches to an event, then the listeners added from code, and
 * converts the calls from and to JSON. Reading takes two steps: Read checks the shape of each call
 * and adds an empty entry, and a fix-up later lets Bind choose target and operation, then stores
 * the argument. An argument that names an object needs a second fix-up, queued by the first. Until
 * its fix-up has run, an entry has no operation and Invoke passes over it.
 */
#include "engine/data/EventList.h"
#include "engine/data/FieldCodecs.h"
#include "engine/core/reflect/Registry.h"
#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

void EventList::Invoke() const {
    for (size_t i = 0; i < m_Persistent.size(); ++i) {
        const Entry& e = m_Persistent[i];
        if (Object* target = e.target.Get(); target && !target->IsDestroyPending() && e.operation)
            e.operation->Call(*target, e.argument);
    }
    // While the depth is above zero, removal marks listeners instead of erasing them, so the
    // indices of this loop and of outer invocations stay valid.
    ++m_Depth;
    // Taken after the persistent calls: a listener added by one of those still runs now, one added
    // by a listener waits for the next Invoke.
    const size_t count = m_Listeners.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_Listeners[i].removed) continue;
        // Copy: the listener may add listeners, which can move the vector.
        std::function<void()> call = m_Listeners[i].call;
        call();
    }
    if (--m_Depth == 0) std::erase_if(m_Listeners, [](const Listener& l) { return l.removed; });
}

// Ids count up and removal does not free them, so an old id cannot hit a newer listener.
int EventList::AddListener(std::function<void()> listener) {
    m_Listeners.push_back({m_NextId, std::move(listener), false});
    return m_NextId++;
}

void EventList::RemoveListener(int id) {
    for (Listener& l : m_Listeners)
        if (l.id == id) l.removed = true;
    if (m_Depth == 0) std::erase_if(m_Listeners, [](const Listener& l) { return l.removed; });
}

void EventList::RemoveAllListeners() {
    for (Listener& l : m_Listeners) l.removed = true;
    if (m_Depth == 0) m_Listeners.clear();
}

size_t EventList::ListenerCount() const {
    return static_cast<size_t>(std::count_if(m_Listeners.begin(), m_Listeners.end(), [](const Listener& l) { return !l.removed; }));
}

namespace {

// "text" and "string" both mean String; `kind` is left alone when the name is unknown.
bool KindFromName(std::string_view name, ArgKind& kind) {
    static constexpr std::pair<std::string_view, ArgKind> table[] = {
        {"none", ArgKind::None}, {"bool", ArgKind::Bool}, {"int", ArgKind::Int},
        {"float", ArgKind::Float}, {"text", ArgKind::String}, {"string", ArgKind::String}, {"object", ArgKind::Object}};
    for (auto& [n, k] : table)
        if (n == name) { kind = k; return true; }
    return false;
}

// Finds the operation `name` on the object itself or on one of its components, taking an argument
// the given value can be, preferring an exact kind: int values may call float operations.
bool Bind(GameObject& object, std::string_view componentType, const std::string& name, const nlohmann::json* arg,
          std::optional<ArgKind> forced, EventList::Entry& entry, std::string& error) {
    // Kinds are listed in order of preference. A forced kind replaces the guess without a look at
    // the value, which the caller checks afterwards. A text that parses as a reference is tried as
    // an object first, then as plain text.
    std::vector<ArgKind> wanted;
    if (forced) wanted.push_back(*forced);
    else if (!arg || arg->is_null()) wanted.push_back(ArgKind::None);
    else if (arg->is_boolean()) wanted.push_back(ArgKind::Bool);
    else if (arg->is_number_integer()) { wanted.push_back(ArgKind::Int); wanted.push_back(ArgKind::Float); }
    else if (arg->is_number()) wanted.push_back(ArgKind::Float);
    else if (arg->is_string()) {
        std::string p, t;
        if (ParseReference(arg->get<std::string>(), p, t)) wanted.push_back(ArgKind::Object);
        wanted.push_back(ArgKind::String);
    } else {
        error = "an event argument must be a bool, a number, a text or a reference";
        return false;
    }

    // Parallel lists: types[i] describes candidates[i]. With no component type the object itself
    // comes first, then its components in order; "GameObject" limits the search to the object.
    std::vector<Object*> candidates;
    std::vector<const TypeInfo*> types;
    if (componentType.empty() || componentType == "GameObject") {
        candidates.push_back(&object);
        types.push_back(&Registry::GameObjectType());
    }
    if (componentType != "GameObject") {
        for (auto& c : object.Components()) {
            if (!componentType.empty() && !codec::ComponentIsNamed(*c, componentType)) continue;
            if (const TypeInfo* t = codec::TypeOfComponent(*c)) {
                candidates.push_back(c.get());
                types.push_back(t);
            }
        }
    }
    bool nameFound = false;
    // Kind is the outer loop, so an exact match on a later candidate beats a convertible one on an
    // earlier. For the value 3, a component taking float followed by one taking int binds the int;
    // if only the float operation exists, the kind becomes Float and 3.0 is passed.
    for (ArgKind kind : wanted) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            std::vector<const OperationInfo*> ops;
            types[i]->FindOperations(name, ops);
            if (!ops.empty()) nameFound = true;
            for (const OperationInfo* op : ops) {
                if (op->argument != kind) continue;
                entry.target.Reset(candidates[i]);
                entry.operation = op;
                entry.argument.kind = kind;
                return true;
            }
        }
    }
    if (!componentType.empty() && candidates.empty())
        error = "object \"" + object.Path() + "\" has no component \"" + std::string(componentType) + "\"";
    else if (nameFound)
        error = "operation \"" + name + "\" on \"" + object.Path() + "\" takes no argument of kind " + ArgKindName(wanted.front());
    else
        error = "unknown operation \"" + name + "\" on \"" + object.Path() + "\"";
    return false;
}

} // namespace

bool FieldCodec<EventList>::Read(const nlohmann::json& j, EventList& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an event list (an array of calls), found " + codec::Describe(j));
    out = EventList();
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        std::string at = "call " + std::to_string(i) + ": ";
        if (!e.is_object()) return ctx.Fail(at + "expected {\"target\", \"operation\"}");
        // Unknown keys are refused so that a slip such as "arguments" is reported instead of
        // silently dropping the value.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "operation" && it.key() != "argument" && it.key() != "argType")
                return ctx.Fail(at + "unknown key \"" + it.key() + "\"");
        if (!e.contains("target") || !e["target"].is_string()) return ctx.Fail(at + "\"target\" must be a reference \"@Path\"");
        if (!e.contains("operation") || !e["operation"].is_string()) return ctx.Fail(at + "\"operation\" must be a text");
        std::string path, type;
        if (!ParseReference(e["target"].get<std::string>(), path, type)) return ctx.Fail(at + "\"target\" must be a reference \"@Path\"");
        std::optional<ArgKind> forced;
        if (e.contains("argType")) {
            ArgKind k;
            if (!e["argType"].is_string() || !KindFromName(e["argType"].get<std::string>(), k))
                return ctx.Fail(at + "\"argType\" must be one of none, bool, int, float, text, object");
            forced = k;
        }
        // Copied because the fix-up runs after Read has returned. Absent stays distinct from an
        // explicit null, which counts as a value and must fit a forced kind.
        std::optional<nlohmann::json> arg;
        if (e.contains("argument")) arg = e["argument"];
        out.AddPersistent({});
        size_t index = out.PersistentCount() - 1;
        std::string operation = e["operation"].get<std::string>();
        // The fix-up reaches its entry through the list and an index, since adding later calls can
        // move the entries. The list itself must stay at this address, and ctx alive, until the
        // fix-ups have run.
        EventList* list = &out;
        ctx.AddFixup({path, type, {}, [list, index, operation, arg, forced, at, &ctx](GameObject& object, std::string_view componentType, std::string& error) {
                          EventList::Entry& entry = const_cast<EventList::Entry&>(list->Persistent()[index]);
                          if (!Bind(object, componentType, operation, arg ? &*arg : nullptr, forced, entry, error)) {
                              error = at + error;
                              return false;
                          }
                          Argument& a = entry.argument;
                          // With a forced kind and no argument the default stays: "argType": "int"
                          // alone passes 0.
                          if (!arg) return true;
                          // A forced "argType" binds whatever the argument is: it must be a value of that kind.
                          std::string p, t;
                          // Kind None accepts any argument and ignores it. "argType": "bool" with
                          // the argument 1 is refused, as 1 is not a JSON boolean. For Object, the
                          // ParseReference call here also fills p and t, used below.
                          const bool fits = a.kind == ArgKind::None || (a.kind == ArgKind::Bool && arg->is_boolean()) ||
                                            (a.kind == ArgKind::Int && codec::FitsInt(*arg)) ||
                                            (a.kind == ArgKind::Float && codec::FitsFloat(*arg)) ||
                                            (a.kind == ArgKind::String && arg->is_string()) ||
                                            (a.kind == ArgKind::Object && arg->is_string() && ParseReference(arg->get<std::string>(), p, t));
                          if (!fits) {
                              error = at + "the argument " + codec::Describe(*arg) + " is not a value of kind " + ArgKindName(a.kind);
                              // Bind has already set target and operation; clearing them keeps
                              // Invoke from making the call with a default argument.
                              entry = {};
                              return false;
                          }
                          switch (a.kind) {
                          case ArgKind::Bool: a.boolValue = arg->get<bool>(); break;
                          case ArgKind::Int: a.intValue = arg->get<int>(); break;
                          case ArgKind::Float: a.floatValue = arg->get<float>(); break;
                          case ArgKind::String: a.stringValue = arg->get<std::string>(); break;
                          case ArgKind::Object: {
                              // The argument names another object of the same file: resolve it as one more fix-up.
                              Ref<Object>* slot = &a.objectValue;
                              // The slot stays put because Read has added all entries before
                              // fix-ups run. This appends to the list in ctx while a fix-up is
                              // running, so whoever works through that list must expect it to grow
                              // and its elements to move.
                              ctx.AddFixup({p, t, {}, [slot](GameObject& target, std::string_view ct, std::string& err) {
                                                if (ct.empty()) { slot->Reset(&target); return true; }
                                                for (auto& c : target.Components())
                                                    if (codec::ComponentIsNamed(*c, ct)) { slot->Reset(c.get()); return true; }
                                                err = "object \"" + target.Path() + "\" has no component \"" + std::string(ct) + "\"";
                                                return false;
                                            }});
                              break;
                          }
                          case ArgKind::None: break;
                          }
                          return true;
                      }});
    }
    return true;
}

void FieldCodec<EventList>::Write(const EventList& list, nlohmann::json& out) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : list.Persistent()) {
        nlohmann::json call;
        Object* t = e.target.Get();
        // A component is written as "@Room/Door:Lock" and an object as "@Room/Door"; a component
        // without a type loses the suffix. A target that no longer exists becomes null.
        if (auto* c = dynamic_cast<Component*>(t)) call["target"] = "@" + c->GetGameObject().Path() + (c->Type() ? ":" + c->Type()->Name() : "");
        else if (auto* g = dynamic_cast<GameObject*>(t)) call["target"] = "@" + g->Path();
        else call["target"] = nullptr;
        call["operation"] = e.operation ? e.operation->name : "";
        a.push_back(call);
    }
    out = a;
}

} // namespace engine
