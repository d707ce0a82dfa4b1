// Base of the UI components that draw (images, texts) and that pointers hit.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Rect.h"
#include <glm/vec2.hpp>

namespace engine {

class RenderSystem;
class UiDrawList;

/// Designer fields: "color" and "raycastTarget" (whether pointers hit it; a hit anywhere in its
/// rectangle counts, whatever is drawn there).
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void SetColor(const Color& c) { color = c; }
    /// A second colour multiplied in when drawing: selectables set it to show their state without
    /// touching `color`.
    void SetTint(const Color& tint) { m_Tint = tint; }
    const Color& Tint() const { return m_Tint; }

    /// Adds the graphic's shapes to `list`. `pixels` is its rectangle on the screen, `pixelScale` the
    /// pixels per canvas unit, `drawColor` the colour with tint and group alpha applied. `render`
    /// (null in headless runs) finds textures.
    virtual void Paint(UiDrawList& list, const Rect& pixels, glm::vec2 pixelScale, const Color& drawColor,
                       RenderSystem* render) = 0;

protected:
    Graphic() = default;

private:
    Color m_Tint = Color::White();
};

} // namespace engine
