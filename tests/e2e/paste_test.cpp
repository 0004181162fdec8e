// A paste is text for a field and nothing else: its line breaks, tabs and
// other control keys are typed as nothing, so that it never leaves a field,
// moves on the menu, opens a screen or the shell, or answers a box.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

constexpr int kOriginCol = 9, kOriginRow = 3, kOriginWidth = 60;

// The menu row whose value shows in its selected form (0x21 at column 21).
int SelectedRow(const PtyHarness& term) {
    for (int row = 1; row <= 6; ++row) {
        if (term.Attr(21, row) == 0x21) return row;
    }
    return 0;
}

struct MenuCase {
    const char* name;
    int item;  // where the paste comes
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class PasteOnTheMenu : public ::testing::TestWithParam<MenuCase> {};

// On item 1 Enter would change the group, on item 3 open the Global Record
// form (whose Esc writes AREAFORG.SET), on item 6 start the shell.
TEST_P(PasteOnTheMenu, DoesNothing) {
    BoardFixture board;
    PtyHarness term(board.Options());
    for (int item = 1; item < GetParam().item; ++item) term.Press(VTERM_KEY_DOWN);
    term.Paste(U"x\rPASTED TEXT\r\t\n");
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRow(term), GetParam().item) << term.Dump();
    EXPECT_EQ(term.Text(21, 1, 1), "A") << term.Dump();
    EXPECT_TRUE(term.Children().empty()) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(board.WorkFileExists("AREAFORG.SET"));
}

INSTANTIATE_TEST_SUITE_P(Items, PasteOnTheMenu,
                         ::testing::Values(MenuCase{"Group", 1}, MenuCase{"GlobalRecord", 3},
                                           MenuCase{"Shell", 6}),
                         [](const ::testing::TestParamInfo<MenuCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(Paste, IsTypedIntoAFieldWithoutItsControlKeys) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.SendRaw("\t\t\r", term.Pid());  // the form, menu item 3
    term.Press(VTERM_KEY_END);
    term.WaitForKeyWait();
    const int end = term.CursorCol();
    term.Paste(U"\tab\r\ncd\x7f\b\x01\x1b");
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(end, kOriginRow, 4), "abcd") << term.Dump();
    EXPECT_EQ(term.CursorRow(), kOriginRow) << term.Dump();
    EXPECT_EQ(term.CursorCol(), end + 4) << term.Dump();
    EXPECT_LT(end + 4, kOriginCol + kOriginWidth);
}

TEST(Paste, AnswersNoBox) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    ASSERT_TRUE(ReadMessageBox(term).Shown()) << term.Dump();
    term.Paste(U"x\r ");
    term.WaitForKeyWait();
    EXPECT_TRUE(ReadMessageBox(term).Shown()) << "the paste closed the box\n" << term.Dump();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_FALSE(ReadMessageBox(term).Shown()) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
