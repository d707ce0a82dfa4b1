/*
 * Turns the designer fields into a TextStyle measured in pixels and hands it to the draw list
 * together with the string. Paint receives its rectangle already in pixels, so StyleAt has to
 * bring the canvas-unit lengths to the same scale first.
 */
#include "engine/ui/Text.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/UiEnumNames.h"

namespace engine {

TextStyle Text::StyleAt(glm::vec2 pixelScale, const Color& drawColor) const {
    TextStyle style;
    // Lengths follow the vertical scale alone: at a pixel scale of (1, 1.5) a fontSize of 32
    // becomes 48 pixels.
    style.size = fontSize * pixelScale.y;
    style.color = drawColor;
    style.align = alignment;
    style.fontStyle = bold ? FontStyle::Bold : FontStyle::Regular;
    style.wrap = wrap;
    style.lineSpacing = lineSpacing;
    style.effect = effect;
    style.effectColor = effectColor;
    // The effect fades with the text, so a hidden panel's outlines go with it.
    style.effectColor.a *= drawColor.a;
    // Zero stays zero through the scaling, so it keeps its meaning of a distance picked from the
    // size; the same goes for minSize below.
    style.effectDistance = effectDistance * pixelScale.y;
    style.bestFit = bestFit;
    style.minSize = minFontSize * pixelScale.y;
    return style;
}

void Text::Paint(UiDrawList& list, const Rect& pixels, glm::vec2 pixelScale, const Color& drawColor, RenderSystem*) {
    if (text.empty()) return;
    list.DrawText(pixels, text, StyleAt(pixelScale, drawColor));
}

PURRVALE_REGISTER(Text) {
    type.Base<Graphic>();
    type.Field("text", &Text::text);
    type.Field("fontSize", &Text::fontSize);
    type.Field("alignment", &Text::alignment);
    type.Field("bold", &Text::bold);
    type.Field("wrap", &Text::wrap);
    type.Field("lineSpacing", &Text::lineSpacing);
    type.Field("effect", &Text::effect);
    type.Field("effectColor", &Text::effectColor);
    type.Field("effectDistance", &Text::effectDistance);
    type.Field("bestFit", &Text::bestFit);
    type.Field("minFontSize", &Text::minFontSize);
    type.Operation("SetText", &Text::SetText);
}

} // namespace engine
