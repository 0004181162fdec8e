// Memory for a board's worth of fields and tables, all freed at once.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace af::platform {

// Hands out memory from a few mappings, and frees it only with the arena.
// A mapping of 2 MB or more is one that the kernel may back with 2 MB pages:
// filling the few megabytes that a full board takes then costs a handful of
// page faults rather than a thousand, each of which costs about as much as
// copying a page; a small board keeps to small pages. Blocks grow from
// `firstBlockBytes`, which should be what the caller expects to use; a
// mapping that cannot be made is bad_alloc, as from new.
class LargePageArena final : public std::pmr::memory_resource {
public:
    explicit LargePageArena(std::size_t firstBlockBytes);
    ~LargePageArena() override;
    LargePageArena(const LargePageArena&) = delete;
    LargePageArena& operator=(const LargePageArena&) = delete;

private:
    struct Block {
        void* start;
        std::size_t bytes;
        std::size_t alignment = 0;  // of one allocation on its own
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void AddBlock(std::size_t atLeast);

    // Under the address sanitizer each allocation is one of its own, so
    // that the sanitizer knows where each ends.
    static constexpr bool kEachOnItsOwn =
#if defined(__SANITIZE_ADDRESS__)
        true;
#else
        false;
#endif
    std::vector<Block> blocks_;
    std::size_t nextBlockBytes_;
    char* free_ = nullptr;  // the unused end of the last block
    std::size_t freeBytes_ = 0;
};

}  // namespace af::platform
