/*
 * Feeds scripted keys to the field editor and compares the text, exit code and field number it
 * hands back, along with what the fixture's keyboard recorded at each read. Tests other than the
 * paste one go through Edit, which queues the keys, runs one field to its end and insists that the
 * script is used up. A recorded cursor or grid shows the state before the key being read takes
 * effect, so a closing exit key is what makes the last edit visible. Toggle, script and recordings
 * live as long as the test, so a loop over cases has to reset what it relies on.
 */
#include <string>
#include <vector>

#include "toolkit_fixture.h"

namespace af::screen {

using testing::Ch;
using testing::Ext;
using testing::ToolkitTest;
using testing::kScanF2;
using testing::kScanF3;
using testing::kScanF4;
using testing::kScanF5;
using testing::kScanF6;
using testing::kScanF7;
using testing::kScanF8;
using testing::kScanF9;

namespace {

namespace scan = platform::scan;
using Keys = std::vector<platform::BiosKey>;

// Column and row of the field under test, in the same coordinates as the recorded cursors.
constexpr std::uint8_t kX = 10, kY = 3;
const platform::BiosKey kHome = Ext(scan::kHome), kEnd = Ext(scan::kEnd), kLeft = Ext(scan::kLeft),
                        kRight = Ext(scan::kRight), kCtrlLeft = Ext(scan::kCtrlLeft),
                        kCtrlRight = Ext(scan::kCtrlRight), kDel = Ext(scan::kDel), kIns = Ext(scan::kIns),
                        kBackspace = Ch('\b'), kEsc = Ch('\x1b');

// Starts at 31, not at the space: the control code 0x1F is allowed here, yet the paste test
// expects it to be left out.
CharSet TextChars() { return CharSet::Range(31, 126); }

class LineEditor : public ToolkitTest {
protected:
    struct Result {
        std::string text;
        ExitCode exit;
        std::uint8_t fieldNo;
    };

