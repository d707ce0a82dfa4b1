// The 2D drawing list the UI layer fills each frame: rectangles (optionally rounded), images with fill
// amounts, text and scissor rectangles, all in screen pixels with the origin at the bottom left.
#pragma once
#include "engine/core/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Rect.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

enum class TextAlign : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// Something drawn under the letters so they stay readable on a busy background.
enum class TextEffect : uint8_t { None, Outline, Shadow };

struct TextStyle {
    float size = 32.0f;               // em size in pixels
    Color color = Color::White();
    TextAlign align = TextAlign::UpperLeft;
    FontStyle fontStyle = FontStyle::Regular;
    bool wrap = true;                 // break lines at the rectangle's width
    float lineSpacing = 1.0f;         // factor on the font's line height
    TextEffect effect = TextEffect::None;
    Color effectColor{0.0f, 0.0f, 0.0f, 0.8f};
    float effectDistance = 0.0f;      // pixels; 0 picks one from the size
    /// Keeps the text inside its rectangle: when it does not fit at `size`, the largest size down
    /// to `minSize` (0: half of `size`) at which it does; at the smallest, lines past the bottom go
    /// and a line that still runs out ends in an ellipsis. Rectangles under 1 pixel wide or high
    /// are taken as points to draw at, not boxes, and the text is drawn as it is.
    bool bestFit = false;
    float minSize = 0.0f;
};

/// How a text was laid out in its rectangle: the size used, the extent of its lines, and whether
/// some of it was left out (lines dropped or cut short with an ellipsis).
struct TextFit {
    float size = 0.0f;
    glm::vec2 extent{0.0f};
    bool truncated = false;
};

/// How much of an image shows, for progress bars and timers.
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

/// `origin` picks where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
/// Radial90 (about a corner): 0 bottom left, 1 top left, 2 top right, 3 bottom right. Radial180
/// (about an edge's middle) and Radial360 (about the centre): 0 bottom, 1 left, 2 top, 3 right.
/// `clockwise` is the direction radial fills grow in.
struct ImageFill {
    FillMethod method = FillMethod::Horizontal;
    float amount = 1.0f;   // 0..1, clamped
    int origin = 0;
    bool clockwise = true;
};

struct UiVertex {
    glm::vec2 position;  // pixels
    glm::vec2 uv;
    uint32_t color;      // RGBA8, red in the lowest byte
    glm::vec4 shape;     // offset from the rectangle's centre, half its size (for rounded corners)
    glm::vec2 params;    // corner radius, mode (0: texture colour, 1: coverage from the red channel)
};

/// A run of triangles with one texture and one scissor state. A null texture is the font atlas,
/// whose white block also draws solid shapes, so text and rectangles share batches.
struct UiBatch {
    const Texture* texture = nullptr;
    Rect scissor;
    bool scissored = false;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Commands are turned into triangles at once; the renderer draws them after the scene, in order
/// (later on top), and clears the list. Its vectors keep their capacity, so a steady UI allocates
/// nothing.
class UiDrawList {
public:
    /// Without a font (none installed) text is skipped.
    explicit UiDrawList(const Font* font = Font::Default());

    void Clear();

    void DrawRect(const Rect& rect, const Color& color, float cornerRadius = 0.0f);
    /// A null texture draws a solid rectangle in `color`. `uv` picks a part of the texture.
    void DrawImage(const Rect& rect, const Texture* texture, const Color& color = Color::White(),
                   const ImageFill& fill = {}, const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f});
    void DrawText(const Rect& rect, std::string_view utf8, float size, const Color& color,
                  TextAlign align = TextAlign::UpperLeft);
    void DrawText(const Rect& rect, std::string_view utf8, const TextStyle& style);
    /// Width of the widest line and height of the lines, wrapped at `wrapWidth` when above 0.
    glm::vec2 MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth = 0.0f);
    /// Lays `utf8` out in `rect` as DrawText would (wrapping, best fit) without drawing it.
    TextFit FitText(const Rect& rect, std::string_view utf8, const TextStyle& style);
    /// The lines the last FitText, MeasureText or DrawText laid out.
    const std::vector<TextLine>& Lines() const { return m_Lines; }

    /// Later commands draw only inside `rect` (and inside any scissor pushed before).
    void PushScissor(const Rect& rect);
    void PopScissor();

    const std::vector<UiVertex>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Indices() const { return m_Indices; }
    const std::vector<UiBatch>& Batches() const { return m_Batches; }
    const Font* GetFont() const { return m_Font; }

private:
    void BeginShape(const Texture* texture);
    uint32_t AddVertex(glm::vec2 position, glm::vec2 uv, uint32_t color, glm::vec4 shape, float radius, float mode);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(const Rect& rect, const Rect& uv, uint32_t color, float radius, float mode);
    void AddRadialFill(const Rect& rect, const Rect& uv, uint32_t color, const ImageFill& fill, float mode);
    /// Leaves the lines to draw in m_Lines.
    TextFit LayOut(const Rect& rect, std::string_view utf8, const TextStyle& style);
    glm::vec2 LinesExtent(float size, float lineSpacing) const;
    /// Cuts m_Lines[index] so that it and an ellipsis fit in `width`.
    void EndWithEllipsis(size_t index, std::string_view utf8, float size, FontStyle fontStyle, float width);
    /// Draws m_Lines at `size` as LayOut left them.
    void EmitText(const Rect& rect, std::string_view utf8, const TextStyle& style, float size, const Color& color,
                  glm::vec2 offset);

    const Font* m_Font;
    std::vector<UiVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<UiBatch> m_Batches;
    std::vector<Rect> m_Scissors;
    std::vector<TextLine> m_Lines;
};

} // namespace engine
