/*
 * Bakes a regular and a bold TrueType face into one single-channel atlas and answers layout
 * questions about them. Load fills a sorted codepoint table whose indices, the slots, address
 * every per-glyph array; SlotOf maps a codepoint to its slot. Advance and GlyphFor use the same
 * slot and fallback, so measured text matches drawn text. MeasureWidth and BreakLines walk UTF-8
 * through DecodeUtf8 and add up Advance. A successful Load must come before any metric or glyph
 * query.
 */
#include "engine/render/Font.h"
#include "engine/data/ContentFile.h"
#include <algorithm>
#include <array>
#include <stb/stb_truetype.h>

namespace engine {

namespace {

// What the atlas holds: Latin text with the usual punctuation and a few symbols games show.
constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
    {0x20, 0x7e},     // ASCII
    {0xa0, 0x17f},    // Latin-1 supplement, Latin extended-A
    {0x2010, 0x2027}, // dashes, quotes, bullet, ellipsis
    {0x2030, 0x203a}, // per mille, primes, angle quotes
    {0x20ac, 0x20ac}, // euro
    {0x2122, 0x2122}, // trade mark
    {0x2190, 0x2193}, // arrows
    {0x2605, 0x2606}, // stars
    {0x2665, 0x2665}, // heart
    {0x2713, 0x2717}, // check marks and crosses
    {0xfffd, 0xfffd}, // replacement character
};

// Raster sizes (em pixels): small text from the first, large from the second, both scaled to fit.
constexpr float kRasterSizes[2] = {32.0f, 80.0f};
// At 40 the large raster is shrunk to half; just below it the small one is enlarged by almost
// 1.25.
constexpr float kLargeFrom = 40.0f;
// Serves as both the height and the width of the block, and as the number of rows withheld from
// the packer.
constexpr int kWhiteRows = 4; // a white block at the atlas's top left, for solid shapes

// 64 << 20 bytes is 64 MiB, the limit passed on for each font file.
constexpr std::uintmax_t kMaxFontBytes = std::uintmax_t(64) << 20;

// Font files store numbers high byte first: 00 01 00 00 reads as 65536. The casts come before the
// shifts because a byte promotes to signed int, which a top byte of 0x80 or more would overflow.
uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Where the font's table directory starts (a collection points to its first font), or -1 when that
// directory or a table it lists lies past the end of the data: the font reader trusts it and would
// read beyond the end of a cut-short file.
long FontStart(const std::vector<unsigned char>& data) {
    const size_t size = data.size();
    size_t start = 0;
    // A collection keeps the offset of its first font in bytes 12 to 15, hence the 16 bytes
    // required before reading it.
    if (size >= 16 && std::equal(data.begin(), data.begin() + 4, "ttcf")) start = BigEndian32(data.data() + 12);
    // The size test comes first because size - 12 is unsigned and would wrap to a huge number for
    // a shorter file. The directory's header takes 12 bytes, and 16-byte table records follow it.
    if (size < 12 || start > size - 12) return -1;
    const size_t tables = static_cast<size_t>(data[start + 4]) << 8 | data[start + 5];
    if (tables * 16 > size - start - 12) return -1;
    for (size_t t = 0; t < tables; ++t) {
        const unsigned char* record = data.data() + start + 12 + t * 16;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap round and pass the
        // test.
        const uint64_t offset = BigEndian32(record + 8), length = BigEndian32(record + 12);
        if (offset + length > size) return -1;
    }
    return static_cast<long>(start);
}

} // namespace

