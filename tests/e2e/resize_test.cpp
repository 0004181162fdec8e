// A terminal smaller than 80 x 25 shows a notice instead of a torn screen;
// back at its size the screen is whole again.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

bool AnyRuleCell(const PtyHarness& term) {
    for (int row = 0; row < term.Rows(); ++row) {
        for (int col = 0; col < term.Cols(); ++col) {
            if (term.Char(col, row) == U'\u2500') return true;
        }
    }
    return false;
}

TEST(Resize, NoticeWhileTooSmallThenTheWholeScreenAgain) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const Snapshot before = TakeSnapshot(term, 80, 25);

    term.Resize(70, 20);
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenContains(term, "80 x 25")) << term.Dump();
    EXPECT_FALSE(AnyRuleCell(term)) << "no part of the frame is left\n" << term.Dump();

    term.Resize(80, 19);  // wide enough, still too low
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenContains(term, "80 x 25")) << term.Dump();

    term.Resize(80, 25);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == before) << term.Dump();

    // The program goes on as before.
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
}

TEST(Resize, EndingWhileTooSmallLeavesWhatFitsOfTheClosingScreen) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    term.Resize(60, 20);
    term.Type(U'c', VTERM_MOD_CTRL);  // the notice's end key
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
