// The command shell: the notice stays while the shell runs, the word EXIT
// brings the program back with its screen as it was, and the shell's
// start-up files are gone afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// Each test starts the program on a pseudo-terminal with COMSPEC naming what the DOS shell item is
// to run, and compares a snapshot of the menu taken before with one taken after. The parameterised
// test takes one shell path through notice, EXIT and return; the plain one covers commands that
// give no session. Screens are read only after a key wait, when drawing has settled.
class ShellExit : public ::testing::TestWithParam<const char*> {};

TEST_P(ShellExit, ExitWordReturnsToTheMenu) {
    const std::string shellPath = GetParam();
    if (access(shellPath.c_str(), X_OK) != 0) GTEST_SKIP() << shellPath << " is not installed";
    BoardFixture board;
    // Empty at the start and named by TMPDIR, so whatever is found in it at the end was left by
    // this run.
    const std::string tmp = board.WorkDir() + "/tmp";
    std::filesystem::create_directory(tmp);
    RunOptions options = board.Options();
    options.env["COMSPEC"] = shellPath;
    options.env["TMPDIR"] = tmp;
    PtyHarness term(options);

    const auto [menu, shell] = EnterCommandProcessor(term);
    // The shell, not the program, reads the terminal now, so the wait is for its process.
    term.WaitForKeyWaitOf(shell);
    EXPECT_EQ(term.Text(0, 2, 25), "Type 'EXIT' to return to ") << term.Dump();
    EXPECT_GE(term.CursorRow(), 3) << "the shell's prompt comes below the notice\n" << term.Dump();

    // These shells have only a lower-case exit built in, so the capitals work only through what
    // the program sets up for them.
    term.SendRaw("EXIT\r", shell);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "start-up files left in " << tmp;
    EXPECT_FALSE(term.OnAlternateScreen());

    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellExit, ::testing::Values("/bin/bash", "/bin/dash", "/bin/sh", "/bin/zsh"));

TEST(Shell, OtherProgramsRunAsTheyAre) {
    // The first ends at once with success, the second cannot be started; both must lead back to
    // the same menu.
    for (const char* program : {"/bin/true", "/no/such/program"}) {
        BoardFixture board;
        RunOptions options = board.Options();
        options.env["COMSPEC"] = program;
        PtyHarness term(options);
        // Up from item 1 wraps round to item 6, the DOS shell; the snapshot needs that selection,
        // since the program returns to it.
        term.Press(VTERM_KEY_UP);
        term.WaitForKeyWait();
        const Snapshot menu = TakeSnapshot(term, 80, 25);
        term.Press(VTERM_KEY_ENTER);
        term.WaitForKeyWait();
        EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << program << "\n" << term.Dump();
    }
}

}  // namespace
}  // namespace af::e2e
