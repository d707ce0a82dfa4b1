// Base of the components that take pointer input from the UI system: hover, press, release, click and drag.
#pragma once
#include "engine/core/Component.h"
#include <glm/vec2.hpp>

namespace engine {

/// One pointer's event, by value: the data is only valid for the call.
struct PointerEvent {
    int pointerId = 0;               // the finger id, or Input::MouseFingerId (-1) for the mouse
    glm::vec2 position{0.0f};        // pixels, origin at the bottom left
    glm::vec2 pressPosition{0.0f};   // where this pointer went down
    glm::vec2 delta{0.0f};           // movement since the pointer's previous event
};

/// The UI system finds the receiver of a pointer by walking up from the top-most graphic under it to
/// the first object that has an active and enabled UiBehaviour, then calls every active and enabled
/// UiBehaviour of that object. Down, drag and up go to the object that got the press, wherever the
/// pointer is by then; a click follows the up only when the pointer is released over that same
/// object. Receivers may change the scene freely from these calls.
class UiBehaviour : public Component {
public:
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}

protected:
    UiBehaviour() = default;
};

} // namespace engine
