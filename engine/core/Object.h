// Base of everything a Ref can point at: owns a slot in the handle table, so references learn of its destruction.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t HandleIndex() const { return m_HandleIndex; }
    uint32_t HandleGeneration() const { return m_HandleGeneration; }

    /// True between a Destroy request and the end of the frame that carries it out.
    bool IsDestroyPending() const { return m_DestroyPending; }

    /// Resolves a handle; null when the slot was freed or reused since.
    static Object* Lookup(uint32_t index, uint32_t generation);
    /// How many objects have been destroyed so far: while it is unchanged, every object that was live is
    /// still live, so a reference may keep the pointer it resolved instead of asking the table again.
    static uint64_t DestroyedCount() { return s_DestroyedCount; }

protected:
    Object();

private:
    friend class World;
    friend class GameObject;
    uint32_t m_HandleIndex = 0;
    uint32_t m_HandleGeneration = 0;
    bool m_DestroyPending = false;
    static inline uint64_t s_DestroyedCount = 0;
};

} // namespace engine
