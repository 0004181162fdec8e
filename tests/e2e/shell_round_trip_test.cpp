// The DOS shell with a command processor that goes elsewhere and comes back:
// the notice while it runs, the screen and the selection as they were after
// it, and the program still at home in its own directory, where it finds
// its area files again. A directory that vanished meanwhile is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// A command processor written by the test: a script that runs `body` and
// then waits for a line, so that its screen can be read while it runs.
std::string WriteCommandProcessor(const BoardFixture& board, const std::string& body) {
    const std::string path = board.Root() + "/command.sh";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\nread answer\n";
    chmod(path.c_str(), 0755);
    return path;
}

std::string CurrentDirectoryOf(pid_t pid) {
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd").string();
}

TEST(ShellRoundTrip, ElsewhereAndBackWithScreenAndDirectoryAsBefore) {
    BoardFixture board;
    board.WriteWorkFile("AREAS.DAT", std::vector<std::uint8_t>(3 * 224, 0));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3}));
    const std::string elsewhere = board.Root() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    RunOptions options = board.Options();
    options.env["COMSPEC"] = WriteCommandProcessor(board, "cd '" + elsewhere + "' && touch marker");
    PtyHarness term(options);

    term.WaitForKeyWait();
    const std::string name = Trimmed(term, 0).substr(0, Trimmed(term, 0).find(' '));
    const auto [menu, shell] = EnterCommandProcessor(term);
    term.WaitForKeyWaitOf(shell);
    ASSERT_TRUE(std::filesystem::exists(elsewhere + "/marker")) << "the command processor ran";
    // The notice: the name in yellow, the way back in cyan, the cursor below.
    EXPECT_EQ(Trimmed(term, 0), name) << term.Dump();
    for (int col = 0; col < static_cast<int>(name.size()); ++col) EXPECT_EQ(term.Attr(col, 0), 0x0E) << term.Dump();
    const std::string back = "Type 'EXIT' to return to " + name;
    EXPECT_EQ(Trimmed(term, 2), back) << term.Dump();
    for (int col = 0; col < static_cast<int>(back.size()); ++col) EXPECT_EQ(term.Attr(col, 2), 0x03) << term.Dump();
    for (int row : {1, 3, 12, 24}) EXPECT_EQ(LastNonBlank(term, row), -1) << "row " << row << "\n" << term.Dump();
    EXPECT_EQ(term.CursorCol(), 0) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 3) << term.Dump();
    EXPECT_TRUE(term.CursorVisible()) << term.Dump();

    term.SendRaw("\r", shell);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << "item 6 selected, the screen as before\n" << term.Dump();
    EXPECT_EQ(CurrentDirectoryOf(term.Pid()), std::filesystem::canonical(board.WorkDir()).string());

    // The insert dialog counts the three entries of the index at home.
    term.Press(VTERM_KEY_UP);
    term.Press(VTERM_KEY_UP);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(23, 7, 33), "Last record will now be   : 4    ") << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_EQ(IndexEntries(board.ReadWorkFile("AREAS.IDX")), (std::vector<std::uint16_t>{1, 2, 3}));
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
        EXPECT_EQ(entry.path().filename(), "marker") << "nothing of the board's files elsewhere";
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

// The program's directory removed, or renamed with a new one made under its
// name, from within the shell: the program does not go on elsewhere without
// a word; it says so and ends as after any fatal error, touching nothing.
struct LostDirectoryCase {
    const char* name;
    const char* commands;  // run in the shell; DIR is the program's directory
};

class ShellLostDirectory : public ::testing::TestWithParam<LostDirectoryCase> {};

TEST_P(ShellLostDirectory, IsReportedAndNothingIsWrittenThere) {
    BoardFixture board;
    RunOptions options = board.Options();
    std::string commands = GetParam().commands;
    for (std::size_t at; (at = commands.find("DIR")) != std::string::npos;)
        commands.replace(at, 3, "'" + board.WorkDir() + "'");
    options.env["COMSPEC"] = WriteCommandProcessor(board, "cd / && " + commands);
    PtyHarness term(options);
    term.Press(VTERM_KEY_UP);
    term.Press(VTERM_KEY_ENTER);
    const pid_t shell = term.WaitForChild();
    term.SendRaw("\r", shell);
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_EQ(box.text.substr(0, 7), "Error: ") << term.Dump();
    term.Press(VTERM_KEY_ENTER);
    EXPECT_EQ(term.WaitForExit(), 0);
    // The closing screen; the cause is told below its emblem.
    EXPECT_EQ(term.Attr(0, 2), 0x03) << "the closing screen\n" << term.Dump();
    EXPECT_EQ(term.Text(0, 7, 11), "areaforge: ") << term.Dump();
    EXPECT_EQ(term.CursorRow(), 8) << term.Dump();
    if (std::filesystem::exists(board.WorkDir())) {
        EXPECT_TRUE(std::filesystem::is_empty(board.WorkDir())) << "nothing written in the new directory";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellLostDirectory,
                         ::testing::Values(LostDirectoryCase{"Removed", "rmdir DIR"},
                                           LostDirectoryCase{"ReplacedByANewOne", "mv DIR DIR.old && mkdir DIR"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::e2e
