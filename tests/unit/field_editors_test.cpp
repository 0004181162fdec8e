/*
 * Runs the editors of the area form's fields on scripted keys and checks what they leave behind:
 * the bytes of the record, the number of the field to go to next, the exit code, the tones and the
 * text on the screen. The fixture holds the record, exit code and field number, and Edit passes
 * them to one editor, which changes them in place. Keys have to be queued before Edit is called,
 * as an editor that runs out of them ends in ScriptExhausted. Several tests compare the whole
 * record with an expected copy, so that a write to a wrong byte shows as well.
 */
#include <gtest/gtest.h>

#include "area/area_texts.h"
#include "area/field_editors.h"
#include "area/settings.h"
#include "maint_test_support.h"

namespace af::area {
namespace {

namespace scan = platform::scan;
using screen::ExitCode;

constexpr std::uint8_t kEnter = 13, kTab = 9, kEsc = 27, kBackspace = 8;

class FieldEditors : public testing::SimulatedAreaTest {
protected:
    // The base class is set up first, before its toolkit is used here. With insert mode off, typed
    // characters replace those under the cursor, and the tests that type over a value rely on it.
    void SetUp() override {
        testing::SimulatedAreaTest::SetUp();
        SetDefaults(record);
        tk.InsertModeOff();
    }
    // Runs the editor of field `number` once on the scripted keys.
    void Edit(std::uint8_t number) {
        // The editor takes the number by reference and may move it: one on after Tab, one back
        // after the up key, unchanged after F1. It therefore has to be set anew for each run.
        fieldNo = number;
        EditRecordField(tk, Field(number), record, exitCode, fieldNo);
    }
    std::string Row(int row) const { return testing::Cells(console).Text(0, row, 80); }

