/*
 * Checks the rules that allow or refuse inserting and removing positions in AREAS.IDX, on plain
 * numbers with no screen or file involved. The first test sends a request through InsertionRules
 * or RemovalRules and compares ending and text; for a refusal it also asks IndexTakesInsertion or
 * IndexTakesRemoval, which know the entry count alone. The second test checks the limits that the
 * dialogs put on their fields. Both tables write a request as entries, position, count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "maint/index_rules.h"

namespace af::maint {
namespace {

using files::Ending;

// The largest 64-bit value: adding even 1 wraps to 0. A rule that summed first would be fooled,
// since 5 + kHuge gives 4, which looks like a small position.
constexpr std::uint64_t kHuge = ~std::uint64_t{0};

// The one order of the refusals, with their endings and texts: the index's
// own state first, then the numbers, each checked only once those before it
// hold (so that no sum of two typed numbers can wrap).
TEST(IndexRules, EachRefusalInItsOrderWithItsEndingAndText) {
    // Several rows break more than one rule at once, and the expected text tells which rule must
    // answer. {5, 9, 101} has a bad position and a bad count, and the count wins. The row with
    // 65435 entries sits on the edge: 65435 + 100 is exactly 65535.
    struct Case {
        const char* what;
        bool insert;
        IndexRequest request;
        Ending ending;
        std::string text;  // empty: allowed
    } cases[] = {
        {"insert into an empty index", true, {0, 1, 100}, Ending::kDone, ""},
        {"insert appending", true, {5, 6, 1}, Ending::kDone, ""},
        {"insert up to the last count", true, {65435, 65436, 100}, Ending::kDone, ""},
        {"insert beyond 65535 positions", true, {65536, 1, 1},
         Ending::kRefused, "AREAS.IDX has more than 65535 positions; nothing was done."},
        {"insert into a full index, before the count", true, {65535, kHuge, kHuge},
         Ending::kRefused, "AREAS.IDX has 65535 positions, the most; none can be added."},
        {"insert more than 100, before the position", true, {5, 9, 101},
         Ending::kOutOfRange, "At most 100 empty positions can be inserted at once."},
        {"insert a count that no 64 bits hold", true, {5, 1, kHuge},
         Ending::kOutOfRange, "At most 100 empty positions can be inserted at once."},
        {"insert past the last + 1", true, {5, 7, 1}, Ending::kOutOfRange, "The position can be at most 6"},
        {"insert at a position that wraps", true, {5, kHuge, 1}, Ending::kOutOfRange, "The position can be at most 6"},
        {"insert beyond 65535 in all", true, {65534, 1, 2},
         Ending::kOutOfRange, "That would make more than 65535 positions; nothing inserted."},
        {"remove the last", false, {5, 5, 1}, Ending::kDone, ""},
        {"remove all", false, {65535, 1, 65535}, Ending::kDone, ""},
        {"remove beyond 65535 positions", false, {65536, 1, 1},
         Ending::kRefused, "AREAS.IDX has more than 65535 positions; nothing was done."},
        {"remove from an empty index, before the numbers", false, {0, kHuge, kHuge},
         Ending::kRefused, "AREAS.IDX is empty: there is no position to remove."},
        {"remove past the last, before the count", false, {5, 6, kHuge},
         Ending::kOutOfRange, "AREAS.IDX has fewer positions than that: 5"},
        {"remove more than there are from P on", false, {5, 4, 3},
         Ending::kOutOfRange, "Too many; from this position on there are only 2"},
        {"remove a count that wraps", false, {5, 1, kHuge},
         Ending::kOutOfRange, "Too many; from this position on there are only 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const files::Outcome outcome = c.insert ? InsertionRules(c.request) : RemovalRules(c.request);
        EXPECT_EQ(outcome.ending, c.ending);
        // An allowed request carries no notice at all. The continue also skips the comparison with
        // the index-only rule below, so that one runs for refusals alone.
        if (c.text.empty()) {
            EXPECT_TRUE(outcome.notices.empty());
            continue;
        }
        // Must be an ASSERT: the lines below read notices[0], which does not exist in an empty
        // list.
        ASSERT_EQ(outcome.notices.size(), 1u);
        EXPECT_EQ(outcome.notices[0].text, c.text);
        EXPECT_TRUE(outcome.notices[0].beep);
        EXPECT_FALSE(outcome.notices[0].cause);
        // What the dialogs ask before their window opens is the first of the rules.
        const files::Outcome index =
            c.insert ? IndexTakesInsertion(c.request.entries) : IndexTakesRemoval(c.request.entries);
        // kRefused stands for the state of the index, kOutOfRange for the typed numbers. So {5, 9,
        // 101} still passes the index-only rule, while {65535, kHuge, kHuge} already fails it.
        EXPECT_EQ(index.Done(), c.ending != Ending::kRefused);
    }
}

// The dialogs' fields stop at these limits, with the texts the commands
// refuse with; the removal's limits stay within the index at its edges.
TEST(IndexRules, FieldLimitsAndTheirTexts) {
    struct Case {
        const char* what;
        NumberLimit (*limit)(const IndexRequest&);
        IndexRequest request;
        // Wider than 16 bits because a full index gives 65535 + 1 = 65536 as the insert position.
        // The removal limits are entries - position + 1, here 7 - 3 + 1 = 5, and entries - count +
        // 1, also 5 for a count of 3. A count of 9 in 7 entries must give 0, not a wrapped
        // difference.
        std::uint64_t most;
        std::string text;
    } cases[] = {
        {"insert count", InsertCountLimit, {7, 1, 1}, 100, "At most 100 empty positions can be inserted at once."},
        {"insert position", InsertPositionLimit, {7, 1, 1}, 8, "The position can be at most 8"},
        {"insert position of a full index", InsertPositionLimit, {65535, 1, 1}, 65536,
         "The position can be at most 65536"},
        {"remove count", RemoveCountLimit, {7, 3, 1}, 5, "Too many; from this position on there are only 5"},
        {"remove count of a full index", RemoveCountLimit, {65535, 1, 1}, 65535,
         "Too many; from this position on there are only 65535"},
        {"remove position", RemovePositionLimit, {7, 1, 3}, 5, "Too far; with this count the highest position is 5"},
        {"remove position, count beyond the index", RemovePositionLimit, {7, 1, 9}, 0,
         "Too far; with this count the highest position is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NumberLimit limit = c.limit(c.request);
        EXPECT_EQ(limit.most, c.most);
        // The text names the same number as the limit, so both have to come from the same request.
        EXPECT_EQ(limit.notice.text, c.text);
        EXPECT_TRUE(limit.notice.beep);
    }
}

}  // namespace
}  // namespace af::maint
