/*
 * Turns rectangle, image and text commands at once into vertices, indices and batches, which are
 * read back through the const getters. Each draw method calls BeginShape first, so that
 * AddTriangle has a batch to count into, then adds its corners and triangles. Text takes two
 * steps: LayOut breaks it into m_Lines, then EmitText makes glyph quads from those lines, so the
 * string and size must be the same in both. Scissors live on a stack whose top is copied into the
 * batch. Clear starts the next frame and keeps the memory.
 */
#include "engine/render/UiDrawList.h"
#include "engine/render/MeshData.h"
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

constexpr float kCoverage = 1.0f; // atlas red channel is coverage: text and solid shapes
constexpr float kImage = 0.0f;    // texture colour as it is

// The rectangle counts only when the scissor is on, so two unscissored states match whatever
// rectangle they hold.
bool EffectiveScissorsEqual(const UiBatch& batch, bool scissored, const Rect& scissor) {
    return batch.scissored == scissored && (!scissored || batch.scissor == scissor);
}

// fmod keeps the sign of its input, so negatives need one more turn: -450 becomes -90, then 270.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

} // namespace

UiDrawList::UiDrawList(const Font* font) : m_Font(font) {
    // At 4 vertices and 6 indices a quad, both reserves hold 1024 quads before the vectors grow.
    m_Vertices.reserve(4096);
    m_Indices.reserve(6144);
    m_Batches.reserve(64);
    m_Scissors.reserve(8);
    m_Lines.reserve(16);
}

// Dropping the scissors too keeps a push without its pop from clipping the next frame. m_Lines
// stays, so Lines() still returns the last layout.
void UiDrawList::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
    m_Batches.clear();
    m_Scissors.clear();
}

void UiDrawList::PushScissor(const Rect& rect) {
    // Each entry is stored already cut by the ones below it, so BeginShape needs to read just the
    // top one.
    m_Scissors.push_back(m_Scissors.empty() ? rect : Rect::Intersect(m_Scissors.back(), rect));
}

void UiDrawList::PopScissor() {
    // A pop too many does nothing.
    if (!m_Scissors.empty()) m_Scissors.pop_back();
}

// Makes the last batch match the texture and the current scissor, opening a new one only when it
// has to. Order on screen is kept because only the last batch is ever extended, never an earlier
// one.
void UiDrawList::BeginShape(const Texture* texture) {
    const bool scissored = !m_Scissors.empty();
    const Rect scissor = scissored ? m_Scissors.back() : Rect{};
    if (!m_Batches.empty()) {
        UiBatch& last = m_Batches.back();
        if (last.texture == texture && EffectiveScissorsEqual(last, scissored, scissor)) return;
        // A batch with no triangles yet, as left by a text of spaces, is reused. Its firstIndex is
        // still right, since no index was added after it opened.
        if (last.indexCount == 0) {
            last.texture = texture;
            last.scissored = scissored;
            last.scissor = scissor;
            return;
        }
    }
    m_Batches.push_back({texture, scissor, scissored, static_cast<uint32_t>(m_Indices.size()), 0});
}

uint32_t UiDrawList::AddVertex(glm::vec2 position, glm::vec2 uv, uint32_t color, glm::vec4 shape, float radius,
                               float mode) {
    m_Vertices.push_back({position, uv, color, shape, {radius, mode}});
    // The index counts from the start of the whole list, not of the batch, so batches can share
    // one vertex buffer without a base offset.
    return static_cast<uint32_t>(m_Vertices.size() - 1);
}

void UiDrawList::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    m_Indices.push_back(a);
    m_Indices.push_back(b);
    m_Indices.push_back(c);
    // Indices must go to the end of m_Indices while their batch is the last one; this keeps every
    // batch one unbroken range.
    m_Batches.back().indexCount += 3;
}

