// A reference to an engine object that reads as empty once its target has been destroyed.
#pragma once
#include "engine/core/Object.h"
#include <type_traits>

namespace engine {

/// Holds the target's handle and the pointer it last resolved to: the handle table is asked again only
/// after some object has been destroyed since, so a reference read every frame touches no table slot
/// (its cache line) while nothing is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { Reset(static_cast<T*>(other.Get())); }

    void Reset(T* target = nullptr) {
        if (target) {
            const Object* object = target;
            m_Index = object->HandleIndex();
            m_Generation = object->HandleGeneration();
        } else {
            m_Index = 0;
            m_Generation = 0;
        }
        m_Target = target;
        m_Checked = Object::DestroyedCount();
    }

    /// The live target, or null when none was set or it has been destroyed.
    T* Get() const {
        const uint64_t destroyed = Object::DestroyedCount();
        if (m_Checked != destroyed) {
            m_Target = static_cast<T*>(Object::Lookup(m_Index, m_Generation));
            m_Checked = destroyed;
        }
        return m_Target;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// True when a target was once set, live or not (for "was it assigned in the scene").
    bool IsSet() const { return m_Index != 0; }

    friend bool operator==(const Ref& a, const Ref& b) {
        return a.m_Index == b.m_Index && a.m_Generation == b.m_Generation;
    }

private:
    uint32_t m_Index = 0;
    uint32_t m_Generation = 0;
    mutable T* m_Target = nullptr;
    mutable uint64_t m_Checked = 0;  // DestroyedCount when m_Target was resolved
};

} // namespace engine
