// The insert and remove dialogs through their keys: the window and its
// shadow over the menu, the fields and hints, the limits with their numbers,
// the new AREAS.IDX and its backup AREAS.BAK byte for byte, and the menu
// screen exactly as before once a dialog is left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using Entries = std::vector<std::uint16_t>;
constexpr int kInsertItem = 4, kRemoveItem = 5;
constexpr int kLeft = 21, kRight = 57, kBottom = 8, kValueCol = 51;

// A board whose working directory holds AREAS.DAT and the given index.
struct IndexBoard {
    explicit IndexBoard(const Entries& entries) {
        board.WriteWorkFile("AREAS.DAT", std::vector<std::uint8_t>(5 * 224, 0x5A));
        board.WriteWorkFile("AREAS.IDX", IndexBytes(entries));
    }
    Entries Index() const { return IndexEntries(board.ReadWorkFile("AREAS.IDX")); }
    Entries Backup() const { return IndexEntries(board.ReadWorkFile("AREAS.BAK")); }
    BoardFixture board;
};

// Selects the item and gives the screen as it stands before Enter.
Snapshot SelectItem(PtyHarness& term, int item) {
    for (int n = 1; n < item; ++n) term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    return TakeSnapshot(term, 80, 25);
}

char32_t At(const Snapshot& s, int col, int row) { return s.chars[static_cast<std::size_t>(row * 80 + col)]; }
int AttrAt(const Snapshot& s, int col, int row) { return s.attrs[static_cast<std::size_t>(row * 80 + col)]; }

// The dialog window from column 21 to 57, row `top` to row 8: its double
// frame in light cyan with the work-area title of the menu screen set into
// its bottom line, its shadow over the menu screen, and the menu screen
// untouched elsewhere (but for the prompt line).
void ExpectWindow(const PtyHarness& term, int top, const Snapshot& menu) {
    const std::string dump = term.Dump();
    for (int col = kLeft; col <= kRight; ++col) {
        for (int row = top; row <= kBottom; ++row) {
            const bool edge = col == kLeft || col == kRight || row == top || row == kBottom;
            const bool title = row == kBottom && col >= 23 && col <= 54;
            if (!edge || title) continue;
            char32_t expected = col == kLeft || col == kRight ? U'\u2551' : U'\u2550';
            if (row == top && col == kLeft) expected = U'\u2554';
            if (row == top && col == kRight) expected = U'\u2557';
            if (row == kBottom && col == kLeft) expected = U'\u255A';
            if (row == kBottom && col == kRight) expected = U'\u255D';
            EXPECT_EQ(term.Char(col, row), expected) << "(" << col << "," << row << ")\n" << dump;
            EXPECT_EQ(term.Attr(col, row), 0x0B) << "(" << col << "," << row << ")\n" << dump;
        }
    }
    // " <work-area title> " as the upper rule showed it at column 24.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(term.Char(23 + i, kBottom), At(menu, 24 + i, 7)) << "title cell " << i << "\n" << dump;
        EXPECT_EQ(term.Attr(23 + i, kBottom), 0x03) << "title cell " << i << "\n" << dump;
    }
    for (int row = 0; row < 24; ++row) {
        for (int col = 0; col < 80; ++col) {
            const bool window = col >= kLeft && col <= kRight && row >= top && row <= kBottom;
            const bool shadow = (col >= kRight + 1 && col <= kRight + 2 && row >= top + 1 && row <= kBottom + 1) ||
                                (row == kBottom + 1 && col >= kLeft + 2 && col <= kRight);
            if (window) continue;
            EXPECT_EQ(term.Char(col, row), At(menu, col, row)) << "(" << col << "," << row << ")\n" << dump;
            const int attr = shadow ? Shadowed(AttrAt(menu, col, row)) : AttrAt(menu, col, row);
            EXPECT_EQ(term.Attr(col, row), attr) << (shadow ? "shadow " : "") << "(" << col << "," << row << ")\n"
                                                 << dump;
        }
    }
}