struct Font::Impl {
    struct Face {
        // The font reader keeps pointers into these bytes, so they must stay in place as long as
        // `info` is used.
        std::vector<unsigned char> data;
        stbtt_fontinfo info{};
        std::vector<int> glyphIndex;  // per slot
        std::vector<int> advance;     // per slot, font units
        // Holds a factor, not a count: with 2048 units to the em it is 1/2048, so an advance of
        // 1024 units at size 32 comes to 16 pixels.
        float unitsPerEm = 1.0f;      // scale to 1 em pixel
        std::array<std::vector<Glyph>, 2> raster; // per raster size, per slot
    };
    std::vector<uint32_t> codepoints; // sorted: slot i draws codepoints[i]
    // Shortcut for codepoints below 0x180, which the first two ranges cover except for gaps; a gap
    // holds -1. Higher codepoints are found by binary search.
    std::array<int16_t, 0x180> directSlot{};
    std::array<Face, 2> faces;        // regular, bold
    float ascent = 0, descent = 0, lineGap = 0; // font units of the regular face
    int questionSlot = 0;
};

Font::Font() : m_Impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Fills the slot tables, reads both faces, then bakes each face at both raster sizes. On failure
// `error` says why, and what was loaded up to then remains in the object, so the font is not to be
// used after a false result.
bool Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error) {
    Impl& impl = *m_Impl;
    impl.codepoints.clear();
    // The ranges must stay in ascending order without overlap: SlotOf searches this list as
    // sorted. Space gets slot 0, '?' slot 31, and 0xa0, the first of the second range, slot 95.
    for (auto [first, last] : kRanges)
        for (uint32_t c = first; c <= last; ++c) impl.codepoints.push_back(c);
    impl.directSlot.fill(-1);
    for (size_t i = 0; i < impl.codepoints.size(); ++i)
        if (impl.codepoints[i] < impl.directSlot.size()) impl.directSlot[impl.codepoints[i]] = static_cast<int16_t>(i);
    impl.questionSlot = impl.directSlot['?'];

    const std::filesystem::path files[2] = {regular, bold};
    for (int f = 0; f < 2; ++f) {
        Impl::Face& face = impl.faces[static_cast<size_t>(f)];
        std::string bytes, why;
        if (!ReadContentFile(files[f], bytes, why, kMaxFontBytes)) {
            error = "cannot read the font \"" + files[f].string() + "\" (" + why + ")";
            return false;
        }
        face.data.assign(bytes.begin(), bytes.end());
        const long start = FontStart(face.data);
        if (start < 0 || !stbtt_InitFont(&face.info, face.data.data(), static_cast<int>(start))) {
            error = "\"" + files[f].string() + "\" is not a TrueType font";
            return false;
        }
        face.unitsPerEm = stbtt_ScaleForMappingEmToPixels(&face.info, 1.0f);
        face.glyphIndex.resize(impl.codepoints.size());
        face.advance.resize(impl.codepoints.size());
        for (size_t i = 0; i < impl.codepoints.size(); ++i) {
            // The reader returns glyph 0 for a codepoint the face lacks. Its slot stays in the
            // table, and lookups treat index 0 as missing.
            face.glyphIndex[i] = stbtt_FindGlyphIndex(&face.info, static_cast<int>(impl.codepoints[i]));
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&face.info, face.glyphIndex[i], &advance, &bearing);
            face.advance[i] = advance;
        }
    }
    int ascent = 0, descent = 0, gap = 0;
    // Line metrics come from the regular face alone, so bold text keeps the same baseline and line
    // spacing.
    stbtt_GetFontVMetrics(&impl.faces[0].info, &ascent, &descent, &gap);
    impl.ascent = static_cast<float>(ascent);
    impl.descent = static_cast<float>(descent);
    impl.lineGap = static_cast<float>(gap);

    // Bake: the packer owns everything below the white rows.
    m_Atlas.assign(static_cast<size_t>(AtlasSize) * AtlasSize, 0);
    for (int y = 0; y < kWhiteRows; ++y)
        for (int x = 0; x < kWhiteRows; ++x) m_Atlas[static_cast<size_t>(y) * AtlasSize + static_cast<size_t>(x)] = 255;
    stbtt_pack_context pack;
    // The packer gets the atlas from the fifth row on, with the height reduced to match. The
    // stride is still a full atlas row, and one pixel of padding separates neighbouring glyphs.
    if (!stbtt_PackBegin(&pack, m_Atlas.data() + static_cast<size_t>(kWhiteRows) * AtlasSize, AtlasSize,
                         AtlasSize - kWhiteRows, AtlasSize, 1, nullptr)) {
        error = "cannot start baking the font atlas";
        return false;
    }
    std::vector<int> list(impl.codepoints.begin(), impl.codepoints.end());
    // Reused by all four passes, so each pass copies its results into the face before the next
    // overwrites them.
    std::vector<stbtt_packedchar> packed(list.size());
    bool ok = true;
    for (int f = 0; f < 2 && ok; ++f) {
        Impl::Face& face = impl.faces[static_cast<size_t>(f)];
        for (int s = 0; s < 2 && ok; ++s) {
            stbtt_pack_range range{};
            // The macro asks for sizes per em, not per ascent-to-descent height, which keeps the
            // glyphs on the same scale as the advances from unitsPerEm.
            range.font_size = STBTT_POINT_SIZE(kRasterSizes[s]);
            range.array_of_unicode_codepoints = list.data();
            range.num_chars = static_cast<int>(list.size());
            range.chardata_for_range = packed.data();
            // Small text gains from sub-pixel positions across; large text has enough pixels.
            stbtt_PackSetOversampling(&pack, s == 0 ? 2 : 1, 1);
            // Font index 0 is the first font of a collection, the same one FontStart picked. The
            // call returns zero when some glyph found no room.
            if (!stbtt_PackFontRanges(&pack, face.data.data(), 0, &range, 1)) ok = false;
            auto& glyphs = face.raster[static_cast<size_t>(s)];
            glyphs.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                const stbtt_packedchar& p = packed[i];
                Glyph& g = glyphs[i];
                // Offsets from the pen position in raster-size pixels. The packer has already
                // divided out the oversampling, so a small glyph covers twice as many atlas texels
                // across as its quad is wide.
                g.x0 = p.xoff;
                g.y0 = p.yoff;
                g.x1 = p.xoff2;
                g.y1 = p.yoff2;
                g.u0 = static_cast<float>(p.x0) / AtlasSize;
                g.u1 = static_cast<float>(p.x1) / AtlasSize;
                // Packer rows start below the white block: its row 0 is atlas row 4. Columns need
                // no shift.
                g.v0 = static_cast<float>(p.y0 + kWhiteRows) / AtlasSize;
                g.v1 = static_cast<float>(p.y1 + kWhiteRows) / AtlasSize;
            }
        }
    }
    // Runs after a failed bake too, as it frees the packer's working memory.
    stbtt_PackEnd(&pack);
    if (!ok) {
        error = "the font atlas is too small for the glyphs";
        return false;
    }
    return true;
}

