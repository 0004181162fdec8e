/*
 * Checks how text typed for a field ends up in an area record, and how field names and position
 * lists are read. A name goes through FieldNamed to a field number, SetFieldFromTyped writes the
 * typed text into the record and returns a verdict with a message, and ShownValue reads the field
 * back as text. The cases stand in tables, and each one that changes a record works on its own
 * copy. The last test stands apart: it feeds ParsePositionList, which needs no record.
 */
#include "area/field_values.h"

#include <gtest/gtest.h>

#include <string>

#include "maint/position_list.h"

namespace af::area {
namespace {

// A typed value for a named field: what the field then shows, or the refusal.
TEST(FieldValues, TypedValuesAsTheEditorsTakeThem) {
    // Limiting and refusing are different outcomes. A number too large is taken at the field's
    // highest value with a message, so 256 typed for "Days old" stores 255, while text of the
    // wrong form, such as "12a", is refused. Empty text is taken too: "Read security" then shows
    // 65535 and a flag field eight dashes. Short flags are filled up on the right, "XO-" to
    // "XO------".
    struct Case {
        const char* field;
        std::string typed;
        bool taken;
        std::string shown;    // as the form shows it after; the record's when refused
        std::string message;  // the editor's word, or why it was refused
    } cases[] = {
        {"Read security", "0", true, "0", ""},
        {"Read security", "65535", true, "65535", ""},
        {"Read security", "65536", true, "65535", "Number too large: 65535, the highest this field holds, was taken"},
        {"Max msgs", "99999999999999", true, "65535", "Number too large: 65535, the highest this field holds, was taken"},
        {"Read security", "", true, "65535", ""},  // the editor's blank field
        {"Read security", "-1", false, "7", "a number is digits only"},
        {"Read security", "12a", false, "7", "a number is digits only"},
        {"Days old", "255", true, "255", ""},
        {"Days old", "256", true, "255", "Number too large: 255, the highest this field holds, was taken"},
        {"AKA", "300", true, "255", "AKA number too large: 255, the highest AKA number, was taken"},
        {"Read A flag", "XO-", true, "XO------", ""},
        {"Write D flag", "xoxoxoxo", true, "XOXOXOXO", ""},
        {"Sysop B flag", "", true, "--------", ""},
        {"Read A flag", "XO-XO-XO-", false, "--------", "flags are up to 8 of X, O and -"},
        {"Read A flag", "XY", false, "--------", "flags are up to 8 of X, O and -"},
        {"Type", "echomail", true, "Echomail", ""},
        {"Type", "Code 7", false, "Local",
         "the value is one of: Local, Netmail, Echomail, Internet, Newsgroup"},
        {"Status", "read-only", true, "Read-only", ""},
        {"Users", "Pick an alias", true, "Pick an alias", ""},
        {"Users", "handles only", true, "Handles only", ""},
        {"Users", "aliases", false, "Real names only",
         "the value is one of: Real names only, Pick an alias, Handles only"},
        {"Echoinfo", "yes", true, "Yes", ""},
        {"AllGroups", "No", true, "No", ""},
        {"Deletes", "true", false, "No", "the value is one of: Yes, No"},
        {"Origin", "  Far Shore Relay  ", true, "Far Shore Relay", ""},
        {"Origin", std::string(60, 'o'), true, std::string(60, 'o'), ""},
        {"Origin", std::string(61, 'o'), false, "", "the origin is up to 60 printable ASCII characters"},
        {"Origin", "caf\xC3\xA9", false, "", "the origin is up to 60 printable ASCII characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + ("=" + c.typed));
        const std::uint8_t field = FieldNamed(c.field);
        // Zero is the answer for an unknown name, so a misspelt case ends the test here instead of
        // going on without a field.
        ASSERT_NE(field, 0);
        AreaRecord record;
        // A refused "Read security" must show this 7 again, not the typed text or the limit 65535.
        record.SetWord(offset::kReadSecurity, 7);
        const AreaRecord before = record;
        const TypedValue typed = SetFieldFromTyped(field, c.typed, record);
        EXPECT_EQ(typed.taken, c.taken);
        EXPECT_EQ(typed.message, c.message);
        EXPECT_EQ(ShownValue(Field(field), record), c.shown);
        if (!c.taken) {
            // Comparing whole records also catches a refusal that wrote into some other field.
            EXPECT_EQ(record, before);
        }
    }
}

// Only the field's own bytes change: the user-name policy keeps the other
// bits of its byte, a yes/no field its neighbours.
TEST(FieldValues, OnlyTheFieldsOwnBitsChange) {
    AreaRecord record;
    // Neighbouring bytes get different values, 1, 38, 75 and so on, cut to eight bits, so a write
    // in the wrong place is likely to show.
    for (std::size_t i = 0; i < kAreaRecordSize; ++i) record.SetByte(i, static_cast<std::uint8_t>(i * 37 + 1));
    struct Case {
        const char* field;
        const char* typed;
        std::size_t at;
        std::uint8_t mask;  // the bits of byte `at` the field owns
    } cases[] = {
        {"Users", "Handles only", offset::kAttribute, 0x28},
        {"Combined", "Yes", offset::kAttribute, 0x02},
        {"Echoinfo", "No", offset::kAttribute, 0x01},
        {"AllGroups", "Yes", offset::kAttribute2, 0x01},
        {"Type", "Internet", offset::kType, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        AreaRecord changed = record;
        ASSERT_TRUE(SetFieldFromTyped(FieldNamed(c.field), c.typed, changed).taken);
        for (std::size_t i = 0; i < kAreaRecordSize; ++i) {
            // At the field's own byte only the bits outside its mask must stay: for "Users" the
            // mask 0x28 leaves 0xD7 to compare. Every other byte is compared in full with 0xFF.
            const std::uint8_t kept = i == c.at ? static_cast<std::uint8_t>(~c.mask) : 0xFF;
            EXPECT_EQ(changed.Byte(i) & kept, record.Byte(i) & kept) << "byte " << i;
        }
    }
}

// Blank, dash and underscore stand for each other one for one, so two blanks in "Read  A flag"
// match nothing. "A flag" alone gives 0 as well, since a flag's name includes the security it
// belongs to.
TEST(FieldValues, NamesMatchWithoutCaseAndWithBlanksOrDashesAlike) {
    struct Case {
        const char* name;
        std::uint8_t field;
    } cases[] = {
        {"Origin", 1},        {"read security", 2}, {"READ-A-FLAG", 3}, {"write_b_flag", 9},
        {"Sysop D flag", 16}, {"days-rcvd", 21},    {"softcrs", 26},    {"AltGroup3", 33},
        {"NetReply", 35},     {"A flag", 0},        {"Read  A flag", 0}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldNamed(c.name), c.field) << c.name;
    // Every field has a name of its own, and its key.
    for (std::uint8_t n = 1; n <= kFieldCount; ++n) EXPECT_EQ(FieldNamed(FieldName(n)), n) << FieldName(n);
    EXPECT_EQ(FieldKey(3), "read_a_flag");
    EXPECT_EQ(FieldKey(31), "altgroup1");
}

// The result is in ascending order without duplicates: "5,1-3,2" gives 1, 2, 3, 5. Positions start
// at 1, and a range's upper end is cut to 65536 however large the number typed. One malformed
// part, such as the empty one in "1,,2", makes the whole text yield no list.
TEST(PositionList, NumbersAndRanges) {
    using List = std::vector<std::uint32_t>;
    struct Case {
        const char* text;
        std::optional<List> positions;
    } cases[] = {
        {"7", List{7}},
        {"1-3,5", List{1, 2, 3, 5}},
        {"5,1-3,2", List{1, 2, 3, 5}},
        {"4-4", List{4}},
        {"65534-99999999999", List{65534, 65535, 65536}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"3-1", std::nullopt},
        {"1,,2", std::nullopt},
        {"1,", std::nullopt},
        {"-3", std::nullopt},
        {"1-", std::nullopt},
        {"1-2-3", std::nullopt},
        {" 1", std::nullopt},
        {"+1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(maint::ParsePositionList(c.text), c.positions) << "'" << c.text << "'";
}

}  // namespace
}  // namespace af::area