// A label from column 23 in red, then white-on-black blanks up to the value
// column.
void ExpectLabel(const PtyHarness& term, int row) {
    const int end = LastNonBlank(term, row, kValueCol);
    ASSERT_GE(end, 23) << "a label on row " << row << "\n" << term.Dump();
    EXPECT_NE(term.Char(23, row), U' ') << term.Dump();
    for (int col = 23; col <= end; ++col) EXPECT_EQ(term.Attr(col, row), 0x04) << col << "\n" << term.Dump();
    for (int col : {22, end + 1, kValueCol - 1}) EXPECT_EQ(term.Attr(col, row), 0x0F) << col << "\n" << term.Dump();
}

// A value cell run: its text and its one colour.
void ExpectCells(const PtyHarness& term, int col, int row, const std::string& text, int attr) {
    EXPECT_EQ(term.Text(col, row, static_cast<int>(text.size())), text) << "(" << col << "," << row << ")\n"
                                                                        << term.Dump();
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        EXPECT_EQ(term.Attr(col + i, row), attr) << "(" << col + i << "," << row << ")\n" << term.Dump();
}

std::string TotalLine(int total) {
    std::string number = std::to_string(total);
    return "Last record will now be   : " + number + std::string(5 - number.size(), ' ');
}

std::string Prompt(const PtyHarness& term) { return Trimmed(term, 24, 79); }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A message box whose text ends as given; a key closes it. (Its beep is not
// counted: the terminal merges a beep into one still sounding.)
void ExpectMessage(PtyHarness& term, const std::string& ending) {
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_TRUE(box.problems.empty()) << box.problems.front() << "\n" << term.Dump();
    EXPECT_TRUE(EndsWith(box.text, ending)) << "'" << box.text << "' should end with '" << ending << "'";
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
}

TEST(InsertDialog, WindowFieldsAndTotalLineWithFiveEntries) {
    IndexBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kInsertItem);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();

    ExpectWindow(term, 4, menu);
    ExpectLabel(term, 5);
    ExpectLabel(term, 6);
    // The count field active (edited in blue on green over its 3 cells), the
    // position 6 in cyan padded to 5, the total line in blue.
    ExpectCells(term, kValueCol, 5, "1  ", 0x21);
    ExpectCells(term, kValueCol + 3, 5, "   ", 0x0F);
    ExpectCells(term, kValueCol, 6, "6    ", 0x03);
    ExpectCells(term, 23, 7, TotalLine(6), 0x01);
    for (int row = 5; row <= 7; ++row) {
        EXPECT_EQ(term.Attr(22, row), 0x0F) << term.Dump();
        EXPECT_EQ(term.Attr(56, row), 0x0F) << term.Dump();
    }
    EXPECT_EQ(term.CursorCol(), kValueCol);
    EXPECT_EQ(term.CursorRow(), 5);
    const std::string countHint = Prompt(term);
    EXPECT_FALSE(countHint.empty());
    EXPECT_EQ(term.Attr(0, 24), 0x07);

    // A count of 2 shows in the total line once the field is left; the
    // position's hint names the current position.
    ReplaceFieldText(term, 1, "2");
    term.Press(VTERM_KEY_TAB);
    term.WaitForKeyWait();
    ExpectCells(term, kValueCol, 5, "2  ", 0x03);
    ExpectCells(term, kValueCol, 6, "6    ", 0x21);
    ExpectCells(term, 23, 7, TotalLine(7), 0x01);
    EXPECT_NE(Prompt(term).find(" 6 "), std::string::npos) << Prompt(term);
    EXPECT_NE(Prompt(term), countHint);

    // F10 appends the two empty entries; the dialog stays on the position.
    EXPECT_EQ(term.Bells(), 0);
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    EXPECT_EQ(term.Bells(), 1) << "a beep before the completion box";
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{1, 2, 3, 4, 5, 0, 0}));
    EXPECT_EQ(b.Backup(), (Entries{1, 2, 3, 4, 5}));
    ExpectCells(term, 23, 7, TotalLine(9), 0x01);
    ExpectCells(term, kValueCol, 6, "6    ", 0x21);
    EXPECT_EQ(term.CursorRow(), 6);

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
}

