// The main menu on a board written by makeboard: the selection wraps at both
// ends, Enter changes the group letter and the name source in place, the
// function keys act from any item, and Esc ends the program from any item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "board_writer.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

constexpr int kValueCol = 21;

// Every group named, as makeboard names them.
Makeboard AllGroupsNamed() { return {{"--groups", "26", "--areas", "0"}}; }

std::string GroupName(int group) { return board_writer::names::kGroups[static_cast<std::size_t>(group)].name; }

std::string GroupText(int group) {
    return std::string(1, static_cast<char>('A' + group)) + " - " + GroupName(group);
}

// The rows whose value column shows the selected colour.
std::vector<int> SelectedRows(const PtyHarness& term) {
    std::vector<int> rows;
    for (int row = 1; row <= 6; ++row) {
        if (term.Attr(kValueCol, row) == 0x21) rows.push_back(row);
    }
    return rows;
}

// How many cells from column 21 of a row show the selected colour.
int SelectedWidth(const PtyHarness& term, int row) {
    int width = 0;
    while (kValueCol + width < term.Cols() && term.Attr(kValueCol + width, row) == 0x21) ++width;
    return width;
}

// The menu row in its normal form: item 1 its 40-column text, item 2 its
// 7-column text, items 3 to 6 nothing, all cyan on black.
void ExpectNormalForm(const PtyHarness& term, int row, const std::string& item1Text) {
    const int width = row == 1 ? 40 : 7;
    for (int col = kValueCol; col < kValueCol + width; ++col)
        EXPECT_EQ(term.Attr(col, row), 0x03) << "(" << col << "," << row << ")\n" << term.Dump();
    if (row == 1) {
        EXPECT_EQ(term.Text(kValueCol, 1, 40), item1Text + std::string(40 - item1Text.size(), ' ')) << term.Dump();
    } else if (row >= 3) {
        EXPECT_EQ(term.Text(kValueCol, row, 7), "       ") << "row " << row << "\n" << term.Dump();
    }
}

struct WalkCase {
    const char* name;
    VTermKey key;
    VTermModifier mod;
    int step;  // +1 or -1 per key
};

class MenuWalk : public ::testing::TestWithParam<WalkCase> {};

// Seven keys in one direction visit all six items and come back to item 1;
// the item left behind goes back to its normal form each time.
TEST_P(MenuWalk, VisitsEveryItemAndWraps) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    int item = 1;
    for (int n = 0; n < 7; ++n) {
        term.Press(GetParam().key, GetParam().mod);
        const int left = item;
        item = (item - 1 + GetParam().step + 6) % 6 + 1;
        term.WaitForKeyWait();
        EXPECT_EQ(SelectedRows(term), std::vector<int>{item}) << "after key " << n + 1 << "\n" << term.Dump();
        ExpectNormalForm(term, left, GroupText(0));
    }
    EXPECT_EQ(item, GetParam().step > 0 ? 2 : 6);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuWalk,
                         ::testing::Values(WalkCase{"Down", VTERM_KEY_DOWN, VTERM_MOD_NONE, 1},
                                           WalkCase{"Tab", VTERM_KEY_TAB, VTERM_MOD_NONE, 1},
                                           WalkCase{"Up", VTERM_KEY_UP, VTERM_MOD_NONE, -1},
                                           WalkCase{"ShiftTab", VTERM_KEY_TAB, VTERM_MOD_SHIFT, -1}),
                         [](const ::testing::TestParamInfo<WalkCase>& p) { return std::string(p.param.name); });

// Only item 2 shows its value when the menu starts, besides the selected
// item 1.
TEST(MainMenu, AtTheStartItemOneIsSelectedAndItemTwoShowsItsValue) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRows(term), std::vector<int>{1}) << term.Dump();
    EXPECT_EQ(term.Text(kValueCol, 1, static_cast<int>(GroupText(0).size())), GroupText(0)) << term.Dump();
    EXPECT_EQ(SelectedWidth(term, 1), static_cast<int>(GroupText(0).size())) << term.Dump();
    EXPECT_NE(term.Char(kValueCol, 2), U' ') << term.Dump();
    ExpectNormalForm(term, 2, "");
    for (int row = 3; row <= 6; ++row)
        EXPECT_LT(LastNonBlank(term, row), kValueCol) << "row " << row << "\n" << term.Dump();
}

