// The frame as it stands while the main menu waits: cells and colours.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

constexpr char32_t kRule = U'\u2500';

TEST(Frame, TitleMenuRulesInTheirColours) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const std::string dump = term.Dump();

    // Title line: the program's name and the second text, yellow on black.
    const int titleEnd = LastNonBlank(term, 0);
    ASSERT_GT(titleEnd, 0) << dump;
    EXPECT_NE(term.Char(0, 0), U' ') << dump;
    for (int col = 0; col <= titleEnd; ++col) EXPECT_EQ(term.Attr(col, 0), 0x0E) << "column " << col << "\n" << dump;

    // Menu labels: 20 cells each, red on black.
    for (int row = 1; row <= 6; ++row) {
        EXPECT_NE(term.Char(0, row), U' ') << "row " << row << "\n" << dump;
        for (int col = 0; col < 20; ++col)
            EXPECT_EQ(term.Attr(col, row), 0x04) << "(" << col << "," << row << ")\n" << dump;
    }

    // Upper rule: blue lines with " <30-character title> " in cyan at column 24.
    for (int col = 0; col < 80; ++col) {
        const bool title = col >= 24 && col <= 55;
        if (title) {
            EXPECT_EQ(term.Attr(col, 7), 0x03) << "column " << col << "\n" << dump;
        } else {
            EXPECT_EQ(term.Char(col, 7), kRule) << "column " << col << "\n" << dump;
            EXPECT_EQ(term.Attr(col, 7), 0x01) << "column " << col << "\n" << dump;
        }
    }
    EXPECT_EQ(term.Char(24, 7), U' ');
    EXPECT_EQ(term.Char(55, 7), U' ');
    EXPECT_NE(term.Char(25, 7), U' ') << dump;

    // Lower rule on row 23.
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(term.Char(col, 23), kRule) << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Attr(col, 23), 0x01) << "column " << col << "\n" << dump;
    }
    EXPECT_FALSE(term.OnAlternateScreen());
}

TEST(Frame, LargerTerminalShowsTheGridTopLeftAndNothingBeyond) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.cols = 100;
    options.rows = 30;
    PtyHarness term(options);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Char(0, 23), kRule) << term.Dump();
    EXPECT_EQ(term.Char(79, 23), kRule) << term.Dump();
    for (int row = 0; row < 30; ++row) {
        for (int col = row < 25 ? 80 : 0; col < 100; ++col)
            EXPECT_EQ(term.Char(col, row), U' ') << "(" << col << "," << row << ")\n" << term.Dump();
    }
}

}  // namespace
}  // namespace af::e2e
