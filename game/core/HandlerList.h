// An ordered multicast list of parameterless calls bound to (component, method) pairs.
//
// The list is immutable once built: adding or removing builds a new one and swaps it in, so a
// broadcast that is running keeps walking the list it started with.
#pragma once
#include "engine/core/Object.h"
#include <memory>
#include <vector>

namespace game {

class HandlerList {
public:
    struct Handler {
        engine::Object* target = nullptr;
        uint32_t index = 0, generation = 0;
        void (*call)(engine::Object*) = nullptr;
        const void* method = nullptr; // identifies the bound method for equality

        friend bool operator==(const Handler& a, const Handler& b) { return a.target == b.target && a.method == b.method; }
    };

    /// The handler for `target`'s `Method`.
    template <auto Method, class T>
    static Handler Bind(T* target) {
        engine::Object* object = target;
        return {object, object->HandleIndex(), object->HandleGeneration(),
                [](engine::Object* o) { (static_cast<T*>(o)->*Method)(); }, &MethodKey<Method>};
    }

    /// Appends, also when the same pair is present already.
    void Add(const Handler& handler);
    /// Takes out the last entry equal to `handler`; nothing happens when none is.
    void Remove(const Handler& handler);
    /// Calls every entry present when the call began, in order; entries whose target is gone are skipped.
    void Invoke() const;

    bool Empty() const { return !m_Entries || m_Entries->empty(); }
    size_t Count() const { return m_Entries ? m_Entries->size() : 0; }
    bool Contains(const Handler& handler) const;

private:
    template <auto Method>
    static inline const char MethodKey = 0;
    std::shared_ptr<const std::vector<Handler>> m_Entries;
};

} // namespace game
