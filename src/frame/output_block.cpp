/*
 * Collects small pieces of output in one buffer, sent when the next piece does not fit, on
 * WriteOut and on destruction. Callers use Append, or write at the pointer from Room and then call
 * Advance before asking for room again.
 */
#include "frame/output_block.h"

#include <algorithm>
#include <cstring>

namespace af::frame {

OutputBlock::OutputBlock(std::ostream& out, std::size_t blockBytes) : out_(out), blockBytes_(blockBytes) {}

char* OutputBlock::Room(std::size_t n) {
    if (room_ - used_ >= n) return bytes_.get() + used_;
    WriteOut();
    // True at the first call and for a piece larger than the buffer: with blocks of 4096, a
    // request for 5000 makes a buffer of 5000. The old buffer can be replaced because WriteOut has
    // just emptied it.
    if (room_ < n) {
        room_ = std::max(blockBytes_, n);
        bytes_ = std::make_unique_for_overwrite<char[]>(room_);
    }
    return bytes_.get();
}

void OutputBlock::Append(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    Advance(at + text.size());
}

void OutputBlock::WriteOut() {
    if (used_ == 0) return;
    out_.write(bytes_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

}  // namespace af::frame
