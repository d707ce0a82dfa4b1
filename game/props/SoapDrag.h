// A picture on the screen that follows the pointer while the pointer is over it, so a finger can push it about.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class UiRect;
}

namespace game {

/// Goes on a UI element. Each frame, when the pointer (the first touch, else the mouse) lies inside
/// the element's rectangle on screen, the element's centre moves to the pointer; otherwise it stays.
class SoapDrag : public engine::Component {
public:
    void Update() override;

private:
    engine::Ref<engine::UiRect> m_Rect;
};

} // namespace game
