// A UI on/off switch: a click flips it, its graphic shows the state, its event list hears the change.
#pragma once
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
template <class T>
class TypeBuilder;

/// Designer fields: those of Selectable, "isOn", "graphic" (shown while on, hidden while off, by
/// its tint's alpha) and "onValueChanged" (an event list; listeners read IsOn()), fired only when the
/// state changes. A click flips it when it is active and interactable, as a button's click.
class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;
    EventList onValueChanged;

    bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    void OnPointerClick(const PointerEvent&) override;
    void RefreshVisual() override;

    static void Describe(TypeBuilder<Toggle>& type);

private:
    void Set(bool on, bool notify);
    bool m_IsOn = true;
};

} // namespace engine