void UiDrawList::AddQuad(const Rect& rect, const Rect& uv, uint32_t color, float radius, float mode) {
    // Each corner carries its offset from the centre and the half size. A 100 by 40 rectangle
    // gives its bottom left corner (-50, -20, 50, 20), and interpolation then gives every pixel
    // its own offset.
    const glm::vec2 half = rect.Size() * 0.5f;
    const uint32_t a = AddVertex(rect.Min(), uv.Min(), color, {-half.x, -half.y, half.x, half.y}, radius, mode);
    const uint32_t b = AddVertex({rect.Right(), rect.y}, {uv.Right(), uv.y}, color, {half.x, -half.y, half.x, half.y}, radius, mode);
    const uint32_t c = AddVertex(rect.Max(), uv.Max(), color, {half.x, half.y, half.x, half.y}, radius, mode);
    const uint32_t d = AddVertex({rect.x, rect.Top()}, {uv.x, uv.Top()}, color, {-half.x, half.y, half.x, half.y}, radius, mode);
    // The corners run counter-clockwise from the bottom left, and the two triangles share the
    // diagonal from a to c.
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void UiDrawList::DrawRect(const Rect& rect, const Color& color, float cornerRadius) {
    if (rect.IsEmpty() || color.a <= 0.0f) return;
    BeginShape(nullptr);
    // A uv rectangle of zero size puts all four corners on the same white point of the atlas.
    // Without a font it is (0, 0), which suits the single white pixel that UiRenderer uploads in
    // that case.
    const float u = m_Font ? m_Font->WhiteU() : 0.0f, v = m_Font ? m_Font->WhiteV() : 0.0f;
    // A radius beyond half the shorter side would make the corners overlap: 30 on a 100 by 40
    // rectangle becomes 20.
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
    AddQuad(rect, {u, v, 0.0f, 0.0f}, PackColor(color), radius, kCoverage);
}

void UiDrawList::DrawImage(const Rect& rect, const Texture* texture, const Color& color, const ImageFill& fill,
                           const Rect& uv) {
    if (rect.IsEmpty() || color.a <= 0.0f) return;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    // Tested before BeginShape, so an image with nothing to show does not split a batch.
    if (amount <= 0.0f) return;
    BeginShape(texture);
    const uint32_t packed = PackColor(color);
    const float mode = texture ? kImage : kCoverage;
    Rect uvRect = uv;
    // The caller's uv is dropped here, since without a texture the uv must point at the white of
    // the atlas.
    if (!texture) uvRect = {m_Font ? m_Font->WhiteU() : 0.0f, m_Font ? m_Font->WhiteV() : 0.0f, 0.0f, 0.0f};
    // A full image is a plain quad for every method, so AddRadialFill only sees amounts above 0
    // and below 1.
    if (amount >= 1.0f) {
        AddQuad(rect, uvRect, packed, 0.0f, mode);
        return;
    }
    Rect part = rect, partUv = uvRect;
    switch (fill.method) {
    case FillMethod::Horizontal:
        // Position and uv are cut by the same share, so the picture is uncovered rather than
        // squeezed. With width 200 and amount 0.25 the part is 50 wide with a quarter of the uv
        // width; from the right it starts at x + 150 and at three quarters of the uv.
        part.width = rect.width * amount;
        partUv.width = uvRect.width * amount;
        if (fill.origin == 1) {
            part.x = rect.Right() - part.width;
            partUv.x = uvRect.Right() - partUv.width;
        }
        AddQuad(part, partUv, packed, 0.0f, mode);
        return;
    case FillMethod::Vertical:
        part.height = rect.height * amount;
        partUv.height = uvRect.height * amount;
        if (fill.origin == 1) {
            part.y = rect.Top() - part.height;
            partUv.y = uvRect.Top() - partUv.height;
        }
        AddQuad(part, partUv, packed, 0.0f, mode);
        return;
    default:
        // Passes the clamped amount on instead of the caller's value.
        AddRadialFill(rect, uvRect, packed, {fill.method, amount, fill.origin, fill.clockwise}, mode);
        return;
    }
}

// A fan about the pivot, cut from the rectangle by the swept angle. Angles are degrees
// counter-clockwise from +X (y up); clockwise fills sweep towards smaller angles.
void UiDrawList::AddRadialFill(const Rect& rect, const Rect& uv, uint32_t color, const ImageFill& fill, float mode) {
    // Brings any origin into 0..3, negatives included: 5 becomes 1 and -1 becomes 3.
    const int origin = ((fill.origin % 4) + 4) % 4;
    glm::vec2 pivot = rect.Centre();
    float centreAngle = 0.0f, span = 360.0f, start = 0.0f;
    switch (fill.method) {
    case FillMethod::Radial90: {
        const glm::vec2 corners[4] = {rect.Min(), {rect.x, rect.Top()}, rect.Max(), {rect.Right(), rect.y}};
        // The direction from each corner to the inside of the rectangle, in the same order as
        // corners. The quarter turn is centred on it.
        const float inward[4] = {45.0f, -45.0f, 225.0f, 135.0f};
        pivot = corners[origin];
        centreAngle = inward[origin];
        span = 90.0f;
        break;
    }
    case FillMethod::Radial180: {
        const glm::vec2 edges[4] = {{rect.Centre().x, rect.y}, {rect.x, rect.Centre().y},
                                    {rect.Centre().x, rect.Top()}, {rect.Right(), rect.Centre().y}};
        const float inward[4] = {90.0f, 0.0f, 270.0f, 180.0f};
        pivot = edges[origin];
        centreAngle = inward[origin];
        span = 180.0f;
        break;
    }
    default: {
        // A full turn starts on the ray from the centre to the chosen edge: origin 2 starts at 90
        // degrees, straight up.
        const float outward[4] = {270.0f, 180.0f, 90.0f, 0.0f};
        start = outward[origin];
        break;
    }
    }
    const float sign = fill.clockwise ? -1.0f : 1.0f;
    // Half the span back from the middle, against the direction of growth. Radial90 at the bottom
    // left has its middle at 45, so a clockwise fill starts at 90 and runs to 0, and the other way
    // starts at 0 and runs to 90.
    if (fill.method != FillMethod::Radial360) start = centreAngle - sign * span * 0.5f;
    const float sweep = span * fill.amount;

    // Finds where a ray from the pivot leaves the rectangle, as the nearest of the sides it heads
    // for. The 1e-6 limits matter when the pivot lies on a side: the cosine of 90 degrees comes
    // out as a tiny non-zero number, and dividing a distance of 0 by it would pull the point back
    // onto the pivot.
    auto hit = [&](float degrees) {
        const float a = glm::radians(degrees);
        const glm::vec2 d(std::cos(a), std::sin(a));
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (rect.Right() - pivot.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (rect.x - pivot.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (rect.Top() - pivot.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (rect.y - pivot.y) / d.y);
        return pivot + d * std::max(t, 0.0f);
    };
    // Corners strictly inside the sweep, in sweep order.
    glm::vec2 inside[4];
    float order[4];
    int count = 0;
    const glm::vec2 corners[4] = {rect.Min(), {rect.Right(), rect.y}, rect.Max(), {rect.x, rect.Top()}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 d = c - pivot;
        // A corner that is the pivot itself, as in Radial90, has no direction and already starts
        // the fan.
        if (glm::dot(d, d) < 1e-6f) continue;
        const float angle = glm::degrees(std::atan2(d.y, d.x));
        // How far along the sweep the corner lies, in degrees from the start, whichever way the
        // fill turns.
        const float t = WrapDegrees(sign * (angle - start));
        // Corners on the first or last ray are left out, because hit already adds those points and
        // a second copy would make a triangle of no area.
        if (t <= 1e-4f || t >= sweep - 1e-4f) continue;
        // Insertion sort by sweep angle. The fan joins neighbours in this order, so unsorted
        // corners would give crossing triangles.
        int i = count++;
        while (i > 0 && order[i - 1] > t) {
            order[i] = order[i - 1];
            inside[i] = inside[i - 1];
            --i;
        }
        order[i] = t;
        inside[i] = c;
    }
    const glm::vec2 half = rect.Size() * 0.5f;
    const glm::vec2 centre = rect.Centre();
    auto vertex = [&](glm::vec2 p) {
        // The uv follows from the place in the whole rectangle, so the image stays still as the
        // sweep grows. The division relies on DrawImage having turned away empty rectangles.
        const glm::vec2 f = (p - rect.Min()) / rect.Size();
        return AddVertex(p, uv.Min() + f * uv.Size(), color, {p.x - centre.x, p.y - centre.y, half.x, half.y}, 0.0f, mode);
    };
    const uint32_t p = vertex(pivot);
    // Traced for Radial360 from the top, clockwise, at 0.25 on a 100 by 100 rectangle at (0, 0):
    // the pivot is (50, 50), the start point (50, 100), the corner (100, 100) lies 45 degrees in,
    // and the end point is (100, 50). That makes two triangles.
    uint32_t previous = vertex(hit(start));
    for (int i = 0; i < count; ++i) {
        const uint32_t next = vertex(inside[i]);
        AddTriangle(p, previous, next);
        previous = next;
    }
    AddTriangle(p, previous, vertex(hit(start + sign * sweep)));
}

void UiDrawList::DrawText(const Rect& rect, std::string_view utf8, float size, const Color& color, TextAlign align) {
    // Fields not set here keep their defaults: wrapping on, no effect and no best fit.
    TextStyle style;
    style.size = size;
    style.color = color;
    style.align = align;
    DrawText(rect, utf8, style);
}

void UiDrawList::DrawText(const Rect& rect, std::string_view utf8, const TextStyle& style) {
    if (!m_Font || utf8.empty() || style.size <= 0.0f || style.color.a <= 0.0f) return;
    BeginShape(nullptr);
    // One layout serves all the EmitText passes below, so the effect and the letters break at the
    // same places.
    const float size = LayOut(rect, utf8, style).size;
    if (style.effect != TextEffect::None && style.effectColor.a > 0.0f) {
        // The effect keeps its distance when the text shrinks to fit: it is there to be seen.
        const float d = style.effectDistance > 0.0f ? style.effectDistance : std::max(1.0f, std::round(style.size / 16.0f));
        if (style.effect == TextEffect::Shadow) {
            EmitText(rect, utf8, style, size, style.effectColor, {d, -d});
        } else {
            // Eight copies around the letters; drawn first, so the letters cover their inner edges.
            const glm::vec2 offsets[8] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
            for (const glm::vec2& o : offsets)
                EmitText(rect, utf8, style, size, style.effectColor, o * (o.x != 0 && o.y != 0 ? 0.7071f : 1.0f));
        }
    }
    EmitText(rect, utf8, style, size, style.color, {0.0f, 0.0f});
}

namespace {

constexpr uint32_t kEllipsis = 0x2026;

} // namespace

glm::vec2 UiDrawList::LinesExtent(float size, float lineSpacing) const {
    float widest = 0.0f;
    for (const TextLine& line : m_Lines) widest = std::max(widest, line.width);
    const float lineHeight = m_Font->LineHeight(size) * lineSpacing;
    // The first line takes ascent minus descent, and each further one adds a line height. EmitText
    // uses the same sum to align the block.
    return {widest, static_cast<float>(m_Lines.size() - 1) * lineHeight + (m_Font->Ascent(size) - m_Font->Descent(size))};
}

void UiDrawList::EndWithEllipsis(size_t index, std::string_view utf8, float size, FontStyle fontStyle, float width) {
    TextLine& line = m_Lines[index];
    const uint32_t mark = m_Font->HasGlyph(kEllipsis) ? kEllipsis : uint32_t('.');
    // The mark is measured without kerning to the letter before it, as EmitText draws it.
    const float markWidth = m_Font->Advance(mark, 0, size, fontStyle) * (mark == kEllipsis ? 1.0f : 3.0f);
    // Whole code points from the start while they and the mark fit; trailing spaces go.
    float pen = 0.0f;
    uint32_t previous = 0, end = line.begin;
    float endWidth = 0.0f;
    for (size_t pos = line.begin; pos < line.end;) {
        const uint32_t c = Font::DecodeUtf8(utf8, pos);
        if (c == '\r') continue;
        pen += m_Font->Advance(c, previous, size, fontStyle);
        previous = c;
        // Tested before end moves on, so the code point that no longer fits is left out. If not
        // even the first one fits, end stays at line.begin and the line is the mark alone.
        if (pen + markWidth > width) break;
        // Spaces add to pen but do not move end. With letters and spaces 8 wide, a mark of 10 and
        // a width of 60, "Hello world" reaches 48 after the space and stops at "w"; end stays
        // after "Hello" and the line is 50 wide.
        if (c != ' ') {
            end = static_cast<uint32_t>(pos);
            endWidth = pen;
        }
    }
    line.end = end;
    line.width = endWidth + markWidth;
    line.ellipsis = true;
}

// Returns the size to draw at and leaves in m_Lines the lines for that same size. Every BreakLines
// call here replaces m_Lines, so each way out must end with the lines of the size it returns.
TextFit UiDrawList::LayOut(const Rect& rect, std::string_view utf8, const TextStyle& style) {
    TextFit fit;
    fit.size = style.size;
    const float wrapWidth = style.wrap ? rect.width : 0.0f;
    m_Font->BreakLines(utf8, style.size, style.fontStyle, wrapWidth, m_Lines);
    fit.extent = LinesExtent(style.size, style.lineSpacing);
    const bool isBox = rect.width >= 1.0f && rect.height >= 1.0f;
    // Half a pixel of slack: a text measured to the box's own width is not pushed down a size. A word
    // broken between its letters ("Resolutio" over "n") does not fit either: a smaller size is read
    // more easily, and only at the smallest is a word broken.
    const auto fits = [&](glm::vec2 extent) {
        if (extent.x > rect.width + 0.5f || extent.y > rect.height + 0.5f) return false;
        // Begin and end are byte offsets. Where they meet, no space or newline was dropped between
        // the lines, so the break fell inside a word.
        for (size_t i = 1; i < m_Lines.size(); ++i)
            if (m_Lines[i].begin == m_Lines[i - 1].end) return false;
        return true;
    };
    if (!style.bestFit || !isBox || fits(fit.extent)) return fit;

    // Never above style.size, which keeps low at or below high: a minSize of 40 with size 32 gives
    // 32.
    const float smallest = std::min(style.minSize > 0.0f ? style.minSize : style.size * 0.5f, style.size);
    // The largest size that fits, to a tenth of a pixel; wrapping makes "fits" all but monotonic in
    // the size, and a search that settles on a size which fits is all that matters.
    float low = smallest, high = style.size;
    m_Font->BreakLines(utf8, low, style.fontStyle, wrapWidth, m_Lines);
    bool lowFits = fits(LinesExtent(low, style.lineSpacing));
    if (lowFits) {
        // Low is a size that fits and high one that does not, and each step halves the gap. From
        // 16 to 32 it takes eight steps to come under 0.1.
        while (high - low > 0.1f) {
            const float mid = 0.5f * (low + high);
            m_Font->BreakLines(utf8, mid, style.fontStyle, wrapWidth, m_Lines);
            if (fits(LinesExtent(mid, style.lineSpacing))) low = mid;
            else high = mid;
        }
        // Whole tenths keep one text at one size frame after frame.
        fit.size = std::floor(low * 10.0f) / 10.0f;
        // The last size tried may have been one that failed, so the lines are broken again for the
        // size returned.
        m_Font->BreakLines(utf8, fit.size, style.fontStyle, wrapWidth, m_Lines);
        fit.extent = LinesExtent(fit.size, style.lineSpacing);
        return fit;
    }

    // Too long even at the smallest size: keep the lines that fit (at least one), end the last kept
    // one with an ellipsis when text follows it, and cut any line still wider than the box.
    fit.size = smallest;
    const float lineHeight = m_Font->LineHeight(smallest) * style.lineSpacing;
    const float firstHeight = m_Font->Ascent(smallest) - m_Font->Descent(smallest);
    // A box shorter than one line (the count would go negative) still keeps the first line.
    size_t keep = 1;
    const float below = rect.height + 0.5f - firstHeight;
    if (lineHeight > 0.0f && below > 0.0f) {
        // For height 100, a first line of 30 and a line height of 32, below is 70.5, which holds
        // two more lines, so three are kept.
        const float count = std::floor(below / lineHeight) + 1.0f;
        // Compared as floats before the cast, so a very large quotient is not converted to an
        // integer.
        keep = count >= static_cast<float>(m_Lines.size()) ? m_Lines.size() : static_cast<size_t>(count);
    }
    fit.truncated = keep < m_Lines.size();
    if (keep < m_Lines.size()) {
        m_Lines.resize(keep);
        EndWithEllipsis(keep - 1, utf8, smallest, style.fontStyle, rect.width);
    }
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        // Catches lines that wrapping did not narrow, such as those of a text with wrap off.
        if (m_Lines[i].width <= rect.width + 0.5f) continue;
        EndWithEllipsis(i, utf8, smallest, style.fontStyle, rect.width);
        fit.truncated = true;
    }
    fit.extent = LinesExtent(smallest, style.lineSpacing);
    return fit;
}

TextFit UiDrawList::FitText(const Rect& rect, std::string_view utf8, const TextStyle& style) {
    // Unlike DrawText this ignores the colour, which has no part in the layout. On an early return
    // m_Lines keeps the lines of the call before.
    if (!m_Font || utf8.empty() || style.size <= 0.0f) return {};
    return LayOut(rect, utf8, style);
}

void UiDrawList::EmitText(const Rect& rect, std::string_view utf8, const TextStyle& style, float size, const Color& color,
                          glm::vec2 offset) {
    const Font& font = *m_Font;
    const float lineHeight = font.LineHeight(size) * style.lineSpacing;
    const float ascent = font.Ascent(size), descent = font.Descent(size);
    const float blockHeight = static_cast<float>(m_Lines.size() - 1) * lineHeight + (ascent - descent);
    // The alignments are numbered row by row, three to a row: LowerCenter is 7, so row 2 and
    // column 1.
    const int row = static_cast<int>(style.align) / 3, column = static_cast<int>(style.align) % 3;
    float top = rect.Top();
    if (row == 1) top = rect.Centre().y + blockHeight * 0.5f;
    if (row == 2) top = rect.y + blockHeight;
    // Whole pixels keep glyphs drawn at their raster size sharp.
    float baseline = std::round(top - ascent) + offset.y;
    const uint32_t packed = PackColor(color);
    // All four corners of a glyph carry this same value, so nothing varies across it and the
    // radius stays 0.
    const glm::vec4 noShape(0.0f, 0.0f, 1.0f, 1.0f);
    const bool hasEllipsis = font.HasGlyph(kEllipsis);
    for (const TextLine& line : m_Lines) {
        float pen = rect.x;
        if (column == 1) pen = rect.Centre().x - line.width * 0.5f;
        if (column == 2) pen = rect.Right() - line.width;
        pen = std::round(pen) + offset.x;
        uint32_t previous = 0;
        // Line offsets are bytes into utf8, so this must be the string that was laid out.
        const std::string_view text = utf8.substr(line.begin, line.end - line.begin);
        const auto glyph = [&](uint32_t c) {
            const float advance = font.Advance(c, previous, size, style.fontStyle);
            // Kerning moves this glyph; the advance after it is its own width.
            const float kern = previous ? advance - font.Advance(c, 0, size, style.fontStyle) : 0.0f;
            pen += kern;
            if (c != ' ') {
                float scale = 1.0f;
                const Font::Glyph& g = font.GlyphFor(c, style.fontStyle, size, scale);
                // A glyph without width adds no quad but still moves the pen.
                if (g.x1 > g.x0) {
                    // Glyph y runs downwards from the baseline and the screen's upwards, so y1
                    // gives the bottom: y0 = -20 and y1 = 4 span from baseline - 4 to baseline +
                    // 20. The uv swaps v0 and v1 to match.
                    const Rect quad = Rect::FromMinMax({pen + g.x0 * scale, baseline - g.y1 * scale},
                                                       {pen + g.x1 * scale, baseline - g.y0 * scale});
                    const Rect uv = Rect::FromMinMax({g.u0, g.v1}, {g.u1, g.v0});
                    const uint32_t a = AddVertex(quad.Min(), uv.Min(), packed, noShape, 0.0f, kCoverage);
                    const uint32_t b = AddVertex({quad.Right(), quad.y}, {uv.Right(), uv.y}, packed, noShape, 0.0f, kCoverage);
                    const uint32_t d = AddVertex(quad.Max(), uv.Max(), packed, noShape, 0.0f, kCoverage);
                    const uint32_t e = AddVertex({quad.x, quad.Top()}, {uv.x, uv.Top()}, packed, noShape, 0.0f, kCoverage);
                    AddTriangle(a, b, d);
                    AddTriangle(a, d, e);
                }
            }
            pen += advance - kern;
            previous = c;
        };
        for (size_t pos = 0; pos < text.size();) {
            const uint32_t c = Font::DecodeUtf8(text, pos);
            // Carriage returns are skipped here as in EndWithEllipsis, so the drawn width agrees
            // with the measured one.
            if (c != '\r') glyph(c);
        }
        if (line.ellipsis) {
            // Stops the mark from being kerned to the last letter, which the cut did not allow
            // for.
            previous = 0;
            if (hasEllipsis) glyph(kEllipsis);
            else for (int i = 0; i < 3; ++i) glyph('.');
        }
        baseline -= lineHeight;
    }
}

// Measures at style.size and takes no account of bestFit; FitText does that. It replaces m_Lines,
// so read Lines() before measuring another text.
glm::vec2 UiDrawList::MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth) {
    if (!m_Font) return glm::vec2(0.0f);
    m_Font->BreakLines(utf8, style.size, style.fontStyle, wrapWidth, m_Lines);
    float widest = 0.0f;
    for (const TextLine& line : m_Lines) widest = std::max(widest, line.width);
    const float lineHeight = m_Font->LineHeight(style.size) * style.lineSpacing;
    const float height = static_cast<float>(m_Lines.size() - 1) * lineHeight + (m_Font->Ascent(style.size) - m_Font->Descent(style.size));
    return {widest, height};
}

} // namespace engine