// Enter on item 1 walks the letters A to Z with the board's group names (the
// blanks makeboard puts behind some names are not shown), and after Z comes
// A; the item stays selected, and a shorter name leaves nothing of a longer
// one behind it.
TEST(MainMenu, EnterOnItemOneStepsThroughTheGroupsAndWrapsFromZToA) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    for (int n = 1; n <= 26; ++n) {
        term.Press(VTERM_KEY_ENTER);
        term.WaitForKeyWait();
        const int group = n % 26;
        const std::string text = GroupText(group);
        ASSERT_EQ(term.Text(kValueCol, 1, static_cast<int>(text.size())), text) << "Enter " << n << "\n" << term.Dump();
        EXPECT_EQ(SelectedWidth(term, 1), static_cast<int>(text.size())) << "Enter " << n << "\n" << term.Dump();
        EXPECT_EQ(LastNonBlank(term, 1), kValueCol + static_cast<int>(text.size()) - 1) << term.Dump();
        EXPECT_EQ(SelectedRows(term), std::vector<int>{1}) << term.Dump();
    }
    // Left, the item shows the letter's text padded to 40 columns.
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    ExpectNormalForm(term, 1, GroupText(0));
}

// Groups without a name: with no group-name block the letter and " - "
// stand alone; with the block, an unnamed group shows the 11-character
// placeholder.
TEST(MainMenu, UnnamedGroups) {
    {
        BoardFixture board(Makeboard{{"--no-group-block", "--areas", "0"}});
        PtyHarness term(board.Options());
        term.WaitForKeyWait();
        EXPECT_EQ(term.Text(kValueCol, 1, 4), "A - ") << term.Dump();
        EXPECT_EQ(SelectedWidth(term, 1), 4) << term.Dump();
        term.Press(VTERM_KEY_ENTER);
        term.WaitForKeyWait();
        EXPECT_EQ(term.Text(kValueCol, 1, 4), "B - ") << term.Dump();
        EXPECT_EQ(SelectedWidth(term, 1), 4) << term.Dump();
    }
    {
        BoardFixture board(Makeboard{{"--groups", "6", "--areas", "0"}});
        PtyHarness term(board.Options());
        for (int n = 0; n < 6; ++n) term.Press(VTERM_KEY_ENTER);
        term.WaitForKeyWait();
        EXPECT_EQ(term.Text(kValueCol, 1, 4), "G - ") << term.Dump();
        EXPECT_EQ(SelectedWidth(term, 1), 4 + 11) << term.Dump();
        EXPECT_NE(LastNonBlank(term, 1), -1);
        EXPECT_GT(LastNonBlank(term, 1), kValueCol + 4) << term.Dump();
    }
}

// Enter on item 2 switches between the 4- and the 7-character text; the
// shorter one leaves nothing of the longer one behind it.
TEST(MainMenu, EnterOnItemTwoTogglesTheNameSource) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    const std::string first = term.Text(kValueCol, 2, 4);
    EXPECT_EQ(SelectedWidth(term, 2), 4) << term.Dump();
    EXPECT_EQ(term.Text(kValueCol + 4, 2, 3), "   ") << term.Dump();

    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRows(term), std::vector<int>{2}) << term.Dump();
    EXPECT_EQ(SelectedWidth(term, 2), 7) << term.Dump();
    const std::string second = term.Text(kValueCol, 2, 7);
    EXPECT_NE(second.substr(0, 4), first) << term.Dump();
    EXPECT_NE(term.Char(kValueCol + 6, 2), U' ') << term.Dump();

    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(kValueCol, 2, 7), first + "   ") << term.Dump();
    EXPECT_EQ(SelectedWidth(term, 2), 4) << term.Dump();

    // The second text in its normal form, padded to 7 columns in cyan.
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_UP);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(kValueCol, 2, 7), second) << term.Dump();
    ExpectNormalForm(term, 2, "");
}

// One line of an information page: its column, its row and its colour.
struct PageLine {
    int col, row, attr;
};

