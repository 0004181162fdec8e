#include "frame/output_block.h"

#include <algorithm>
#include <cstring>

namespace af::frame {

OutputBlock::OutputBlock(std::ostream& out, std::size_t blockBytes) : out_(out), blockBytes_(blockBytes) {}

char* OutputBlock::Room(std::size_t n) {
    if (bytes_.size() - used_ < n) bytes_.resize(std::max({used_ + n, 2 * bytes_.size(), blockBytes_ + n}));
    return bytes_.data() + used_;
}

void OutputBlock::Append(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    Advance(at + text.size());
}

void OutputBlock::WriteOut() {
    if (used_ == 0) return;
    out_.write(bytes_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

}  // namespace af::frame
