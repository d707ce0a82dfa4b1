/*
 * Clicks and both public setters end in Set, which stores the state, refreshes the visuals and
 * only then tells the listeners, so a listener reading IsOn() gets the new value.
 */
#include "engine/ui/Toggle.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
    // Stops a listener that sets the same state again from starting an endless round of events.
    if (on == m_IsOn) return;
    m_IsOn = on;
    RefreshVisual();
    if (notify) onValueChanged.Invoke();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

void Toggle::RefreshVisual() {
    Selectable::RefreshVisual();
    if (Graphic* g = graphic.Get()) g->SetTint(Color{1.0f, 1.0f, 1.0f, m_IsOn ? 1.0f : 0.0f});
}

void Toggle::Describe(TypeBuilder<Toggle>& type) {
    type.Base<Selectable>();
    type.Field("isOn", &Toggle::m_IsOn);
    type.Field("graphic", &Toggle::graphic);
    type.Field("onValueChanged", &Toggle::onValueChanged);
    type.Operation("SetIsOn", &Toggle::SetIsOn);
}

PURRVALE_REGISTER(Toggle) { Toggle::Describe(type); }

} // namespace engine
