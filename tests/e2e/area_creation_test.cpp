// Area creation through F10: the records appended to AREAS.DAT, byte for
// byte the template with the definition's name and message base, the
// entries appended to AREAS.IDX, the completion box and the screen after it;
// a second F10 appends the same areas again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board_fixture.h"
#include "board_writer.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using testing::Bytes;
constexpr std::size_t kRecord = 224;

// Texts that fill their fields: no NUL within them.
constexpr std::string_view kName52 = "Fifty-two characters of area name, no NUL among them";
constexpr std::string_view kPath56 = "C:\\JAM\\DEEP\\DIRECTORY\\TREE\\FOR\\A\\PATH\\OF\\56\\CHARACTERS\\Z";
constexpr std::string_view kSecond52 = "Second name text as long as its field; cut after 40.";
static_assert(kName52.size() == 52 && kPath56.size() == 56 && kSecond52.size() == 52);

board_writer::AreaDef Def(std::string name, std::string path, std::string second, std::uint16_t groupWord,
                   std::uint16_t kindWord) {
    return board_writer::AreaDef{std::move(name), std::move(path), std::move(second), groupWord, kindWord};
}

// Definitions of groups A and B, of kind 3 and others, with names and paths
// that fill their fields or begin with a NUL.
const std::vector<board_writer::AreaDef> kDefs = {
    Def("Alpha local", "C:\\JAM\\ALPHA", "Alpha second name", 0x0000, 0x0003),              // 0: A
    Def("Beta, kind word 0013", "C:\\JAM\\BETA", "Beta second", 0x0003, 0x0013),            // 1: A
    Def("Gamma, kind word 0004", "C:\\JAM\\GAMMA", "Gamma second", 0x0000, 0x0004),         // 2: none
    Def("Delta, group word 0105", "C:\\JAM\\DELTA", std::string(kSecond52), 0x0105, 0x0003),  // 3: B
    Def(std::string(kName52), std::string(kPath56), "Long ones", 0x0000, 0x0003),             // 4: A
    Def(std::string("\0Hidden", 7), "C:\\JAM\\NONAME", "First name empty", 0x0000, 0x0003),  // 5: A
    Def("Echo", "C:\\JAM\\ECHO", std::string("Echo\0second", 11), 0x0100, 0x00F3),          // 6: B
    Def("Foxtrot, kind 2", "C:\\JAM\\FOXTROT", "Foxtrot second", 0x0000, 0x0002),           // 7: none
};

board_writer::SourceConfigImage Source() {
    board_writer::SourceConfigImage source;
    source.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(BoardFixture::DefaultGroups())));
    source.tableCount = 3;
    source.tableRecordSize = 50;
    source.areas = kDefs;
    return source;
}

// A text as a NUL-padded field of `size` bytes would hold it, the first
// `keep` characters of it, cut at the first NUL.
std::string FieldText(const std::string& text, std::size_t size, std::size_t keep) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    field.resize(keep);
    return field.substr(0, field.find('\0'));
}

struct Area {
    std::string name, jamBase;
};

Area ExpectedArea(std::size_t def, bool secondName) {
    const board_writer::AreaDef& d = kDefs[def];
    return {FieldText(secondName ? d.secondName : d.name, 52, 40), FieldText(d.path, 56, 56)};
}

// A record is the template with the area's Name and JAMbase strings; what
// stands past their lengths carries no meaning.
void ExpectRecord(const Bytes& file, std::size_t number, const Bytes& templ, const Area& area) {
    ASSERT_GE(file.size(), number * kRecord);
    const Bytes record(file.begin() + static_cast<std::ptrdiff_t>((number - 1) * kRecord),
                       file.begin() + static_cast<std::ptrdiff_t>(number * kRecord));
    for (std::size_t at = 0; at < kRecord; ++at) {
        if ((at >= 4 && at < 45) || (at >= 145 && at < 206)) continue;
        EXPECT_EQ(record[at], templ[at]) << "record " << number << ", offset " << at;
    }
    auto expectString = [&](std::size_t at, const std::string& text, const char* field) {
        EXPECT_EQ(record[at], text.size()) << "record " << number << ", length of " << field;
        EXPECT_EQ(std::string(record.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              record.begin() + static_cast<std::ptrdiff_t>(at + 1 + text.size())),
                  text)
            << "record " << number << ", " << field;
    };
    expectString(4, area.name, "Name");
    expectString(145, area.jamBase, "JAMbase");
}

