/*
 * Tracks the pointers over and on a control and shows the result as a tint on its target graphic.
 * The pointer callbacks only count; RefreshVisual later reads the counts, the focus and the
 * interactable state and picks the colour. Enabling registers the control with the world's UI
 * system, and disabling takes it out and clears the counts.
 */
#include "engine/ui/Selectable.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include <algorithm>

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(GetGameObject()); }

void Selectable::OnEnable() {
    if (UiSystem* ui = GetWorld().Service<UiSystem>()) ui->Register(*this);
}

void Selectable::OnDisable() {
    if (m_System) m_System->Unregister(*this);
    // The pointers' exits and ups are no longer delivered to a disabled control.
    m_Hovering = 0;
    m_Pressing = 0;
    RefreshVisual();
}

void Selectable::OnPointerEnter(const PointerEvent&) { ++m_Hovering; }
// The floor covers an exit whose enter OnDisable has already wiped; a count of -1 would swallow
// the next enter.
void Selectable::OnPointerExit(const PointerEvent&) { m_Hovering = std::max(0, m_Hovering - 1); }
void Selectable::OnPointerDown(const PointerEvent&) { ++m_Pressing; }
void Selectable::OnPointerUp(const PointerEvent&) { m_Pressing = std::max(0, m_Pressing - 1); }

bool Selectable::OnNavigate(glm::ivec2) { return false; }

void Selectable::RefreshVisual() {
    // The graphic found on the same object is stored in the field, so later refreshes reuse it.
    if (!targetGraphic.IsSet())
        if (Graphic* own = GetGameObject().GetComponent<Graphic>()) targetGraphic.Reset(own);
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    // White changes nothing when multiplied in, so the graphic gets its own colour back.
    if (transition != SelectableTransition::ColorTint || !IsActiveAndEnabled()) {
        graphic->SetTint(Color::White());
        return;
    }
    // The first match wins: a control that is not interactable looks disabled even while held, and
    // a press whose pointer has slid off shows as highlighted if focused, else normal.
    const Color& tint = !IsInteractable()                ? disabledColor
                        : IsPressed()                    ? pressedColor
                        : IsHighlighted() || IsFocused() ? highlightedColor
                                                         : normalColor;
    graphic->SetTint(tint);
}

PURRVALE_REGISTER(Selectable) {
    type.Field("interactable", &Selectable::interactable);
    type.Field("targetGraphic", &Selectable::targetGraphic);
    type.Field("transition", &Selectable::transition);
    type.Field("normalColor", &Selectable::normalColor);
    type.Field("highlightedColor", &Selectable::highlightedColor);
    type.Field("pressedColor", &Selectable::pressedColor);
    type.Field("disabledColor", &Selectable::disabledColor);
    type.Field("navigation", &Selectable::navigation);
    type.Field("padButtons", &Selectable::padButtons);
    type.Operation("SetInteractable", &Selectable::SetInteractable);
}

} // namespace engine
