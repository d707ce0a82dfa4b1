// Presses a UI button from code, whether or not it is shown or interactable.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace game {

class ButtonInvoker : public engine::Component {
public:
    engine::Ref<engine::Button> Button;

    /// Runs every click handler of the button, the scene's and those added at run time.
    void OnClickInvokeButtton();
};

} // namespace game
