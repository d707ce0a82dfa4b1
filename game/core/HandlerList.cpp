#include "game/core/HandlerList.h"
#include <algorithm>

namespace game {

void HandlerList::Add(const Handler& handler) {
    auto next = m_Entries ? std::make_shared<std::vector<Handler>>(*m_Entries) : std::make_shared<std::vector<Handler>>();
    next->push_back(handler);
    m_Entries = std::move(next);
}

void HandlerList::Remove(const Handler& handler) {
    if (!m_Entries) return;
    auto it = std::find(m_Entries->rbegin(), m_Entries->rend(), handler);
    if (it == m_Entries->rend()) return;
    auto next = std::make_shared<std::vector<Handler>>();
    next->reserve(m_Entries->size() - 1);
    const Handler* skip = &*it;
    for (const Handler& h : *m_Entries)
        if (&h != skip) next->push_back(h);
    m_Entries = std::move(next);
}

void HandlerList::Invoke() const {
    // Hold the list being walked: a handler may swap in a new one meanwhile.
    std::shared_ptr<const std::vector<Handler>> entries = m_Entries;
    if (!entries) return;
    for (const Handler& h : *entries) {
        if (engine::Object::Lookup(h.index, h.generation) != h.target) continue;
        h.call(h.target);
    }
}

bool HandlerList::Contains(const Handler& handler) const {
    return m_Entries && std::find(m_Entries->begin(), m_Entries->end(), handler) != m_Entries->end();
}

} // namespace game
