// Behind the notice of a terminal too small for the screen (80 x 24, the
// default size of most terminals) no key reaches the program: F10 makes no
// areas, Enter answers no box, Esc ends nothing. The notice tells the size
// and the size needed and names the one key that ends the program, which
// then ends through its closing screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

// Every file of the working directory with its bytes.
std::map<std::string, std::vector<std::uint8_t>> WorkFiles(const BoardFixture& board) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(board.WorkDir())) {
        const std::string name = entry.path().filename().string();
        files[name] = board.ReadWorkFile(name);
    }
    return files;
}

void ExpectNotice(const PtyHarness& term, const std::string& size) {
    EXPECT_TRUE(ScreenContains(term, "This terminal is " + size + ".")) << term.Dump();
    EXPECT_TRUE(ScreenContains(term, "AreaForge needs 80 x 25.")) << term.Dump();
    EXPECT_TRUE(ScreenContains(term, "press Ctrl-C to end AreaForge")) << term.Dump();
}

RunOptions At80x24(RunOptions options) {
    options.rows = 24;
    return options;
}

TEST(TooSmall, KeysBehindTheNoticeAreDropped) {
    BoardFixture board;
    board.WriteWorkFile("AREAS.DAT", {});
    board.WriteWorkFile("AREAS.IDX", {});
    const auto before = WorkFiles(board);
    PtyHarness term(At80x24(board.Options()));
    term.WaitForKeyWait();
    ExpectNotice(term, "80 x 24");

    // F10 would make areas, Enter close the box that tells so, Esc end the
    // program; Down would move to item 2 and Enter there change the names.
    term.Press(PtyHarness::FunctionKey(10));
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();  // fails if the program ended
    EXPECT_TRUE(WorkFiles(board) == before) << "a file of the working directory was touched";
    ExpectNotice(term, "80 x 24");

    // Enlarged, the main menu is there as it was at the start.
    term.Resize(80, 25);
    term.WaitForKeyWait();
    EXPECT_FALSE(ReadMessageBox(term).Shown()) << term.Dump();
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(21, 1), 0x21) << "item 1 is still the selected one\n" << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_TRUE(WorkFiles(board) == before);
}

// The terminal's own size counts, whatever LINES and COLUMNS say: a large
// enough terminal shows the screen, a small one the notice.
TEST(TooSmall, TheTerminalsRealSizeCountsNotLinesAndColumns) {
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "80 x 25, LINES=10 COLUMNS=40" : "80 x 24, LINES=100000 COLUMNS=200");
        BoardFixture board;
        RunOptions options = large ? board.Options() : At80x24(board.Options());
        options.env["LINES"] = large ? "10" : "100000";
        options.env["COLUMNS"] = large ? "40" : "200";
        PtyHarness term(options);
        term.WaitForKeyWait();
        if (large) {
            EXPECT_FALSE(ScreenContains(term, "AreaForge needs 80 x 25.")) << term.Dump();
            EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
            term.Press(VTERM_KEY_ESCAPE);
            EXPECT_EQ(term.WaitForExit(), 0);
        } else {
            ExpectNotice(term, "80 x 24");
        }
    }
}

TEST(TooSmall, FatalBoxWaitsBehindTheNoticeUntilItCanBeSeen) {
    BoardFixture board;
    RunOptions options;  // neither configuration variable set: a fatal box
    options.cwd = board.WorkDir();
    PtyHarness term(At80x24(options));
    term.WaitForKeyWait();
    ExpectNotice(term, "80 x 24");
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();  // fails if the key answered the box and the program ended

    term.Resize(80, 25);
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_EQ(box.text.rfind("Error: ", 0), 0u) << box.text;
    term.Press(VTERM_KEY_ENTER);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
}

TEST(TooSmall, EndKeyEndsThroughTheClosingScreen) {
    BoardFixture board;
    PtyHarness term(At80x24(board.Options()));
    term.WaitForKeyWait();
    term.Resize(72, 21);
    term.WaitForKeyWait();
    ExpectNotice(term, "72 x 21");
    term.Type(U'c', VTERM_MOD_CTRL);
    EXPECT_EQ(term.WaitForExit(), 0);
    // What fits of the closing screen, the cursor below it, nothing more said.
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.Attr(0, 4), 0x0C) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
    EXPECT_EQ(term.CursorCol(), 0) << term.Dump();
    EXPECT_FALSE(ScreenContains(term, "Ctrl-C")) << term.Dump();
    for (int row = 5; row < term.Rows(); ++row) EXPECT_EQ(LastNonBlank(term, row, row <= 6 ? 67 : -1), -1) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
