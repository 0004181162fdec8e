// The code page 437 table: every byte a printable glyph, the high half
// found again from its glyph, ASCII stand-ins printable.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace af::platform {
namespace {

TEST(Cp437, NoByteBecomesATerminalControl) {
    for (int code = 0; code < 256; ++code) {
        const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) << "code " << code;
        const char a = Cp437ToAscii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << code;
    }
}

TEST(Cp437, GlyphsAreDistinctAndTheHighHalfMapsBack) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        if (code == 0x20) continue;  // 0x00 and 0x20 are both blanks
        EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code))).second) << "code " << code;
    }
    for (int code = 0x80; code < 256; ++code) {
        const auto back = UnicodeToCp437High(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
}

struct GlyphCase {
    std::uint8_t code;
    char32_t unicode;
    char ascii;
};

TEST(Cp437, KnownGlyphs) {
    const GlyphCase cases[] = {
        {0x00, U' ', ' '},       {0x01, U'\u263A', 'o'}, {0x07, U'\u2022', '*'}, {0x1B, U'\u2190', '<'},
        {0x41, U'A', 'A'},       {0x7F, U'\u2302', '^'}, {0x81, U'\u00FC', 'u'}, {0xB1, U'\u2592', '#'},
        {0xB3, U'\u2502', '|'},  {0xBA, U'\u2551', '|'}, {0xC4, U'\u2500', '-'}, {0xC9, U'\u2554', '+'},
        {0xCD, U'\u2550', '-'},  {0xDA, U'\u250C', '+'}, {0xDB, U'\u2588', '#'}, {0xDC, U'\u2584', '#'},
        {0xDF, U'\u2580', '#'},  {0xE1, U'\u00DF', 'B'}, {0xFE, U'\u25A0', '#'}, {0xFF, U'\u00A0', ' '},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int{c.code};
        EXPECT_EQ(Cp437ToAscii(c.code), c.ascii) << "code " << int{c.code};
    }
}

// The line-drawing set's letter (VT100: j k l m are the corners, n the
// cross, q and x the lines, t u v w the tees) by the glyph's shape; double
// and mixed lines take the single line of the same shape.
TEST(Cp437, LineDrawingLettersFollowTheShape) {
    const struct {
        std::uint8_t code;
        char letter;
    } cases[] = {
        {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xD6, 'l'},
        {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD9, 'j'},
        {0xBC, 'j'}, {0xBE, 'j'}, {0xC3, 't'}, {0xCC, 't'}, {0xC7, 't'}, {0xB4, 'u'}, {0xB9, 'u'},
        {0xB5, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xD2, 'w'}, {0xC1, 'v'}, {0xCA, 'v'}, {0xD0, 'v'},
        {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'},
        {0xF8, 'f'}, {0xF1, 'g'}, {0x9C, '}'}, {0xDC, '\0'}, {0x41, '\0'}, {0x81, '\0'},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp437LineDrawing(c.code), c.letter) << "code " << int{c.code};
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        // Every box glyph has its letter; signs have one but are no box glyphs.
        if (Cp437IsBoxGlyph(byte)) {
            EXPECT_NE(Cp437LineDrawing(byte), '\0') << "code " << code;
        }
        EXPECT_EQ(Cp437IsBoxGlyph(byte), code >= 0xB0 && code <= 0xDB) << "code " << code;
    }
}

TEST(Cp437, OnlyHighGlyphsAreLookedUp) {
    EXPECT_FALSE(UnicodeToCp437High(U'A'));
    EXPECT_FALSE(UnicodeToCp437High(U'\u263A'));  // a typed smiley is not Ctrl-A
    EXPECT_FALSE(UnicodeToCp437High(U'\u20AC'));  // no euro sign on the PC
    EXPECT_EQ(UnicodeToCp437High(U'\u00E9'), 0x82);
}

}  // namespace
}  // namespace af::platform
