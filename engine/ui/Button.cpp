#include "engine/ui/Button.h"
#include "engine/data/Registry.h"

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
