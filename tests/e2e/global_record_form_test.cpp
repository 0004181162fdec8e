// The Global Record form from the menu: its screen, a value typed and
// stored, the field cycle wrapping both ways, and AREAFORG.SET as the form
// leaves it, byte for byte; the menu screen exactly as before afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "board_writer.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using testing::Bytes;
constexpr int kFormItem = 3;

Snapshot SelectForm(PtyHarness& term) {
    for (int n = 1; n < kFormItem; ++n) term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    return TakeSnapshot(term, 80, 25);
}

void ExpectCells(const PtyHarness& term, int col, int row, const std::string& text, int attr) {
    EXPECT_EQ(term.Text(col, row, static_cast<int>(text.size())), text) << "(" << col << "," << row << ")\n"
                                                                        << term.Dump();
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        EXPECT_EQ(term.Attr(col + i, row), attr) << "(" << col + i << "," << row << ")\n" << term.Dump();
}

void ExpectGlyph(const PtyHarness& term, int col, int row, char32_t glyph, int attr) {
    EXPECT_EQ(term.Char(col, row), glyph) << "(" << col << "," << row << ")\n" << term.Dump();
    EXPECT_EQ(term.Attr(col, row), attr) << "(" << col << "," << row << ")\n" << term.Dump();
}

// How many cells from (col, row) on show the colour.
int RunOf(const PtyHarness& term, int col, int row, int attr) {
    int n = 0;
    while (col + n < term.Cols() && term.Attr(col + n, row) == attr) ++n;
    return n;
}

TEST(GlobalRecordForm, ScreenReadSecurityTypedAndStored) {
    BoardFixture board;
    PtyHarness term(board.Options());
    const Snapshot menu = SelectForm(term);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();

    // The frame: double lines across, single down, light cyan; the title in
    // yellow on blue behind a blank on blue.
    ExpectGlyph(term, 0, 0, U'\u2552', 0x0B);
    for (int col = 1; col <= 63; ++col) EXPECT_EQ(term.Char(col, 0), U'\u2550') << col;
    ExpectCells(term, 64, 0, " ", 0x1B);
    ExpectCells(term, 65, 0, "Global Record ", 0x1E);
    ExpectGlyph(term, 79, 0, U'\u2555', 0x0B);
    for (int row = 1; row <= 22; ++row) {
        ExpectGlyph(term, 0, row, U'\u2502', 0x0B);
        ExpectGlyph(term, 79, row, U'\u2502', 0x0B);
    }
    ExpectGlyph(term, 0, 23, U'\u2558', 0x0B);
    ExpectGlyph(term, 40, 23, U'\u2550', 0x0B);
    ExpectGlyph(term, 79, 23, U'\u255B', 0x0B);
    // Labels in light grey, the three markers in blue.
    ExpectCells(term, 2, 2, "Name", 0x07);
    ExpectCells(term, 2, 5, "Read security", 0x07);
    ExpectCells(term, 25, 7, "Users", 0x07);
    ExpectCells(term, 53, 9, "NetReply", 0x07);
    ExpectCells(term, 2, 17, "Sysop security", 0x07);
    ExpectCells(term, 9, 2, "<Changed by Zemko>", 0x01);
    for (int row : {19, 20}) ExpectCells(term, 35, row, "<Changed by Zemko>", 0x01);
    // The defaults in cyan; the origin line, field 1, highlighted.
    ExpectCells(term, 16, 5, "0    ", 0x03);
    ExpectCells(term, 9, 6, "--------", 0x03);
    ExpectCells(term, 35, 7, "Real names only", 0x03);
    ExpectCells(term, 63, 5, "0    ", 0x03);
    // Edited in place over its 60 columns, all in the highlight.
    EXPECT_EQ(RunOf(term, 9, 3, 0x21), 60) << term.Dump();
    const std::string origin = term.Text(9, 3, LastNonBlank(term, 3, 69) - 8);
    ASSERT_FALSE(origin.empty()) << term.Dump();
    EXPECT_EQ(term.CursorCol(), 9);
    EXPECT_EQ(term.CursorRow(), 3);
    EXPECT_FALSE(Trimmed(term, 24).empty()) << "the origin line's help\n" << term.Dump();

    // To read security: the origin back in cyan over its 60 columns.
    term.Press(VTERM_KEY_TAB);
    term.WaitForKeyWait();
    ExpectCells(term, 9, 3, origin + std::string(60 - origin.size(), ' '), 0x03);
    ExpectCells(term, 16, 5, "0    ", 0x21);
    ReplaceFieldText(term, 1, "4660");
    term.Press(VTERM_KEY_TAB);
    term.WaitForKeyWait();
    ExpectCells(term, 16, 5, "4660 ", 0x03);
    EXPECT_EQ(term.Attr(9, 6), 0x21) << "the read A flag is current\n" << term.Dump();

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();

    // The defaults with read security 4660 (0x1234), and the origin line
    // shown on the form.
    const Bytes settings = board.ReadWorkFile("AREAFORG.SET");
    ASSERT_EQ(settings.size(), 224u);
    Bytes expected(224, 0);
    expected[47] = 0x80;
    expected[52] = 0x34;
    expected[53] = 0x12;
    expected[82] = static_cast<std::uint8_t>(origin.size());
    for (std::size_t i = 0; i < origin.size(); ++i) expected[83 + i] = static_cast<std::uint8_t>(origin[i]);
    for (std::size_t at = 0; at < 224; ++at) EXPECT_EQ(settings[at], expected[at]) << "offset " << at;
}

