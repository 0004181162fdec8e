// After the closing screen, each failure the run met is told on standard
// error with the path and the system's reason, which the boxes leave out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

// What was written from the closing screen's cursor on, rows joined; the
// emblem's stem, which reaches row 6 at column 67, is left out.
std::string TextBelowTheClosingLine(const PtyHarness& term) {
    std::string text;
    for (int row = 5; row < term.Rows(); ++row) {
        std::string line;
        for (int col = 0; col < term.Cols(); ++col)
            line += row <= 6 && col == 67 && term.Char(col, row) == U'\u2551' ? " " : term.Text(col, row, 1);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line;
    }
    return text;
}

TEST(FailureCauses, AWrongSourceDirectorySaysWhichPathAndWhy) {
    BoardFixture board;
    const std::string notADirectory = board.Root() + "/plain-file";
    std::ofstream(notADirectory) << "x";
    const struct {
        const char* what;
        std::string directory;
        std::string reason;
    } cases[] = {
        {"a directory that is not there", board.Root() + "/gone", "No such file or directory"},
        {"a file named as the directory", notADirectory, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.cwd = board.WorkDir();
        options.env = board.Env();
        options.env["AREAFORGE_SOURCE"] = c.directory;
        PtyHarness term(options);
        term.WaitForKeyWait();
        term.Press(VTERM_KEY_ENTER);
        ASSERT_EQ(term.WaitForExit(), 0);
        EXPECT_EQ(TextBelowTheClosingLine(term),
                  "areaforge: Cannot open SOURCE.CFG: " + c.directory + "/SOURCE.CFG: " + c.reason)
            << term.Dump();
    }
}

TEST(FailureCauses, ARunWithoutFailuresTellsNothing) {
    BoardFixture board;
    RunOptions options;
    options.cwd = board.WorkDir();
    options.env = board.Env();
    PtyHarness term(options);
    term.WaitForKeyWait();
    term.Press(VTERM_KEY_ESCAPE);
    ASSERT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(TextBelowTheClosingLine(term), "") << term.Dump();
}

}  // namespace
}  // namespace af::e2e
