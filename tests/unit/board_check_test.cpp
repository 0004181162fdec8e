// The board check's findings on boards held in memory: positions past the
// end, records named by no position or by several, and areas made twice
// with one path in either case, each finding in its place in the order.
#include "maint/board_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "area_records.h"

namespace af::maint {
namespace {

using Area = testing::TestArea;

FileImage IndexImage(const std::string& name, const std::optional<std::vector<std::uint16_t>>& entries) {
    FileImage image;
    image.name = name;
    if (!entries) return image;
    image.present = true;
    for (const std::uint16_t e : *entries) {
        image.bytes.push_back(static_cast<std::uint8_t>(e & 0xFF));
        image.bytes.push_back(static_cast<std::uint8_t>(e >> 8));
    }
    image.size = image.bytes.size();
    return image;
}

struct CheckCase {
    const char* what;
    std::vector<Area> records;
    std::optional<std::vector<std::uint16_t>> index, backup;
    std::vector<std::string> findings;
};

class BoardCheckFindings : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BoardCheckFindings, AreTheBoardsFaultsInOrder) {
    const CheckCase& c = GetParam();
    BoardSnapshot board;
    board.areaFile.name = "AREAS.DAT";
    board.areaFile.present = true;
    board.areaFile.size = c.records.size() * area::kAreaRecordSize;
    const std::vector<std::uint8_t> records = testing::AreaRecordBytes(c.records);
    board.areas.AddAll(records.data(), c.records.size());
    board.areaIndex = IndexImage("AREAS.IDX", c.index);
    board.backup = IndexImage("AREAS.BAK", c.backup);
    board.settings.name = "AREAFORG.SET";
    EXPECT_EQ(CheckBoard(board), c.findings);
}

const Area kOne{"One", "C:\\JAM\\ONE"}, kOneAgain{"One again", "c:\\jam\\one"}, kTwo{"Two", "C:\\JAM\\TWO"},
    kNoPath{"Without a base", ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardCheckFindings,
    ::testing::Values(
        CheckCase{"a whole board", {kOne, kTwo, kNoPath, kNoPath}, std::vector<std::uint16_t>{2, 0, 1, 3, 4}, {}, {}},
        CheckCase{"an AreaFile without its index, whose records are then not counted as unnamed",
                  {kOne, kOne},
                  std::nullopt,
                  std::nullopt,
                  {"AREAS.IDX: is missing beside AREAS.DAT"}},
        CheckCase{"every fault at once",
                  {kOne, kOneAgain, kTwo, kNoPath, kTwo, {"Six", "C:\\JAM\\SIX"}, kNoPath, {"Eight", "C:\\JAM\\EIGHT"},
                   {"Nine", "C:\\JAM\\NINE"}, kOne},
                  std::vector<std::uint16_t>{5, 1, 0, 3, 2, 12, 4, 10, 5, 7},
                  std::vector<std::uint16_t>{1, 11, 0},
                  {"AREAS.IDX: position 6 names record 12, past the last record of AREAS.DAT (10)",
                   "AREAS.DAT: record 6 is named by no position of AREAS.IDX",
                   "AREAS.DAT: records 8 to 9 are named by no position of AREAS.IDX",
                   "AREAS.DAT: record 5 is named by more than one position: 1, 9",
                   "AREAS.IDX: the areas at positions 1, 4 have the same JAMbase path: C:\\JAM\\TWO",
                   "AREAS.IDX: the areas at positions 2, 5, 8 have the same JAMbase path: C:\\JAM\\ONE",
                   "AREAS.BAK: position 2 names record 11, past the last record of AREAS.DAT (10)"}}));

}  // namespace
}  // namespace af::maint
