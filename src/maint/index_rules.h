// The rules of an insertion into the board's area numbering and of a
// removal from it, for the index dialogs and the commands alike: the most
// each number may be, what says so, and the one order in which they refuse.
// E is the entries of the index counted, P the position, N the count, each
// as given: a command passes what was typed, so any 64-bit number.
#pragma once

#include <cstdint>

#include "files/outcome.h"

namespace af::maint {

struct IndexRequest {
    std::uint64_t entries = 0;   // E
    std::uint64_t position = 1;  // P
    std::uint64_t count = 1;     // N
};

// The empty positions one insertion puts in at the most.
inline constexpr std::uint64_t kMostInserted = 100;

// The most a number may be, and what says so (with a beep) when it is more.
struct NumberLimit {
    std::uint64_t most = 0;
    files::Notice notice;
};

// Insert: N at most 100, P at most E + 1 (which appends).
NumberLimit InsertCountLimit(const IndexRequest& request);
NumberLimit InsertPositionLimit(const IndexRequest& request);
// Remove: N at most the positions from P on, E - P + 1; P at most the last
// position from which N remain, E - N + 1.
NumberLimit RemoveCountLimit(const IndexRequest& request);
NumberLimit RemovePositionLimit(const IndexRequest& request);

// Whether the index as counted takes an insertion, or a removal, at all:
// not beyond 65535 positions, nor at 65535 (an insertion) or at none (a
// removal). Refused (kRefused) with what says so; done otherwise.
files::Outcome IndexTakesInsertion(std::uint64_t entries);
files::Outcome IndexTakesRemoval(std::uint64_t entries);

// Every rule of an insertion in order: the index's own (kRefused), then
// N <= 100, P <= E + 1 and E + N <= 65535 (kOutOfRange). Done when the
// insertion may be made.
files::Outcome InsertionRules(const IndexRequest& request);
// Every rule of a removal in order: the index's own (kRefused), then P <= E
// and N <= E - P + 1 (kOutOfRange). Done when the removal may be made.
files::Outcome RemovalRules(const IndexRequest& request);

}  // namespace af::maint
