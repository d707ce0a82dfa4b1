// A UI text: a string drawn in its rectangle with a size, colour, alignment, weight and an optional outline or shadow.
#pragma once
#include "engine/render/UiDrawList.h"
#include "engine/ui/Graphic.h"
#include <string>
#include <string_view>

namespace engine {

/// Designer fields: "text", "fontSize" (em size in canvas units), "color", "alignment"
/// ("UpperLeft" ... "LowerRight"), "bold", "wrap" (break lines at the rectangle's width),
/// "lineSpacing", "effect" ("None", "Outline", "Shadow"), "effectColor", "effectDistance" (canvas
/// units; 0 picks one from the size), "bestFit" (default true: a text too long for its rectangle
/// shrinks down to "minFontSize" (0: half of "fontSize"), then loses the lines past the bottom and
/// ends in an ellipsis, so it never spills; see TextStyle) and "raycastTarget" (default true).
class Text : public Graphic {
public:
    Text() { color = Color{0.196f, 0.196f, 0.196f, 1.0f}; }

    std::string text;
    float fontSize = 32.0f;
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1.0f;
    TextEffect effect = TextEffect::None;
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    float effectDistance = 0.0f;
    bool bestFit = true;
    float minFontSize = 0.0f;

    /// Reuses the string's storage, so texts rewritten every frame stop allocating once grown.
    void SetText(std::string_view value) { text.assign(value); }

    /// How the text is drawn at a canvas's pixel scale, in `drawColor`.
    TextStyle StyleAt(glm::vec2 pixelScale, const Color& drawColor) const;

    void Paint(UiDrawList& list, const Rect& pixels, glm::vec2 pixelScale, const Color& drawColor,
               RenderSystem* render) override;
};

} // namespace engine
