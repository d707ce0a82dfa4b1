/*
 * Turns one finger's place relative to the pad into two input axis values and moves the knob to
 * match. The pointer handlers let only the owning finger through to Follow, which places the knob
 * and works out the value, and Feed stores that value and writes the axes. Release resets all of
 * it, both when the finger lifts and when a stick in use is disabled.
 */
#include "engine/ui/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/UiRect.h"
#include <algorithm>
#include <glm/geometric.hpp>

namespace engine {

Input* Joystick::BoundInput() {
    Input* input = GetWorld().Service<Input>();
    // The axis ids come from one Input, so they are fetched again when the service is a different
    // one and reused otherwise.
    if (input && input != m_Input) {
        m_AxisX = input->Axis(axisX);
        m_AxisY = input->Axis(axisY);
    }
    m_Input = input;
    return input;
}

void Joystick::Feed(glm::vec2 value) {
    m_Value = value;
    if (Input* input = BoundInput()) {
        input->SetAxis(m_AxisX, InputSource::OnScreen, value.x);
        input->SetAxis(m_AxisY, InputSource::OnScreen, value.y);
    }
}

void Joystick::Follow(glm::vec2 position) {
    const UiRect* pad = UiRect::Of(GetGameObject());
    if (!pad) return;
    const Rect area = pad->ScreenRect();
    // In screen pixels, like `position`: a movementRange of 50 at a pixel scale of 2 gives 100.
    const float range = movementRange > 0.0f ? movementRange * pad->PixelScale().x : area.width * 0.5f;
    if (range <= 0.0f) return;
    glm::vec2 deflection = (position - area.Centre()) / range;
    const float length = glm::length(deflection);
    // Keeps the direction and cuts the length to 1, so a finger beyond the range holds the knob at
    // its edge.
    if (length > 1.0f) deflection /= length;

    if (UiRect* knob = handle.Get()) {
        const GameObject* knobParent = knob->GetGameObject().Parent();
        const UiRect* frame = knobParent ? UiRect::Of(*knobParent) : nullptr;
        // Deflection times range is in pixels, while the knob is placed in canvas units, so its
        // parent's scale converts back.
        const glm::vec2 unitsPerPixel = frame ? 1.0f / frame->PixelScale() : 1.0f / pad->PixelScale();
        knob->SetAnchoredPosition(deflection * range * unitsPerPixel);
    }

    const float magnitude = std::min(length, 1.0f);
    glm::vec2 value(0.0f);
    // With a negative deadZone the first test passes even at the centre; the second then prevents
    // a division by zero.
    if (magnitude > deadZone && magnitude > 0.0f) {
        // Rescaled so the value grows from 0 at the dead zone's edge instead of jumping.
        const float scaled = deadZone < 1.0f ? (magnitude - deadZone) / (1.0f - deadZone) : 0.0f;
        // The unit direction times the rescaled length: deadZone 0.2 and magnitude 0.6 give 0.4 /
        // 0.8 = 0.5.
        value = deflection / magnitude * scaled;
    }
    Feed(value);
}

void Joystick::Release() {
    m_Pointer = kNoPointer;
    if (UiRect* knob = handle.Get()) knob->SetAnchoredPosition(glm::vec2(0.0f));
    Feed(glm::vec2(0.0f));
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    if (m_Pointer != kNoPointer) return;
    m_Pointer = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEvent& e) {
    if (e.pointerId == m_Pointer) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId == m_Pointer) Release();
}

void Joystick::OnDisable() {
    if (m_Pointer != kNoPointer || m_Value != glm::vec2(0.0f)) Release();
}

PURRVALE_REGISTER(Joystick) {
    type.Field("handle", &Joystick::handle);
    type.Field("movementRange", &Joystick::movementRange);
    type.Field("deadZone", &Joystick::deadZone);
    type.Field("axisX", &Joystick::axisX);
    type.Field("axisY", &Joystick::axisY);
}

} // namespace engine
