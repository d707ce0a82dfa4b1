/*
 * Passes the start and end of a hold on to a named input button, using the id that Resolve stored
 * before the first Feed.
 */
#include "engine/ui/UiInputButton.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void UiInputButton::Resolve(Input& input) { m_Button = input.Button(buttonName); }

void UiInputButton::Feed(Input& input, bool down) { input.SetButton(m_Button, InputSource::OnScreen, down); }

PURRVALE_REGISTER(UiInputButton) { type.Field("buttonName", &UiInputButton::buttonName); }

} // namespace engine
