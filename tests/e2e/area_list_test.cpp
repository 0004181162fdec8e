// The area list through its keys in a real terminal: its cells as glyphs
// and colours (file texts through the code page), the marks it shows when
// an index dialog opens it, a full board, and the screen exactly as it was
// once Esc leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area_records.h"
#include "board_fixture.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using Entries = std::vector<std::uint16_t>;
using testing::TestArea;
constexpr int kInsertItem = 4, kRemoveItem = 5;

// Five areas at five positions, the first and the last on the same base.
struct ListBoard {
    explicit ListBoard(const Entries& entries = {1, 0, 4, 2, 3}) {
        board.WriteWorkFile("AREAS.DAT", testing::AreaRecordBytes({
                                             {"Caf\x82 \x01 Chat", "C:\\JAM\\CAFE", 2, 3},
                                             {"Local C Programming", "C:\\JAM\\LOCAL\\C_PROG", 0, 12},
                                             {"Again", "c:\\jam\\cafe", 1, 7},
                                         }));
        board.WriteWorkFile("AREAS.IDX", IndexBytes(entries));
    }
    Entries Index() const { return IndexEntries(board.ReadWorkFile("AREAS.IDX")); }
    BoardFixture board;
};

void PressF2(PtyHarness& term) {
    term.Press(PtyHarness::FunctionKey(2));
    term.WaitForKeyWait();
}

// The text set into a frame line from column 2, up to the line's glyph.
std::string SetInto(const PtyHarness& term, int row, char32_t line) {
    int end = 2;
    while (end < 79 && term.Char(end, row) != line) ++end;
    return term.Text(2, row, end - 2);
}

void ExpectAttrs(const PtyHarness& term, int col, int row, int count, int attr) {
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(term.Attr(col + i, row), attr) << "(" << col + i << "," << row << ")\n" << term.Dump();
}

struct Screen {
    Snapshot cells;
    int cursorCol, cursorRow;
    bool cursorVisible;
    bool operator==(const Screen&) const = default;
};

Screen ScreenOf(const PtyHarness& term) {
    return {TakeSnapshot(term, 80, 25), term.CursorCol(), term.CursorRow(), term.CursorVisible()};
}

// The first `rows` rows of a snapshot.
Snapshot Rows(Snapshot s, int rows) {
    s.chars.resize(static_cast<std::size_t>(rows) * 80);
    s.attrs.resize(static_cast<std::size_t>(rows) * 80);
    return s;
}

