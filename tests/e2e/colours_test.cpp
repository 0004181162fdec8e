// Every cell the program draws carries its own colours on every colour
// terminal: none is left in the terminal's default colours, which may be
// dark on light, so black stays black and light grey light grey. Without
// colours, reverse stands in for a light background.
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// Cells whose foreground or background is the terminal's default.
std::string DefaultColouredCells(const PtyHarness& term) {
    std::string found;
    int count = 0;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            if (term.Fg(col, row) >= 0 && term.Bg(col, row) >= 0) continue;
            if (++count <= 5) found += " (" + std::to_string(col) + "," + std::to_string(row) + ")";
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " cells, e.g." + found;
}

class ColourTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(ColourTerminal, EveryCellHasExplicitColours) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = GetParam();
    options.env["COMSPEC"] = "/bin/true";
    PtyHarness term(options);
    term.WaitForKeyWait();
    EXPECT_EQ(DefaultColouredCells(term), "") << term.Dump();
    // Light grey on black (the information page's text, and its blanks),
    // black on black (the cleared work area) and the frame's own colours.
    EXPECT_EQ(term.Attr(0, 9), 0x07) << term.Dump();
    EXPECT_EQ(term.Fg(0, 9), 7) << term.Dump();
    EXPECT_EQ(term.Bg(0, 9), 0) << term.Dump();
    EXPECT_EQ(term.Attr(79, 21), 0x00) << term.Dump();
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(0, 23), 0x01) << term.Dump();
    EXPECT_EQ(term.Attr(21, 1), 0x21) << term.Dump();

    // Back from the command processor (which got the terminal in its own
    // colours) the screen is drawn in the program's colours again.
    term.Press(VTERM_KEY_UP);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(DefaultColouredCells(term), "") << "after the command processor\n" << term.Dump();
    EXPECT_EQ(term.Attr(0, 9), 0x07) << term.Dump();
    term.Press(VTERM_KEY_DOWN);

    // A message box in black on light grey, its shadow in dark colours.
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    ASSERT_TRUE(ReadMessageBox(term).Shown()) << term.Dump();
    EXPECT_EQ(DefaultColouredCells(term), "") << term.Dump();
    term.Press(VTERM_KEY_ENTER);

    term.Press(VTERM_KEY_ESCAPE);
    ASSERT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(DefaultColouredCells(term), "") << "the closing screen\n" << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.Bg(40, 12), 0) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, ColourTerminal,
                         ::testing::Values("xterm", "xterm-color", "linux", "screen", "tmux", "rxvt", "rxvt-unicode",
                                           "xterm-256color", "tmux-256color"));

// Terminals without colours, and NO_COLOR: no colour is sent at all, a
// light background is shown reversed (the selected menu value, 21h).
struct MonochromeCase {
    const char* name;
    const char* type;
    bool noColour;
};

class MonochromeTerminal : public ::testing::TestWithParam<MonochromeCase> {};

TEST_P(MonochromeTerminal, ReverseAndBoldStandInForColours) {
    const MonochromeCase& c = GetParam();
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = c.type;
    if (c.noColour) options.env["NO_COLOR"] = "1";
    PtyHarness term(options);
    term.WaitForKeyWait();
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            ASSERT_TRUE(term.Fg(col, row) < 0 && term.Bg(col, row) < 0) << col << "," << row << "\n" << term.Dump();
    EXPECT_TRUE(term.Reverse(21, 1)) << term.Dump();
    EXPECT_FALSE(term.Reverse(0, 0)) << term.Dump();
    EXPECT_EQ(term.Char(0, 7), U'\u2500') << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
    EXPECT_TRUE(term.PenIsDefault()) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, MonochromeTerminal,
                         ::testing::Values(MonochromeCase{"Vt100", "vt100", false},
                                           MonochromeCase{"Vt220", "vt220", false},
                                           MonochromeCase{"NoColor", "xterm-256color", true}),
                         [](const ::testing::TestParamInfo<MonochromeCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace af::e2e