// Up on the first field goes to the last (NetReply, at an odd offset of the
// record), Esc there stores what was typed; the form opens on field 1 again.
TEST(GlobalRecordForm, WrapsToTheLastFieldAndEscStoresWhatWasTyped) {
    BoardFixture board;
    PtyHarness term(board.Options());
    const Snapshot menu = SelectForm(term);
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_UP);
    term.WaitForKeyWait();
    ExpectCells(term, 63, 9, "0    ", 0x21);
    EXPECT_EQ(term.CursorCol(), 63);
    EXPECT_EQ(term.CursorRow(), 9);
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Attr(9, 3), 0x21) << "Down on the last field: the first\n" << term.Dump();
    term.Press(VTERM_KEY_UP);
    ReplaceFieldText(term, 1, "513");
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    Bytes settings = board.ReadWorkFile("AREAFORG.SET");
    ASSERT_EQ(settings.size(), 224u);
    EXPECT_EQ(settings[215], 0x01);
    EXPECT_EQ(settings[216], 0x02);

    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Attr(9, 3), 0x21) << term.Dump();
    ExpectCells(term, 63, 9, "513  ", 0x03);
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_EQ(board.ReadWorkFile("AREAFORG.SET"), settings) << "left unchanged, saved the same";
}

// A settings file longer than one record, with bytes the form never shows
// (reserved bytes, the bits it does not edit, bytes past each string's
// length): opening the form and leaving it at once writes back its first
// 224 bytes exactly.
TEST(GlobalRecordForm, LeavingAtOnceWritesTheLoadedRecordBack) {
    BoardFixture board;
    board_writer::Rng rng(7);
    Bytes record(300);
    for (auto& byte : record) byte = rng.Byte();
    record[45] = 2;                         // Type
    record[46] = 3;                         // Status
    record[47] = 0x80 | 0x20 | 0x08 | 0x04;  // handles only, attaches
    const std::string origin = "An origin line, no blanks at its ends";
    record[82] = static_cast<std::uint8_t>(origin.size());
    for (std::size_t i = 0; i < origin.size(); ++i) record[83 + i] = static_cast<std::uint8_t>(origin[i]);
    board.WriteWorkFile("AREAFORG.SET", record);

    PtyHarness term(board.Options());
    const Snapshot menu = SelectForm(term);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    ExpectCells(term, 9, 3, origin + std::string(60 - origin.size(), ' '), 0x21);
    ExpectCells(term, 16, 5, std::to_string(record[52] | record[53] << 8), 0x03);
    ExpectCells(term, 35, 7, "Handles only   ", 0x03);
    ExpectCells(term, 35, 8, std::to_string(record[48]), 0x03);
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << term.Dump();
    EXPECT_EQ(board.ReadWorkFile("AREAFORG.SET"), Bytes(record.begin(), record.begin() + 224));
}

}  // namespace
}  // namespace af::e2e
