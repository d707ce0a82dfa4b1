#include "engine/ui/UiInputButton.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void UiInputButton::Feed(bool down) {
    Input* input = GetWorld().Service<Input>();
    if (!input) return;
    if (input != m_Input) {
        m_Button = input->Button(buttonName);
        m_Input = input;
    }
    input->SetButton(m_Button, InputSource::OnScreen, down);
}

void UiInputButton::OnPointerDown(const PointerEvent&) {
    if (m_Holding++ == 0) Feed(true);
}

void UiInputButton::OnPointerUp(const PointerEvent&) {
    if (m_Holding == 0) return;
    if (--m_Holding == 0) Feed(false);
}

void UiInputButton::OnDisable() {
    if (m_Holding == 0) return;
    m_Holding = 0;
    Feed(false);
}

PURRVALE_REGISTER(UiInputButton) { type.Field("buttonName", &UiInputButton::buttonName); }

} // namespace engine
