// An AREAS.DAT without its AREAS.IDX: area creation and both index dialogs
// stop with a message naming the missing file, open no window and create or
// change nothing; the menu screen comes back as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

struct StopCase {
    const char* name;
    int item;      // the item selected
    bool f10;      // F10 on it, else Enter
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class MissingIndex : public ::testing::TestWithParam<StopCase> {};

TEST_P(MissingIndex, StopsWithAMessageAndTouchesNothing) {
    BoardFixture board;
    const std::vector<std::uint8_t> areaFile(10 * 224, 0x11);
    board.WriteWorkFile("AREAS.DAT", areaFile);
    PtyHarness term(board.Options());
    for (int n = 1; n < GetParam().item; ++n) term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_DOWN);  // every item's normal form painted once
    term.Press(VTERM_KEY_UP);
    term.WaitForKeyWait();
    const Snapshot menu = TakeSnapshot(term, 80, 25);

    term.Press(GetParam().f10 ? PtyHarness::FunctionKey(10) : VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_TRUE(box.problems.empty()) << box.problems.front() << "\n" << term.Dump();
    EXPECT_EQ(box.text.substr(0, 10), "AREAS.IDX ") << term.Dump();
    for (int row = 4; row <= 9; ++row) {
        for (int col = 21; col <= 59; ++col)
            EXPECT_EQ(term.Char(col, row), menu.chars[static_cast<std::size_t>(row * 80 + col)])
                << "no window: (" << col << "," << row << ")\n" << term.Dump();
    }

    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_EQ(board.ReadWorkFile("AREAS.DAT"), areaFile);
    for (const char* name : {"AREAS.IDX", "AREAS.BAK", "AREAFORG.SET"})
        EXPECT_FALSE(board.WorkFileExists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Functions, MissingIndex,
                         ::testing::Values(StopCase{"AreaCreation", 2, true}, StopCase{"InsertDialog", 4, false},
                                           StopCase{"RemoveDialog", 5, false}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace af::e2e
