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

// The terminal shrinks while the command processor (a shell with job
// control of its own, so the program hears of no resize) has it: back from
// it, the program learns the size again and shows the notice, not a screen
// cut to the new size.
TEST(Resize, InTheShellIsSeenOnTheWayBack) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["COMSPEC"] = "/bin/sh";
    PtyHarness term(options);
    const auto [menu, shell] = EnterCommandProcessor(term);
    term.WaitForKeyWaitOf(shell);

    term.Resize(70, 20);
    term.SendRaw("EXIT\r", shell);
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenContains(term, "This terminal is 70 x 20.")) << term.Dump();
    EXPECT_FALSE(AnyRuleCell(term)) << term.Dump();

    term.Resize(80, 25);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace af::e2e
