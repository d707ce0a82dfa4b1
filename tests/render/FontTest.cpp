/*
 * Checks how a font decodes UTF-8, breaks text into lines, measures it and loads from files. The
 * text tests use the built-in default font and, where they can, take the expected widths from the
 * font itself instead of fixed numbers. The loading test writes damaged files into a folder of its
 * own and pairs each with a good font, so that the error can be tied to the bad one.
 */
#include "engine/render/Font.h"
#include "tests/support/NotAFile.h"
#include "tests/support/TempFolders.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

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

// Turns the line ranges back into text so that tests can compare words. Each range is a pair of
// byte offsets into the text with the end left out. Size 20 and the regular style are fixed here,
// so a width passed in has to be measured with the same two.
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
    // A broken sequence yields one U+FFFD per byte that cannot be used. In "a\xe2\x9c" the e2
    // announces three bytes but only two are left, so it is replaced alone, and the 9c after it is
    // then a stray continuation. The overlong case spells '/' in two bytes and the surrogate case
    // is U+D800; UTF-8 allows neither. One literal is split before its 'a', which would otherwise
    // be read as part of the hex escape.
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
        // The decoder moves pos forward itself. The loop ends only because every call consumes at
        // least one byte, on broken input too.
        for (size_t pos = 0; pos < c.text.size();) got.push_back(Font::DecodeUtf8(c.text, pos));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Font, BreaksAtLineFeedsAndBeforeWordsThatDoNotFit) {
    const Font& font = DefaultFont();
    const float word = font.MeasureWidth("kitten", 20.0f, FontStyle::Regular);
    // The 'n' is the last letter of "kitten", the one standing before the space, so the space is
    // measured as it occurs in the text.
    const float space = font.Advance(' ', 'n', 20.0f, FontStyle::Regular);
    // Room for two words and the space between them, not three.
    const float width = 2 * word + space + 2.0f;
    // The space at the break belongs to neither line.
    EXPECT_EQ(Lines("kitten kitten kitten", width), (std::vector<std::string>{"kitten kitten", "kitten"}));
    // A width of 0 turns off wrapping but not line feeds, which still split the text and are
    // dropped from it.
    EXPECT_EQ(Lines("kitten\nkitten", 0.0f), (std::vector<std::string>{"kitten", "kitten"}));
    EXPECT_EQ(Lines("kitten kitten kitten", 0.0f), (std::vector<std::string>{"kitten kitten kitten"})) << "no wrapping";
    EXPECT_EQ(Lines("", 100.0f), (std::vector<std::string>{""})) << "always one line";
    // A word longer than the width is broken between letters; every piece fits.
    std::vector<TextLine> lines;
    font.BreakLines("abcdefghijklmnopqrstuvwxyz", 20.0f, FontStyle::Regular, 60.0f, lines);
    EXPECT_GT(lines.size(), 3u);
    for (const TextLine& l : lines) EXPECT_LE(l.width, 60.0f);
    // The last piece ends at the 26th byte, so breaking inside the word lost nothing at its end.
    EXPECT_EQ(lines.back().end, 26u);
}

TEST(Font, MeasuresWithTheSizeAndStyle) {
    const Font& font = DefaultFont();
    const float small = font.MeasureWidth("Purrvale", 20.0f, FontStyle::Regular);
    // Widths grow in proportion to the size, so measuring at 40 gives twice the width at 20, apart
    // from rounding.
    EXPECT_NEAR(font.MeasureWidth("Purrvale", 40.0f, FontStyle::Regular), 2.0f * small, 0.01f);
    EXPECT_GT(font.MeasureWidth("Purrvale", 20.0f, FontStyle::Bold), small);
    EXPECT_GT(font.MeasureWidth("mm", 20.0f, FontStyle::Regular), font.MeasureWidth("ii", 20.0f, FontStyle::Regular));
    // Text of several lines is as wide as its widest line: here "abc", not both lines added up.
    EXPECT_NEAR(font.MeasureWidth("ab\nabc", 20.0f, FontStyle::Regular), font.MeasureWidth("abc", 20.0f, FontStyle::Regular), 0.01f);
    EXPECT_GT(font.LineHeight(32.0f), 32.0f);
    EXPECT_GT(font.Ascent(32.0f), 0.0f);
    // The descent is negative, as it is measured from the baseline with up as positive; code that
    // adds up heights has to subtract it.
    EXPECT_LT(font.Descent(32.0f), 0.0f);
    EXPECT_TRUE(font.HasGlyph(0xe9));   // é
    EXPECT_TRUE(font.HasGlyph(0x2713)); // ✓
    EXPECT_FALSE(font.HasGlyph(0x4e00)) << "no CJK in the atlas";
    // Text the atlas lacks measures as '?'.
    EXPECT_FLOAT_EQ(font.Advance(0x4e00, 0, 20.0f, FontStyle::Regular), font.Advance('?', 0, 20.0f, FontStyle::Regular));
}

TEST(Font, AFileThatIsNoFontIsAnErrorNamingIt) {
    const std::filesystem::path dir = testing_support::FreshFolder("font-files");
    const std::filesystem::path real = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(real, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also covers a missing file, which reads as an empty string. The 4096 bytes are needed by the
    // longest cut below.
    if (font.size() < 4096) GTEST_SKIP() << "no " << real;

    struct Case {
        const char* name;
        std::string bytes;  // written as the file, unless something else stands there
        // When set, this kind of thing is put at the path and the bytes are ignored.
        std::optional<testing_support::NotAFile> stand;
        const char* says;
    };
    // A TrueType file starts with a 12-byte header followed by 16-byte table records, so the cut
    // at 20 bytes ends in the middle of the first record.
    const Case cases[] = {
        {"empty", "", std::nullopt, "is not a TrueType font"},
        {"words", "this is not a font, only words", std::nullopt, "is not a TrueType font"},
        // Cut short inside the table directory, and after it (its tables reach past the end).
        {"cut-in-directory", font.substr(0, 20), std::nullopt, "is not a TrueType font"},
        {"cut-after-directory", font.substr(0, 4096), std::nullopt, "is not a TrueType font"},
        {"folder", "", testing_support::NotAFile::Folder, "(not a regular file)"},
        {"pipe", "", testing_support::NotAFile::Pipe, "(not a regular file)"},
        {"device", "", testing_support::NotAFile::LinkToDevice, "(not a regular file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / (std::string(c.name) + ".ttf");
        if (c.stand) ASSERT_TRUE(testing_support::PlaceNotAFile(file, *c.stand));
        else std::ofstream(file, std::ios::binary) << c.bytes;
        // Load takes the regular file first and the bold one second. Each bad file is tried in
        // both places with the good font in the other, so the error has to name the file at fault
        // and not just the first one.
        for (bool asBold : {false, true}) {
            Font loaded;
            std::string error;
            EXPECT_FALSE(asBold ? loaded.Load(real, file, error) : loaded.Load(file, real, error));
            EXPECT_NE(error.find("\"" + file.string() + "\""), std::string::npos) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
    // The counterpart to the failures above: the good font loads in both places, so it was the bad
    // file that made each load fail.
    Font whole;
    std::string error;
    EXPECT_TRUE(whole.Load(real, real, error)) << error;
}
