// What must hold of the run after a disturbed one, whatever the disturbance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board_invariants.h"
#include "board_paths.h"
#include "whole_program_run.h"

namespace af::testing {

// What a next run did: what it showed, and the board it left.
struct NextRun {
    RunResult result;
    BoardFiles board;
};

// The next run worked undisturbed on whatever was left; from the old board
// (temporary files left over or not) it did just what an undisturbed run
// does, and it left a whole board.
inline void ExpectNextRunCoped(const NextRun& next, const BoardFiles& before, const BoardFiles& now,
                               const BoardFiles& after, const RunResult& baseline) {
    ASSERT_TRUE(next.result.returned) << next.result.escaped;
    EXPECT_EQ(next.result.savedDepth, 0u);
    for (const std::string& box : next.result.Boxes()) EXPECT_FALSE(IsTroubleBox(box)) << "next run: " << box;
    if (WithoutTemporaries(now) == WithoutTemporaries(before)) {
        EXPECT_EQ(next.result.Boxes(), baseline.Boxes());
        EXPECT_EQ(WithoutTemporaries(next.board), WithoutTemporaries(after))
            << "the next run did not do what an undisturbed one does";
    }
    // A temporary file left over stays as it was (it is never written or
    // followed), and the next run leaves none of its own.
    for (const auto& [name, bytes] : next.board.files)
        if (IsTemporaryName(name) && bytes) {
            EXPECT_TRUE(now.files.count(name) && now[name] == bytes) << "next run: " << name;
        }
    // The last whole index the cut left (AREAS.IDX, or AREAS.BAK beside an
    // AREAS.IDX marked half-written by its odd size) is not lost by the next
    // run: it stays under one of the two names, or the index grew from it.
    const auto& idx = now["AREAS.IDX"];
    const std::optional<Bytes>& last = idx && idx->size() % 2 != 0 ? now["AREAS.BAK"] : idx;
    if (last) {
        const auto& nextIdx = next.board["AREAS.IDX"];
        const bool kept = nextIdx == last || next.board["AREAS.BAK"] == last ||
                          (nextIdx && detail::IsPrefix(*last, *nextIdx));
        EXPECT_TRUE(kept) << "the next run lost the last whole index (" << last->size() << " bytes)";
    }
    // An index left marked half-written stays so: the next run refuses to
    // back it up, and undo puts the backup back.
    Allowance carried;
    carried.inPlace = now["AREAS.IDX"] && now["AREAS.IDX"]->size() % 2 != 0 &&
                      next.board["AREAS.IDX"] == now["AREAS.IDX"];
    DamageReport nextDamage;
    CheckStructure(next.board, carried, nextDamage);
    EXPECT_TRUE(nextDamage.Whole()) << "after the next run:\n" << nextDamage.Text();
}

// The next run on the board in the current directory.
inline void ExpectNextRunUndisturbed(const Script& script, const BoardFiles& before, const BoardFiles& now,
                                     const BoardFiles& after, const RunResult& baseline) {
    NextRun next{WholeProgram().Run(script), {}};
    next.board = BoardFiles::Read();
    ExpectNextRunCoped(next, before, now, after, baseline);
}

}  // namespace af::testing