TEST(AreaList, FromTheMainMenuItsCellsAndTheScreenGivenBack) {
    ListBoard b;
    PtyHarness term(b.board.Options());
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    const Screen menu = ScreenOf(term);
    PressF2(term);
    const std::string dump = term.Dump();

    // The frame in light cyan: double lines above and below, single ones at
    // the sides and across above the details.
    EXPECT_EQ(term.Char(0, 0), U'\u2552') << dump;
    EXPECT_EQ(term.Char(20, 0), U'\u2550') << dump;
    EXPECT_EQ(term.Char(79, 0), U'\u2555') << dump;
    EXPECT_EQ(term.Char(0, 10), U'\u2502') << dump;
    EXPECT_EQ(term.Char(79, 10), U'\u2502') << dump;
    EXPECT_EQ(term.Char(0, 20), U'\u251C') << dump;
    EXPECT_EQ(term.Char(79, 20), U'\u2524') << dump;
    EXPECT_EQ(term.Char(0, 23), U'\u2558') << dump;
    EXPECT_EQ(term.Char(79, 23), U'\u255B') << dump;
    for (int col : {0, 79}) ExpectAttrs(term, col, 0, 1, 0x0B);
    EXPECT_EQ(term.Text(2, 0, 11), " Area list ") << dump;
    EXPECT_EQ(term.Attr(2, 0), 0x1B);
    ExpectAttrs(term, 3, 0, 10, 0x1E);
    EXPECT_EQ(SetInto(term, 0, U'\u2550').size(), 11u) << "the totals stand to the right";
    EXPECT_TRUE(ScreenContains(term, " 5 positions in AREAS.IDX, 3 records in AREAS.DAT ")) << dump;
    EXPECT_EQ(Trimmed(term, 1, 79),
              "\u2502  Pos.  Rec.  Name                   JAMbase                  Type      Group");
    ExpectAttrs(term, 1, 1, 77, 0x0E);

    // One line per position, the first current. The name's bytes 82h and 01h
    // are code page 437 glyphs.
    EXPECT_EQ(Trimmed(term, 2, 79),
              "\u2502     1     1= Caf\u00E9 \u263A Chat            C:\\JAM\\CAFE              Echomail      3");
    ExpectAttrs(term, 1, 2, 78, 0x21);
    EXPECT_EQ(Trimmed(term, 3, 79), "\u2502     2 empty");
    ExpectAttrs(term, 1, 3, 78, 0x03);
    EXPECT_EQ(Trimmed(term, 4, 79), "\u2502     3     4!");
    EXPECT_EQ(term.Attr(13, 4), 0x0C);
    EXPECT_EQ(Trimmed(term, 5, 79),
              "\u2502     4     2  Local C Programming    C:\\JAM\\LOCAL\\C_PROG      Local        12");
    EXPECT_EQ(Trimmed(term, 6, 79),
              "\u2502     5     3= Again                  c:\\jam\\cafe              Netmail       7");
    EXPECT_EQ(term.Attr(13, 6), 0x0C);
    for (int row = 7; row <= 19; ++row) EXPECT_EQ(Trimmed(term, row, 79), "\u2502") << row;

    // The current area in full, its flag in words, the keys on the help line.
    EXPECT_EQ(Trimmed(term, 21, 79), "\u2502 Name     Caf\u00E9 \u263A Chat");
    EXPECT_EQ(Trimmed(term, 22, 79), "\u2502 JAMbase  C:\\JAM\\CAFE");
    EXPECT_EQ(term.Attr(2, 21), 0x07);
    EXPECT_EQ(term.Attr(11, 21), 0x03);
    EXPECT_EQ(SetInto(term, 23, U'\u2550'), " Same JAMbase as the area at position 5 ");
    ExpectAttrs(term, 2, 23, 40, 0x0C);
    EXPECT_EQ(Trimmed(term, 24), "/ find  N next  F flagged  E empty  type a position  Enter edit  Esc leave");
    EXPECT_FALSE(term.CursorVisible());

    // Down: the current line, the details and the note follow.
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    ExpectAttrs(term, 1, 2, 12, 0x03);
    EXPECT_EQ(term.Attr(13, 2), 0x0C);
    ExpectAttrs(term, 1, 3, 78, 0x21);
    EXPECT_EQ(Trimmed(term, 21, 79), "\u2502 Name");
    EXPECT_EQ(SetInto(term, 23, U'\u2550'), "");
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    EXPECT_EQ(SetInto(term, 23, U'\u2550'), " Names record 4, but AREAS.DAT ends at record 3 ");

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenOf(term) == menu) << term.Dump();
    // The menu goes on as before.
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

// Selects the dialog's item, opens it and types the count and the position.
void OpenDialogWith(PtyHarness& term, int item, const std::string& count, int positionLength,
                    const std::string& position) {
    for (int n = 1; n < item; ++n) term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    ReplaceFieldText(term, 1, count);
    term.Press(VTERM_KEY_TAB);
    ReplaceFieldText(term, positionLength, position);
    term.WaitForKeyWait();
}

