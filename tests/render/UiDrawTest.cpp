/*
 * Checks the UI draw list in two ways: by rendering queued text, shapes and images and reading the
 * pixels back, and by inspecting the batches, vertices and fitted lines it builds without drawing
 * a frame. The rendered tests queue commands through Ui(), draw one frame into an Image, then
 * measure the lit area or sample single points. Pixel y grows upwards, so Top() is the larger y
 * and the first row of an image file ends up at the high end. Looped cases draw a frame each and
 * rely on nothing being left over from the case before.
 */
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "tests/render/RenderFixture.h"

using namespace render_test;
using engine::Color;
using engine::FillMethod;
using engine::Rect;
using engine::TextAlign;
using engine::TextEffect;
using engine::TextStyle;

namespace {

// Starts inverted, so the first pixel found sets both ends of each range. With count 0 the ends
// mean nothing: minX is still 1 << 30 and maxX is -1.
struct Box {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};

// Pixels brighter than `threshold` (letters on the black screen a camera-less frame clears to).
Box Ink(const Image& image, float threshold = 60.0f) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // A pixel exactly at the threshold is skipped. The ends that remain are inclusive
            // pixel indices, so a single lit pixel gives minX equal to maxX.
            if (Brightness(image.At(x, y)) <= threshold) continue;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
            ++box.count;
        }
    }
    return box;
}

// Together with IsBlack this leaves a wide gap: a channel from 30 to 200 is neither, so mid-grey
// panels and most blended edges count for neither side.
bool IsWhite(const glm::ivec4& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsBlack(const glm::ivec4& c) { return c.r < 30 && c.g < 30 && c.b < 30; }

class UiDraw : public RenderTest {
protected:
    // ASSERT macros return without a value and need a void function, so the picture comes back
    // through the parameter.
    void Draw(Image& image) { ASSERT_NO_FATAL_FAILURE(DrawFrame(image)); }
};

} // namespace