// The template of a run without a settings file: all zero but bit 8 of the
// attribute and the default origin line, which the first new record shows.
Bytes DefaultTemplate(const Bytes& areaFile, std::size_t firstNew) {
    Bytes templ(kRecord, 0);
    templ[47] = 0x80;
    const std::size_t origin = (firstNew - 1) * kRecord + 82;
    const std::size_t length = areaFile.at(origin);
    EXPECT_GE(length, 1u) << "a default origin line";
    EXPECT_LE(length, 60u);
    for (std::size_t i = 0; i <= length; ++i) templ[82 + i] = areaFile[origin + i];
    for (std::size_t i = 1; i <= length; ++i) EXPECT_TRUE(templ[82 + i] >= 32 && templ[82 + i] < 127) << i;
    return templ;
}

// F10, the completion box over the unchanged screen with the bottom row
// blank, a key, and the screen as before but for the activity cell.
void CreateAndConfirm(PtyHarness& term) {
    term.WaitForKeyWait();
    const Snapshot before = TakeSnapshot(term, 80, 25);
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    EXPECT_TRUE(box.problems.empty()) << box.problems.front() << "\n" << term.Dump();
    EXPECT_FALSE(box.text.empty());
    EXPECT_GE(term.Bells(), 1) << "a beep before the box";
    EXPECT_EQ(LastNonBlank(term, 24), -1) << term.Dump();
    // The menu item that F10 left shows its normal form meanwhile; the
    // rest of the screen is as it was, but for the box and its shadow.
    for (int row = 1; row <= 6; ++row) EXPECT_NE(term.Attr(21, row), 0x21) << "row " << row << "\n" << term.Dump();
    const Snapshot during = TakeSnapshot(term, 80, 25);
    for (int row = 0; row < 24; ++row) {
        if (row >= 10 && row <= 13) continue;
        for (int col = 0; col < (row >= 1 && row <= 6 ? 21 : 80); ++col) {
            const std::size_t at = static_cast<std::size_t>(row * 80 + col);
            EXPECT_TRUE(during.chars[at] == before.chars[at] && during.attrs[at] == before.attrs[at])
                << "(" << col << "," << row << ") under the box\n" << term.Dump();
        }
    }

    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    Snapshot after = TakeSnapshot(term, 80, 25);
    const std::size_t activity = 24 * 80 + 79;
    EXPECT_EQ(after.chars[activity], U' ');
    EXPECT_EQ(after.attrs[activity], 0x0E) << "the activity cell blanked in yellow";
    after.attrs[activity] = before.attrs[activity];
    EXPECT_TRUE(after == before) << term.Dump();
}

struct CreationCase {
    const char* name;
    int groupEnters;       // Enter on item 1: 0 for A, 1 for B, ...
    bool secondName;       // Enter on item 2
    bool tenBefore;        // AREAS.DAT and AREAS.IDX of 10 made by makeboard
    bool visitForm;        // the form visited and left, read security 4660
    std::vector<std::size_t> defs;
};

void PrintTo(const CreationCase& c, std::ostream* out) { *out << c.name; }

class AreaCreation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(AreaCreation, AppendsTheGroupsKindThreeDefinitionsTwice) {
    const CreationCase& c = GetParam();
    BoardFixture board(Source());
    if (c.tenBefore) board.TakeAreaFilesFrom(Makeboard{{"--area-file", "10", "--index", "10"}});
    const Bytes oldFile = c.tenBefore ? board.ReadWorkFile("AREAS.DAT") : Bytes{};
    const Bytes oldIndex = c.tenBefore ? board.ReadWorkFile("AREAS.IDX") : Bytes{};
    const std::size_t oldRecords = oldFile.size() / kRecord;
    PtyHarness term(board.Options());

