// Bytes of the grid reach the terminal as code page 437 glyphs, control
// bytes included: a text holding an escape sequence shows as glyphs and
// does nothing to the terminal. Outside UTF-8 every glyph takes the best
// form the terminal and the locale have: the line-drawing set for lines,
// the locale's character set, then ASCII.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

TEST(Glyphs, ControlAndHighBytesInAGroupNameShowAsGlyphs) {
    std::array<std::string, 26> groups{};
    // ESC [ 2 J would clear the screen, BEL ring, SI switch character sets.
    groups[0] = "\x1b[2J\x07\x0f\x81\xdb\xb1\xc4";
    BoardFixture board(groups);
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const std::string dump = term.Dump();

    // Item 1 shows "A - " and the name at column 21.
    ASSERT_EQ(term.Text(21, 1, 4), "A - ") << dump;
    const char32_t expected[] = {U'\u2190', U'[', U'2', U'J', U'\u2022', U'\u263C', U'\u00FC', U'\u2588', U'\u2592',
                                 U'\u2500'};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(term.Char(25 + i, 1), expected[i]) << "cell " << i << "\n" << dump;

    // Nothing was cleared or switched: the frame is whole.
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << dump;
    EXPECT_NE(term.Char(0, 0), U' ') << dump;
    EXPECT_EQ(term.Char(0, 7), U'\u2500') << dump;
    EXPECT_EQ(term.Char(79, 23), U'\u2500') << dump;
}

// An eight-colour terminal in a locale that is not UTF-8: lines through its
// line-drawing set, ASCII stand-ins for the rest, bright colours through
// bold, and an alternate-screen switch that clears.
TEST(Glyphs, LineDrawingAndAsciiOnAnEightColourTerminalWithoutUtf8) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["LANG"] = "C";
    options.env["TERM"] = "xterm-color";
    PtyHarness term(options);
    term.WaitForKeyWait();
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(term.Char(col, 23), U'\u2500') << term.Dump();
        EXPECT_EQ(term.Attr(col, 23), 0x01) << term.Dump();
    }
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(0, 1), 0x04) << term.Dump();
    EXPECT_EQ(term.Attr(21, 1), 0x21) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    ASSERT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(term.OnAlternateScreen());
    EXPECT_EQ(term.Char(67, 0), U'#') << "the set has no block\n" << term.Dump();
    EXPECT_EQ(term.Attr(67, 0), 0x08) << term.Dump();
    EXPECT_EQ(term.Char(67, 1), U'\u2502') << "a double line as the set's single one\n" << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
}

// A locale of ISO 8859-1 made for the test (glibc finds it through
// LOCPATH): the bytes 0-255 are U+0000-U+00FF. Only the character classes
// the program relies on are given. False where localedef is missing.
bool MakeLatin1Locale(const std::string& dir, const std::string& name) {
    std::ofstream charmap(dir + "/latin1.charmap");
    charmap << "<code_set_name> ISO-8859-1\n<escape_char> /\n<comment_char> %\n<mb_cur_min> 1\n<mb_cur_max> 1\n"
               "CHARMAP\n";
    char line[32];
    for (int b = 0; b < 256; ++b) {
        std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", b, b);
        charmap << line;
    }
    charmap << "END CHARMAP\n";
    charmap.close();
    std::string toUpper, toLower;
    for (int c = 0; c < 256; ++c) {
        const bool lower = (c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        if (!lower) continue;
        std::snprintf(line, sizeof line, "(<U%04X>,<U%04X>)", c, c - 0x20);
        toUpper += (toUpper.empty() ? "" : ";") + std::string(line);
        std::snprintf(line, sizeof line, "(<U%04X>,<U%04X>)", c - 0x20, c);
        toLower += (toLower.empty() ? "" : ";") + std::string(line);
    }
    std::ofstream source(dir + "/latin1.source");
    source << "LC_CTYPE\n"
              "upper <U0041>..<U005A>;<U00C0>..<U00D6>;<U00D8>..<U00DE>\n"
              "lower <U0061>..<U007A>;<U00DF>..<U00F6>;<U00F8>..<U00FF>\n"
              "alpha <U0041>..<U005A>;<U0061>..<U007A>;<U00C0>..<U00D6>;<U00D8>..<U00F6>;<U00F8>..<U00FF>\n"
              "digit <U0030>..<U0039>\noutdigit <U0030>..<U0039>\n"
              "space <U0020>;<U000C>;<U000A>;<U000D>;<U0009>;<U000B>\nblank <U0020>;<U0009>\n"
              "cntrl <U0000>..<U001F>;<U007F>..<U009F>\n"
              "punct <U0021>..<U002F>;<U003A>..<U0040>;<U005B>..<U0060>;<U007B>..<U007E>;<U00A1>..<U00BF>;"
              "<U00D7>;<U00F7>\n"
              "print <U0020>..<U007E>;<U00A0>..<U00FF>\ngraph <U0021>..<U007E>;<U00A1>..<U00FF>\n"
              "xdigit <U0030>..<U0039>;<U0041>..<U0046>;<U0061>..<U0066>\n"
              "toupper " << toUpper << "\ntolower " << toLower << "\nEND LC_CTYPE\n";
    source.close();
    const std::string command = "localedef -f '" + dir + "/latin1.charmap' -i '" + dir + "/latin1.source' '" + dir +
                                "/" + name + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());  // warns of the categories left out
    return std::filesystem::exists(dir + "/" + name + "/LC_CTYPE");
}

