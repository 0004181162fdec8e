// The command line and runs without a terminal: plain text, the exit code
// the arguments call for, and never a byte meant for a screen.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    bool toStdout;  // the text goes to standard output, else to standard error
    const char* contains;
    int exitCode;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, PrintsWithoutTouchingTheScreen) {
    BoardFixture board;
    const CommandLineCase& c = GetParam();
    const PlainRun run = RunWithoutTerminal(c.args, board.Env());
    EXPECT_EQ(run.exitCode, c.exitCode);
    const std::string& text = c.toStdout ? run.out : run.err;
    const std::string& other = c.toStdout ? run.err : run.out;
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    EXPECT_TRUE(other.empty()) << other;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(CommandLineCase{{"--help"}, true, "--version", 0},
                                           CommandLineCase{{"--version"}, true, "AreaForge ", 0},
                                           CommandLineCase{{"--frobnicate"}, false, "--help lists", 2},
                                           CommandLineCase{{"--version", "--frobnicate"}, false, "--help lists", 2},
                                           // The interactive program keeps its exit code 0.
                                           CommandLineCase{{}, false, "terminal", 0}));

TEST(CommandLine, VersionInAPseudoTerminalDrawsNothing) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.args = {"--version"};
    PtyHarness term(options);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.RowText(0).substr(0, 10), "AreaForge ");
    EXPECT_FALSE(term.OnAlternateScreen());
    EXPECT_EQ(term.CursorRow(), 1);
}

// Terminals no screen can be drawn on: the reason on one line, nothing else
// on the screen, and no key waited for.
struct TerminalTypeCase {
    const char* name;
    const char* type;  // nullptr: TERM not set
    const char* says;
};

class TerminalType : public ::testing::TestWithParam<TerminalTypeCase> {};

TEST_P(TerminalType, IsReportedNotDrawn) {
    const TerminalTypeCase& c = GetParam();
    BoardFixture board;
    RunOptions options = board.Options();
    if (c.type != nullptr) options.env["TERM"] = c.type;
    else options.unset.push_back("TERM");
    PtyHarness term(options);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.RowText(0).rfind("areaforge: TERM ", 0), 0u) << term.Dump();
    EXPECT_NE(term.RowText(0).find(c.says), std::string::npos) << term.Dump();
    for (int row = 1; row < term.Rows(); ++row) {
        EXPECT_EQ(term.RowText(row), std::string(80, ' ')) << "row " << row << "\n" << term.Dump();
    }
    EXPECT_EQ(term.CursorRow(), 1) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, TerminalType,
    ::testing::Values(TerminalTypeCase{"Unknown", "no-such-terminal-type", "unknown to terminfo"},
                      TerminalTypeCase{"Unset", nullptr, "is not set"},
                      TerminalTypeCase{"Empty", "", "is not set"},
                      TerminalTypeCase{"Dumb", "dumb", "cannot place the cursor"}),
    [](const ::testing::TestParamInfo<TerminalTypeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::e2e
