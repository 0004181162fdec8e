// A fatal error at start-up: the message box over the painted frame, then
// after a key the closing screen and exit code 0.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// The column of the box's top-left corner on row 10, or -1.
int BoxLeft(const PtyHarness& term) {
    for (int col = 0; col < term.Cols(); ++col) {
        if (term.Char(col, 10) == U'\u2554') return col;
    }
    return -1;
}

int BoxRight(const PtyHarness& term) {
    for (int col = term.Cols() - 1; col >= 0; --col) {
        if (term.Char(col, 10) == U'\u2557') return col;
    }
    return -1;
}

TEST(FatalStartup, MissingConfigurationShowsTheBoxOverTheFrameThenTheClosingScreen) {
    BoardFixture board;
    RunOptions options;  // neither configuration variable set
    options.cwd = board.WorkDir();
    PtyHarness term(options);
    term.WaitForKeyWait();
    const std::string dump = term.Dump();

    // The frame is painted under the box.
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << dump;
    EXPECT_EQ(term.Char(0, 7), U'\u2500') << dump;
    EXPECT_EQ(term.Char(0, 23), U'\u2500') << dump;

    // A double-framed box on rows 10..12 whose text starts with "Error: ".
    const int left = BoxLeft(term), right = BoxRight(term);
    ASSERT_GE(left, 0) << dump;
    ASSERT_GT(right, left) << dump;
    EXPECT_EQ(term.Char(left, 11), U'\u2551') << dump;
    EXPECT_EQ(term.Char(right, 11), U'\u2551') << dump;
    EXPECT_EQ(term.Char(left, 12), U'\u255A') << dump;
    EXPECT_EQ(term.Char(right, 12), U'\u255D') << dump;
    EXPECT_EQ(term.Char(left + 1, 10), U'\u2550') << dump;
    EXPECT_EQ(term.Attr(left, 10), 0x70) << dump;
    EXPECT_EQ(term.Text(left + 3, 11, 7), "Error: ") << dump;
    EXPECT_EQ(term.Attr(left + 3, 11), 0x70) << dump;

    term.Press(VTERM_KEY_ENTER);
    EXPECT_EQ(term.WaitForExit(), 0);
    // The cause is told below the closing screen's emblem.
    EXPECT_EQ(term.Text(0, 7, 11), "areaforge: ") << term.Dump();
    EXPECT_EQ(term.CursorRow(), 8) << term.Dump();
    EXPECT_EQ(term.CursorCol(), 0) << term.Dump();
    EXPECT_EQ(BoxLeft(term), -1) << "the closing screen replaces the box\n" << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
}

// Without colours the toolkit draws shadows in the shade character, and the
// terminal shows the light box reversed rather than in colours it lacks.
TEST(FatalStartup, WithoutColoursTheShadowIsShadeAndTheBoxReversed) {
    BoardFixture board;
    RunOptions options;
    options.cwd = board.WorkDir();
    options.env["NO_COLOR"] = "1";
    PtyHarness term(options);
    term.WaitForKeyWait();
    const std::string dump = term.Dump();

    const int left = BoxLeft(term), right = BoxRight(term);
    ASSERT_GE(left, 0) << dump;
    // The shadow: two columns right of the box and the row below it.
    EXPECT_EQ(term.Char(right + 1, 11), U'\u2592') << dump;
    EXPECT_EQ(term.Char(right + 2, 13), U'\u2592') << dump;
    EXPECT_EQ(term.Char(left + 2, 13), U'\u2592') << dump;
    EXPECT_TRUE(term.Reverse(left + 1, 11)) << dump;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            ASSERT_EQ(term.Fg(col, row), -1) << "(" << col << "," << row << ") has a colour\n" << dump;
            ASSERT_EQ(term.Bg(col, row), -1) << "(" << col << "," << row << ") has a colour\n" << dump;
        }
    }
}

}  // namespace
}  // namespace af::e2e