// Loads once, on the first call, and keeps the result for the whole run, failure included: a font
// installed later is not noticed. `error` may be null.
const Font* Font::Default(std::string* error) {
    struct Holder {
        Font font;
        std::string error;
        bool ok = false;
        Holder() {
            const std::filesystem::path folders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                                     "/usr/share/fonts/dejavu"};
            for (const auto& folder : folders) {
                // The first folder with the regular file decides. If loading from it fails, for
                // instance because the bold file is absent, the remaining folders are not tried.
                if (!std::filesystem::exists(folder / "DejaVuSans.ttf")) continue;
                ok = font.Load(folder / "DejaVuSans.ttf", folder / "DejaVuSans-Bold.ttf", error);
                return;
            }
            error = "DejaVu Sans is not installed (package fonts-dejavu-core)";
        }
    };
    static Holder holder;
    if (!holder.ok) {
        if (error) *error = holder.error;
        return nullptr;
    }
    return &holder.font;
}

int Font::SlotOf(uint32_t codepoint) const {
    const Impl& impl = *m_Impl;
    if (codepoint < impl.directSlot.size()) {
        const int slot = impl.directSlot[codepoint];
        return slot >= 0 ? slot : -1;
    }
    auto it = std::lower_bound(impl.codepoints.begin(), impl.codepoints.end(), codepoint);
    if (it == impl.codepoints.end() || *it != codepoint) return -1;
    return static_cast<int>(it - impl.codepoints.begin());
}