TEST_F(UiDraw, TextStaysInItsRectangleAndFollowsItsAlignment) {
    // Spans x 100 to 520 and y 80 to 260, with its centre at (310, 170).
    const Rect rect{100, 80, 420, 180};
    constexpr float size = 32.0f;
    struct Case {
        TextAlign align;
        int column, row; // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    const Case cases[] = {
        {TextAlign::UpperLeft, 0, 0},   {TextAlign::UpperCenter, 1, 0}, {TextAlign::MiddleCenter, 1, 1},
        {TextAlign::MiddleRight, 2, 1}, {TextAlign::LowerLeft, 0, 2},   {TextAlign::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        // The ö is a multi-byte character whose dots rise above the small letters, and the comma
        // hangs below the baseline, so the ink uses space on both sides of the line.
        m_Render->Ui().DrawText(rect, "Hello, Wörld", size, Color::White(), c.align);
        Image image;
        Draw(image);
        const Box ink = Ink(image);
        // Has to come first and be fatal: an empty box, with its huge minimum and its maximum of
        // -1, would pass all four containment checks below.
        ASSERT_GT(ink.count, 300) << "the letters show";
        EXPECT_GE(ink.minX, rect.x - 1);
        EXPECT_LE(ink.maxX, rect.Right() + 1);
        EXPECT_GE(ink.minY, rect.y - 1);
        EXPECT_LE(ink.maxY, rect.Top() + 1);
        const float inkCentreX = (ink.minX + ink.maxX) * 0.5f, inkCentreY = (ink.minY + ink.maxY) * 0.5f;
        if (c.column == 0) {
            // Only the inner side needs a limit here, as the checks above already stop ink from
            // leaving the rectangle. For this rectangle minX must lie between 99 and 104.
            EXPECT_LE(ink.minX - rect.x, 4);
        }
        if (c.column == 1) {
            EXPECT_NEAR(inkCentreX, rect.Centre().x, 3.0f);
        }
        if (c.column == 2) {
            EXPECT_LE(rect.Right() - ink.maxX, 4);
        }
        // Capitals leave the space of the font's ascent above them; "," reaches into the descent.
        if (c.row == 0) {
            // 0.35 of size 32 is 11.2 pixels, so the highest ink must lie between y 249 and 261.
            EXPECT_LE(rect.Top() - ink.maxY, 0.35f * size);
        }
        if (c.row == 1) {
            // Looser than the 3 pixels allowed across, because the ink of a line is not centred
            // between its ascent and descent. The limit is 8 pixels, so the centre may lie from
            // 162 to 178.
            EXPECT_NEAR(inkCentreY, rect.Centre().y, 0.25f * size);
        }
        if (c.row == 2) {
            EXPECT_LE(ink.minY - rect.y, 0.35f * size);
        }
    }
}

TEST_F(UiDraw, LongTextWrapsInsideTheWidthUnlessWrappingIsOff) {
    // The right edge is at 260. The text is far wider than that on one line at size 24, so the two
    // modes give clearly different ink.
    const Rect rect{40, 40, 220, 280};
    const char* text = "The quick brown cat jumps over the lazy dog and lands on the sofa";
    TextStyle style;
    style.size = 24.0f;
    for (bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrapping" : "one line");
        style.wrap = wrap;
        m_Render->Ui().DrawText(rect, text, style);
        Image image;
        Draw(image);
        const Box ink = Ink(image);
        if (wrap) {
            // Wrapped ink must end by x 261 and be over 84 pixels high, which is 3.5 times the
            // size of 24.
            EXPECT_LE(ink.maxX, rect.Right() + 1);
            EXPECT_GT(ink.maxY - ink.minY, 3.5f * style.size) << "at least four lines";
        } else {
            // Unwrapped text runs on past the rectangle, which does not clip it: ink must reach
            // beyond x 310, while its height stays under 36 pixels, too little for a second line.
            EXPECT_GT(ink.maxX, rect.Right() + 50);
            EXPECT_LT(ink.maxY - ink.minY, 1.5f * style.size);
        }
    }
}

TEST_F(UiDraw, BestFitDrawsALongOutlinedTextInsideItsBox) {
    const Rect rect{60, 100, 240, 90};
    TextStyle style;
    style.size = 40.0f;
    style.effect = TextEffect::Outline;
    // White, so that the outline counts as ink on the black screen. A dark outline would be
    // invisible to Ink and could leave the box unnoticed.
    style.effectColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    style.bestFit = true;
    // Fitting may go from 40 down to 16. The text is too long for 240 by 90 at the full size, so
    // the test depends on the shrinking.
    style.minSize = 16.0f;
    m_Render->Ui().DrawText(rect, "A very long level name that would never fit here", style);
    Image image;
    Draw(image);
    const Box ink = Ink(image);
    ASSERT_GT(ink.count, 300) << "the letters show";
    // The outline reaches a couple of pixels past the letters.
    EXPECT_GE(ink.minX, rect.x - 3);
    EXPECT_LE(ink.maxX, rect.Right() + 3);
    EXPECT_GE(ink.minY, rect.y - 3);
    EXPECT_LE(ink.maxY, rect.Top() + 3);
}

TEST_F(UiDraw, OutlineAndShadowDrawTheirColourBesideTheLetters) {
    // The panel is mid-grey so that both the white letters and the black effect stand out; on the
    // cleared black screen the effect could not be seen.
    const Rect panel{50, 100, 540, 120};
    const glm::ivec4 grey(128, 128, 128, 255);
    struct Case {
        TextEffect effect;
        bool expectDark;
    };
    for (const Case& c : {Case{TextEffect::None, false}, Case{TextEffect::Outline, true}, Case{TextEffect::Shadow, true}}) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        // Written as 128 / 255 so that the stored byte is exactly 128, which the exact comparison
        // with grey needs.
        m_Render->Ui().DrawRect(panel, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f});
        // The text colour stays at the style's default, and the count of white pixels below
        // depends on that default being close to white.
        TextStyle style;
        style.size = 40.0f;
        style.align = TextAlign::MiddleCenter;
        style.effect = c.effect;
        style.effectColor = Color::Black();
        m_Render->Ui().DrawText(panel, "Level Complete!", style);
        Image image;
        Draw(image);
        // A point 3 pixels in from the corner, away from the centred text, shows that the panel
        // itself was drawn and keeps its exact colour.
        EXPECT_EQ(image.At(panel.x + 3, panel.y + 3), grey);
        const int dark = image.Count(static_cast<int>(panel.x), static_cast<int>(panel.y), static_cast<int>(panel.Right()),
                                     static_cast<int>(panel.Top()), IsBlack);
        const int letters = image.Count(static_cast<int>(panel.x), static_cast<int>(panel.y), static_cast<int>(panel.Right()),
                                        static_cast<int>(panel.Top()), IsWhite);
        EXPECT_GT(letters, 500);
        // Without an effect the dark count can be exactly zero: letter edges blend white with grey
        // 128, which never gets below the limit of 30.
        if (c.expectDark)
            EXPECT_GT(dark, 300);
        else
            EXPECT_EQ(dark, 0);
    }
}