    AreaRecord record;
    ExitCode exitCode = screen::kExitNone;
    std::uint8_t fieldNo = 0;
};

TEST_F(FieldEditors, TableMatchesTheFormLayout) {
    struct Place {
        std::uint8_t number, col, row, width;
        FieldKind kind;
    } places[] = {
        {1, 9, 3, 60, FieldKind::kText},     {2, 16, 5, 5, FieldKind::kWord},     {3, 9, 6, 8, FieldKind::kFlags},
        {6, 9, 9, 8, FieldKind::kFlags},     {7, 17, 11, 5, FieldKind::kWord},    {8, 9, 12, 8, FieldKind::kFlags},
        {11, 9, 15, 8, FieldKind::kFlags},   {12, 17, 17, 5, FieldKind::kWord},   {13, 9, 18, 8, FieldKind::kFlags},
        {16, 9, 21, 8, FieldKind::kFlags},   {17, 35, 5, 9, FieldKind::kCode},    {18, 35, 6, 9, FieldKind::kCode},
        {19, 35, 7, 15, FieldKind::kUserNames}, {20, 35, 8, 3, FieldKind::kByte}, {21, 35, 9, 3, FieldKind::kByte},
        {22, 35, 10, 5, FieldKind::kWord},   {23, 35, 11, 3, FieldKind::kYesNo},  {27, 35, 15, 3, FieldKind::kYesNo},
        {28, 35, 16, 3, FieldKind::kByte},   {29, 35, 17, 3, FieldKind::kByte},   {30, 35, 18, 5, FieldKind::kWord},
        {31, 63, 5, 5, FieldKind::kWord},    {33, 63, 7, 5, FieldKind::kWord},    {34, 63, 8, 3, FieldKind::kYesNo},
        {35, 63, 9, 5, FieldKind::kWord},
    };
    for (const auto& p : places) {
        const FormField& f = Field(p.number);
        EXPECT_EQ(f.col, p.col) << int(p.number);
        EXPECT_EQ(f.row, p.row) << int(p.number);
        EXPECT_EQ(f.displayWidth, p.width) << int(p.number);
        EXPECT_EQ(f.kind, p.kind) << int(p.number);
    }
    // This covers the fields left out of the table above too; 79 characters stay within one row of
    // 80 cells.
    for (std::uint8_t n = 1; n <= kFieldCount; ++n) EXPECT_LE(FieldHelp(Field(n)).size(), 79u) << int(n);
    EXPECT_EQ(FieldHelp(Field(7)), "Global write security level: 0 to 65535");
    EXPECT_EQ(FieldHelp(Field(13)), "Global sysop flags: '-', 'X' or 'O'");
    EXPECT_EQ(FieldHelp(Field(14)), texts::HelpSysopFlags() + " " + texts::HelpFlagChars());
    EXPECT_EQ(FieldHelp(Field(3)), texts::HelpReadFlags() + " " + texts::HelpFlagChars());
    EXPECT_EQ(FieldHelp(Field(31)), FieldHelp(Field(33)));
}

// Each number field writes its own bytes: what was typed, the limit with a
// beep and a message above the range, the limit in silence for an empty text.
TEST_F(FieldEditors, Numbers) {
    struct Case {
        std::uint8_t field;
        std::size_t at;
        bool word;
        std::uint16_t before;
        const char* typed;  // typed over the value after deleting it
        std::uint16_t stored;
        bool complains;
    } cases[] = {
        {2, offset::kReadSecurity, true, 0, "70000", 65535, true},
        {2, offset::kReadSecurity, true, 7, "65535", 65535, false},
        {7, offset::kWriteSecurity, true, 1, "65536", 65535, true},
        {12, offset::kSysopSecurity, true, 9, "100", 100, false},
        {22, offset::kMaxMsgs, true, 123, "", 65535, false},
        {30, offset::kGroup, true, 5, "0", 0, false},
        {32, offset::kAltGroup + 2, true, 5, "42", 42, false},
        {35, offset::kNetReply, true, 5, "99999", 65535, true},
        {20, offset::kDaysOld, false, 30, "300", 255, true},
        {21, offset::kDaysRcvd, false, 30, "255", 255, false},
        {28, offset::kAka, false, 1, "256", 255, true},
        {29, offset::kAge, false, 18, "", 255, false},
        {29, offset::kAge, false, 18, "007", 7, false},
    };
    for (const auto& c : cases) {
        SetDefaults(record);
        console.tones.clear();
        AreaRecord expected = record;
        if (c.word) {
            record.SetWord(c.at, c.before);
            expected.SetWord(c.at, c.stored);
        } else {
            record.SetByte(c.at, static_cast<std::uint8_t>(c.before));
            expected.SetByte(c.at, static_cast<std::uint8_t>(c.stored));
        }
        // Five deletes empty the longest value a word can show, 65535; on a shorter one the last
        // of them find nothing to delete.
        for (int i = 0; i < 5; ++i) keys.Extended(scan::kDel);
        keys.Text(c.typed).Char(kEnter);
        // The message box waits for a key of its own. Without this one the run would end in
        // ScriptExhausted.
        if (c.complains) keys.Char(' ');
        Edit(c.field);
        EXPECT_EQ(record, expected) << "field " << int(c.field) << " typed " << c.typed;
        EXPECT_EQ(console.tones.size(), c.complains ? 1u : 0u) << "field " << int(c.field);
        EXPECT_EQ(fieldNo, c.field + 1);
        EXPECT_TRUE(keys.Empty());
    }
}

TEST_F(FieldEditors, TooLargeMessages) {
    struct Case {
        std::uint8_t field;
        const char* typed;
        std::string message;
    } cases[] = {
        {2, "70000", texts::TooLarge16()},
        {20, "300", texts::TooLarge8()},
        {28, "300", texts::TooLargeAka()},
    };
    for (const auto& c : cases) {
        console.tones.clear();
        keys.Text(c.typed).Char(kTab);  // no key for the box: it is still shown
        // The value is too large, so the box goes up and then asks for a key that the script does
        // not have. The exception leaves the box on the screen, where its text can be read.
        EXPECT_THROW(Edit(c.field), testing::ScriptExhausted);
        EXPECT_NE(Row(11).find(c.message), std::string::npos) << Row(11);
        ASSERT_EQ(console.tones.size(), 1u);
        EXPECT_TRUE(testing::IsBeep(console.tones[0]));
        // The exception cut the box short before it could close its saved screen, so that is done
        // here before the next case.
        tk.CloseSaved(true);
    }
}

TEST_F(FieldEditors, TypedNumberIsStoredWhateverKeyEndsTheField) {
    for (std::uint8_t endKey : {kEsc, kTab}) {
        // Starting from a single digit, 4 replaces the 1 and 5 is added after it, which gives 45.
        record.SetWord(offset::kGroup, 1);
        keys.Text("45").Char(endKey);
        Edit(30);
        EXPECT_EQ(record.Word(offset::kGroup), 45);
    }
    // The record holds 45 from the loop, and 12 replaces both digits. F1 stores the number too,
    // but keeps the field current.
    keys.Text("12").Extended(scan::kF1);
    Edit(30);
    EXPECT_EQ(record.Word(offset::kGroup), 12);
    EXPECT_EQ(exitCode, screen::kExitF1);
    EXPECT_EQ(fieldNo, 30);
    keys.Extended(scan::kUp);
    Edit(30);
    EXPECT_EQ(fieldNo, 29);
}

// Small letters are stored as capitals, and characters that are no flags are ignored. Deleting
// shortens the text, and the places then missing at its end are stored as dashes: eight O's less
// two give OOOOOO--.
TEST_F(FieldEditors, FlagLetters) {
    struct Case {
        const char* before;
        std::vector<platform::BiosKey> keys;
        const char* stored;
    } cases[] = {
        {"XXXXXXXX", {{'x', 0}, {'-', 0}, {'o', 0}}, "X-OXXXXX"},
        {"X-OXXXXX", {{0, scan::kEnd}, {kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0},
                      {kBackspace, 0}}, "X-O-----"},
        {"--------", {{'x', 0}, {'o', 0}, {'X', 0}, {'O', 0}}, "XOXO----"},
        {"OOOOOOOO", {{0, scan::kDel}, {0, scan::kDel}}, "OOOOOO--"},
        {"--------", {{'a', 0}, {'1', 0}}, "--------"},  // not flag characters
    };
    struct Letter {
        std::uint8_t field;
        Access access;
        // Position of the field within its group of four: the read flags begin at field 3, the
        // write flags at 8 and the sysop flags at 13, so field 11 is write letter 3.
        int letter;
    } letters[] = {{3, Access::kRead, 0}, {11, Access::kWrite, 3}, {13, Access::kSysop, 0}, {15, Access::kSysop, 2}};
    for (const auto& l : letters) {
        for (const auto& c : cases) {
            SetDefaults(record);
            std::uint8_t x = 0, o = 0;
            TextToFlags(c.before, x, o);
            record.SetByte(AreaRecord::FlagsXOffset(l.access, l.letter), x);
            record.SetByte(AreaRecord::FlagsOOffset(l.access, l.letter), o);
            AreaRecord expected = record;
            TextToFlags(c.stored, x, o);
            expected.SetByte(AreaRecord::FlagsXOffset(l.access, l.letter), x);
            expected.SetByte(AreaRecord::FlagsOOffset(l.access, l.letter), o);
            for (const auto& k : c.keys) keys.Add(k, false);
            keys.Char(kEnter);
            Edit(l.field);
            EXPECT_EQ(record, expected) << "field " << int(l.field) << " from " << c.before;
            EXPECT_EQ(ShownValue(Field(l.field), record), c.stored);
            EXPECT_EQ(fieldNo, l.field + 1);
        }
    }
}

TEST_F(FieldEditors, CodesCycleAndKeepTheFieldCurrent) {
    const std::string typeNames[] = {texts::TypeName0(), texts::TypeName1(), texts::TypeName2(), texts::TypeName3(),
                                     texts::TypeName4()};
    const std::string statusNames[] = {texts::StatusName0(), texts::StatusName1(), texts::StatusName2(),
                                       texts::StatusName3(), texts::StatusName4()};
    struct Cycle {
        std::uint8_t field;
        std::size_t at;
        const std::string* names;
        const char* letters;
    } cycles[] = {{17, offset::kType, typeNames, "LNEIN"}, {18, offset::kStatus, statusNames, "PPPRN"}};
    for (const auto& c : cycles) {
        for (int step = 1; step <= 5; ++step) {
            keys.Char(kEnter);
            // Read before the editor runs, so this is the name of the old code; the letter checked
            // below belongs to the old code too. For the type field at step 1 that letter is L,
            // although the record already holds 1 by then.
            EXPECT_EQ(ShownValue(Field(c.field), record), c.names[step - 1]);
            Edit(c.field);
            // The edit letter stood in the field's first cell.
            EXPECT_EQ(testing::Cells(console).Char(35, Field(c.field).row), static_cast<std::uint8_t>(c.letters[step - 1]));
            EXPECT_EQ(fieldNo, c.field);
            EXPECT_EQ(exitCode, screen::kExitEnter);
            // The codes run from 0 to 4, so the fifth Enter goes back to 0.
            EXPECT_EQ(record.Byte(c.at), step % 5);
        }
        keys.Char(kTab);
        Edit(c.field);
        EXPECT_EQ(record.Byte(c.at), 0);
        EXPECT_EQ(fieldNo, c.field + 1);
    }
    AreaRecord defaults;
    SetDefaults(defaults);
    EXPECT_EQ(record, defaults);  // back at the start, nothing else touched
}

// A code beyond the five known ones is shown by its number. Enter takes 255 to 0, the first known
// code, and stays on the field, so that the next Enter can go on from there.
TEST_F(FieldEditors, CodeFromAnotherProgramIsNamedAndEnterMendsIt) {
    record.SetByte(offset::kStatus, 7);
    EXPECT_EQ(ShownValue(Field(18), record), "Code 7");
    record.SetByte(offset::kType, 255);
    EXPECT_EQ(ShownValue(Field(17), record), "Code 255");
    keys.Char(kEnter);
    Edit(17);
    EXPECT_EQ(record.Byte(offset::kType), 0);
    EXPECT_EQ(fieldNo, 17);
}

TEST_F(FieldEditors, UserNamePolicyCycles) {
    record.SetByte(offset::kAttribute, 0x80 | 0x10 | 0x01);  // bits 8, 5 and 1 must survive
    const char* shown[] = {"Real names only", "Pick an alias", "Handles only", "Real names only"};
    // The policy bits alone. Together with the 0x91 set above, the whole byte goes from 0x91 to
    // 0x99, then 0xB9, and back to 0x91.
    const std::uint8_t bits[] = {0x00, 0x08, 0x28, 0x00};
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(ShownValue(Field(19), record), shown[step]);
        EXPECT_EQ(record.Byte(offset::kAttribute), 0x91 | bits[step]);
        keys.Char(kEnter);
        Edit(19);
        EXPECT_EQ(fieldNo, 19);
    }
    EXPECT_EQ(ShownValue(Field(19), record), shown[3]);
    EXPECT_EQ(record.Byte(offset::kAttribute), 0x91);
    keys.Extended(scan::kDown);
    Edit(19);
    EXPECT_EQ(record.Byte(offset::kAttribute), 0x91);
    EXPECT_EQ(fieldNo, 20);
}

TEST_F(FieldEditors, UserNameBitsOfNoPolicyAreNamedAndEnterLeavesThem) {
    // 0x20 without 0x08 belongs to none of the three policies in the cycle. Enter must not guess
    // one, so the byte stays at 0xA0.
    record.SetByte(offset::kAttribute, 0x80 | 0x20);
    EXPECT_EQ(ShownValue(Field(19), record), texts::UnknownUserPolicy());
    // 15 is the width of this field in the form table; a longer text would not fit.
    EXPECT_LE(ShownValue(Field(19), record).size(), 15u);
    keys.Char(kEnter);
    Edit(19);
    EXPECT_EQ(record.Byte(offset::kAttribute), 0x80 | 0x20);
    EXPECT_EQ(ShownValue(Field(19), record), texts::UnknownUserPolicy());
    EXPECT_EQ(fieldNo, 19);
}

TEST_F(FieldEditors, YesNoTogglesOnlyOnEnter) {
    struct Case {
        std::uint8_t field;
        std::size_t at;
        std::uint8_t mask;
    } cases[] = {{23, offset::kAttribute, 0x01}, {24, offset::kAttribute, 0x02}, {25, offset::kAttribute, 0x04},
                 {26, offset::kAttribute, 0x10}, {27, offset::kAttribute, 0x40}, {34, offset::kAttribute2, 0x01}};
    for (const auto& c : cases) {
        SetDefaults(record);
        // Gives the byte of field 34 some bits outside its mask: Enter has to take it from 0xF0 to
        // 0xF1 and back without touching them.
        record.SetByte(offset::kAttribute2, 0xF0);
        const std::uint8_t before = record.Byte(c.at);
        EXPECT_EQ(ShownValue(Field(c.field), record), texts::NoWord());
        keys.Char(kEnter);
        Edit(c.field);
        EXPECT_EQ(record.Byte(c.at), before ^ c.mask) << int(c.field);
        EXPECT_EQ(ShownValue(Field(c.field), record), texts::YesWord());
        EXPECT_EQ(fieldNo, c.field);
        for (std::uint8_t k : {kTab, kEsc}) {
            keys.Char(k);
            Edit(c.field);
            EXPECT_EQ(record.Byte(c.at), before ^ c.mask) << int(c.field);
        }
        keys.Extended(scan::kF10).Char('Y');  // F10 ends the field; 'Y' is never typed
        Edit(c.field);
        EXPECT_EQ(record.Byte(c.at), before ^ c.mask);
        keys.Char(kEnter);
        Edit(c.field);
        EXPECT_EQ(record.Byte(c.at), before);
        // The field held Yes when the editor opened, so Y stands in its first cell although Enter
        // has stored No.
        EXPECT_EQ(testing::Cells(console).Char(Field(c.field).col, Field(c.field).row), 'Y');  // the edit letter shown last
        keys = testing::ScriptedKeys{};
    }
}

TEST_F(FieldEditors, OriginIsTrimmedAndBounded) {
    record.SetOrigin("");
    keys.Text("  word   ").Char(kEnter);
    Edit(1);
    EXPECT_EQ(record.Origin(), "word");
    EXPECT_EQ(fieldNo, 2);

    // Sixty characters fill the field. After End there is no room left, so bcd typed in overwrite
    // mode and e typed in insert mode are both dropped.
    record.SetOrigin(std::string(60, 'a'));
    keys.Extended(scan::kEnd).Text("bcd").Extended(scan::kIns).Text("e").Char(kEsc);
    Edit(1);
    EXPECT_EQ(record.Origin(), std::string(60, 'a'));
    EXPECT_EQ(exitCode, screen::kExitEsc);
    EXPECT_EQ(fieldNo, 1);
    // The Ins key above turned insert mode on. Left on, the text below would become "Newold text"
    // and not "New text".
    tk.InsertModeOff();

    record.SetOrigin("old text");
    keys.Text("New").Extended(scan::kF1 + 1);  // F2
    Edit(1);
    EXPECT_EQ(record.Origin(), "New text");
}

}  // namespace
}  // namespace af::area