    // text and fieldNo are copies that the editor changes in place, and the result carries them
    // back. The keys go behind whatever the test has already put in the script.
    Result Edit(std::string text, std::uint16_t width, const CharSet& allowed, const Keys& typed,
                std::uint8_t fieldNo = 7) {
        for (const auto& k : typed) script.Add(k, false);
        ExitCode exit = 99;
        tk.EditField(kX, kY, width, allowed, text, exit, fieldNo);
        EXPECT_TRUE(script.Empty()) << "keys left over";
        return {text, exit, fieldNo};
    }
    // Cursor position p (1-based) at the last key read.
    int LastP() const { return keys.cursors.back().col - kX + 1; }
};

// p runs from 1 to one past the text. In "one two three" the words start at 1, 5 and 9 and the end
// is 14, so Ctrl-Right goes to 5, 9 and 14, and Ctrl-Left from the end to 9 and 5. A full field
// drops further characters and leaves the cursor where it is: with width 5, inserting X, Y and Z
// into abc gives XYabc and p 3.
TEST_F(LineEditor, EditingKeys) {
    struct Case {
        const char* name;
        std::string text;
        std::uint16_t width;
        bool insert;
        Keys keys;  // an Esc ends each script
        std::string result;
        int p;  // cursor position when Esc was read
    } cases[] = {
        {"starts on the first character", "abc", 5, false, {}, "abc", 1},
        {"End", "abc", 5, false, {kEnd}, "abc", 4},
        {"Home", "abc", 5, false, {kEnd, kHome}, "abc", 1},
        {"Left at 1", "abc", 5, false, {kLeft}, "abc", 1},
        {"Left", "abc", 5, false, {kEnd, kLeft}, "abc", 3},
        {"Right stops after the end", "abc", 5, false, {kRight, kRight, kRight, kRight}, "abc", 4},
        {"empty: End", "", 5, false, {kEnd}, "", 1},
        {"empty: Right", "", 5, false, {kRight}, "", 1},
        {"empty: Ctrl-Right", "", 5, false, {kCtrlRight}, "", 1},
        {"empty: Ctrl-Left", "", 5, false, {kCtrlLeft}, "", 1},
        {"Ctrl-Left to the word's start", "one two three", 20, false, {kEnd, kCtrlLeft}, "one two three", 9},
        {"Ctrl-Left from a word's start", "one two three", 20, false, {kEnd, kCtrlLeft, kCtrlLeft}, "one two three", 5},
        {"Ctrl-Left inside a word", "one two three", 20, false, {kRight, kRight, kRight, kRight, kRight, kRight, kCtrlLeft}, "one two three", 5},
        {"Ctrl-Left to 1", "one two", 20, false, {kRight, kRight, kCtrlLeft}, "one two", 1},
        {"Ctrl-Right", "one two three", 20, false, {kCtrlRight}, "one two three", 5},
        {"Ctrl-Right twice", "one two three", 20, false, {kCtrlRight, kCtrlRight}, "one two three", 9},
        {"Ctrl-Right to the end", "one two three", 20, false, {kCtrlRight, kCtrlRight, kCtrlRight}, "one two three", 14},
        {"Ctrl-Right at the end", "ab", 20, false, {kEnd, kCtrlRight}, "ab", 3},
        {"Backspace at 1", "abc", 5, false, {kBackspace}, "abc", 1},
        {"Backspace", "abc", 5, false, {kRight, kRight, kBackspace}, "ac", 2},
        {"Backspace at the end", "abc", 5, false, {kEnd, kBackspace}, "ab", 3},
        {"Del at the end", "abc", 5, false, {kEnd, kDel}, "abc", 4},
        {"Del", "abc", 5, false, {kDel}, "bc", 1},
        {"overwrite", "abc", 5, false, {Ch('X')}, "Xbc", 2},
        {"overwrite at the end appends", "ab", 5, false, {kEnd, Ch('c')}, "abc", 4},
        {"insert", "abc", 5, true, {Ch('X')}, "Xabc", 2},
        {"insert until full", "abc", 5, true, {Ch('X'), Ch('Y'), Ch('Z')}, "XYabc", 3},
        {"insert at the end", "ab", 5, true, {kEnd, Ch('c')}, "abc", 4},
        {"full field, overwrite to its last cell", "abc", 3, false, {Ch('X'), Ch('Y'), Ch('Z'), Ch('W')}, "XYZ", 4},
        {"full field, insert ignored", "abc", 3, true, {kRight, Ch('X')}, "abc", 2},
        {"Ins flips to insert", "abc", 5, false, {kIns, Ch('X')}, "Xabc", 2},
        {"Ins flips to overwrite", "abc", 5, true, {kIns, Ch('X')}, "Xbc", 2},
        {"outside the allowed set", "abc", 5, false, {Ch('\x7f'), Ch('\x1e')}, "abc", 1},
        {"F4 F7 F9 PgUp ignored", "abc", 5, false, {Ext(kScanF4), Ext(kScanF7), Ext(kScanF9), Ext(scan::kPgUp)}, "abc", 1},
        {"typed then Esc keeps the typing", "", 5, false, {Ch('h'), Ch('i')}, "hi", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because an Ins in an earlier case has flipped the toggle. The
        // cursors are cleared too, or one left from an earlier case could pass for this one's.
        keys.SetInsertToggle(c.insert);
        keys.cursors.clear();
        Keys typed = c.keys;
        // Esc ends the edit without changing text or field number, and its read records where the
        // key before it left the cursor.
        typed.push_back(kEsc);
        const Result r = Edit(c.text, c.width, TextChars(), typed);
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.exit, kExitEsc);
        EXPECT_EQ(r.fieldNo, 7);
        EXPECT_EQ(LastP(), c.p);
        EXPECT_EQ(keys.cursors.back().row, kY);
    }
}

// Enter, Tab and Down add one to the field number, Up and Shift-Tab take one off, and the other
// keys leave it alone. The number is a byte and wraps: 255 + 1 gives 0, and 0 - 1 gives 255.
TEST_F(LineEditor, ExitKeysAndFieldNumber) {
    struct Case {
        platform::BiosKey key;
        ExitCode exit;
        std::uint8_t fieldNoBefore, fieldNoAfter;
    } cases[] = {
        {kEsc, kExitEsc, 7, 7},
        {Ch('\r'), kExitEnter, 7, 8},
        {Ch('\r'), kExitEnter, 255, 0},
        {Ch('\t'), kExitNext, 7, 8},
        {Ext(scan::kDown), kExitNext, 7, 8},
        {Ext(scan::kUp), kExitPrev, 7, 6},
        {Ext(scan::kUp), kExitPrev, 0, 255},
        {Ext(scan::kShiftTab), kExitPrev, 1, 0},
        {Ext(scan::kF1), kExitF1, 7, 7},
        {Ext(kScanF2), kExitF2, 7, 7},
        {Ext(kScanF3), kExitF3, 7, 7},
        {Ext(kScanF5), kExitF5, 7, 7},
        {Ext(kScanF6), kExitF6, 7, 7},
        {Ext(kScanF8), kExitF8, 7, 7},
        {Ext(scan::kF10), kExitF10, 7, 7},
    };
    // Every code may be typed here, yet none of these keys is ever inserted.
    const CharSet everything = CharSet::Range(0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.exit});
        const Result r = Edit("ab", 5, everything, {c.key}, c.fieldNoBefore);
        EXPECT_EQ(r.text, "ab");
        EXPECT_EQ(r.exit, c.exit);
        EXPECT_EQ(r.fieldNo, c.fieldNoAfter);
        // After each of these exits the cursor is hidden and parked at row 26, away from the
        // field's row 3.
        EXPECT_FALSE(console.CursorVisible());
        EXPECT_EQ(console.CursorRow(), 26);
    }
}

// At position 1 Backspace has nothing to delete, so a changed text could only come from code 8
// being typed as a character.
TEST_F(LineEditor, BackspaceIsNeverInsertedEvenWhenAllowed) {
    const Result r = Edit("ab", 5, CharSet::Range(0, 255), {kBackspace, kEsc});
    EXPECT_EQ(r.text, "ab");
}