TEST(AreaList, FromTheInsertDialogTheAreasThatMoveDown) {
    ListBoard b({1, 2, 3, 4, 5});
    PtyHarness term(b.board.Options());
    OpenDialogWith(term, kInsertItem, "2", 1, "3");
    const Snapshot dialog = TakeSnapshot(term, 80, 25);
    PressF2(term);
    const std::string dump = term.Dump();

    // Position 3 is current; from it on every area moves down by 2.
    ExpectAttrs(term, 1, 4, 78, 0x21);
    EXPECT_EQ(term.Text(1, 4, 6), "\u2193    3") << dump;
    for (int row : {2, 3}) EXPECT_EQ(term.Char(1, row), U' ') << row << "\n" << dump;
    for (int row : {5, 6}) {
        EXPECT_EQ(term.Char(1, row), U'\u2193') << row << "\n" << dump;
        EXPECT_EQ(term.Attr(1, row), 0x0E) << row;
        EXPECT_EQ(term.Attr(2, row), 0x03) << row;
    }
    EXPECT_EQ(SetInto(term, 20, U'\u2500'), " F10 puts 2 empty positions before 3: 3 to 5 move down by 2 ");
    ExpectAttrs(term, 2, 20, 10, 0x0E);

    // Esc: the dialog as it was, on its position field (whose hint now names
    // the position typed); F10 does what was shown.
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(Rows(TakeSnapshot(term, 80, 25), 24) == Rows(dialog, 24)) << term.Dump();
    EXPECT_EQ(term.CursorRow(), 6);
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(b.Index(), (Entries{1, 2, 0, 0, 3, 4, 5}));
}

TEST(AreaList, FromTheRemoveDialogThePositionsThatGoAndThoseThatMoveUp) {
    ListBoard b({1, 2, 3, 1, 2});
    PtyHarness term(b.board.Options());
    OpenDialogWith(term, kRemoveItem, "2", 1, "2");
    const Snapshot dialog = TakeSnapshot(term, 80, 25);
    PressF2(term);
    const std::string dump = term.Dump();

    ExpectAttrs(term, 1, 3, 78, 0x21);
    EXPECT_EQ(term.Char(1, 3), U'\u25A0') << dump;
    EXPECT_EQ(term.Char(1, 4), U'\u25A0') << dump;
    ExpectAttrs(term, 1, 4, 78, 0x0C);
    for (int row : {5, 6}) {
        EXPECT_EQ(term.Char(1, row), U'\u2191') << row << "\n" << dump;
        EXPECT_EQ(term.Attr(1, row), 0x0E) << row;
    }
    EXPECT_EQ(term.Char(1, 2), U' ') << dump;
    EXPECT_EQ(SetInto(term, 20, U'\u2500'), " F10 removes positions 2 to 3: 4 to 5 move up by 2 ");

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(Rows(TakeSnapshot(term, 80, 25), 24) == Rows(dialog, 24)) << term.Dump();
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(b.Index(), (Entries{1, 1, 2}));

    // The dialog goes on; F2 from its count field shows the board as it is now.
    term.Press(VTERM_KEY_TAB);
    PressF2(term);
    EXPECT_EQ(Trimmed(term, 5, 79), "\u2502") << term.Dump();
    EXPECT_TRUE(ScreenContains(term, " 3 positions in AREAS.IDX, 3 records in AREAS.DAT ")) << term.Dump();
}

TEST(AreaList, AFullBoardOpensAndATypedPositionComesToTheTop) {
    BoardFixture board;
    board.TakeAreaFilesFrom(Makeboard{{"--area-file", "65535", "--index", "65535"}});
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    const Screen menu = ScreenOf(term);
    PressF2(term);
    EXPECT_TRUE(ScreenContains(term, " 65535 positions in AREAS.IDX, 65535 records in AREAS.DAT ")) << term.Dump();
    EXPECT_EQ(term.Text(1, 2, 6), "     1");

    for (char32_t c : {U'4', U'0', U'0', U'0', U'0'}) term.Type(c);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(1, 2, 6), " 40000") << term.Dump();
    ExpectAttrs(term, 1, 2, 78, 0x21);
    EXPECT_EQ(Trimmed(term, 24),
              "Go to position 40000 - Enter or a move ends it, Backspace takes a digit back.");

    term.Press(VTERM_KEY_END);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(1, 19, 6), " 65535") << term.Dump();
    ExpectAttrs(term, 1, 19, 78, 0x21);
    EXPECT_EQ(term.Text(1, 2, 6), " 65518") << term.Dump();
    term.Press(VTERM_KEY_PAGEUP);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(1, 19, 6), " 65517") << term.Dump();
    ExpectAttrs(term, 1, 19, 78, 0x21);

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenOf(term) == menu) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
