// A font baked into one atlas bitmap (regular and bold, two raster sizes) with UTF-8 text measuring and line breaking.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FontStyle : uint8_t { Regular, Bold };

/// One line of laid-out text: bytes [begin, end) of the text and its width in pixels (an ellipsis
/// drawn after the bytes included).
struct TextLine {
    uint32_t begin = 0;
    uint32_t end = 0;
    float width = 0.0f;
    bool ellipsis = false;  // the text goes on past `end`, but not in this box: "…" is drawn after it
};

/// Text sizes are em sizes in pixels (as in style sheets): a size of 32 makes "M" about 23 pixels
/// high and lines 37 pixels apart. The atlas is made on the CPU, so text can be measured without a
/// GL context; the renderer uploads AtlasPixels once. Measuring and breaking allocate nothing once
/// the output vector has grown.
class Font {
public:
    struct Glyph {
        // Quad corners relative to the pen on the baseline, in pixels of the raster size, y down.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Atlas coordinates, v counted from the atlas's first (top) row.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    static constexpr int AtlasSize = 2048;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads both font files and bakes the atlas. False with `error` when a file is missing or bad.
    bool Load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error);
    /// DejaVu Sans and DejaVu Sans Bold from the system's fonts, baked on first use and kept. Null
    /// (with `error`) when they cannot be read.
    static const Font* Default(std::string* error = nullptr);

    float LineHeight(float size) const;
    /// Baseline to the top of the tallest letters (positive) and to the bottom (negative), in pixels.
    float Ascent(float size) const;
    float Descent(float size) const;

    /// The pen advance of `codepoint` after `previous` (0 for none), with kerning.
    float Advance(uint32_t codepoint, uint32_t previous, float size, FontStyle style) const;
    /// Width of the widest line and height of all lines.
    float MeasureWidth(std::string_view utf8, float size, FontStyle style) const;
    /// Splits at line feeds and, when wrapWidth > 0, before words that would pass it (a word wider
    /// than wrapWidth is broken between letters). Always at least one line.
    void BreakLines(std::string_view utf8, float size, FontStyle style, float wrapWidth, std::vector<TextLine>& out) const;

    /// The glyph to draw for `codepoint` at `size` ('?' when the font has none) and the factor from
    /// its raster size to `size`.
    const Glyph& GlyphFor(uint32_t codepoint, FontStyle style, float size, float& scale) const;
    bool HasGlyph(uint32_t codepoint) const;

    const std::vector<uint8_t>& AtlasPixels() const { return m_Atlas; }
    /// Atlas coordinates (v from the top row) of a pure white texel, for solid shapes drawn with text.
    float WhiteU() const;
    float WhiteV() const;

    /// Reads one code point at `pos` and moves past it; a malformed sequence reads as U+FFFD and
    /// moves one byte.
    static uint32_t DecodeUtf8(std::string_view text, size_t& pos);

private:
    struct Impl;
    int SlotOf(uint32_t codepoint) const;
    std::unique_ptr<Impl> m_Impl;
    std::vector<uint8_t> m_Atlas;
};

} // namespace engine
