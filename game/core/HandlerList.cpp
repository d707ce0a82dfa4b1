#include "game/core/HandlerList.h"

namespace game {

HandlerList::Entries& HandlerList::Writable() {
    // Only a running broadcast holds a second reference (the lists live on the main thread).
    if (!m_Entries)
        m_Entries = std::make_shared<Entries>();
    else if (m_Entries.use_count() > 1)
        m_Entries = std::make_shared<Entries>(*m_Entries);
    return *m_Entries;
}

void HandlerList::Add(const Handler& handler) {
    Entries& entries = Writable();
    entries.calls.push_back({handler.self, handler.call});
    entries.targets.push_back(handler.target);
    entries.methods.push_back(handler.method);
}

void HandlerList::Remove(const Handler& handler) {
    if (!m_Entries) return;
    for (size_t i = m_Entries->calls.size(); i-- > 0;) {
        if (m_Entries->targets[i] != handler.target || m_Entries->methods[i] != handler.method) continue;
        Entries& entries = Writable();
        const auto at = static_cast<std::ptrdiff_t>(i);
        entries.calls.erase(entries.calls.begin() + at);
        entries.targets.erase(entries.targets.begin() + at);
        entries.methods.erase(entries.methods.begin() + at);
        return;
    }
}

void HandlerList::Invoke() const {
    // Hold the list being walked: a handler may swap in a new one meanwhile.
    const std::shared_ptr<const Entries> entries = m_Entries;
    if (!entries) return;
    // One call per entry, four to a turn of the loop: the loop's own compare and branch after every
    // call cost about as much as the call, and the calls themselves cannot be made any cheaper.
    const Call* c = entries->calls.data();
    const Call* const end = c + entries->calls.size();
    for (; end - c >= 4; c += 4) {
        c[0].call(c[0].self);
        c[1].call(c[1].self);
        c[2].call(c[2].self);
        c[3].call(c[3].self);
    }
    for (; c != end; ++c) c->call(c->self);
}

bool HandlerList::Contains(const Handler& handler) const {
    if (!m_Entries) return false;
    for (size_t i = 0; i < m_Entries->calls.size(); ++i)
        if (m_Entries->targets[i] == handler.target && m_Entries->methods[i] == handler.method) return true;
    return false;
}

} // namespace game