// Three empty entries before entry 2, twice: the backup holds the index as
// it was before the second insertion.
TEST(InsertDialog, ThreeBeforeTheSecondEntryTwice) {
    IndexBoard b({7, 8, 9});
    const auto areaFile = b.board.ReadWorkFile("AREAS.DAT");
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kInsertItem);
    term.Press(VTERM_KEY_ENTER);
    ReplaceFieldText(term, 1, "3");
    term.Press(VTERM_KEY_TAB);
    ReplaceFieldText(term, 1, "2");
    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{7, 0, 0, 0, 8, 9}));
    EXPECT_EQ(b.Backup(), (Entries{7, 8, 9}));
    ExpectCells(term, 23, 7, TotalLine(9), 0x01);

    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{7, 0, 0, 0, 0, 0, 0, 8, 9}));
    EXPECT_EQ(b.Backup(), (Entries{7, 0, 0, 0, 8, 9}));
    EXPECT_EQ(b.board.ReadWorkFile("AREAS.DAT"), areaFile);

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
}

// Out of range: above the limit a beep, a message and the limit value;
// below 1 silently 1; Esc still checks the field it leaves, and inserts
// nothing.
TEST(InsertDialog, LimitsAndEscWithoutInserting) {
    IndexBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kInsertItem);
    term.Press(VTERM_KEY_ENTER);

    ReplaceFieldText(term, 1, "101");
    term.Press(VTERM_KEY_TAB);
    ExpectMessage(term, "");
    ExpectCells(term, kValueCol, 5, "100", 0x03);
    ExpectCells(term, 23, 7, TotalLine(105), 0x01);

    ReplaceFieldText(term, 1, "9");
    term.Press(VTERM_KEY_TAB);
    ExpectMessage(term, " 6");
    ExpectCells(term, kValueCol, 6, "6    ", 0x03);

    ReplaceFieldText(term, 3, "0");  // back on the count
    const int bells = term.Bells();
    term.Press(VTERM_KEY_TAB);
    term.WaitForKeyWait();
    EXPECT_FALSE(ReadMessageBox(term).Shown()) << term.Dump();
    EXPECT_EQ(term.Bells(), bells) << "no beep";
    ExpectCells(term, kValueCol, 5, "1  ", 0x03);
    ExpectCells(term, 23, 7, TotalLine(6), 0x01);

    ReplaceFieldText(term, 1, "70");
    term.Press(VTERM_KEY_ESCAPE);
    ExpectMessage(term, " 6");
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_EQ(b.Index(), (Entries{1, 2, 3, 4, 5}));
    EXPECT_FALSE(b.board.WorkFileExists("AREAS.BAK"));
}

TEST(RemoveDialog, WindowAndTwoFromTheSecondEntry) {
    IndexBoard b({7, 8, 9, 10});
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kRemoveItem);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();

    // One row shorter than the insert dialog, and no total line.
    ExpectWindow(term, 5, menu);
    ExpectLabel(term, 6);
    ExpectLabel(term, 7);
    ExpectCells(term, kValueCol, 6, "1  ", 0x21);
    ExpectCells(term, kValueCol, 7, "1    ", 0x03);
    EXPECT_EQ(term.CursorCol(), kValueCol);
    EXPECT_EQ(term.CursorRow(), 6);
    // The count's hint names its limit: the 4 entries from position 1 on.
    EXPECT_TRUE(EndsWith(Prompt(term), " 4")) << Prompt(term);

    ReplaceFieldText(term, 1, "2");
    term.Press(VTERM_KEY_TAB);
    term.WaitForKeyWait();
    ExpectCells(term, kValueCol, 6, "2  ", 0x03);
    ExpectCells(term, kValueCol, 7, "1    ", 0x21);
    // The position's hint: with 2 to remove, 3 is the highest first entry.
    EXPECT_TRUE(EndsWith(Prompt(term), " 3")) << Prompt(term);

    ReplaceFieldText(term, 1, "2");
    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{7, 10}));
    EXPECT_EQ(b.Backup(), (Entries{7, 8, 9, 10}));
    ExpectCells(term, kValueCol, 7, "2    ", 0x21);

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
}

