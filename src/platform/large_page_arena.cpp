#include "platform/large_page_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

namespace af::platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;

std::size_t RoundedUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

char* Map(std::size_t bytes) {
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(map);
}

// `bytes` (a multiple of kLargePage) starting on a large page, so that every
// one of its large pages can be one.
char* MapLarge(std::size_t bytes) {
    const std::size_t mapped = bytes + kLargePage;
    char* const first = Map(mapped);
    char* const start = reinterpret_cast<char*>(RoundedUp(reinterpret_cast<std::uintptr_t>(first), kLargePage));
    char* const end = start + bytes;
    if (start > first) munmap(first, static_cast<std::size_t>(start - first));
    if (end < first + mapped) munmap(end, static_cast<std::size_t>(first + mapped - end));
    // Only advice: without it, or where the kernel has no large pages, the
    // memory works the same with small pages.
    madvise(start, bytes, MADV_HUGEPAGE);
    return start;
}

}  // namespace

LargePageArena::LargePageArena(std::size_t firstBlockBytes) : nextBlockBytes_(std::max(firstBlockBytes, kSmallPage)) {}

LargePageArena::~LargePageArena() {
    for (const Block& block : blocks_) {
        if (kEachOnItsOwn) ::operator delete(block.start, std::align_val_t{block.alignment});
        else munmap(block.start, block.bytes);
    }
}

void LargePageArena::AddBlock(std::size_t atLeast) {
    const std::size_t wanted = std::max(nextBlockBytes_, atLeast);
    const std::size_t bytes = RoundedUp(wanted, wanted >= kLargePage ? kLargePage : kSmallPage);
    blocks_.reserve(blocks_.size() + 1);
    char* const start = bytes >= kLargePage ? MapLarge(bytes) : Map(bytes);
    blocks_.push_back({start, bytes});
    free_ = start;
    freeBytes_ = bytes;
    nextBlockBytes_ = 2 * bytes;
}

void* LargePageArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (kEachOnItsOwn) {
        blocks_.reserve(blocks_.size() + 1);
        void* const start = ::operator new(std::max<std::size_t>(bytes, 1), std::align_val_t{alignment});
        blocks_.push_back({start, bytes, alignment});
        return start;
    }
    // The bytes skipped to align the next allocation in the last block, or
    // none when it has no room for it.
    const auto skip = [&]() -> std::optional<std::size_t> {
        if (free_ == nullptr) return std::nullopt;
        const auto at = reinterpret_cast<std::uintptr_t>(free_);
        const std::size_t n = RoundedUp(at, alignment) - at;
        if (n + bytes > freeBytes_) return std::nullopt;
        return n;
    };
    std::optional<std::size_t> skipped = skip();
    if (!skipped) {
        AddBlock(bytes + alignment);
        skipped = skip();
    }
    char* const at = free_ + *skipped;
    free_ = at + bytes;
    freeBytes_ -= *skipped + bytes;
    return at;
}

}  // namespace af::platform
