// An on-screen stick: a finger dragged from its pad moves the knob and drives two named input axes.
#pragma once
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBehaviour.h"
#include <string>

namespace engine {

class UiRect;

/// Put it on the pad (an object with a UiRect and an image, so pointers hit it); the knob is a child
/// with its own UiRect, anchored at the pad's centre. Designer fields: "handle" (the knob's UiRect),
/// "movementRange" (how far the knob travels from the centre, canvas units; 0: half the pad's width),
/// "deadZone" (0..1: smaller deflections read 0, larger ones are rescaled to start from 0), "axisX"
/// and "axisY" (input axis names, default "Horizontal" and "Vertical").
///
/// A finger that goes down on the pad owns the stick until it lifts (other fingers are ignored
/// meanwhile); its offset from the pad's centre over the range, limited to the unit circle, is the
/// value, fed through Input::SetAxis with InputSource::OnScreen on every move. Lifting the finger, or
/// disabling the stick, sets both axes back to 0 and the knob to the centre.
class Joystick : public UiBehaviour {
public:
    Ref<UiRect> handle;
    float movementRange = 0.0f;
    float deadZone = 0.1f;
    std::string axisX = "Horizontal";
    std::string axisY = "Vertical";

    /// The value last fed to the axes, after the dead zone.
    glm::vec2 Value() const { return m_Value; }
    bool IsHeld() const { return m_Pointer != kNoPointer; }

    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    static constexpr int kNoPointer = -1000;
    void Follow(glm::vec2 position);
    void Release();
    void Feed(glm::vec2 value);
    Input* BoundInput();

    int m_Pointer = kNoPointer;
    glm::vec2 m_Value{0.0f};
    Input* m_Input = nullptr;
    AxisId m_AxisX, m_AxisY;
};

} // namespace engine