// Every line of the page stands where it belongs, in its colour, and the
// rest of the work area (rows 8 to 22) is blank.
void ExpectPage(const PtyHarness& term, const std::vector<PageLine>& lines, const char* page) {
    for (int row = 8; row <= 22; ++row) {
        for (int col = 0; col < 80; ++col) {
            const PageLine* owner = nullptr;
            for (const PageLine& line : lines) {
                if (line.row == row && line.col <= col && (owner == nullptr || line.col > owner->col)) owner = &line;
            }
            if (term.Char(col, row) == U' ') continue;
            ASSERT_NE(owner, nullptr) << page << ": stray character at (" << col << "," << row << ")\n" << term.Dump();
            EXPECT_EQ(term.Attr(col, row), owner->attr)
                << page << ": (" << col << "," << row << ")\n" << term.Dump();
        }
    }
    for (const PageLine& line : lines) {
        const int end = [&] {
            int next = 80;
            for (const PageLine& other : lines) {
                if (other.row == line.row && other.col > line.col && other.col < next) next = other.col;
            }
            return next;
        }();
        bool any = false;
        for (int col = line.col; col < end; ++col) any = any || term.Char(col, line.row) != U' ';
        EXPECT_TRUE(any) << page << ": nothing at (" << line.col << "," << line.row << ")\n" << term.Dump();
    }
}

const std::vector<PageLine> kPage1 = {
    {0, 9, 0x07},  {0, 10, 0x07}, {0, 11, 0x07}, {0, 13, 0x07}, {0, 14, 0x07}, {0, 15, 0x07},
    {0, 16, 0x07}, {0, 17, 0x07}, {0, 18, 0x07}, {0, 19, 0x07}, {0, 20, 0x07}, {16, 21, 0x04},
};
const std::vector<PageLine> kPage2 = {
    {0, 9, 0x07},  {0, 10, 0x07}, {0, 11, 0x07},  {0, 12, 0x07},  {0, 13, 0x07},  {0, 14, 0x07}, {0, 16, 0x07},
    {0, 17, 0x07}, {51, 17, 0x0F}, {51, 18, 0x0F}, {51, 19, 0x0F}, {51, 20, 0x0F}, {51, 21, 0x0F}, {8, 20, 0x0E},
    {8, 21, 0x0E}, {4, 22, 0x07},
};

// F3 and F1 paint their pages from whichever item is selected, which stays
// selected; the first page is there from the start.
TEST(MainMenu, InformationPagesFromAnyItem) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    ExpectPage(term, kPage1, "page 1 at the start");
    for (int n = 0; n < 3; ++n) term.Press(VTERM_KEY_DOWN);
    term.Press(PtyHarness::FunctionKey(3));
    term.WaitForKeyWait();
    ExpectPage(term, kPage2, "page 2");
    EXPECT_EQ(SelectedRows(term), std::vector<int>{4}) << term.Dump();
    term.Press(VTERM_KEY_DOWN);
    term.Press(PtyHarness::FunctionKey(1));
    term.WaitForKeyWait();
    ExpectPage(term, kPage1, "page 1 after F1");
    EXPECT_EQ(SelectedRows(term), std::vector<int>{5}) << term.Dump();
}

// F5, F6 and F8 end the menu's field but have no use there: the screen
// stays as it was, whichever kind of item is selected. (The first of them
// on item 1 at the start paints the padding of its normal form, which
// nothing had painted before.)
TEST(MainMenu, UnusedFunctionKeysChangeNothing) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    for (int downs : {0, 1, 3}) {
        for (int n = 0; n < downs; ++n) term.Press(VTERM_KEY_DOWN);
        term.Press(PtyHarness::FunctionKey(8));
        term.WaitForKeyWait();
        const Snapshot before = TakeSnapshot(term, 80, 25);
        for (int f : {5, 6, 8}) {
            term.Press(PtyHarness::FunctionKey(f));
            term.WaitForKeyWait();
            EXPECT_TRUE(TakeSnapshot(term, 80, 25) == before) << "F" << f << "\n" << term.Dump();
        }
    }
}

class EscFromItem : public ::testing::TestWithParam<int> {};

// Esc on any item ends the program with the closing screen and exit code 0.
TEST_P(EscFromItem, EndsWithTheClosingScreen) {
    BoardFixture board(AllGroupsNamed());
    PtyHarness term(board.Options());
    for (int n = 1; n < GetParam(); ++n) term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    const std::string title = Trimmed(term, 0);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(Trimmed(term, 0, 67), title) << term.Dump();
    EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
    EXPECT_EQ(term.Attr(0, 4), 0x0C) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
    for (int row = 7; row < 25; ++row) EXPECT_EQ(LastNonBlank(term, row), -1) << "row " << row << "\n" << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Items, EscFromItem, ::testing::Values(2, 3, 4, 5, 6));

}  // namespace
}  // namespace af::e2e