// Looks at the regular face only. A codepoint can have a slot and still no glyph, since the table
// lists what was asked for, not what the font holds.
bool Font::HasGlyph(uint32_t codepoint) const {
    const int slot = SlotOf(codepoint);
    return slot >= 0 && m_Impl->faces[0].glyphIndex[static_cast<size_t>(slot)] != 0;
}

float Font::LineHeight(float size) const {
    const Impl& impl = *m_Impl;
    // Descent is negative below the baseline, so subtracting it adds height: ascent 1900, descent
    // -500 and no gap at 2048 units per em give 2400 / 2048 * 16 = 18.75 pixels at size 16.
    return (impl.ascent - impl.descent + impl.lineGap) * impl.faces[0].unitsPerEm * size;
}

float Font::Ascent(float size) const { return m_Impl->ascent * m_Impl->faces[0].unitsPerEm * size; }
float Font::Descent(float size) const { return m_Impl->descent * m_Impl->faces[0].unitsPerEm * size; }

// Pen movement for one character, including kerning against `previous`; 0 there means the start of
// a line. A codepoint without a glyph in the chosen face is measured as '?'.
float Font::Advance(uint32_t codepoint, uint32_t previous, float size, FontStyle style) const {
    const Impl::Face& face = m_Impl->faces[style == FontStyle::Bold ? 1 : 0];
    int slot = SlotOf(codepoint);
    if (slot < 0 || face.glyphIndex[static_cast<size_t>(slot)] == 0) slot = m_Impl->questionSlot;
    float units = static_cast<float>(face.advance[static_cast<size_t>(slot)]);
    if (previous) {
        const int before = SlotOf(previous);
        if (before >= 0)
            units += static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, face.glyphIndex[static_cast<size_t>(before)],
                                                                  face.glyphIndex[static_cast<size_t>(slot)]));
    }
    return units * face.unitsPerEm * size;
}

// Picks the raster by size and sets `scale` to the factor for its quad: size 16 uses the 32 pixel
// raster at 0.5, size 120 the 80 pixel one at 1.5. The reference points into this font's tables,
// so it must not outlive the font.
const Font::Glyph& Font::GlyphFor(uint32_t codepoint, FontStyle style, float size, float& scale) const {
    const Impl::Face& face = m_Impl->faces[style == FontStyle::Bold ? 1 : 0];
    int slot = SlotOf(codepoint);
    if (slot < 0 || face.glyphIndex[static_cast<size_t>(slot)] == 0) slot = m_Impl->questionSlot;
    const int raster = size >= kLargeFrom ? 1 : 0;
    scale = size / kRasterSizes[raster];
    return face.raster[static_cast<size_t>(raster)][static_cast<size_t>(slot)];
}

// The centre of the white block, two texels in from its edges, so filtering there blends white
// with white.
float Font::WhiteU() const { return (kWhiteRows * 0.5f) / AtlasSize; }
float Font::WhiteV() const { return (kWhiteRows * 0.5f) / AtlasSize; }

// Returns the width of the widest line. Carriage returns add nothing and leave `previous` alone,
// so CRLF text measures the same as LF text.
float Font::MeasureWidth(std::string_view utf8, float size, FontStyle style) const {
    float widest = 0.0f, x = 0.0f;
    uint32_t previous = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const uint32_t c = DecodeUtf8(utf8, pos);
        if (c == '\n') {
            widest = std::max(widest, x);
            x = 0.0f;
            previous = 0;
            continue;
        }
        if (c == '\r') continue;
        x += Advance(c, previous, size, style);
        previous = c;
    }
    return std::max(widest, x);
}

