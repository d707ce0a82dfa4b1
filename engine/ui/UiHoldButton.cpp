/*
 * Reduces several pointers to one hold: only the first press and the last lift reach the subclass,
 * through Hold.
 */
#include "engine/ui/UiHoldButton.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

void UiHoldButton::Hold(bool down) {
    Input* input = GetWorld().Service<Input>();
    if (!input) return;
    if (input != m_Input) {
        Resolve(*input);
        m_Input = input;
    }
    Feed(*input, down);
}

void UiHoldButton::OnPointerDown(const PointerEvent&) {
    if (m_Holding++ == 0) Hold(true);
}

void UiHoldButton::OnPointerUp(const PointerEvent&) {
    if (m_Holding == 0) return;
    if (--m_Holding == 0) Hold(false);
}

void UiHoldButton::OnDisable() {
    if (m_Holding == 0) return;
    // Zeroed so that an up arriving after the object is enabled again is ignored and cannot take
    // the count below zero.
    m_Holding = 0;
    Hold(false);
}

} // namespace engine