// An extended key has the code 128 plus its scan code, which is also the code of a high character:
// F4, scan 62, is 190 or 0xBE. A set that holds 0xBE therefore lets F4 type that character, while
// F7, 193, is not in the set and is ignored.
TEST_F(LineEditor, KeysWithoutMeaningAreTypedOnlyWhenAllowed) {
    const Result r = Edit("", 5, CharSet::Of("\xBE"), {Ext(kScanF4), Ext(kScanF7), kEsc});
    EXPECT_EQ(r.text, "\xBE");  // F4 is 190
}

// The refused x and y must not move the cursor either: End goes to 5, one past the text, and Left
// to 4, where Esc is read.
TEST_F(LineEditor, ReadOnlyFieldTakesOnlyExitAndCursorKeys) {
    const Result r = Edit("item", 4, CharSet::NothingTypeable(), {Ch('x'), kEnd, Ch('y'), kLeft, kEsc});
    EXPECT_EQ(r.text, "item");
    EXPECT_EQ(LastP(), 4);
}

TEST_F(LineEditor, InsertModeOffMakesTypingOverwrite) {
    // Turned on first, so that the call below has something to undo; in insert mode X would give
    // Xabc.
    keys.SetInsertToggle(true);
    tk.InsertModeOff();
    EXPECT_EQ(Edit("abc", 5, TextChars(), {Ch('X'), kEsc}).text, "Xbc");
}

TEST_F(LineEditor, FieldIsDrawnInTheColourOfItsFirstCell) {
    PaintPattern(0x30);
    // Comes after the pattern, so that only the first cell has 0x5B; the other four must take
    // their colour from it instead of keeping 0x30.
    tk.PutCell(kX, kY, 'q', 0x5B);
    const auto before = console.Cells();
    Edit("abc", 5, TextChars(), {Ch('X'), kEsc});
    // One grid for each key read: the first shows the field as opened, with q replaced and blanks
    // up to width 5, the second shows the effect of X.
    ASSERT_EQ(keys.grids.size(), 2u);
    EXPECT_EQ(testing::Cells(keys.grids[0]).Text(kX, kY, 5), "abc  ");
    EXPECT_EQ(testing::Cells(keys.grids[1]).Text(kX, kY, 5), "Xbc  ");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(testing::Cells(keys.grids[0]).Attr(kX + i, kY), 0x5B) << i;
        EXPECT_EQ(testing::Cells(keys.grids[1]).Attr(kX + i, kY), 0x5B) << i;
    }
    // Nothing beyond the field's width is touched.
    EXPECT_EQ(testing::Cells(keys.grids[1]).Char(kX + 5, kY), testing::Cells(before).Char(kX + 5, kY));
    // Column kX + 5 is the first one past the field, so its 0x30 shows where the colouring stops.
    EXPECT_EQ(testing::Cells(keys.grids[1]).Attr(kX + 5, kY), 0x30);
    EXPECT_EQ(testing::Cells(keys.grids[1]).Char(kX - 1, kY), testing::Cells(before).Char(kX - 1, kY));
    EXPECT_EQ(keys.cursors[0].col, kX);
    EXPECT_EQ(keys.cursors[1].col, kX + 1);
}

// Were the early Enter taken, the field would end with kExitEnter before Esc was read, and z would
// alter the text. Both are counted as flushed instead.
TEST_F(LineEditor, KeysTypedAheadAreDiscarded) {
    script.Ahead(Ch('z')).Ahead(Ch('\r'));
    const Result r = Edit("ab", 5, TextChars(), {kEsc});
    EXPECT_EQ(r.text, "ab");
    EXPECT_EQ(r.exit, kExitEsc);
    EXPECT_EQ(script.keysFlushed, 2);
}

// A paste types the characters the field takes and nothing else: it never
// leaves the field, and what is left of it when the field ends is dropped,
// so the next field or screen gets none of it.
TEST_F(LineEditor, PasteTypesTextAndNeverLeavesTheField) {
    // Control codes in a paste are dropped even where the set allows them, as with 0x1F in the
    // first case. A refused character does not end the paste: digits keeps the 1 before x and
    // Enter and the 2 after them.
    const struct {
        const char* name;
        CharSet allowed;
        const char* pasted;
        const char* text;
    } cases[] = {
        {"text", TextChars(), "b\r\tc\x1b\x1f", "bc"},
        {"digits", CharSet::Digits(), "1x\r2", "12"},
        {"nothing typeable", CharSet::NothingTypeable(), "xyz\r", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pasted tab is merely dropped, while this typed one ends the field with kExitNext. The
        // second paste is still in the script at that point, so Edit, which wants the script empty
        // on return, does not fit here.
        script.Pasted(c.pasted).Char('\t').Pasted("rest").Char('\x1b');
        std::string text;
        ExitCode exit = 99;
        std::uint8_t fieldNo = 1;
        tk.EditField(kX, kY, 10, c.allowed, text, exit, fieldNo);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(exit, kExitNext);
        // Had a letter of "rest" outlived the field as a key, it would be returned here in place
        // of Esc.
        EXPECT_EQ(tk.ReadKeyCode(), 27) << "the rest of the paste went on";
        EXPECT_TRUE(script.Empty());
    }
}

}  // namespace
}  // namespace af::screen
