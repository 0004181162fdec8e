// What must hold of the run after a disturbed one, whatever the disturbance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board_invariants.h"
#include "board_paths.h"
#include "whole_program_run.h"

namespace af::testing {

// The next run works undisturbed on whatever was left; from the old board
// (temporary files left over or not) it does just what an undisturbed run
// does, and it leaves a whole board.
inline void ExpectNextRunUndisturbed(const Script& script, const BoardFiles& before, const BoardFiles& now,
                                     const BoardFiles& after, const RunResult& baseline) {
    const RunResult next = WholeProgram().Run(script);
    ASSERT_TRUE(next.returned) << next.escaped;
    EXPECT_EQ(next.savedDepth, 0u);
    for (const std::string& box : next.Boxes()) EXPECT_FALSE(IsTroubleBox(box)) << "next run: " << box;
    const BoardFiles afterNext = BoardFiles::Read();
    if (WithoutTemporaries(now) == WithoutTemporaries(before)) {
        EXPECT_EQ(next.Boxes(), baseline.Boxes());
        EXPECT_EQ(WithoutTemporaries(afterNext), WithoutTemporaries(after))
            << "the next run did not do what an undisturbed one does";
    }
    // A temporary file left over stays as it was (it is never written or
    // followed), and the next run leaves none of its own.
    for (const auto& [name, bytes] : afterNext.files)
        if (IsTemporaryName(name) && bytes) {
            EXPECT_TRUE(now.files.count(name) && now[name] == bytes) << "next run: " << name;
        }
    DamageReport nextDamage;
    CheckStructure(afterNext, {}, nextDamage);
    EXPECT_TRUE(nextDamage.Whole()) << "after the next run:\n" << nextDamage.Text();
}

}  // namespace af::testing