    for (int n = 0; n < c.groupEnters; ++n) term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_DOWN);
    if (c.secondName) term.Press(VTERM_KEY_ENTER);
    if (c.visitForm) {
        term.Press(VTERM_KEY_DOWN);
        term.Press(VTERM_KEY_ENTER);
        term.Press(VTERM_KEY_TAB);  // origin line to read security
        ReplaceFieldText(term, 1, "4660");
        term.Press(VTERM_KEY_TAB);
        term.Press(VTERM_KEY_ESCAPE);
    }
    CreateAndConfirm(term);
    CreateAndConfirm(term);

    const Bytes file = board.ReadWorkFile("AREAS.DAT");
    const Bytes index = board.ReadWorkFile("AREAS.IDX");
    const std::size_t made = 2 * c.defs.size();
    ASSERT_EQ(file.size(), (oldRecords + made) * kRecord);
    ASSERT_EQ(index.size(), oldIndex.size() + 2 * made);
    EXPECT_TRUE(std::equal(oldFile.begin(), oldFile.end(), file.begin())) << "the old records stay";
    EXPECT_TRUE(std::equal(oldIndex.begin(), oldIndex.end(), index.begin())) << "the old entries stay";
    if (made == 0) return;

    Bytes templ;
    if (c.visitForm) {
        templ = board.ReadWorkFile("AREAFORG.SET");
        ASSERT_EQ(templ.size(), kRecord);
        EXPECT_EQ(templ[52], 0x34);
        EXPECT_EQ(templ[53], 0x12);
    } else {
        EXPECT_FALSE(board.WorkFileExists("AREAFORG.SET"));
        templ = DefaultTemplate(file, oldRecords + 1);
    }
    const std::vector<std::uint16_t> entries = IndexEntries(index);
    for (std::size_t n = 0; n < made; ++n) {
        const std::size_t number = oldRecords + 1 + n;
        SCOPED_TRACE("area " + std::to_string(n + 1) + " of the run");
        ExpectRecord(file, number, templ, ExpectedArea(c.defs[n % c.defs.size()], c.secondName));
        EXPECT_EQ(entries[oldIndex.size() / 2 + n], number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AreaCreation,
    ::testing::Values(CreationCase{"GroupAFirstNamesFreshFilesDefaults", 0, false, false, false, {0, 1, 4, 5}},
                      CreationCase{"GroupBSecondNamesAfterTenRecordsFromTheForm", 1, true, true, true, {3, 6}},
                      CreationCase{"GroupAAfterTenRecordsSecondNames", 0, true, true, false, {0, 1, 4, 5}},
                      CreationCase{"GroupCHasNoneAfterTen", 2, false, true, false, {}},
                      CreationCase{"GroupCHasNoneFreshFiles", 2, false, false, false, {}}),
    [](const ::testing::TestParamInfo<CreationCase>& p) { return std::string(p.param.name); });

// The form left after a creation stores the last area's Name and JAMbase
// with the rest of the template.
TEST(AreaCreationThenForm, SettingsKeepTheLastAreasNameAndMessageBase) {
    BoardFixture board(Source());
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_DOWN);
    CreateAndConfirm(term);
    term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    const Bytes settings = board.ReadWorkFile("AREAFORG.SET");
    ASSERT_EQ(settings.size(), kRecord);
    const Bytes file = board.ReadWorkFile("AREAS.DAT");
    ASSERT_EQ(file.size(), 4 * kRecord);
    // The template as the last record was written from it, byte for byte.
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), file.begin() + 3 * kRecord));
    ExpectRecord(settings, 1, DefaultTemplate(file, 1), ExpectedArea(5, false));
}

}  // namespace
}  // namespace af::e2e
