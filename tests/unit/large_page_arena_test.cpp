// The arena that holds a board's fields and tables: every allocation its
// own bytes, aligned as asked, through block after block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <vector>

#include "platform/large_page_arena.h"

namespace af::platform {
namespace {

// Kept until a case has made all its allocations, so that the contents are checked after the last
// one has been written.
struct Allocation {
    unsigned char* start;
    std::size_t bytes;
};

TEST(LargePageArena, AllocationsAreAlignedAndNeverOverlap) {
    struct Case {
        const char* what;
        std::size_t firstBlock;
        std::vector<std::pair<std::size_t, std::size_t>> sizesAndAlignments;
    };
    // Two allocations of 3000 bytes do not fit in a first block of 4096. The board's six sizes add
    // up to 8650752 bytes, less than the 9437184 of its first block. The last case also asks for
    // zero bytes.
    const std::vector<Case> cases = {
        {"small ones in one block", 4096, {{1, 1}, {7, 2}, {24, 8}, {100, 16}, {3, 64}}},
        {"more than the first block holds", 4096, {{3000, 8}, {3000, 8}, {5000, 16}, {1, 1}}},
        {"one larger than any block so far", 4096, {{10, 4}, {std::size_t{5} << 20, 64}, {10, 4}}},
        {"a full board's worth", std::size_t{9} << 20,
         {{131072, 2}, {1048576, 4}, {6553600, 1}, {262144, 4}, {131072, 2}, {524288, 4}}},
        {"no first block to speak of", 0, {{0, 1}, {1, 1}, {4097, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LargePageArena arena(c.firstBlock);
        std::vector<Allocation> made;
        for (const auto& [bytes, alignment] : c.sizesAndAlignments) {
            auto* const start = static_cast<unsigned char*>(arena.allocate(bytes, alignment));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % alignment, 0u);
            // Every byte can be written, and each allocation keeps its own.
            std::memset(start, static_cast<int>(made.size() + 1), bytes);
            made.push_back({start, bytes});
        }
        // Runs only once the whole case is allocated, because an overlap shows when a later fill
        // overwrites an earlier one. Allocation k was filled with k + 1, so 0 is no fill value; an
        // empty allocation passes, having no byte to compare.
        for (std::size_t k = 0; k < made.size(); ++k) {
            const Allocation& a = made[k];
            EXPECT_TRUE(std::all_of(a.start, a.start + a.bytes, [&](unsigned char b) { return b == k + 1; }))
                << "allocation " << k;
        }
    }
}

TEST(LargePageArena, HoldsContainersThatGrow) {
    LargePageArena arena(4096);
    std::pmr::vector<std::uint32_t> numbers(&arena);
    // Growth moves the numbers into ever larger storage, at least 800000 bytes in the end, from an
    // arena begun with 4096.
    for (std::uint32_t n = 0; n < 200000; ++n) numbers.push_back(n);
    // Taken while numbers is still in use: shared bytes would be cleared here and fail the
    // comparison below.
    std::pmr::vector<std::uint16_t> zeros(70000, 0, &arena);
    for (std::uint32_t n = 0; n < numbers.size(); ++n) ASSERT_EQ(numbers[n], n);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](std::uint16_t z) { return z == 0; }));
}

}  // namespace
}  // namespace af::platform
