/*
 * Holds a named axis at a fixed value for the OnScreen source; the base class calls Resolve before
 * Feed, which needs the stored id.
 */
#include "engine/ui/UiAxisButton.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void UiAxisButton::Resolve(Input& input) { m_Axis = input.Axis(axisName); }

void UiAxisButton::Feed(Input& input, bool down) {
    // With buttons for -1 and 1 on one axis, lifting the first after the second was pressed leaves
    // 1 in place.
    if (down) input.SetAxis(m_Axis, InputSource::OnScreen, value);
    else if (input.GetAxis(m_Axis, InputSource::OnScreen) == value) input.SetAxis(m_Axis, InputSource::OnScreen, 0.0f);
}

PURRVALE_REGISTER(UiAxisButton) {
    type.Field("axisName", &UiAxisButton::axisName);
    type.Field("value", &UiAxisButton::value);
}

} // namespace engine
