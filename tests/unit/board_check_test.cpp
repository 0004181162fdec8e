// The board check's findings on boards held in memory: positions past the
// end, records named by no position or by several, areas made twice with
// one path in either case, areas without a path, texts longer than their
// room and temporary files left behind, each finding in its place in the
// order, with its kind, file, positions and records.
#include "maint/board_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "area_records.h"

namespace af::maint {
namespace {

using Area = testing::TestArea;

// An absent optional gives an image with nothing but its name set, while an empty vector gives a
// file that is present with zero bytes. The tests rely on that difference to tell a missing index
// from an empty one.
FileImage IndexImage(const std::string& name, const std::optional<std::vector<std::uint16_t>>& entries) {
    FileImage image;
    image.name = name;
    if (!entries) return image;
    image.present = true;
    for (const std::uint16_t e : *entries) {
        // An entry is stored as two bytes, low byte first: 300 (0x012C) becomes 2C 01.
        image.bytes.push_back(static_cast<std::uint8_t>(e & 0xFF));
        image.bytes.push_back(static_cast<std::uint8_t>(e >> 8));
    }
    // The size is held apart from the bytes, so a test can later claim a larger file without
    // building its contents.
    image.size = image.bytes.size();
    return image;
}

// `records` as AREAS.DAT, with its length bytes changed as `lengths` says
// (record number, offset of the length byte, length).
struct Length {
    // Counted from 1, the way index entries name records; 0 would place the write before the
    // buffer.
    std::uint32_t record;
    std::size_t at;
    std::uint8_t length;
};

// The area file is present even when `areas` is empty, and the settings image gets only its name,
// so a test that wants a settings file must set the rest itself. Records are numbered from 1 in
// the order of `areas`, and each record in `lengths` must lie within them, since the write below
// has no range check.
BoardSnapshot Board(const std::vector<Area>& areas, const std::optional<std::vector<std::uint16_t>>& index,
                    const std::optional<std::vector<std::uint16_t>>& backup, const std::vector<Length>& lengths = {}) {
    BoardSnapshot board;
    board.areaFile.name = "AREAS.DAT";
    board.areaFile.present = true;
    board.areaFile.size = areas.size() * area::kAreaRecordSize;
    std::vector<std::uint8_t> records = testing::AreaRecordBytes(areas);
    // Only the length byte changes and the text after it stays. Record 2 starts at 1 *
    // kAreaRecordSize. This has to happen before AddAll is given the buffer.
    for (const Length& l : lengths) records[(l.record - 1) * area::kAreaRecordSize + l.at] = l.length;
    board.areas.AddAll(records.data(), areas.size());
    board.areaIndex = IndexImage("AREAS.IDX", index);
    board.backup = IndexImage("AREAS.BAK", backup);
    board.settings.name = "AREAFORG.SET";
    return board;
}

// Keeps the order of the findings, so comparing the result checks their sequence as well as their
// wording.
std::vector<std::string> Texts(const std::vector<Finding>& findings) {
    std::vector<std::string> texts;
    for (const Finding& f : findings) texts.push_back(f.text);
    return texts;
}

struct CheckCase {
    const char* what;
    std::vector<Area> records;
    // Both nullopt and {} in the cases below mean that the file is missing; an index with no
    // entries needs an empty vector.
    std::optional<std::vector<std::uint16_t>> index, backup;
    std::vector<std::string> findings;
};

class BoardCheckFindings : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BoardCheckFindings, AreTheBoardsFaultsInOrder) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(Texts(CheckBoard(Board(c.records, c.index, c.backup))), c.findings);
}

// kOne and kOneAgain differ in path only by case, so they must count as one path. Two areas with
// kNoPath must be reported as empty, not as sharing a path.
const Area kOne{"One", "C:\\JAM\\ONE"}, kOneAgain{"One again", "c:\\jam\\one"}, kTwo{"Two", "C:\\JAM\\TWO"},
    kThree{"Three", "C:\\JAM\\THREE"}, kFour{"Four", "C:\\JAM\\FOUR"}, kNoPath{"Without a base", ""};

// In the last case, position 3 holds 0, which names nothing and is no fault. Positions 1 and 9
// both name record 5, so the shared path C:\JAM\TWO lists only position 1 for it, beside position
// 4 (record 3). Shared paths come in the order of their first position and are spelled as the
// record there has them. The backup's entry 11 is also past record 10, yet yields no finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardCheckFindings,
    ::testing::Values(
        CheckCase{"a whole board", {kOne, kTwo, kThree, kFour}, std::vector<std::uint16_t>{2, 0, 1, 3, 4}, {}, {}},
        CheckCase{"a record without a path that no position names is no area, and no finding",
                  {kOne, kNoPath},
                  std::vector<std::uint16_t>{1},
                  {},
                  {"AREAS.DAT: record 2 is named by no position of AREAS.IDX"}},
        CheckCase{"an AreaFile without its index, whose records are then not counted as unnamed",
                  {kOne, kOne},
                  std::nullopt,
                  std::nullopt,
                  {"AREAS.IDX: is missing beside AREAS.DAT"}},
        CheckCase{"every fault at once",
                  {kOne, kOneAgain, kTwo, kNoPath, kTwo, {"Six", "C:\\JAM\\SIX"}, kNoPath, {"Eight", "C:\\JAM\\EIGHT"},
                   {"Nine", "C:\\JAM\\NINE"}, kOne},
                  std::vector<std::uint16_t>{5, 1, 0, 3, 2, 12, 4, 10, 5, 7, 7},
                  std::vector<std::uint16_t>{1, 11, 0},
                  {"AREAS.IDX: position 6 names record 12, past the last record of AREAS.DAT (10)",
                   "AREAS.DAT: record 6 is named by no position of AREAS.IDX",
                   "AREAS.DAT: records 8 to 9 are named by no position of AREAS.IDX",
                   "AREAS.DAT: record 5 is named by more than one position: 1, 9",
                   "AREAS.DAT: record 7 is named by more than one position: 10, 11",
                   "AREAS.IDX: the areas at positions 1, 4 have the same JAMbase path: C:\\JAM\\TWO",
                   "AREAS.IDX: the areas at positions 2, 5, 8 have the same JAMbase path: C:\\JAM\\ONE",
                   "AREAS.DAT: the area at position 7 (record 4) has an empty JAMbase path",
                   "AREAS.DAT: the area at positions 10, 11 (record 7) has an empty JAMbase path"}}));

