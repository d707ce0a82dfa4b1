// A UI button: calls its onClick event list when a press is released over it.
#pragma once
#include "engine/data/EventList.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// Designer fields: those of Selectable, and "onClick" (an event list: the scene's calls first, then
/// the ones code adds with onClick.AddListener; RemoveAllListeners leaves the scene's calls).
///
/// A click happens when a pointer that went down over the button is released over it, and only if
/// the button is active and interactable at that moment; dragging off and letting go elsewhere is no
/// click (dragging back on before letting go is).
class Button : public Selectable {
public:
    EventList onClick;

    void OnPointerClick(const PointerEvent&) override;
};

} // namespace engine
