// The board's numbering as the area list sees it: what each position names,
// the two flags, and the marks of a dialog's pending F10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_records.h"
#include "maint/area_board.h"

namespace af::maint {
namespace {

using Area = testing::TestArea;

std::vector<std::uint8_t> RecordBytes(const std::vector<Area>& areas) { return testing::AreaRecordBytes(areas); }

// What one position shows: its record, the flags and the area's fields.
struct Expected {
    std::uint16_t record;
    bool pastEnd;
    std::uint32_t sharedWith, sharers;
    std::string name, path;
};

struct BoardCase {
    const char* what;
    std::vector<std::uint16_t> entries;
    std::vector<Area> records;
    std::vector<Expected> lines;  // positions 1, 2, ...
};

class AreaBoardLines : public ::testing::TestWithParam<BoardCase> {};

TEST_P(AreaBoardLines, EachPositionShowsItsRecordAndFlags) {
    const BoardCase& c = GetParam();
    const AreaBoard board(c.entries, RecordBytes(c.records));
    ASSERT_EQ(board.Positions(), c.lines.size());
    EXPECT_EQ(board.Records(), c.records.size());
    for (std::uint32_t k = 1; k <= board.Positions(); ++k) {
        SCOPED_TRACE("position " + std::to_string(k));
        const Expected& e = c.lines[k - 1];
        const AreaLine line = board.Line(k);
        EXPECT_EQ(line.position, k);
        EXPECT_EQ(line.record, e.record);
        EXPECT_EQ(line.pastEnd, e.pastEnd);
        EXPECT_EQ(line.sharedWith, e.sharedWith);
        EXPECT_EQ(line.sharers, e.sharers);
        EXPECT_EQ(line.hasArea, e.record != 0 && !e.pastEnd);
        EXPECT_EQ(line.name, e.name);
        EXPECT_EQ(line.jamBase, e.path);
    }
}

const Area kMoss{"Mossnet Sysop Chat", "C:\\JAM\\MOSS\\SYSOPCHT"};
const Area kLocal{"Local C Programming", "C:\\JAM\\LOCAL\\C_PROG"};
const Area kMossAgain{"Sysop chat once more", "c:\\jam\\moss\\sysopcht"};
const Area kNoPath{"Without a base", ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaBoardLines,
    ::testing::Values(
        BoardCase{"nothing", {}, {}, {}},
        BoardCase{"in order, an empty position between",
                  {1, 0, 2},
                  {kMoss, kLocal},
                  {{1, false, 0, 0, kMoss.name, kMoss.path},
                   {0, false, 0, 0, "", ""},
                   {2, false, 0, 0, kLocal.name, kLocal.path}}},
        BoardCase{"past the end, and with no AreaFile at all",
                  {2, 3, 1},
                  {kMoss, kLocal},
                  {{2, false, 0, 0, kLocal.name, kLocal.path},
                   {3, true, 0, 0, "", ""},
                   {1, false, 0, 0, kMoss.name, kMoss.path}}},
        BoardCase{"no records", {1, 65535}, {}, {{1, true, 0, 0, "", ""}, {65535, true, 0, 0, "", ""}}},
        // DOS names are the same in either case: each area points at the other.
        BoardCase{"the same JAMbase twice",
                  {1, 2, 3},
                  {kMoss, kLocal, kMossAgain},
                  {{1, false, 3, 1, kMoss.name, kMoss.path},
                   {2, false, 0, 0, kLocal.name, kLocal.path},
                   {3, false, 1, 1, kMossAgain.name, kMossAgain.path}}},
        // The first of three points at the second, the others at the first.
        BoardCase{"three areas of one JAMbase, out of order",
                  {3, 2, 0, 1, 4},
                  {kMoss, kLocal, kMossAgain, kMoss},
                  {{3, false, 4, 2, kMossAgain.name, kMossAgain.path},
                   {2, false, 0, 0, kLocal.name, kLocal.path},
                   {0, false, 0, 0, "", ""},
                   {1, false, 1, 2, kMoss.name, kMoss.path},
                   {4, false, 1, 2, kMoss.name, kMoss.path}}},
        // One record at two positions is one area; a record that no position
        // names is no area of the board; a record without a path shares none.
        BoardCase{"one record twice, a record not named, no paths",
                  {1, 1, 3, 4},
                  {kMoss, kMossAgain, kNoPath, kNoPath},
                  {{1, false, 0, 0, kMoss.name, kMoss.path},
                   {1, false, 0, 0, kMoss.name, kMoss.path},
                   {3, false, 0, 0, kNoPath.name, ""},
                   {4, false, 0, 0, kNoPath.name, ""}}}),
    [](const ::testing::TestParamInfo<BoardCase>& param) { return "Case" + std::to_string(param.index); });

// Two areas share a path when DOS would take the names for one: only the
// letters A to Z have a case; bytes above 127 are compared as they are,
// however far into the path the difference lies.
struct PathPair {
    std::string a, b;
    bool same;
};

class SharedPaths : public ::testing::TestWithParam<PathPair> {};

TEST_P(SharedPaths, CaseOfAsciiLettersAlone) {
    const PathPair& c = GetParam();
    const AreaBoard board({1, 2}, RecordBytes({{"First", c.a}, {"Second", c.b}}));
    EXPECT_EQ(board.Line(1).sharers, c.same ? 1u : 0u);
    EXPECT_EQ(board.Line(2).sharedWith, c.same ? 1u : 0u);
}

const std::string kLong = "C:\\JAM\\" + std::string(52, 'q') + "X";  // 60 bytes

INSTANTIATE_TEST_SUITE_P(Cases, SharedPaths,
                         ::testing::Values(PathPair{"C:\\JAM\\A", "c:\\jam\\a", true},
                                           PathPair{"C:\\JAM\\AB", "C:\\JAM\\A", false},
                                           PathPair{"C:\\JAM\\@[`{", "C:\\JAM\\`{@[", false},
                                           PathPair{"C:\\JAM\\\x8E", "C:\\JAM\\\x84", false},
                                           PathPair{"C:\\JAM\\\xC1", "C:\\JAM\\\xE1", false},
                                           PathPair{kLong, "c:\\jam\\" + std::string(52, 'Q') + "x", true},
                                           PathPair{kLong, kLong.substr(0, 59) + "Y", false},
                                           PathPair{kLong, kLong.substr(0, 56), false}),
                         [](const ::testing::TestParamInfo<PathPair>& param) {
                             return "Pair" + std::to_string(param.index);
                         });

// A board larger than the first room made for its texts keeps every text
// as it was, and finds the path of its first area again in its last.
TEST(AreaBoard, ManyAreasKeepTheirTexts) {
    constexpr std::uint16_t kAreas = 300;
    std::vector<Area> areas;
    std::vector<std::uint16_t> entries;
    for (std::uint16_t k = 1; k <= kAreas; ++k) {
        areas.push_back({"Area " + std::string(k % 40, 'n') + std::to_string(k),
                         "C:\\JAM\\AREA" + std::to_string(k) + std::string(k % 50, 'p')});
        entries.push_back(k);
    }
    areas.back().path = areas.front().path;
    const AreaBoard board(entries, RecordBytes(areas));
    for (std::uint16_t k = 1; k <= kAreas; ++k) {
        const AreaLine line = board.Line(k);
        const Area& a = areas[k - 1];
        ASSERT_EQ(line.name, a.name.substr(0, 40)) << "position " << k;
        ASSERT_EQ(line.jamBase, a.path.substr(0, 60)) << "position " << k;
    }
    EXPECT_EQ(board.Line(1).sharedWith, kAreas);
    EXPECT_EQ(board.Line(kAreas).sharedWith, 1u);
    EXPECT_EQ(board.Line(2).sharers, 0u);
}

TEST(AreaBoard, TypeGroupAndBytesAsStored) {
    // Bytes above 127 and control bytes stay as they are: the screen maps
    // them through the code page.
    const Area a{"Caf\x82 \x01 net", "C:\\JAM\\\x8E", 4, 65535};
    const Area b{std::string(40, 'N'), std::string(60, 'P'), 9, 7};
    const AreaBoard board({2, 1}, RecordBytes({a, b}));
    const AreaLine first = board.Line(1);
    EXPECT_EQ(first.name, b.name);
    EXPECT_EQ(first.jamBase, b.path);
    EXPECT_EQ(first.type, 9);
    EXPECT_EQ(first.group, 7);
    const AreaLine second = board.Line(2);
    EXPECT_EQ(second.name, a.name);
    EXPECT_EQ(second.jamBase, a.path);
    EXPECT_EQ(second.type, 4);
    EXPECT_EQ(second.group, 65535);
    // A cut-off last record is no record.
    std::vector<std::uint8_t> bytes = RecordBytes({a, b});
    bytes.resize(bytes.size() - 1);
    const AreaBoard cut({2, 1}, bytes);
    EXPECT_EQ(cut.Records(), 1u);
    EXPECT_TRUE(cut.Line(1).pastEnd);
    EXPECT_EQ(cut.Line(2).name, a.name);
}

struct MarkCase {
    PendingChange change;
    std::uint32_t positions;
    std::string marks;  // position 1.. : '.' none, 'v' moves down, 'x' dropped, '^' moves up
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, WhatF10WouldDoToEachPosition) {
    const MarkCase& c = GetParam();
    std::string marks;
    for (std::uint32_t k = 1; k <= c.positions; ++k) {
        switch (MarkOf(c.change, k, c.positions)) {
        case LineMark::kNone: marks += '.'; break;
        case LineMark::kMovesDown: marks += 'v'; break;
        case LineMark::kDropped: marks += 'x'; break;
        case LineMark::kMovesUp: marks += '^'; break;
        }
    }
    EXPECT_EQ(marks, c.marks);
    // Nothing beyond the last position, nor before the first.
    EXPECT_EQ(MarkOf(c.change, c.positions + 1, c.positions), LineMark::kNone);
    EXPECT_EQ(MarkOf(c.change, 0, c.positions), LineMark::kNone);
}

using Kind = PendingChange::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, Marks,
    ::testing::Values(MarkCase{{Kind::kNone, 1, 0}, 5, "....."},
                      // Insert: every area from P on moves down by N.
                      MarkCase{{Kind::kInsert, 2, 3}, 5, ".vvvv"},
                      MarkCase{{Kind::kInsert, 1, 100}, 3, "vvv"},
                      MarkCase{{Kind::kInsert, 5, 1}, 5, "....v"},
                      MarkCase{{Kind::kInsert, 6, 2}, 5, "....."},  // appended: nothing moves
                      // Remove: N positions from P go, the later ones move up.
                      MarkCase{{Kind::kRemove, 2, 2}, 5, ".xx^^"},
                      MarkCase{{Kind::kRemove, 4, 2}, 5, "...xx"},
                      MarkCase{{Kind::kRemove, 1, 5}, 5, "xxxxx"},
                      MarkCase{{Kind::kRemove, 3, 1}, 5, "..x^^"}));

}  // namespace
}  // namespace af::maint
