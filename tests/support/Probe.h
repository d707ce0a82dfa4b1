// A component that records the lifecycle calls it receives, for tests of the frame order.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Counts the engine's lifecycle calls on a component and can write them, in order, to a journal
// shared by several probes. Each override raises its counter, then notes the call; those with a
// hook run it last, so a hook sees the new count and its own actions are journalled after the call
// that caused them.
class Probe : public engine::Component {
public:
    explicit Probe(std::vector<std::string>* journal = nullptr, std::string label = {})
        : m_Journal(journal), m_Label(std::move(label)) {}

    std::function<void(Probe&)> onAwake, onStart, onUpdate, onEnable, onDisable;
    int awakes = 0, enables = 0, starts = 0, updates = 0, fixedUpdates = 0, lateUpdates = 0, disables = 0, destroys = 0;

    void Awake() override { ++awakes; Note("awake"); if (onAwake) onAwake(*this); }
    void OnEnable() override { ++enables; Note("enable"); if (onEnable) onEnable(*this); }
    void Start() override { ++starts; Note("start"); if (onStart) onStart(*this); }
    void Update() override { ++updates; Note("update"); if (onUpdate) onUpdate(*this); }
    void FixedUpdate() override { ++fixedUpdates; Note("fixed"); }
    void LateUpdate() override { ++lateUpdates; Note("late"); }
    void OnDisable() override { ++disables; Note("disable"); if (onDisable) onDisable(*this); }
    void OnDestroy() override { ++destroys; Note("destroy"); }

private:
    void Note(const char* what) {
        // Label "a" turns "awake" into "a.awake"; without a label the bare word is stored.
        if (m_Journal) m_Journal->push_back(m_Label.empty() ? what : m_Label + "." + what);
    }
    // Not owned: it must outlive the probe's last lifecycle call, "destroy" included.
    std::vector<std::string>* m_Journal;
    std::string m_Label;
};

} // namespace testing_support
