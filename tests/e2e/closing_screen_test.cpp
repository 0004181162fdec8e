// The closing screen after Esc: what it shows, where the cursor is left, and
// that it stays on the terminal's normal screen for the shell prompt below it.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string LastWord(const std::string& text) {
    const auto space = text.rfind(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

TEST(ClosingScreen, AfterEscStaysOnTheNormalScreenWithTheCursorBelowIt) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const std::string frameTitle = Trimmed(term, 0);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    const std::string dump = term.Dump();

    // After the end the terminal shows its normal screen, and that holds the
    // closing screen: an alternate screen would have taken it away.
    EXPECT_FALSE(term.OnAlternateScreen()) << dump;
    // Left of the emblem (columns 67 to 79 of rows 0 to 6) stand the texts.
    constexpr int kEmblem = 67;
    EXPECT_EQ(Trimmed(term, 0, kEmblem), frameTitle) << dump;
    for (int col = 0; col < static_cast<int>(frameTitle.size()); ++col) EXPECT_EQ(term.Attr(col, 0), 0x0E) << dump;

    const std::string closing = Trimmed(term, 2, kEmblem);
    ASSERT_FALSE(closing.empty()) << dump;
    EXPECT_EQ(LastWord(closing), FirstWord(frameTitle)) << "the closing text ends with the program's name\n" << dump;
    for (int col = 0; col <= LastNonBlank(term, 2, kEmblem); ++col) EXPECT_EQ(term.Attr(col, 2), 0x03) << dump;

    ASSERT_GE(LastNonBlank(term, 4, kEmblem), 0) << dump;
    for (int col = 0; col <= LastNonBlank(term, 4, kEmblem); ++col) EXPECT_EQ(term.Attr(col, 4), 0x0C) << dump;
    for (int row = 5; row < 25; ++row)
        EXPECT_EQ(LastNonBlank(term, row, row <= 6 ? kEmblem : -1), -1) << "row " << row << "\n" << dump;
    for (int row : {1, 3}) EXPECT_EQ(LastNonBlank(term, row, kEmblem), -1) << "row " << row << "\n" << dump;

    // The cursor visible at the start of row 5, colours back to normal.
    EXPECT_EQ(term.CursorCol(), 0) << dump;
    EXPECT_EQ(term.CursorRow(), 5) << dump;
    EXPECT_TRUE(term.CursorVisible()) << dump;
    EXPECT_TRUE(term.PenIsDefault()) << dump;
}

TEST(ClosingScreen, EmblemCellsAndColours) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_ESCAPE);
    ASSERT_EQ(term.WaitForExit(), 0);
    const std::string dump = term.Dump();

    // The stem: a full block over double vertical lines, dark grey.
    EXPECT_EQ(term.Char(67, 0), U'\u2588') << dump;
    EXPECT_EQ(term.Attr(67, 0), 0x08) << dump;
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(term.Char(67, row), U'\u2551') << "row " << row << "\n" << dump;
        EXPECT_EQ(term.Attr(67, row), 0x08) << "row " << row << "\n" << dump;
    }
    // The badge: half blocks above and below, white at the ends, blue between.
    for (int col = 68; col <= 79; ++col) {
        const bool end = col <= 69 || col >= 78;
        EXPECT_EQ(term.Char(col, 0), U'\u2584') << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Char(col, 3), U'\u2580') << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Attr(col, 0), end ? 0x0F : 0x01) << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Attr(col, 3), end ? 0x0F : 0x01) << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Attr(col, 1), 0x1F) << "column " << col << "\n" << dump;
        EXPECT_EQ(term.Attr(col, 2), 0x1F) << "column " << col << "\n" << dump;
    }
}

}  // namespace
}  // namespace af::e2e
