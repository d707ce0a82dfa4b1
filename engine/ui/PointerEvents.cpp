/*
 * Counts the presses that have not lifted yet and fires the event lists; disabling ends all of
 * them with a single onPointerUp.
 */
#include "engine/ui/PointerEvents.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void PointerEvents::OnPointerDown(const PointerEvent&) {
    ++m_Held;
    onPointerDown.Invoke();
}

void PointerEvents::OnPointerUp(const PointerEvent&) {
    // An up that arrives after OnDisable has cleared the count fires nothing.
    if (m_Held == 0) return;
    --m_Held;
    onPointerUp.Invoke();
}

void PointerEvents::OnDisable() {
    if (m_Held == 0) return;
    m_Held = 0;
    onPointerUp.Invoke();
}

PURRVALE_REGISTER(PointerEvents) {
    type.Field("onPointerDown", &PointerEvents::onPointerDown);
    type.Field("onPointerUp", &PointerEvents::onPointerUp);
}

} // namespace engine
