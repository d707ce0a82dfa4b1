// An on-screen button that holds a named input axis at a value (steering left or right) while a finger presses it.
#pragma once
#include "engine/input/Input.h"
#include "engine/ui/UiHoldButton.h"
#include <string>

namespace engine {

/// Put it on an object with a UiRect and an image. Designer fields: "axisName" (default "Horizontal")
/// and "value" (default 1). While a pointer that went down on it is still down, the axis reads `value`
/// for the OnScreen source; lifting the last pointer (or disabling it) sets the axis back to 0, unless
/// another button has set it to its own value meanwhile.
class UiAxisButton : public UiHoldButton {
public:
    std::string axisName = "Horizontal";
    float value = 1.0f;

protected:
    void Resolve(Input& input) override;
    void Feed(Input& input, bool down) override;

private:
    AxisId m_Axis;
};

} // namespace engine
