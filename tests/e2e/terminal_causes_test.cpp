// A terminal the screen cannot be drawn on is refused with its own cause:
// a type terminfo does not know, an entry that cannot place the cursor (hard
// copy too), a limit of open files that leaves none for the terminal's
// description. Nothing else is shown, and no key is waited for. The limit
// met later, by a change of the board's files, is told as itself too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

// Compiled terminfo entries of invented terminals, in a directory of their
// own that TERMINFO names.
class TinyTerminfo {
public:
    TinyTerminfo() {
        char pattern[] = "/tmp/af-terminfo-XXXXXX";
        dir_ = mkdtemp(pattern);
        const std::string source = dir_ + "/entries.src";
        std::ofstream(source) << "tty-noaddress|a screen that cannot place its cursor,\n"
                                 "\tcols#80, lines#25, bel=^G, clear=\\E[H\\E[2J, cr=\\r, cud1=\\n, ind=\\n,\n"
                                 "tty-hardcopy|a printing terminal,\n"
                                 "\thc, cols#80, bel=^G, cr=\\r, cud1=\\n, ind=\\n,\n"
                                 "tty-address|a screen that can,\n"
                                 "\tcols#80, lines#25, bel=^G, clear=\\E[H\\E[2J, cr=\\r, cud1=\\n, ind=\\n,\n"
                                 "\tcup=\\E[%i%p1%d;%p2%dH,\n";
        const std::string command = "tic -o '" + dir_ + "' '" + source + "' 2>/dev/null";
        ok_ = std::system(command.c_str()) == 0;
    }
    ~TinyTerminfo() { std::filesystem::remove_all(dir_); }
    TinyTerminfo(const TinyTerminfo&) = delete;
    TinyTerminfo& operator=(const TinyTerminfo&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    bool ok_ = false;
};

struct CauseCase {
    const char* name;
    const char* type;
    int openFilesLimit;
    const char* says;
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }

class TerminalCause : public ::testing::TestWithParam<CauseCase> {};

// The sanitizers' runtime needs descriptors of its own (its checks read
// /proc): under a limit this small it fails before the program can.
bool SanitizersRun() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

TEST_P(TerminalCause, IsToldAsItself) {
    const CauseCase& c = GetParam();
    if (c.openFilesLimit > 0 && SanitizersRun()) GTEST_SKIP() << "the sanitizers need more descriptors";
    const TinyTerminfo terminfo;
    ASSERT_TRUE(terminfo.Ok()) << "tic could not compile the entries";
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = c.type;
    options.env["TERMINFO"] = terminfo.Dir();
    options.openFilesLimit = c.openFilesLimit;
    PtyHarness term(options);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.RowText(0).rfind("areaforge: ", 0), 0u) << term.Dump();
    EXPECT_NE(term.RowText(0).find(c.says), std::string::npos) << term.Dump();
    for (int row = 1; row < term.Rows(); ++row)
        EXPECT_EQ(term.RowText(row), std::string(80, ' ')) << "row " << row << "\n" << term.Dump();
}

// Descriptors 0 to 2 are the terminal: a limit of four leaves one, which
// the program takes for its own view of the terminal, and none for curses
// to read the type's description with.
INSTANTIATE_TEST_SUITE_P(
    Refused, TerminalCause,
    ::testing::Values(CauseCase{"NoCursorAddressing", "tty-noaddress", 0, "cannot place the cursor"},
                      CauseCase{"HardCopy", "tty-hardcopy", 0, "cannot place the cursor"},
                      CauseCase{"UnknownType", "tty-no-such-type", 0, "unknown to terminfo"},
                      CauseCase{"DescriptorLimit", "tty-address", 4, "cannot be set up on this terminal: Too many open files"},
                      CauseCase{"DescriptorLimitOnAKnownType", "xterm", 4, "Too many open files"}),
    [](const ::testing::TestParamInfo<CauseCase>& param) { return std::string(param.param.name); });

// The entry that can place the cursor is drawn on: the refusals above are
// of what each entry lacks, not of the invented entries as such.
TEST(TerminalCause, AnEntryThatPlacesTheCursorIsDrawnOn) {
    const TinyTerminfo terminfo;
    ASSERT_TRUE(terminfo.Ok());
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = "tty-address";
    options.env["TERMINFO"] = terminfo.Dir();
    PtyHarness term(options);
    term.WaitForKeyWait();
    EXPECT_NE(term.RowText(1).find("Group to create"), std::string::npos) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

// The same limit met by a command in the middle of an insertion, at each
// number of descriptors from too few to start to enough: every failure is
// told as the limit, and the board stays whole.
TEST(DescriptorLimit, AnInsertionToldAsTheLimitAtEveryNumber) {
    if (SanitizersRun()) GTEST_SKIP() << "the sanitizers need more descriptors";
    BoardFixture board(Makeboard{{"--areas", "6", "--groups", "1", "--area-file", "3", "--index", "3"}});
    board.WriteWorkFile("AREAS.BAK", board.ReadWorkFile("AREAS.IDX"));
    int failed = 0, done = 0;
    for (int limit = 4; limit <= 12; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        const PlainRun run = RunWithoutTerminal(
            "/bin/sh", {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\" insert 1 1", ProgramBinary()},
            board.Env(), board.WorkDir());
        if (run.exitCode == 0) {
            ++done;
            continue;
        }
        // Descriptors the test runner left open may leave too few for the
        // program's libraries to be loaded at all.
        if (run.exitCode == 127) continue;
        ++failed;
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("Too many open files"), std::string::npos) << run.err;
        for (const char* other : {"File exists", "No such file", "Bad file descriptor"})
            EXPECT_EQ(run.err.find(other), std::string::npos) << run.err;
        const PlainRun check = RunWithoutTerminal({"check"}, board.Env(), board.WorkDir());
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
    EXPECT_GT(failed, 0) << "no limit was small enough";
    EXPECT_GT(done, 0) << "no limit was large enough";
}

}  // namespace
}  // namespace af::e2e
