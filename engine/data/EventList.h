// A scene event list: calls configured in the scene file, then calls added by code, in order.
#pragma once
#include "engine/core/reflect/Argument.h"
#include "engine/core/reflect/FieldCodec.h"
#include <functional>
#include <vector>

namespace engine {

struct OperationInfo;

class EventList {
public:
    struct Entry {
        Ref<Object> target;
        const OperationInfo* operation = nullptr;
        Argument argument;
    };

    /// Calls the scene's entries whose target is alive, then the run-time listeners. Listeners added or
    /// removed while it runs count from the next call.
    void Invoke() const;
    bool Empty() const { return m_Persistent.empty() && m_Listeners.empty(); }
    size_t PersistentCount() const { return m_Persistent.size(); }
    const std::vector<Entry>& Persistent() const { return m_Persistent; }
    void AddPersistent(Entry entry) { m_Persistent.push_back(std::move(entry)); }

    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    /// Removes the run-time listeners only; the scene's entries stay.
    void RemoveAllListeners();
    size_t ListenerCount() const;

private:
    std::vector<Entry> m_Persistent;
    struct Listener {
        int id;
        std::function<void()> call;
        bool removed;
    };
    mutable std::vector<Listener> m_Listeners;
    mutable int m_Depth = 0;
    int m_NextId = 1;
};

/// [{"target": "@Path[:Type]", "operation": "Name", "argument": value}, ...]; "argType" may name the
/// argument's kind ("bool", "int", "float", "text", "object") to choose between overloads.
template <>
struct FieldCodec<EventList> {
    static constexpr const char* kName = "event list";
    static bool Read(const nlohmann::json& j, EventList& out, ReadContext& ctx);
    static void Write(const EventList& list, nlohmann::json& out);
};

} // namespace engine