// A terminal type without a line-drawing set, compiled for the test.
bool MakeTerminalWithoutLineDrawing(const std::string& dir, const std::string& name) {
    std::ofstream(dir + "/noacs.ti") << name << "|xterm-color without a line-drawing set,\n"
                                     << "\tacsc@, smacs@, rmacs@, enacs@, use=xterm-color,\n";
    const std::string command = "tic -o '" + dir + "' '" + dir + "/noacs.ti' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

enum class Locale { kUtf8, kLatin1, kAscii };

struct GlyphCase {
    const char* name;
    Locale locale;
    bool lineDrawing;       // the terminal has a line-drawing set
    const char32_t* shown;  // the group name's glyphs
    char32_t rule;          // the frame's rules (0xC4)
};

// The group name in code page 437: umlauts (in Latin-1, not in ASCII), a
// double corner and line, a single line, the block (in no set but UTF-8),
// the degree sign (Latin-1, and the line-drawing set) and a shade.
const std::string kGroupName = "\x9A" "bersicht M\x81nchen \xC9\xCD\xC4\xDB\xF8\xB1";

class LocaleGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(LocaleGlyphs, EachGlyphInTheBestFormTheTerminalHas) {
    const GlyphCase& c = GetParam();
    std::array<std::string, 26> groups{};
    groups[0] = kGroupName;
    BoardFixture board(groups);
    RunOptions options = board.Options();
    // A terminal type without `rep`: libvterm 0.1.4 loses the character
    // after a repeat that reaches the last column, and curses repeats the
    // line-drawing characters of the rules.
    options.env["TERM"] = "xterm-color";
    switch (c.locale) {
    case Locale::kUtf8: options.env["LANG"] = "C.UTF-8"; break;
    case Locale::kAscii: options.env["LANG"] = "C"; break;
    case Locale::kLatin1:
        if (!MakeLatin1Locale(board.Root(), "de_DE.ISO-8859-1")) GTEST_SKIP() << "localedef cannot make a locale";
        options.env["LANG"] = "C";
        options.env["LC_CTYPE"] = "de_DE.ISO-8859-1";
        options.env["LOCPATH"] = board.Root();
        options.latin1Terminal = true;
        break;
    }
    if (!c.lineDrawing) {
        if (!MakeTerminalWithoutLineDrawing(board.Root(), "xterm-noacs")) GTEST_SKIP() << "tic is missing";
        options.env["TERMINFO"] = board.Root();
        options.env["TERM"] = "xterm-noacs";
    }
    PtyHarness term(options);
    term.WaitForKeyWait();
    const std::u32string expected = c.shown;
    std::u32string shown;
    for (std::size_t i = 0; i < expected.size(); ++i) shown += term.Char(25 + static_cast<int>(i), 1);
    EXPECT_TRUE(shown == expected) << term.Dump();
    for (int col : {0, 10, 79}) {
        EXPECT_EQ(term.Char(col, 7), c.rule) << term.Dump();
        EXPECT_EQ(term.Char(col, 23), c.rule) << term.Dump();
    }
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleGlyphs,
    ::testing::Values(
        GlyphCase{"Utf8", Locale::kUtf8, true, U"\u00DCbersicht M\u00FCnchen \u2554\u2550\u2500\u2588\u00B0\u2592", U'\u2500'},
        GlyphCase{"Latin1", Locale::kLatin1, true, U"\u00DCbersicht M\u00FCnchen \u250C\u2500\u2500#\u00B0\u2592", U'\u2500'},
        GlyphCase{"Ascii", Locale::kAscii, true, U"Ubersicht Munchen \u250C\u2500\u2500#\u00B0\u2592", U'\u2500'},
        GlyphCase{"Latin1WithoutLineDrawing", Locale::kLatin1, false, U"\u00DCbersicht M\u00FCnchen +--#\u00B0#", U'-'},
        GlyphCase{"AsciiWithoutLineDrawing", Locale::kAscii, false, U"Ubersicht Munchen +--#o#", U'-'}),
    [](const ::testing::TestParamInfo<GlyphCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::e2e
