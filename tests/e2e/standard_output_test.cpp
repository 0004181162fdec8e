// The program's standard output goes through its own screen while that is
// up (the screen stream: at the cursor's place at start-up, in the text
// colour), never raw to the terminal behind curses' back; the command
// processor gets the terminal itself as its standard output.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

TEST(StandardOutput, GoesThroughTheProgramsOwnScreen) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const std::string title = Trimmed(term, 0);
    term.WriteToStandardOutput("Hello\r\nworld");
    term.WaitForKeyWait();  // the program woke to show it
    EXPECT_EQ(term.Text(0, 0, 5), "Hello") << term.Dump();
    EXPECT_EQ(term.Text(0, 1, 5), "world") << term.Dump();
    EXPECT_EQ(term.Attr(0, 0), 0x07) << term.Dump();
    EXPECT_EQ(term.Text(5, 0, 20), title.substr(5, 20)) << "the rest of the title line stays\n" << term.Dump();

    // It is in the program's grid: a whole repaint shows it again, and the
    // stream goes on where it stopped.
    term.Resize(70, 20);
    term.WaitForKeyWait();
    term.Resize(80, 25);
    term.WaitForKeyWait();
    term.WriteToStandardOutput("!");
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(0, 0, 5), "Hello") << term.Dump();
    EXPECT_EQ(term.Text(0, 1, 6), "world!") << term.Dump();

    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
}

TEST(StandardOutput, TheCommandProcessorWritesToTheTerminal) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["COMSPEC"] = "/bin/sh";
    PtyHarness term(options);
    const auto [menu, shell] = EnterCommandProcessor(term);
    term.SendRaw("echo marker-$((6*7))\r", shell);
    term.WaitForKeyWaitOf(shell);
    EXPECT_TRUE(ScreenContains(term, "marker-42")) << term.Dump();
    term.SendRaw("EXIT\r", shell);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << "nothing of the shell's came through the screen stream\n"
                                                    << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace af::e2e