// Produces lines as byte ranges with their widths, breaking at newlines and, for a positive
// wrapWidth, at the last space before the overflow. With every character 10 wide and a limit of
// 50, "aa bb cc" gives bytes 0 to 5 at width 50 and bytes 6 to 8 at width 20; the space between
// belongs to neither.
void Font::BreakLines(std::string_view utf8, float size, FontStyle style, float wrapWidth,
                      std::vector<TextLine>& out) const {
    out.clear();
    auto measure = [&](size_t from, size_t to) {
        float w = 0.0f;
        uint32_t previous = 0;
        for (size_t p = from; p < to;) {
            const uint32_t c = DecodeUtf8(utf8, p);
            if (c == '\r') continue;
            w += Advance(c, previous, size, style);
            previous = c;
        }
        return w;
    };
    size_t lineStart = 0, breakAt = std::string_view::npos, resumeAt = 0;
    float x = 0.0f, widthAtBreak = 0.0f;
    uint32_t previous = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        const uint32_t c = DecodeUtf8(utf8, pos);
        if (c == '\n') {
            out.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(start), x});
            lineStart = pos;
            x = 0.0f;
            breakAt = std::string_view::npos;
            previous = 0;
            continue;
        }
        if (c == '\r') continue;
        float advance = Advance(c, previous, size, style);
        // Spaces never trigger a wrap, so they may hang past the edge. Requiring start > lineStart
        // leaves a character wider than the limit alone on its line instead of emitting an empty
        // line before it.
        if (wrapWidth > 0.0f && c != ' ' && x + advance > wrapWidth && start > lineStart) {
            if (breakAt != std::string_view::npos) {
                out.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(breakAt), widthAtBreak});
                lineStart = resumeAt;
                // The part of the word already passed moves to the new line. It is measured afresh
                // because its first letter no longer kerns against the space.
                x = measure(resumeAt, start);
            } else {
                // No space on this line, so the word is split right before the character that does
                // not fit.
                out.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(start), x});
                lineStart = start;
                x = 0.0f;
                previous = 0;
            }
            breakAt = std::string_view::npos;
            // The earlier advance may include kerning against a character now on the line above,
            // so it is worked out again.
            advance = Advance(c, lineStart == start ? 0 : previous, size, style);
        }
        if (c == ' ') {
            // The line would end before the space and the next begin after it; the width is saved
            // before the space is added.
            breakAt = start;
            widthAtBreak = x;
            resumeAt = pos;
        }
        x += advance;
        previous = c;
    }
    // Runs for every input, so empty text yields one empty line, and text ending in a newline
    // yields an empty last line.
    out.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(utf8.size()), x});
}

// Needs pos < text.size(). Every path moves `pos` on by at least one byte, so callers' loops end;
// malformed input gives 0xfffd and skips a single byte, letting decoding pick up at the next valid
// lead. The bytes E2 82 AC start with 2, become 0x82, then 0x20ac, the euro sign.
uint32_t Font::DecodeUtf8(std::string_view text, size_t& pos) {
    constexpr uint32_t bad = 0xfffd;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    uint32_t c = 0, minimum = 0;
    if ((lead & 0xe0) == 0xc0) { extra = 1; c = lead & 0x1f; minimum = 0x80; }
    else if ((lead & 0xf0) == 0xe0) { extra = 2; c = lead & 0x0f; minimum = 0x800; }
    else if ((lead & 0xf8) == 0xf0) { extra = 3; c = lead & 0x07; minimum = 0x10000; }
    else {
        ++pos;
        return bad;
    }
    // pos + extra is the index of the last continuation byte, so a sequence cut off by the end of
    // the text is rejected before it is read.
    if (pos + static_cast<size_t>(extra) >= text.size()) {
        ++pos;
        return bad;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = byte(pos + static_cast<size_t>(i));
        if ((next & 0xc0) != 0x80) {
            ++pos;
            return bad;
        }
        c = (c << 6) | (next & 0x3f);
    }
    // Rejects values written with more bytes than they need, such as C0 80 for 0, as well as
    // surrogates and anything beyond Unicode's last codepoint.
    if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++pos;
        return bad;
    }
    pos += static_cast<size_t>(extra) + 1;
    return c;
}

} // namespace engine
