/*
 * Runs the Global Record form against scripted keys and checks the screen, the record and the
 * saved file. A test queues keys and opens the form, which either returns after Esc or stops with
 * ScriptExhausted when it asks for a key the script lacks, leaving its last screen to be
 * inspected. Expected screens are built separately in ExpectedScreen. The fixture's record
 * outlives each run, so a second opening in the same test sees the edits of the first, but begins
 * again at field 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "area/area_texts.h"
#include "area/field_editors.h"
#include "area/global_record_form.h"
#include "area/settings.h"
#include "files/board_change.h"
#include "maint_test_support.h"

namespace af::area {
namespace {

namespace scan = platform::scan;

// These go to the form through Char; arrows, End and function keys have no character and go
// through Extended with a scan code.
constexpr std::uint8_t kEnter = 13, kTab = 9, kEsc = 27, kBackspace = 8;

// The screen as the form must show it, drawn here cell by cell from the
// form's description rather than from anything the program paints.
class ExpectedScreen {
public:
    // A blank in 0x0F is what the test expects wherever the form paints nothing, such as the cell
    // just right of the origin field.
    ExpectedScreen() {
        for (auto& row : cells_)
            for (auto& cell : row) cell = {' ', 0x0F};
    }
    // Coordinates come column first, but the array is indexed row first. Nothing checks the range,
    // so callers must stay within columns 0 to 79 and rows 0 to 24. A later Put replaces an
    // earlier one, which lets a test lay a highlight over normal values.
    void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) { cells_[row][col] = {ch, attr}; }
    void Text(int col, int row, std::string_view text, std::uint8_t attr) {
        for (char c : text) Put(col++, row, static_cast<std::uint8_t>(c), attr);
    }
    // Fills up with blanks but never cuts: "0" at width 5 becomes "0" and four blanks, while a
    // text longer than the width is drawn whole.
    void Padded(int col, int row, std::string text, std::size_t width, std::uint8_t attr) {
        text.resize(std::max(text.size(), width), ' ');
        Text(col, row, text, attr);
    }
    void Compare(const testing::MemoryConsole& console) const {
        int mismatches = 0;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                const auto [ch, attr] = cells_[row][col];
                if (testing::Cells(console).Char(col, row) != ch || testing::Cells(console).Attr(col, row) != attr) {
                    // All 2000 cells are compared and counted, but only the first ten differences
                    // are printed, so that a shifted screen does not flood the output.
                    if (++mismatches <= 10)
                        ADD_FAILURE() << "cell (" << col << ", " << row << "): expected " << int(ch) << '/'
                                      << int(attr) << ", found " << int(testing::Cells(console).Char(col, row)) << '/'
                                      << int(testing::Cells(console).Attr(col, row));
                }
            }
        EXPECT_EQ(mismatches, 0);
    }

private:
    std::array<std::array<std::pair<std::uint8_t, std::uint8_t>, 80>, 25> cells_;
};

// The fixed image: frame, title, labels and markers.
ExpectedScreen FormImage() {
    ExpectedScreen s;
    s.Put(0, 0, 0xD5, 0x0B);
    // The line stops at column 63 to leave room for the title: a blank at 64, the 13 letters and
    // blank of "Global Record" at 65 to 77, another blank at 78 and the corner at 79.
    for (int c = 1; c <= 63; ++c) s.Put(c, 0, 0xCD, 0x0B);
    s.Put(64, 0, ' ', 0x1B);
    s.Text(65, 0, "Global Record", 0x1E);
    s.Put(78, 0, ' ', 0x1E);
    s.Put(79, 0, 0xB8, 0x0B);
    // The sides end at row 22 and the frame closes on row 23, which leaves row 24 for the help
    // line.
    for (int r = 1; r <= 22; ++r) {
        s.Put(0, r, 0xB3, 0x0B);
        s.Put(79, r, 0xB3, 0x0B);
    }
    s.Put(0, 23, 0xD4, 0x0B);
    for (int c = 1; c <= 78; ++c) s.Put(c, 23, 0xCD, 0x0B);
    s.Put(79, 23, 0xBE, 0x0B);
    // Labels only; the values are added by DefaultValues. "A flag" to "D flag" occur three times
    // and are told apart only by the security label above them.
    const struct {
        int row;
        std::vector<std::pair<int, const char*>> labels;
    } rows[] = {
        {2, {{2, "Name"}}},
        {3, {{2, "Origin"}}},
        {5, {{2, "Read security"}, {25, "Type"}, {53, "AltGroup1"}}},
        {6, {{2, "A flag"}, {25, "Status"}, {53, "AltGroup2"}}},
        {7, {{2, "B flag"}, {25, "Users"}, {53, "AltGroup3"}}},
        {8, {{2, "C flag"}, {25, "Days old"}, {53, "AllGroups"}}},
        {9, {{2, "D flag"}, {25, "Days rcvd"}, {53, "NetReply"}}},
        {10, {{25, "Max msgs"}}},
        {11, {{2, "Write security"}, {25, "Echoinfo"}}},
        {12, {{2, "A flag"}, {25, "Combined"}}},
        {13, {{2, "B flag"}, {25, "Attaches"}}},
        {14, {{2, "C flag"}, {25, "SoftCRs"}}},
        {15, {{2, "D flag"}, {25, "Deletes"}}},
        {16, {{25, "AKA"}}},
        {17, {{2, "Sysop security"}, {25, "Age"}}},
        {18, {{2, "A flag"}, {25, "Group"}}},
        {19, {{2, "B flag"}, {25, "Area type"}}},
        {20, {{2, "C flag"}, {25, "JAMbase"}}},
        {21, {{2, "D flag"}}},
    };
    for (const auto& r : rows)
        for (const auto& [col, text] : r.labels) s.Text(col, r.row, text, 0x07);
    // These markers stand where the values of "Name", "Area type" and "JAMbase" would be, so
    // DefaultValues draws nothing there.
    s.Text(9, 2, "<Changed by Zemko>", 0x01);
    s.Text(35, 19, "<Changed by Zemko>", 0x01);
    s.Text(35, 20, "<Changed by Zemko>", 0x01);
    return s;
}

// The values of a default record in normal style, at the form's places.
void DefaultValues(ExpectedScreen& s) {
    s.Padded(9, 3, texts::DefaultOrigin(), 60, 0x03);
    // Five cells hold the largest value, 65535; the number fields drawn three wide further down
    // stop at 255. Only the first pair spells out its type, which the braced ones after it take
    // over.
    for (auto [col, row] : {std::pair{16, 5}, {17, 11}, {17, 17}, {35, 10}, {35, 18}, {63, 5}, {63, 6}, {63, 7}, {63, 9}})
        s.Padded(col, row, "0", 5, 0x03);
    // Four flag rows under each of the three securities; a flag that is not set shows as a dash.
    for (int row : {6, 7, 8, 9, 12, 13, 14, 15, 18, 19, 20, 21}) s.Text(9, row, "--------", 0x03);
    s.Padded(35, 5, texts::TypeName0(), 9, 0x03);
    s.Padded(35, 6, texts::StatusName0(), 9, 0x03);
    s.Text(35, 7, "Real names only", 0x03);
    for (int row : {8, 9, 16, 17}) s.Padded(35, row, "0", 3, 0x03);
    for (int row : {11, 12, 13, 14, 15}) s.Padded(35, row, texts::NoWord(), 3, 0x03);
    s.Padded(63, 8, texts::NoWord(), 3, 0x03);
}

class GlobalRecordFormTest : public testing::SimulatedAreaTest {
protected:
    void SetUp() override {
        // This override replaces the base fixture's SetUp, so the base must be called by hand,
        // before the record gets its defaults.
        testing::SimulatedAreaTest::SetUp();
        SetDefaults(record);
    }
    // Runs the form until it waits for a key the script does not have.
    void RunUntilKeysRunOut() { EXPECT_THROW(GlobalRecordForm(tk, files, record), testing::ScriptExhausted); }
    // The help line is 79 cells wide; the last cell of row 24 is left out.
    std::string Prompt() const { return testing::Cells(console).Text(0, 24, 79); }
    static std::string PromptOf(std::uint8_t field) {
        std::string help = FieldHelp(Field(field));
        // Filled up to the full width, so that a remnant of a longer help text from the field
        // visited before makes the comparison fail.
        help.resize(79, ' ');
        return help;
    }
    // True when the field's first cell shows the highlight.
    bool Highlighted(std::uint8_t field) const {
        // One cell is enough to tell which field is current; HighlightCoversTheWholeEditWidth
        // checks the rest of a field.
        return testing::Cells(console).Attr(Field(field).col, Field(field).row) == 0x21;
    }

    AreaRecord record;
};

TEST_F(GlobalRecordFormTest, OpeningScreen) {
    keys.SetInsertToggle(true);  // the form starts in overwrite mode whatever was set before
    // The script is empty, so the form stops at its first wait for a key, with the opening screen
    // complete.
    RunUntilKeysRunOut();

    ExpectedScreen s = FormImage();
    // Must come before the highlighted origin, which overwrites the normal colour laid down here.
    DefaultValues(s);
    // Field 1 is current; the line editor has redrawn all its 60 cells in the highlight.
    s.Padded(9, 3, texts::DefaultOrigin(), 60, 0x21);
    s.Padded(0, 24, texts::HelpOrigin(), 79, 0x07);
    s.Compare(console);
    EXPECT_EQ(console.CursorCol(), 9);
    EXPECT_EQ(console.CursorRow(), 3);
    EXPECT_FALSE(keys.InsertToggle());
    // The form was left by an exception, not by Esc, so its save of the screen below is still
    // open.
    EXPECT_EQ(tk.SavedDepth(), 1u);
}

// The line editor draws a field in the colour of its first cell, so the
// highlight reaches the whole edit width, even of an empty origin line.
TEST_F(GlobalRecordFormTest, HighlightCoversTheWholeEditWidth) {
    // With no text to draw, the highlight can only come from the field's width: 60 cells, columns
    // 9 to 68. Column 69 is the first outside it.
    record.SetOrigin("");
    RunUntilKeysRunOut();
    for (int col = 9; col < 69; ++col) EXPECT_EQ(testing::Cells(console).Attr(col, 3), 0x21) << col;
    EXPECT_EQ(testing::Cells(console).Attr(69, 3), 0x0F);

    // The second run opens the form anew at field 1, so one Tab leads to field 2 and must return
    // the origin to its normal colour.
    keys.Char(kTab);
    RunUntilKeysRunOut();
    for (int col = 9; col < 69; ++col) EXPECT_EQ(testing::Cells(console).Attr(col, 3), 0x03) << col;
    for (int col = 16; col < 21; ++col) EXPECT_EQ(testing::Cells(console).Attr(col, 5), 0x21) << col;
    EXPECT_EQ(testing::Cells(console).Text(16, 5, 5), "0    ");
    EXPECT_EQ(Prompt(), PromptOf(2));
}

TEST_F(GlobalRecordFormTest, VisitsWrapAroundBothEnds) {
    // Field 35 is the last one, so Up from field 1 must land there.
    keys.Extended(scan::kUp);
    RunUntilKeysRunOut();
    EXPECT_TRUE(Highlighted(35));
    EXPECT_EQ(Prompt(), PromptOf(35));
    EXPECT_EQ(testing::Cells(console).Attr(9, 3), 0x03);

    keys.Extended(scan::kUp).Extended(scan::kDown);
    RunUntilKeysRunOut();
    EXPECT_TRUE(Highlighted(1));
    EXPECT_FALSE(Highlighted(35));
    EXPECT_EQ(Prompt(), PromptOf(1));

    // Up reaches field 35 and Enter leaves it forward, which leads round to field 1.
    keys.Extended(scan::kUp).Char(kEnter);  // Enter on the last number field also wraps
    RunUntilKeysRunOut();
    EXPECT_EQ(Prompt(), PromptOf(1));
}

TEST_F(GlobalRecordFormTest, EnterOnTypeChangesItInPlaceAndTabMovesOn) {
    // Sixteen Tabs lead from field 1 to field 17, the type. Enter there steps the value from 0 to
    // 1 without leaving the field, unlike Enter on a number field.
    for (int i = 1; i < 17; ++i) keys.Char(kTab);
    keys.Char(kEnter);
    RunUntilKeysRunOut();
    EXPECT_EQ(record.Byte(offset::kType), 1);
    EXPECT_EQ(Prompt(), PromptOf(17));
    // The edit letter 'N' over the first cell of the highlighted name.
    const std::string name = texts::TypeName1();
    EXPECT_EQ(testing::Cells(console).Text(35, 5, static_cast<int>(name.size())), name);
    EXPECT_EQ(testing::Cells(console).Char(35, 5), 'N');
    EXPECT_EQ(testing::Cells(console).Attr(35 + static_cast<int>(name.size()) - 1, 5), 0x21);

    for (int i = 1; i < 17; ++i) keys.Char(kTab);
    // The seventeenth Tab leaves the type for field 18; the type must still be 1, as passing
    // through a field does not step its value.
    keys.Char(kTab);
    RunUntilKeysRunOut();
    EXPECT_EQ(record.Byte(offset::kType), 1);
    EXPECT_EQ(Prompt(), PromptOf(18));
}

TEST_F(GlobalRecordFormTest, EscStoresWhatWasTypedSavesAndGivesTheScreenBack) {
    // A filled screen in a colour of its own makes the comparison after Esc meaningful: a form
    // that merely cleared the screen would fail it.
    for (int row = 0; row < 25; ++row) tk.WriteAt(0, static_cast<std::uint8_t>(row), 0x4E, std::string(80, 'm'));
    const platform::CellGrid before = console.Cells();
    keys.Char(kTab).Text("123").Char(kEsc);
    // Called directly, since Esc must end the form normally; a request for one more key would
    // throw and fail the test.
    GlobalRecordForm(tk, files, record);
    EXPECT_TRUE(keys.Empty());
    EXPECT_EQ(record.Word(offset::kReadSecurity), 123);
    // The file is the record's raw bytes and nothing else.
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), testing::Bytes(record.Raw().begin(), record.Raw().end()));
    EXPECT_EQ(console.Cells(), before);
    EXPECT_EQ(tk.SavedDepth(), 0u);
}

TEST_F(GlobalRecordFormTest, EscAtOnceRewritesTheFileUnchanged) {
    const testing::Bytes stored = testing::Pattern(224, 5);
    WriteBoardFile("AREAFORG.SET", stored);
    LoadSettings(files, record);
    record.SetOrigin("plain origin");  // an origin without outer spaces survives the field unchanged
    // Taken after the origin was replaced, so the file must end up holding this record, not the
    // bytes first written to it.
    const AreaRecord loaded = record;
    keys.Char(kEsc);
    GlobalRecordForm(tk, files, record);
    EXPECT_EQ(record, loaded);
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), testing::Bytes(loaded.Raw().begin(), loaded.Raw().end()));
}

TEST_F(GlobalRecordFormTest, FunctionKeyStoresAndRestartsTheSameField) {
    // The 5 is typed but not confirmed by Enter or Tab; F1 alone must store it, and the form stays
    // on field 2.
    keys.Char(kTab).Text("5").Extended(scan::kF1);
    RunUntilKeysRunOut();
    EXPECT_EQ(record.Word(offset::kReadSecurity), 5);
    EXPECT_TRUE(Highlighted(2));
    EXPECT_EQ(testing::Cells(console).Text(16, 5, 5), "5    ");
    EXPECT_EQ(Prompt(), PromptOf(2));
}

TEST_F(GlobalRecordFormTest, TooLargeNumberIsAnsweredAndTheFormGoesOn) {
    // The first Tab tries to leave the field with 70000 and brings up the box, the blank answers
    // the box, and the form then moves on to field 3 with 65535 stored.
    keys.Char(kTab).Text("70000").Char(kTab).Char(' ');
    RunUntilKeysRunOut();
    ASSERT_EQ(console.tones.size(), 1u);
    EXPECT_EQ(record.Word(offset::kReadSecurity), 65535);
    EXPECT_EQ(testing::Cells(console).Text(16, 5, 5), "65535");
    EXPECT_EQ(testing::Cells(console).Attr(16, 5), 0x03);
    EXPECT_TRUE(Highlighted(3));
    EXPECT_EQ(Prompt(), PromptOf(3));  // the box blanked the help line; the next visit wrote it again
    EXPECT_EQ(tk.SavedDepth(), 1u);    // only the form's own save
    // Where the box stood, the form is whole again.
    EXPECT_EQ(testing::Cells(console).Text(25, 11, 8), "Echoinfo");
}

TEST_F(GlobalRecordFormTest, ShorterValueLeavesNoTrace) {
    record.SetOrigin("abcdef");
    // End puts the cursor behind the "f", so three Backspaces remove "f", "e" and "d". The cells
    // they held must be blank afterwards, in the field's normal colour.
    keys.Extended(scan::kEnd).Char(kBackspace).Char(kBackspace).Char(kBackspace).Char(kTab);
    RunUntilKeysRunOut();
    EXPECT_EQ(record.Origin(), "abc");
    EXPECT_EQ(testing::Cells(console).Text(9, 3, 60), "abc" + std::string(57, ' '));
    for (int col = 9; col < 69; ++col) EXPECT_EQ(testing::Cells(console).Attr(col, 3), 0x03) << col;
}

TEST_F(GlobalRecordFormTest, EveryOpeningStartsAtTheFirstField) {
    // Two Tabs close the form on field 3, so the second opening would show another help line if
    // the position were remembered.
    keys.Char(kTab).Char(kTab).Char(kEsc);
    GlobalRecordForm(tk, files, record);
    RunUntilKeysRunOut();
    EXPECT_EQ(Prompt(), PromptOf(1));
}

TEST_F(GlobalRecordFormTest, WithoutMemoryForTheSaveTheFormClosesNoOtherSave) {
    ASSERT_GE(tk.SaveRect(0, 0, 0, 0), 0);  // someone else's save, which must stay
    // Far too little for a full screen of 80 by 25 cells, so the form has no save of its own to
    // close.
    tk.SetSaveMemoryLimit(64);
    keys.Char(kEsc);
    GlobalRecordForm(tk, files, record);
    // The one save left is the one made at the start; a form that closed the topmost save without
    // having made it would leave 0.
    EXPECT_EQ(tk.SavedDepth(), 1u);
    // Esc still writes the settings, though the screen could not be saved.
    EXPECT_TRUE(fs.Exists("AREAFORG.SET"));
}

// Esc while another copy holds the board lock: the busy box, then the form
// again with its edits, nothing written; a later Esc, once the other copy
// has let go, saves them.
TEST_F(GlobalRecordFormTest, ABusyBoardKeepsTheFormOpenWithItsEdits) {
    WriteBoardFile("AREAS.DAT", testing::Bytes(224, 0));
    // A second set of file services on the same simulated disk plays the other copy, and its lock
    // stands in the way of the form's.
    board::FileServices otherCopy{disk};
    ASSERT_EQ(otherCopy.LockBoard("AREAS.DAT"), 0);
    // No patience means the form gives up on the lock at once instead of waiting for it.
    fs.SetBoardLockPatience(std::chrono::milliseconds(0));
    // Each Esc tries again, and each blank answers a busy box.
    keys.Char(kTab).Text("123").Char(kEsc).Char(' ').Char(kEsc).Char(' ');
    // After the second blank the form asks for another key, which shows that it is still open
    // after two refused saves.
    RunUntilKeysRunOut();
    EXPECT_EQ(console.tones.size(), 2u) << "a beep for each busy box";
    EXPECT_FALSE(disk.Exists("AREAFORG.SET")) << "nothing was written";
    EXPECT_EQ(record.Word(offset::kReadSecurity), 123);
    EXPECT_EQ(testing::Cells(console).Text(16, 5, 5), "123  ") << "the form with its edits";
    EXPECT_EQ(testing::Cells(console).Text(25, 11, 8), "Echoinfo") << "whole again where the box stood";
    EXPECT_EQ(tk.SavedDepth(), 1u) << "only the form's own save";
    EXPECT_EQ(files.Causes().All().back().message, files::BoardLockRefusedCause());

    otherCopy.UnlockBoard();
    keys.Char(kEsc);
    // This opening gets no edits of its own; the 123 it saves comes from the record, where the
    // refused attempts left it.
    GlobalRecordForm(tk, files, record);
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), testing::Bytes(record.Raw().begin(), record.Raw().end()));
    EXPECT_EQ(record.Word(offset::kReadSecurity), 123);
}

}  // namespace
}  // namespace af::area
