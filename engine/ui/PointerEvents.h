// Scene event lists fired when a pointer presses and lifts on a UI element (a held tool, a press-and-hold button).
#pragma once
#include "engine/data/EventList.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

/// Put it on an object with a UiRect and a graphic. `onPointerDown` fires when a pointer goes down on
/// it, `onPointerUp` when that pointer lifts, wherever it is by then; switching the object off while
/// it is held counts as lifting, so a held state set by the lists is always released.
class PointerEvents : public UiBehaviour {
public:
    EventList onPointerDown;
    EventList onPointerUp;

    bool IsHeld() const { return m_Held > 0; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override;

private:
    int m_Held = 0;
};

} // namespace engine
