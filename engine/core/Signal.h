// A class-wide event: listeners subscribe with a handle; raising calls them in subscription order.
#pragma once
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    /// Returns an id for Disconnect. `owner` (optional) lets an object drop all of its subscriptions.
    int Connect(Handler handler, const void* owner = nullptr) {
        m_Handlers.push_back({m_NextId, owner, std::move(handler), false});
        return m_NextId++;
    }
    void Disconnect(int id) {
        for (auto& h : m_Handlers)
            if (h.id == id) h.removed = true;
        Prune();
    }
    void DisconnectOwner(const void* owner) {
        for (auto& h : m_Handlers)
            if (h.owner == owner) h.removed = true;
        Prune();
    }
    void DisconnectAll() {
        for (auto& h : m_Handlers) h.removed = true;
        Prune();
    }
    bool HasListeners() const {
        for (auto& h : m_Handlers)
            if (!h.removed) return true;
        return false;
    }
    /// Calls the listeners present when it began; ones added meanwhile wait for the next raise.
    void Raise(Args... args) {
        ++m_Depth;
        const size_t count = m_Handlers.size();
        for (size_t i = 0; i < count; ++i) {
            if (m_Handlers[i].removed) continue;
            Handler h = m_Handlers[i].handler; // the vector may grow while it runs
            h(args...);
        }
        --m_Depth;
        Prune();
    }

private:
    struct Entry {
        int id;
        const void* owner;
        Handler handler;
        bool removed;
    };
    void Prune() {
        if (m_Depth == 0) std::erase_if(m_Handlers, [](const Entry& e) { return e.removed; });
    }
    std::vector<Entry> m_Handlers;
    int m_NextId = 1;
    int m_Depth = 0;
};

} // namespace engine
