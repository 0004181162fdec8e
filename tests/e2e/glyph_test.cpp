// Bytes of the grid reach the terminal as code page 437 glyphs, control
// bytes included: a text holding an escape sequence shows as glyphs and
// does nothing to the terminal.
#include <gtest/gtest.h>

#include <array>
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

// An eight-colour terminal in a locale that is not UTF-8: ASCII stand-ins,
// bright colours through bold, and an alternate-screen switch that clears.
TEST(Glyphs, AsciiStandInsOnAnEightColourTerminalWithoutUtf8) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["LANG"] = "C";
    options.env["TERM"] = "xterm-color";
    PtyHarness term(options);
    term.WaitForKeyWait();
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(term.Char(col, 23), U'-') << term.Dump();
        EXPECT_EQ(term.Attr(col, 23), 0x01) << term.Dump();
    }
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(0, 1), 0x04) << term.Dump();
    EXPECT_EQ(term.Attr(21, 1), 0x21) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    ASSERT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(term.OnAlternateScreen());
    EXPECT_EQ(term.Char(67, 0), U'#') << term.Dump();
    EXPECT_EQ(term.Attr(67, 0), 0x08) << term.Dump();
    EXPECT_EQ(term.Char(67, 1), U'|') << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
