/*
 * Computes the scale between canvas units and screen pixels, and announces the canvas to the UI
 * system as it is enabled and disabled. ScaleFactor and Size take the same screen size, or the
 * default one when the world has no UiSystem, and pass it through the same ScaleFor, so Size times
 * ScaleFactor gives the screen back.
 */
#include "engine/ui/Canvas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include <algorithm>
#include <array>
#include <string_view>
#include <cmath>

namespace engine {

template <>
struct EnumNames<Canvas::ScreenMatchMode> {
    static constexpr std::array<std::string_view, 2> names{"Expand", "MatchWidthOrHeight"};
};

void Canvas::OnEnable() {
    // Whether objects under it are on a canvas, and their frame, change with it.
    UiRect::InvalidateLayout();
    if (UiSystem* ui = GetWorld().Service<UiSystem>()) ui->Register(*this);
}

void Canvas::OnDisable() {
    UiRect::InvalidateLayout();
    if (m_System) m_System->Unregister(*this);
}

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // Guards the divisions and logarithms below, and gives Size a divisor that is not zero.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // Blending the logarithms keeps a 2x wider and 2x narrower screen symmetric about the reference.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // Match 0 follows the width and 1 the height. A 1600x600 screen with an 800x600 reference has
    // logarithms 1 and 0, so match 0.5 gives about 1.41.
    return std::exp2(Mathf::LerpUnclamped(logWidth, logHeight, Mathf::Clamp01(match)));
}

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, ScreenMatchMode mode, float match) {
    if (mode == ScreenMatchMode::MatchWidthOrHeight) return ScaleFor(screen, reference, match);
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // The smaller ratio keeps the whole reference area on screen; the canvas then grows along the
    // other axis.
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

float Canvas::ScaleFactor() const {
    const UiSystem* ui = GetWorld().Service<UiSystem>();
    const glm::vec2 screen = ui ? ui->ScreenSize()
                                : glm::vec2(float(UiSystem::DefaultScreenWidth), float(UiSystem::DefaultScreenHeight));
    return ScaleFor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
}

glm::vec2 Canvas::Size() const {
    const UiSystem* ui = GetWorld().Service<UiSystem>();
    const glm::vec2 screen = ui ? ui->ScreenSize()
                                : glm::vec2(float(UiSystem::DefaultScreenWidth), float(UiSystem::DefaultScreenHeight));
    return screen / ScaleFor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
}

// Only ancestors are searched, and a canvas that is not enabled does not count as a parent.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

PURRVALE_REGISTER(Canvas) {
    type.Field("sortingOrder", &Canvas::sortingOrder);
    type.Field("referenceResolution", &Canvas::referenceResolution);
    type.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    type.Field("screenMatchMode", &Canvas::screenMatchMode);
}

} // namespace engine