TEST_F(UiDraw, RoundedCornersAreCutAndStraightEdgesKept) {
    // With radius 30 the lower left corner's arc is centred on (130, 130). The pixel at (101, 101)
    // is about 40 away from there, so it falls outside the arc and stays black.
    m_Render->Ui().DrawRect({100, 100, 200, 100}, Color::White(), 30.0f);
    m_Render->Ui().DrawRect({400, 100, 200, 100}, Color::White());
    Image image;
    Draw(image);
    EXPECT_TRUE(IsBlack(image.At(101, 101))) << "corner cut";
    EXPECT_TRUE(IsBlack(image.At(298, 198))) << "corner cut";
    // Height 150 lies on the straight part of the left edge, between the arcs that end at y 130
    // and start at y 170.
    EXPECT_TRUE(IsWhite(image.At(101, 150))) << "edge kept";
    EXPECT_TRUE(IsWhite(image.At(200, 150)));
    // The second rectangle passes no radius, so the same spot, one pixel in from its corner, must
    // be filled.
    EXPECT_TRUE(IsWhite(image.At(401, 101))) << "square corner";
}

TEST_F(UiDraw, FillAmountShowsThePartOfTheImageItNames) {
    const Rect r{200, 80, 200, 200};
    // Turns fractions of the rectangle into pixels, with fy measured from the bottom: at(0.1, 0.5)
    // is (220, 180).
    auto at = [&](float fx, float fy) { return glm::vec2(r.x + fx * r.width, r.y + fy * r.height); };
    struct Case {
        const char* what;
        engine::ImageFill fill;
        std::vector<glm::vec2> filled, empty;
    };
    // The third value picks the starting side: 0 is left or bottom and 1 is right or top for the
    // straight fills, while for Radial360 0 is the bottom and 2 the top. Three quarters clockwise
    // from the bottom sweeps the lower left, upper left and upper right, which leaves only (0.7,
    // 0.3) empty. The half turn about the bottom edge starts at the left, and the one about the
    // corner starts at the left edge and stops at the diagonal. Sample points keep clear of the
    // boundaries, where edges may blend.
    const Case cases[] = {
        {"horizontal from the left", {FillMethod::Horizontal, 0.5f, 0, true}, {at(0.1f, 0.5f), at(0.4f, 0.9f)}, {at(0.6f, 0.5f), at(0.9f, 0.1f)}},
        {"horizontal from the right", {FillMethod::Horizontal, 0.5f, 1, true}, {at(0.6f, 0.5f)}, {at(0.4f, 0.5f)}},
        {"vertical from the bottom", {FillMethod::Vertical, 0.25f, 0, true}, {at(0.5f, 0.1f)}, {at(0.5f, 0.4f)}},
        {"vertical from the top", {FillMethod::Vertical, 0.25f, 1, true}, {at(0.5f, 0.9f)}, {at(0.5f, 0.6f)}},
        {"a quarter clockwise from the top", {FillMethod::Radial360, 0.25f, 2, true}, {at(0.7f, 0.7f)}, {at(0.3f, 0.7f), at(0.7f, 0.3f), at(0.3f, 0.3f)}},
        {"a quarter anticlockwise from the top", {FillMethod::Radial360, 0.25f, 2, false}, {at(0.3f, 0.7f)}, {at(0.7f, 0.7f), at(0.3f, 0.3f)}},
        {"three quarters clockwise from the bottom", {FillMethod::Radial360, 0.75f, 0, true}, {at(0.3f, 0.3f), at(0.3f, 0.7f), at(0.7f, 0.7f)}, {at(0.7f, 0.3f)}},
        {"half about the bottom edge, clockwise", {FillMethod::Radial180, 0.5f, 0, true}, {at(0.3f, 0.5f)}, {at(0.7f, 0.5f)}},
        {"half about the bottom-left corner, clockwise", {FillMethod::Radial90, 0.5f, 0, true}, {at(0.2f, 0.8f)}, {at(0.8f, 0.2f)}},
        {"nothing", {FillMethod::Radial360, 0.0f, 0, true}, {}, {at(0.5f, 0.5f), at(0.2f, 0.2f)}},
        {"everything", {FillMethod::Radial360, 1.0f, 0, true}, {at(0.05f, 0.05f), at(0.95f, 0.95f), at(0.5f, 0.5f)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a texture the image is drawn in its plain colour, so a filled point reads as
        // white and an unfilled one as the black background.
        m_Render->Ui().DrawImage(r, nullptr, Color::White(), c.fill);
        Image image;
        Draw(image);
        for (glm::vec2 p : c.filled) EXPECT_TRUE(IsWhite(image.At(p))) << p.x << "," << p.y;
        for (glm::vec2 p : c.empty) EXPECT_TRUE(IsBlack(image.At(p))) << p.x << "," << p.y;
    }
}

TEST_F(UiDraw, ImagesKeepTheirOrientation) {
    // Two by two: top row red, green; bottom row blue, white (as an image file stores them).
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The list is handed a pointer, so the texture has to stay alive until the frame has been
    // drawn.
    engine::Texture texture;
    ASSERT_TRUE(texture.Create(2, 2, engine::TextureFormat::Rgba8, pixels, true, false, false));
    const Rect r{100, 100, 200, 200};
    m_Render->Ui().DrawImage(r, &texture);
    Image image;
    Draw(image);
    // Each texel covers 100 by 100 pixels and they meet at 200. The samples at 130 and 270 are 70
    // pixels from those seams, so smoothing between texels does not blur the result.
    EXPECT_TRUE(IsRed(image.At(130, 270))) << "top left";
    const glm::ivec4 topRight = image.At(270, 270), bottomLeft = image.At(130, 130), bottomRight = image.At(270, 130);
    EXPECT_TRUE(topRight.g > 200 && topRight.r < 60) << glm::to_string(topRight);
    EXPECT_TRUE(bottomLeft.b > 200 && bottomLeft.r < 60) << glm::to_string(bottomLeft);
    EXPECT_TRUE(IsWhite(bottomRight)) << glm::to_string(bottomRight);
}

TEST_F(UiDraw, ScissorClipsWhatIsDrawnWhilePushedAndLaterCommandsDrawOnTop) {
    engine::UiDrawList& ui = m_Render->Ui();
    // The left half, then the lower half: only the lower left quarter is in both, so the
    // full-screen white rectangle may show only there.
    ui.PushScissor({0, 0, kWidth / 2.0f, static_cast<float>(kHeight)});
    ui.PushScissor({0, 0, static_cast<float>(kWidth), kHeight / 2.0f}); // nested: the overlap
    ui.DrawRect({0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}, Color::White());
    ui.PopScissor();
    // Each push needs its own pop. With one scissor still in force, the rectangles that follow
    // would be clipped, as they lie in the right half.
    ui.PopScissor();
    ui.DrawRect({500, 200, 100, 100}, {1.0f, 0.0f, 0.0f, 1.0f});
    ui.DrawRect({550, 250, 100, 100}, {0.0f, 0.0f, 1.0f, 1.0f});
    Image image;
    Draw(image);
    EXPECT_TRUE(IsWhite(image.At(100, 100)));
    // This point is inside the first scissor but outside the second, and the next one is the other
    // way round. If the inner scissor replaced the outer one instead of narrowing it, (400, 100)
    // would be white.
    EXPECT_TRUE(IsBlack(image.At(100, 300)));
    EXPECT_TRUE(IsBlack(image.At(400, 100)));
    EXPECT_TRUE(IsRed(image.At(520, 220)));
    // The two rectangles share x 550 to 600 and y 250 to 300. Low red as well as high blue shows
    // that the later one covers the earlier one there.
    const glm::ivec4 overlap = image.At(575, 275);
    EXPECT_TRUE(overlap.b > 200 && overlap.r < 30) << glm::to_string(overlap);
}

TEST(UiDrawList, ShapesAndTextShareBatchesUntilTheTextureOrScissorChanges) {
    const engine::Font* font = engine::Font::Default();
    ASSERT_NE(font, nullptr);
    // Built directly on a font, with no renderer, as only the lists it produces are examined.
    engine::UiDrawList list(font);
    list.DrawRect({0, 0, 10, 10}, Color::White());
    list.DrawText({0, 0, 100, 40}, "abc", 20.0f, Color::White());
    // Plain shapes, letters and an untextured partial fill must be able to use one texture, or
    // switching between them would split the batch.
    list.DrawImage({0, 0, 10, 10}, nullptr, Color::White(), {FillMethod::Radial360, 0.3f, 0, true});
    EXPECT_EQ(list.Batches().size(), 1u);
    engine::Texture* fake = reinterpret_cast<engine::Texture*>(&list); // only compared, never used
    list.DrawImage({0, 0, 10, 10}, fake);
    // Pushing a scissor adds no batch by itself; the rectangle drawn under it does. The four
    // batches are the shared one, the textured image, the scissored rectangle and the last
    // rectangle.
    list.PushScissor({0, 0, 5, 5});
    list.DrawRect({0, 0, 10, 10}, Color::White());
    list.PopScissor();
    // Uses the same state as the first batch again but must open a new one, since joining the
    // first would draw it beneath the commands in between.
    list.DrawRect({0, 0, 10, 10}, Color::White());
    ASSERT_EQ(list.Batches().size(), 4u);
    EXPECT_TRUE(list.Batches()[2].scissored);
    EXPECT_FALSE(list.Batches()[3].scissored);
    // Batches must follow one another in the index list without gaps or overlaps: each starts
    // where the one before ended, and the last ends at the list's end.
    uint32_t indices = 0;
    for (const engine::UiBatch& b : list.Batches()) {
        EXPECT_EQ(b.firstIndex, indices);
        indices += b.indexCount;
    }
    EXPECT_EQ(indices, list.Indices().size());
    // Invisible things add nothing.
    const size_t before = list.Vertices().size();
    list.DrawRect({0, 0, 0, 10}, Color::White());
    list.DrawRect({0, 0, 10, 10}, Color::Clear());
    list.DrawText({0, 0, 10, 10}, "", 20.0f, Color::White());
    EXPECT_EQ(list.Vertices().size(), before);
    list.Clear();
    EXPECT_TRUE(list.Batches().empty());
    EXPECT_TRUE(list.Vertices().empty());
}

TEST(UiDrawList, BestFitShrinksThenCutsLongTextsSoTheyStayInTheirBox) {
    const engine::Font* font = engine::Font::Default();
    ASSERT_NE(font, nullptr);
    engine::UiDrawList list(font);
    // Smallest: one line at the smallest size is taller than the box; it stays, whole, as the least
    // there is to read.
    enum class Expect { Kept, Shrunk, Cut, Smallest };
    // A minSize of 0 leaves the lower limit to the fitting, which then uses half the size.
    struct Case {
        const char* what;
        std::string text;
        Rect box;
        float size, minSize;
        bool wrap;
        Expect expect;
    };
    const std::string coins = "1234567890123";
    // The ä takes two bytes in UTF-8, so byte positions and letter counts differ in this text.
    const std::string german = "Die Katze springt auf das Sofa und holt sich das Wollknäuel vom Regal";
    const Case cases[] = {
        {"fits as it is", "Level 3", {0, 0, 300, 60}, 32, 0, true, Expect::Kept},
        {"coin count on one line", coins, {0, 0, 200, 50}, 40, 0, false, Expect::Shrunk},
        {"long name wraps at a smaller size", german, {0, 0, 420, 120}, 36, 14, true, Expect::Shrunk},
        {"too tall for one line", "Play", {0, 0, 200, 30}, 40, 0, true, Expect::Shrunk},
        {"a long word shrinks rather than breaks", "Resolution", {0, 0, 190, 110}, 44, 0, true, Expect::Shrunk},
        {"one line cut at the smallest size", german, {0, 0, 200, 40}, 32, 24, false, Expect::Cut},
        {"lines past the bottom dropped", german + " " + german, {0, 0, 260, 70}, 30, 20, true, Expect::Cut},
        {"box shorter than the smallest line", "Ok then", {0, 0, 300, 8}, 30, 20, true, Expect::Smallest},
        {"one word wider than the box", "Supercalifragilistic", {0, 0, 90, 200}, 30, 20, false, Expect::Cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.size = c.size;
        style.minSize = c.minSize;
        style.wrap = c.wrap;
        style.bestFit = false;
        // Without bestFit the size comes back unchanged, even for the cases whose text does not
        // fit the box.
        const engine::TextFit plain = list.FitText(c.box, c.text, style);
        EXPECT_EQ(plain.size, c.size) << "no fitting unless asked";
        style.bestFit = true;
        const engine::TextFit fit = list.FitText(c.box, c.text, style);
        // Size 44 with minSize 0 may shrink to 22, whereas size 32 with minSize 24 stops at 24.
        const float smallest = c.minSize > 0 ? c.minSize : c.size * 0.5f;
        EXPECT_GE(fit.size, smallest);
        EXPECT_LE(fit.size, c.size);
        EXPECT_LE(fit.extent.x, c.box.width + 0.5f) << "stays inside the width";
        // In the exempt case the box is 8 high and the smallest size is 20, so a whole line cannot
        // fit.
        if (c.expect != Expect::Smallest) {
            EXPECT_LE(fit.extent.y, c.box.height + 0.5f) << "stays inside the height";
        }
        EXPECT_EQ(fit.truncated, c.expect == Expect::Cut);
        // What the lines hold, ellipses included, as read on screen.
        std::string shown;
        // Lines() describes the latest FitText call, so it has to be read before the next fit.
        // Each line is a range of byte offsets into the text, and the added "|" marks where it
        // ends.
        for (const engine::TextLine& line : list.Lines()) {
            EXPECT_LE(line.width, c.box.width + 0.5f);
            shown += c.text.substr(line.begin, line.end - line.begin) + (line.ellipsis ? "\u2026" : "") + "|";
        }
        switch (c.expect) {
        case Expect::Kept:
            EXPECT_EQ(fit.size, c.size);
            break;
        case Expect::Shrunk: {
            EXPECT_LT(fit.size, c.size);
            EXPECT_EQ(shown.find("\u2026"), std::string::npos) << shown;
            // A wrap at a space leaves that space out of both lines: "Die" ends at 3 and "Katze"
            // begins at 4. Equal positions therefore mean a break inside a word.
            for (size_t i = 1; i < list.Lines().size(); ++i)
                EXPECT_NE(list.Lines()[i].begin, list.Lines()[i - 1].end) << "a word broken between letters: " << shown;
            // The largest size that fits, give or take the search's step.
            TextStyle bigger = style;
            bigger.bestFit = false;
            bigger.size = fit.size + 0.5f;
            // This call replaces the stored lines, so the loop below examines the larger size and
            // no longer the fitted one.
            const glm::vec2 over = list.FitText(c.box, c.text, bigger).extent;
            bool brokenWord = false;
            for (size_t i = 1; i < list.Lines().size(); ++i) brokenWord |= list.Lines()[i].begin == list.Lines()[i - 1].end;
            // One reason is enough to rule out the larger size. The broken word matters for
            // "Resolution": split over two lines it could stay within 190 by 110, so the extent
            // alone would not show why it was refused.
            EXPECT_TRUE(over.x > c.box.width + 0.5f || over.y > c.box.height + 0.5f || brokenWord) << "could have been larger";
            break;
        }
        case Expect::Cut:
            // Cutting is the last resort, so text may be cut only once the size has reached its
            // lower limit.
            EXPECT_EQ(fit.size, smallest);
            EXPECT_NE(shown.find("\u2026|"), std::string::npos) << "ends in an ellipsis: " << shown;
            // Comparing the first two bytes rules out a result that is nothing but an ellipsis.
            EXPECT_EQ(shown.compare(0, 2, c.text, 0, 2), 0) << "starts with the text's own start: " << shown;
            break;
        case Expect::Smallest:
            EXPECT_EQ(fit.size, smallest);
            // The whole text on a single line, with no ellipsis, although it is taller than the
            // box.
            EXPECT_EQ(shown, c.text + "|");
            break;
        }
        // For shrunk text the list has just fitted another size, so this also shows that the
        // result does not depend on the call before.
        EXPECT_EQ(list.FitText(c.box, c.text, style).size, fit.size) << "the same size every frame";
    }
}
