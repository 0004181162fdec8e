// Keys that came in one bundle with an earlier key were typed before what
// that key brought up: a box, and the field that a box or a new screen
// leaves behind, waits for a key typed once it stands. Keys typed right
// after Enter on the DOS shell item never come back to the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

constexpr int kOriginCol = 9, kOriginRow = 3;

int SelectedRow(const PtyHarness& term) {
    for (int row = 1; row <= 6; ++row) {
        if (term.Attr(21, row) == 0x21) return row;
    }
    return 0;
}

// F10 and `x` in one write: the completion box is seen, and stays until a
// key typed once it stands.
TEST(TypedAhead, AKeyBehindF10DoesNotCloseTheCompletionBox) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.SendRaw("\x1b[21~x", term.Pid());
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    const auto index = board.ReadWorkFile("AREAS.IDX");
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_FALSE(ReadMessageBox(term).Shown()) << term.Dump();
    EXPECT_EQ(board.ReadWorkFile("AREAS.IDX"), index) << "one creation only";
}

// The key that closes a box and a Down behind it in one write: the menu
// the box leaves behind takes no key from before it stood again.
TEST(TypedAhead, TheFieldBehindABoxTakesNoKeyFromBeforeIt) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    ASSERT_TRUE(ReadMessageBox(term).Shown()) << term.Dump();
    term.SendRaw("\r\x1b[B", term.Pid());
    term.WaitForKeyWait();
    EXPECT_FALSE(ReadMessageBox(term).Shown()) << term.Dump();
    EXPECT_EQ(SelectedRow(term), 1) << term.Dump();
}

// Enter on item 3 with text behind it: the form opens, and its first field
// gets none of the text.
TEST(TypedAhead, TextBehindEnterStaysOutOfTheNewScreen) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    term.SendRaw("\rTYPED", term.Pid());
    term.WaitForKeyWait();
    ASSERT_EQ(term.CursorRow(), kOriginRow) << term.Dump();
    EXPECT_FALSE(ScreenContains(term, "TYPED")) << term.Dump();
    EXPECT_EQ(term.CursorCol(), kOriginCol) << term.Dump();
}

// Keys typed right after Enter on the shell item: the menu never gets them
// back once the shell ends, so their Enter does not start it again.
TEST(TypedAhead, KeysBehindTheShellItemNeverComeBackToTheMenu) {
    const char* shell = "/bin/dash";
    if (access(shell, X_OK) != 0) GTEST_SKIP() << shell << " is not installed";
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["COMSPEC"] = shell;
    PtyHarness term(options);
    term.Press(VTERM_KEY_UP);  // item 6
    term.WaitForKeyWait();
    term.SendRaw("\recho typed\r", term.Pid());
    const pid_t child = term.WaitForChild();
    term.SendRaw("EXIT\r", child);
    term.WaitForKeyWait();
    EXPECT_TRUE(term.Children().empty()) << "the shell again\n" << term.Dump();
    EXPECT_EQ(SelectedRow(term), 6) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace af::e2e
