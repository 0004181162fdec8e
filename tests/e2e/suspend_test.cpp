// The program as a job of the shell that started it. Ctrl-Z stops it as
// terminal programs stop: the terminal handed back in the shell's line mode,
// the cursor on the last row, the process stopped; `fg` brings the screen
// back whole, in the program's own modes. A stop from outside (SIGSTOP),
// after which the shell puts the terminal in its own modes, ends the same
// way on SIGCONT. A stop while the command processor runs stops both, and
// `fg` continues both. Run by no shell that could continue it, the program
// is not stopped by Ctrl-Z at all.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "board_fixture.h"
#include "proc_state.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// The state letter /proc gives the process: 'T' when stopped.
char StateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The program started by an interactive shell with job control, `shell`
// (dash keeps the terminal as a stopped job left it; bash puts back its own
// modes), in the board's directory.
struct ShellJob {
    ShellJob(const BoardFixture& board, const std::string& shell, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& extra = {}) {
        RunOptions options = board.Options();
        options.binary = shell;
        options.args = args;
        options.env["PS1"] = "$ ";
        options.env["AF"] = ProgramBinary();
        for (const auto& [name, value] : extra) options.env[name] = value;
        options.unset.push_back("ENV");
        term = std::make_unique<PtyHarness>(options);
        term->SendRaw("\"$AF\"\r", term->Pid());
        program = term->WaitForChild();
        term->WaitForKeyWaitOf(program);
    }
    void WaitForStop(pid_t pid) const {
        term->WaitUntil([&] { return StateOf(pid) == 'T'; }, "the process stopped");
    }
    // Junk over the whole screen, then fg, as typed into the shell.
    void JunkThenFg() const {
        term->SendRaw("printf '\\033[2J\\033[H'; i=0; while [ $i -lt 25 ]; do echo JUNKJUNKJUNK; i=$((i+1)); done; fg\r",
                      term->Pid());
    }
    std::unique_ptr<PtyHarness> term;
    pid_t program = -1;
};

// The main menu as the program draws it: the title, the selected item's
// value on row `selected`, and nothing of what the shell wrote.
void ExpectMenu(const PtyHarness& term, int selected) {
    EXPECT_FALSE(ScreenContains(term, "JUNK")) << term.Dump();
    EXPECT_FALSE(ScreenContains(term, "Stopped")) << term.Dump();
    EXPECT_TRUE(ScreenContains(term, "Group to create")) << term.Dump();
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(21, selected), 0x21) << "item " << selected << " selected\n" << term.Dump();
}

// Keys reach the program at once, without Enter: Down selects item 2.
void ExpectKeysAtOnce(const ShellJob& job) {
    EXPECT_FALSE(job.term->InLineMode()) << "the terminal is in the shell's line mode";
    job.term->SendRaw("\x1b[B", job.program);
    job.term->WaitForKeyWaitOf(job.program);
    ExpectMenu(*job.term, 2);
}

void EndBoth(const ShellJob& job) {
    job.term->SendRaw("\x1b", job.program);
    job.term->WaitUntil([&] { return job.term->Children().empty(); }, "the program ended");
    job.term->SendRaw("exit\r", job.term->Pid());
    job.term->WaitForExit();
}

TEST(Suspend, CtrlZHandsTheTerminalBackAndFgBringsTheScreenBack) {
    BoardFixture board;
    const ShellJob job(board, "/bin/dash", {"-i"});
    PtyHarness& term = *job.term;
    ASSERT_TRUE(ScreenContains(term, "Group to create")) << term.Dump();
    EXPECT_FALSE(term.InLineMode());

    term.SendRaw("\x1a", job.program);
    job.WaitForStop(job.program);
    term.WaitForKeyWait();  // the shell's prompt
    EXPECT_TRUE(term.InLineMode()) << "the terminal was not handed back";
    EXPECT_FALSE(term.PastesBracketed());
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_TRUE(ScreenContains(term, "Stopped")) << term.Dump();
    // The shell's lines come below the screen: the cursor was on the last row.
    EXPECT_NE(term.RowText(23).find("Stopped"), std::string::npos) << term.Dump();

    job.JunkThenFg();
    term.WaitForKeyWaitOf(job.program);
    ExpectMenu(term, 1);
    EXPECT_TRUE(term.PastesBracketed());
    ExpectKeysAtOnce(job);
    EndBoth(job);
}

TEST(Suspend, SigstopAndSigcontPutTheProgramsModesBack) {
    BoardFixture board;
    const ShellJob job(board, "/bin/bash", {"--norc", "--noprofile", "-i"});
    PtyHarness& term = *job.term;
    ASSERT_TRUE(ScreenContains(term, "Group to create")) << term.Dump();

    ASSERT_EQ(kill(job.program, SIGSTOP), 0);
    job.WaitForStop(job.program);
    term.WaitForKeyWait();  // the shell's prompt, in the shell's own modes
    job.JunkThenFg();
    term.WaitForKeyWaitOf(job.program);
    ExpectMenu(term, 1);
    ExpectKeysAtOnce(job);
    EndBoth(job);
}

// Ctrl-Z in the command processor (here a program without job control of
// its own) stops it and the program waiting for it; fg continues both, and
// the command processor reads the terminal again.
TEST(Suspend, AStopWhileTheCommandProcessorRunsStopsBoth) {
    BoardFixture board;
    const ShellJob job(board, "/bin/dash", {"-i"}, {{"COMSPEC", "/bin/cat"}});
    PtyHarness& term = *job.term;
    for (int i = 0; i < 5; ++i) term.SendRaw("\x1b[B", job.program);  // to the DOS shell item
    term.SendRaw("\r", job.program);
    std::vector<pid_t> children;
    term.WaitUntil([&] { return !(children = testing::ChildrenOf(job.program)).empty(); },
                   "the command processor started");
    const pid_t cat = children.front();
    term.WaitForKeyWaitOf(cat);
    term.SendRaw("\x1a", cat);
    job.WaitForStop(cat);
    job.WaitForStop(job.program);
    term.WaitForKeyWait();  // the shell's prompt
    EXPECT_TRUE(term.InLineMode());

    term.SendRaw("fg\r", term.Pid());
    term.WaitForKeyWaitOf(cat);
    EXPECT_NE(StateOf(job.program), 'T');
    term.SendRaw("echoed\r", cat);
    term.WaitForKeyWaitOf(cat);
    EXPECT_TRUE(ScreenContains(term, "echoed")) << term.Dump();
    term.SendRaw("\x04", cat);  // the end of its input: back to the menu
    term.WaitForKeyWaitOf(job.program);
    ExpectMenu(term, 6);
    EndBoth(job);
}

// Run directly on the terminal, with no shell that could continue it, the
// program is not stopped: the kernel ignores the stop of such a process
// group, and the screen and keys are the program's again at once.
TEST(Suspend, WithoutAShellCtrlZStopsNothing) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    term.SendRaw("\x1a", term.Pid());
    term.WaitForKeyWait();
    EXPECT_NE(StateOf(term.Pid()), 'T');
    EXPECT_FALSE(term.InLineMode());
    ExpectMenu(term, 1);
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    ExpectMenu(term, 2);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

}  // namespace
}  // namespace af::e2e
