/*
 * Invokes the button's event list on a pointer click, unless the button is inactive, disabled or
 * not interactable by then.
 */
#include "engine/ui/Button.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

PURRVALE_REGISTER(Button) {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
}

} // namespace engine
