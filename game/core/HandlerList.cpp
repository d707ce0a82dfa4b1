#include "game/core/HandlerList.h"

namespace game {

void HandlerList::Add(const Handler& handler) {
    auto next = m_Entries ? std::make_shared<Entries>(*m_Entries) : std::make_shared<Entries>();
    next->calls.push_back({handler.self, handler.call});
    next->targets.push_back(handler.target);
    next->methods.push_back(handler.method);
    m_Entries = std::move(next);
}

void HandlerList::Remove(const Handler& handler) {
    if (!m_Entries) return;
    const Entries& current = *m_Entries;
    for (size_t i = current.calls.size(); i-- > 0;) {
        if (current.targets[i] != handler.target || current.methods[i] != handler.method) continue;
        auto next = std::make_shared<Entries>(current);
        next->calls.erase(next->calls.begin() + static_cast<std::ptrdiff_t>(i));
        next->targets.erase(next->targets.begin() + static_cast<std::ptrdiff_t>(i));
        next->methods.erase(next->methods.begin() + static_cast<std::ptrdiff_t>(i));
        m_Entries = std::move(next);
        return;
    }
}

void HandlerList::Invoke() const {
    // Hold the list being walked: a handler may swap in a new one meanwhile.
    std::shared_ptr<const Entries> entries = m_Entries;
    if (!entries) return;
    for (const Call& c : entries->calls) c.call(c.self);
}

bool HandlerList::Contains(const Handler& handler) const {
    if (!m_Entries) return false;
    for (size_t i = 0; i < m_Entries->calls.size(); ++i)
        if (m_Entries->targets[i] == handler.target && m_Entries->methods[i] == handler.method) return true;
    return false;
}

} // namespace game
