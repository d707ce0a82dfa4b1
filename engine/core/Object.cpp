/*
 * Hands every Object a slot in one shared table, so a handle of index and generation can be
 * checked after its target is gone. Construction takes a slot, destruction empties it, and Lookup
 * compares generations.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {

// Slot 0 is never used, so a zero handle is always "no object".
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

} // namespace

Object::Object() {
    HandleTable& table = Table();
    // Freed slots are reused first, keeping the generation their last destruction left.
    if (!table.freeSlots.empty()) {
        m_HandleIndex = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        m_HandleIndex = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    Slot& slot = table.slots[m_HandleIndex];
    slot.object = this;
    m_HandleGeneration = slot.generation;
}

Object::~Object() {
    HandleTable& table = Table();
    Slot& slot = table.slots[m_HandleIndex];
    slot.object = nullptr;
    // Outdates old handles: after slot 5 at generation 1 is freed, (5, 1) no longer matches, even
    // once reused.
    ++slot.generation;
    table.freeSlots.push_back(m_HandleIndex);
    ++s_DestroyedCount;
}

Object* Object::Lookup(uint32_t index, uint32_t generation) {
    const HandleTable& table = Table();
    if (index == 0 || index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

} // namespace engine
