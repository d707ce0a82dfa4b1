// An on-screen button that holds a named input button (such as "Jump") while a finger presses it.
#pragma once
#include "engine/input/Input.h"
#include "engine/ui/UiHoldButton.h"
#include <string>

namespace engine {

/// Put it on an object with a UiRect and an image. Designer field: "buttonName" (default "Jump").
/// While at least one pointer that went down on it is still down, the button is held through
/// Input::SetButton with InputSource::OnScreen, so game code sees GetButtonDown in the frame of the
/// press and GetButtonUp in the frame of the release. Sliding off does not let go; lifting does, as
/// does disabling it.
class UiInputButton : public UiHoldButton {
public:
    std::string buttonName = "Jump";

protected:
    void Resolve(Input& input) override;
    void Feed(Input& input, bool down) override;

private:
    ButtonId m_Button;
};

} // namespace engine