// What a script reads besides the text: the kind, the file and the numbers.
TEST(BoardCheck, EachFindingNamesItsKindFileRecordsAndPositions) {
    // Position 4 names record 9 of 5, positions 2 and 3 both name the pathless record 3, and
    // records 4 and 5 stay unnamed. The Origin length of 61 sits in record 2, which position 5
    // names.
    BoardSnapshot board = Board({kOne, kTwo, kNoPath, kThree, kFour}, std::vector<std::uint16_t>{1, 3, 3, 9, 2},
                                std::vector<std::uint16_t>{1}, {{2, area::offset::kOrigin, 61}});
    board.settings.present = true;
    board.settings.size = 100;
    board.temporaries = {"AREAS.$$$.0F3A9C21"};
    const std::vector<Finding> findings = CheckBoard(board);
    // After the kind and the file come the positions, then the records: {4}, {9} means that
    // position 4 names record 9.
    const std::vector<Finding> expected = {
        {FindingKind::kSettingsSize, "AREAFORG.SET", {}, {},
         "AREAFORG.SET: has 100 bytes; the Global record it holds has 224"},
        {FindingKind::kPastEnd, "AREAS.IDX", {4}, {9},
         "AREAS.IDX: position 4 names record 9, past the last record of AREAS.DAT (5)"},
        {FindingKind::kUnnamedRecords, "AREAS.DAT", {}, {4, 5},
         "AREAS.DAT: records 4 to 5 are named by no position of AREAS.IDX"},
        {FindingKind::kNamedTwice, "AREAS.DAT", {2, 3}, {3},
         "AREAS.DAT: record 3 is named by more than one position: 2, 3"},
        {FindingKind::kEmptyJamBase, "AREAS.DAT", {2, 3}, {3},
         "AREAS.DAT: the area at positions 2, 3 (record 3) has an empty JAMbase path"},
        {FindingKind::kTextTooLong, "AREAS.DAT", {5}, {2},
         "AREAS.DAT: record 2 gives its Origin a length of 61, past its capacity of 60"},
        {FindingKind::kTemporaryFile, "AREAS.$$$.0F3A9C21", {}, {},
         "AREAS.$$$.0F3A9C21: is a temporary file that a stopped change left behind"},
    };
    EXPECT_EQ(findings, expected) << ::testing::PrintToString(Texts(findings));
}

// Every length-prefixed text of the record, at its own capacity: one past it
// is a finding, the capacity itself is not; named or not, each record counts.
TEST(BoardCheck, SeesEachTextLengthPastItsCapacity) {
    // Record 1 has all three texts exactly at capacity and must give no finding. The others go
    // past it, up to 255, the most a length byte can hold.
    const std::vector<Length> lengths = {{1, area::offset::kName, 40},    {1, area::offset::kOrigin, 60},
                                         {1, area::offset::kJAMbase, 60}, {2, area::offset::kName, 41},
                                         {2, area::offset::kJAMbase, 255}, {3, area::offset::kOrigin, 200}};
    // The index leaves out record 3, which therefore gets a finding for being unnamed as well as
    // one for its Origin.
    const std::vector<Finding> findings =
        CheckBoard(Board({kOne, kTwo, kThree}, std::vector<std::uint16_t>{1, 2}, {}, lengths));
    EXPECT_EQ(Texts(findings), (std::vector<std::string>{
                                   "AREAS.DAT: record 3 is named by no position of AREAS.IDX",
                                   "AREAS.DAT: record 2 gives its Name a length of 41, past its capacity of 40",
                                   "AREAS.DAT: record 2 gives its JAMbase a length of 255, past its capacity of 60",
                                   "AREAS.DAT: record 3 gives its Origin a length of 200, past its capacity of 60",
                               }));
    EXPECT_TRUE(findings.back().positions.empty()) << "no position names record 3";
}

TEST(BoardCheck, SaysPositionsOfAnIndexBeyondTheLimit) {
    // The empty vector makes the index present; nullopt would bring the finding for a missing
    // index instead.
    BoardSnapshot board = Board({}, std::vector<std::uint16_t>{}, {});
    // 131072 bytes make 65536 two-byte positions, one more than the limit. The image's bytes stay
    // empty, so the finding can come only from the size.
    board.areaIndex.size = 2 * 65536;
    const std::vector<Finding> findings = CheckBoard(board);
    // An assertion that ends the test here, because the lines below index the first finding.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::kBeyondLimit);
    EXPECT_EQ(findings[0].text, "AREAS.IDX: has more than 65535 positions; the board counts no further");
}

}  // namespace
}  // namespace af::maint
