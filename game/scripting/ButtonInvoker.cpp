/*
 * Forwards a call from the scene to the button's click event, so the handlers run within that
 * call; with no button it logs an error and does nothing.
 */
#include "game/scripting/ButtonInvoker.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Button.h"

namespace game {

void ButtonInvoker::OnClickInvokeButtton() {
    engine::Button* button = Button.Get();
    if (!button) {
        engine::Log::Error("ButtonInvoker has no Button", this);
        return;
    }
    button->onClick.Invoke();
}

PURRVALE_REGISTER(ButtonInvoker) {
    type.Field("Button", &ButtonInvoker::Button);
    type.Operation("OnClickInvokeButtton", &ButtonInvoker::OnClickInvokeButtton);
}

} // namespace game
