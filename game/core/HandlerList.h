// An ordered multicast list of parameterless calls bound to (component, method) pairs.
//
// A broadcast walks the entries as they were when it began: adding or removing while one runs builds
// a new list and swaps it in. Outside a broadcast the list changes in place, so registering N handlers
// costs N appends, not N copies of the list.
#pragma once
#include "engine/core/Object.h"
#include <memory>
#include <vector>

namespace game {

class HandlerList {
public:
    /// Entries hold plain pointers: the registration contract removes an entry when its component is
    /// disabled, which destruction always does first.
    struct Handler {
        engine::Object* target = nullptr;
        void* self = nullptr;              // what `call` takes: the target as its own type
        void (*call)(void*) = nullptr;
        const void* method = nullptr;      // identifies the bound method for equality

        friend bool operator==(const Handler& a, const Handler& b) { return a.target == b.target && a.method == b.method; }
    };

    /// The handler for `target`'s `Method`.
    template <auto Method, class T>
    static Handler Bind(T* target) {
        engine::Object* object = target;
#if defined(__GNUC__) && !defined(__clang__)
        // Resolve a virtual method once, when binding (an object's type never changes): the broadcast
        // then calls the final function directly and does not read every object's vtable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
        auto direct = reinterpret_cast<void (*)(void*)>((void (*)(T*))(target->*Method));
#pragma GCC diagnostic pop
        return {object, static_cast<void*>(target), direct, &MethodKey<Method>};
#else
        return {object, static_cast<void*>(target), [](void* o) { (static_cast<T*>(o)->*Method)(); }, &MethodKey<Method>};
#endif
    }

    /// Appends, also when the same pair is present already.
    void Add(const Handler& handler);
    /// Takes out the last entry equal to `handler`; nothing happens when none is.
    void Remove(const Handler& handler);
    /// Calls every entry present when the call began, in order.
    void Invoke() const;

    bool Empty() const { return !m_Entries || m_Entries->calls.empty(); }
    size_t Count() const { return m_Entries ? m_Entries->calls.size() : 0; }
    bool Contains(const Handler& handler) const;

private:
    template <auto Method>
    static inline const char MethodKey = 0;

    // The hot part (what the broadcast walks) apart from what only Add and Remove compare.
    struct Call {
        void* self;
        void (*call)(void*);
    };
    struct Entries {
        std::vector<Call> calls;
        std::vector<engine::Object*> targets;
        std::vector<const void*> methods;
    };
    /// The entries to change: these, unless a broadcast is walking them, else a copy swapped in.
    Entries& Writable();

    std::shared_ptr<Entries> m_Entries;
};

} // namespace game
