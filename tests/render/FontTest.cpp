#include "engine/render/Font.h"
#include <gtest/gtest.h>

using engine::Font;
using engine::FontStyle;
using engine::TextLine;

namespace {

const Font& DefaultFont() {
    std::string error;
    const Font* font = Font::Default(&error);
    if (!font) ADD_FAILURE() << error;
    return *font;
}

std::vector<std::string> Lines(std::string_view text, float width) {
    std::vector<TextLine> lines;
    DefaultFont().BreakLines(text, 20.0f, FontStyle::Regular, width, lines);
    std::vector<std::string> out;
    for (const TextLine& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

} // namespace

TEST(Font, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"ascii", "Hi", {'H', 'i'}},
        {"two bytes", "\xc3\xa9", {0xe9}},
        {"three bytes", "\xe2\x9c\x93", {0x2713}},
        {"four bytes", "\xf0\x9f\x98\xba", {0x1f63a}},
        {"stray continuation", "\x80" "a", {0xfffd, 'a'}},
        {"cut short", "a\xe2\x9c", {'a', 0xfffd, 0xfffd}},
        {"overlong", "\xc0\xaf", {0xfffd, 0xfffd}},
        {"surrogate", "\xed\xa0\x80", {0xfffd, 0xfffd, 0xfffd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> got;
        for (size_t pos = 0; pos < c.text.size();) got.push_back(Font::DecodeUtf8(c.text, pos));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Font, BreaksAtLineFeedsAndBeforeWordsThatDoNotFit) {
    const Font& font = DefaultFont();
    const float word = font.MeasureWidth("kitten", 20.0f, FontStyle::Regular);
    const float space = font.Advance(' ', 'n', 20.0f, FontStyle::Regular);
    // Room for two words and the space between them, not three.
    const float width = 2 * word + space + 2.0f;
    EXPECT_EQ(Lines("kitten kitten kitten", width), (std::vector<std::string>{"kitten kitten", "kitten"}));
    EXPECT_EQ(Lines("kitten\nkitten", 0.0f), (std::vector<std::string>{"kitten", "kitten"}));
    EXPECT_EQ(Lines("kitten kitten kitten", 0.0f), (std::vector<std::string>{"kitten kitten kitten"})) << "no wrapping";
    EXPECT_EQ(Lines("", 100.0f), (std::vector<std::string>{""})) << "always one line";
    // A word longer than the width is broken between letters; every piece fits.
    std::vector<TextLine> lines;
    font.BreakLines("abcdefghijklmnopqrstuvwxyz", 20.0f, FontStyle::Regular, 60.0f, lines);
    EXPECT_GT(lines.size(), 3u);
    for (const TextLine& l : lines) EXPECT_LE(l.width, 60.0f);
    EXPECT_EQ(lines.back().end, 26u);
}

TEST(Font, MeasuresWithTheSizeAndStyle) {
    const Font& font = DefaultFont();
    const float small = font.MeasureWidth("Purrvale", 20.0f, FontStyle::Regular);
    EXPECT_NEAR(font.MeasureWidth("Purrvale", 40.0f, FontStyle::Regular), 2.0f * small, 0.01f);
    EXPECT_GT(font.MeasureWidth("Purrvale", 20.0f, FontStyle::Bold), small);
    EXPECT_GT(font.MeasureWidth("mm", 20.0f, FontStyle::Regular), font.MeasureWidth("ii", 20.0f, FontStyle::Regular));
    EXPECT_NEAR(font.MeasureWidth("ab\nabc", 20.0f, FontStyle::Regular), font.MeasureWidth("abc", 20.0f, FontStyle::Regular), 0.01f);
    EXPECT_GT(font.LineHeight(32.0f), 32.0f);
    EXPECT_GT(font.Ascent(32.0f), 0.0f);
    EXPECT_LT(font.Descent(32.0f), 0.0f);
    EXPECT_TRUE(font.HasGlyph(0xe9));   // é
    EXPECT_TRUE(font.HasGlyph(0x2713)); // ✓
    EXPECT_FALSE(font.HasGlyph(0x4e00)) << "no CJK in the atlas";
    // Text the atlas lacks measures as '?'.
    EXPECT_FLOAT_EQ(font.Advance(0x4e00, 0, 20.0f, FontStyle::Regular), font.Advance('?', 0, 20.0f, FontStyle::Regular));
}