// A count above the entries left: the limit 5 named; F10 then empties the
// index, and the dialog closes after its message.
TEST(RemoveDialog, CountAboveTheLimitThenEmptyingClosesTheDialog) {
    IndexBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kRemoveItem);
    term.Press(VTERM_KEY_ENTER);
    ReplaceFieldText(term, 1, "9");
    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, " 5");  // the limit
    ExpectMessage(term, "");    // the removal
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_TRUE(b.board.ReadWorkFile("AREAS.IDX").empty());
    EXPECT_EQ(b.Backup(), (Entries{1, 2, 3, 4, 5}));
}

// A position above the highest that leaves the count to remove: the limit
// 4 named and taken; after removing the last two entries the position is
// beyond the end and goes back to 1.
TEST(RemoveDialog, PositionAboveTheLimitAndBackToOneAfterTheEnd) {
    IndexBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    SelectItem(term, kRemoveItem);
    term.Press(VTERM_KEY_ENTER);
    ReplaceFieldText(term, 1, "2");
    term.Press(VTERM_KEY_TAB);
    ReplaceFieldText(term, 1, "5");
    term.Press(VTERM_KEY_TAB);
    ExpectMessage(term, " 4");
    ExpectCells(term, kValueCol, 7, "4    ", 0x03);
    // Back on the count, whose hint now counts from position 4.
    EXPECT_TRUE(EndsWith(Prompt(term), " 2")) << Prompt(term);
    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{1, 2, 3}));
    ExpectCells(term, kValueCol, 7, "1    ", 0x03);
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_EQ(b.Index(), (Entries{1, 2, 3}));
}

// A count that exceeds what a removal leaves (5 entries, 3 from position
// 3): the hint that follows names a limit within the 2 entries left, never
// one worked out from a count above them, and the count shown fits too.
TEST(RemoveDialog, CountAboveWhatTheRemovalLeaves) {
    IndexBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    SelectItem(term, kRemoveItem);
    term.Press(VTERM_KEY_ENTER);
    ReplaceFieldText(term, 1, "3");
    term.Press(VTERM_KEY_TAB);
    ReplaceFieldText(term, 1, "3");
    term.Press(PtyHarness::FunctionKey(10));
    ExpectMessage(term, "");
    EXPECT_EQ(b.Index(), (Entries{1, 2}));
    const std::string hint = Prompt(term);
    const long limit = std::stol(hint.substr(hint.rfind(' ') + 1));
    EXPECT_GE(limit, 1) << hint;
    EXPECT_LE(limit, 2) << hint;
    const long count = std::stol(term.Text(kValueCol, 6, 3));
    EXPECT_GE(count, 1) << term.Dump();
    EXPECT_LE(count, 2) << term.Dump();
    ExpectCells(term, kValueCol, 7, "1    ", 0x21);
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_EQ(b.Index(), (Entries{1, 2}));
}

// An empty index: a beep and the message over the menu, no window; after
// the key the menu as before and nothing written.
TEST(RemoveDialog, EmptyIndexShowsItsMessageAndNoWindow) {
    IndexBoard b({});
    PtyHarness term(b.board.Options());
    const Snapshot menu = SelectItem(term, kRemoveItem);
    const int bells = term.Bells();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_TRUE(box.problems.empty()) << box.problems.front() << "\n" << term.Dump();
    EXPECT_EQ(term.Bells(), bells + 1);
    for (int row = 4; row <= 9; ++row) {
        for (int col = kLeft; col <= kRight + 2; ++col) {
            EXPECT_EQ(term.Char(col, row), At(menu, col, row)) << "(" << col << "," << row << ")\n" << term.Dump();
            EXPECT_EQ(term.Attr(col, row), AttrAt(menu, col, row)) << "(" << col << "," << row << ")";
        }
    }
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_TRUE(b.board.ReadWorkFile("AREAS.IDX").empty());
    EXPECT_FALSE(b.board.WorkFileExists("AREAS.BAK"));
}

}  // namespace
}  // namespace af::e2e
