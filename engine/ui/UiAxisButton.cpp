#include "engine/ui/UiAxisButton.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void UiAxisButton::Feed(bool down) {
    Input* input = GetWorld().Service<Input>();
    if (!input) return;
    if (input != m_Input) {
        m_Axis = input->Axis(axisName);
        m_Input = input;
    }
    if (down) input->SetAxis(m_Axis, InputSource::OnScreen, value);
    else if (input->GetAxis(m_Axis, InputSource::OnScreen) == value) input->SetAxis(m_Axis, InputSource::OnScreen, 0.0f);
}

void UiAxisButton::OnPointerDown(const PointerEvent&) {
    if (m_Holding++ == 0) Feed(true);
}

void UiAxisButton::OnPointerUp(const PointerEvent&) {
    if (m_Holding == 0) return;
    if (--m_Holding == 0) Feed(false);
}

void UiAxisButton::OnDisable() {
    if (m_Holding == 0) return;
    m_Holding = 0;
    Feed(false);
}

PURRVALE_REGISTER(UiAxisButton) {
    type.Field("axisName", &UiAxisButton::axisName);
    type.Field("value", &UiAxisButton::value);
}

} // namespace engine
