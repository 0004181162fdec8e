// What an index change is told to do, from the index before and after it:
// the positions that come, move and go, and the records left unnamed.
#include "maint/index_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace af::maint {
namespace {

using Entries = std::vector<std::uint16_t>;
using Kind = PendingChange::Kind;

// A change as "before>after:recordBefore>recordAfter", 0 for none.
std::vector<std::string> Told(const IndexPreview& preview) {
    // Text rather than PendingChange values, so that a mismatch prints readably; the order of the
    // changes is kept and so is part of what a row expects.
    std::vector<std::string> told;
    for (const PositionChange& c : preview.changes)
        told.push_back(std::to_string(c.before) + ">" + std::to_string(c.after) + ":" +
                       std::to_string(c.recordBefore) + ">" + std::to_string(c.recordAfter));
    return told;
}

struct ShiftCase {
    // Ends the test's name, so it must be unique in its table and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    Entries before, after;
    // The kind, the first position touched (counted from 1) and how many; `after` is written out
    // by hand and must agree with it.
    PendingChange change;
    std::vector<std::string> told;
    Entries unnamed;
};

class IndexPreviewShift : public ::testing::TestWithParam<ShiftCase> {};

// Positions are paired by the shift, not by their records: two inserted at 2 in {1, 0, 3} push the
// empty position 2 to 4, told as "2>4:0>0". Position 1 stays put and is not told. Positions that
// come or go stand before those that move.
TEST_P(IndexPreviewShift, TellsEachPositionThatComesMovesOrGoes) {
    const ShiftCase& c = GetParam();
    const IndexPreview preview = PreviewShift(c.before, c.after, c.change);
    EXPECT_EQ(Told(preview), c.told);
    EXPECT_EQ(preview.unnamed, c.unnamed);
    EXPECT_EQ(preview.positionsBefore, c.before.size());
    EXPECT_EQ(preview.positionsAfter, c.after.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, IndexPreviewShift,
    ::testing::Values(
        ShiftCase{"InsertInTheMiddle", {1, 0, 3}, {1, 0, 0, 0, 3}, {Kind::kInsert, 2, 2},
                  {"0>2:0>0", "0>3:0>0", "2>4:0>0", "3>5:3>3"}, {}},
        ShiftCase{"InsertAppends", {1, 2}, {1, 2, 0}, {Kind::kInsert, 3, 1}, {"0>3:0>0"}, {}},
        ShiftCase{"InsertIntoAnEmptyIndex", {}, {0}, {Kind::kInsert, 1, 1}, {"0>1:0>0"}, {}},
        ShiftCase{"RemoveInTheMiddle", {1, 2, 3, 4}, {1, 4}, {Kind::kRemove, 2, 2},
                  {"2>0:2>0", "3>0:3>0", "4>2:4>4"}, {2, 3}},
        ShiftCase{"RemoveTheLast", {1, 2, 3}, {1, 2}, {Kind::kRemove, 3, 1}, {"3>0:3>0"}, {3}},
        // A record another position still names keeps a position; an empty one is no record.
        ShiftCase{"RemoveASecondPositionOfARecord", {5, 0, 5, 6}, {5, 6}, {Kind::kRemove, 2, 2},
                  {"2>0:0>0", "3>0:5>0", "4>2:6>6"}, {}}),
    [](const ::testing::TestParamInfo<ShiftCase>& param) { return std::string(param.param.name); });

// A rewrite has no shift to follow, so a row carries no PendingChange.
struct RewriteCase {
    const char* name;
    Entries before, after;
    std::vector<std::string> told;
    Entries unnamed;
};

class IndexPreviewRewrite : public ::testing::TestWithParam<RewriteCase> {};

// Each position is compared with the same position after. From {1, 2, 3, 4} to {1, 3}, position 2
// is told as "2>2:2>3" and positions 3 and 4 as gone; record 3 is still named, at position 2, so
// only 2 and 4 are left unnamed.
TEST_P(IndexPreviewRewrite, TellsEachPositionWhoseRecordDiffers) {
    const RewriteCase& c = GetParam();
    const IndexPreview preview = PreviewRewrite(c.before, c.after);
    EXPECT_EQ(Told(preview), c.told);
    EXPECT_EQ(preview.unnamed, c.unnamed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IndexPreviewRewrite,
    ::testing::Values(RewriteCase{"Same", {1, 2}, {1, 2}, {}, {}},
                      RewriteCase{"Shorter", {1, 2, 3, 4}, {1, 3}, {"2>2:2>3", "3>0:3>0", "4>0:4>0"}, {2, 4}},
                      RewriteCase{"Longer", {2}, {1, 2, 0}, {"1>1:2>1", "0>2:0>2", "0>3:0>0"}, {}},
                      RewriteCase{"Emptied", {0, 7}, {}, {"1>0:0>0", "2>0:7>0"}, {7}}),
    [](const ::testing::TestParamInfo<RewriteCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::maint
