/*
 * Moves a UI element by the offset between the pointer and its centre, looking the element up
 * again whenever the reference is empty.
 */
#include "game/props/SoapDrag.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"

namespace game {

void SoapDrag::Update() {
    if (!m_Rect) m_Rect = engine::UiRect::Of(GetGameObject());
    engine::UiRect* rect = m_Rect.Get();
    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (!rect || !input) return;
    const glm::vec2 pointer = input->TouchCount() > 0 ? input->GetTouch(0).position : input->MousePosition();
    const engine::Rect screen = rect->ScreenRect();
    if (pointer.x < screen.Left() || pointer.x > screen.Right() || pointer.y < screen.Bottom() || pointer.y > screen.Top())
        return;
    const glm::vec2 scale = rect->PixelScale();
    // Both scales are divisors below; the negated form also turns away values that are not
    // numbers.
    if (!(scale.x > 0.0f && scale.y > 0.0f)) return;
    const glm::vec2 centre{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
    // The offset is in pixels and the anchored position is not: 30 pixels at a scale of 2 move it
    // by 15.
    rect->SetAnchoredPosition(rect->AnchoredPosition() + (pointer - centre) / scale);
}

PURRVALE_REGISTER(SoapDrag) {}

} // namespace game
