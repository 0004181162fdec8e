#include "cli/output_block.h"

namespace af::cli {

OutputBlock::OutputBlock(std::ostream& out, std::size_t blockBytes) : out_(out), blockBytes_(blockBytes) {
    // Room for a full block and the piece that fills it, so that the block
    // never grows (each growth a fresh allocation, its pages touched anew);
    // what is not written is never touched.
    bytes_.reserve(2 * blockBytes);
}

void OutputBlock::Append(std::string_view text) {
    bytes_ += text;
    WriteOutIfFull();
}

void OutputBlock::WriteOut() {
    if (bytes_.empty()) return;
    out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    bytes_.clear();
}

}  // namespace af::cli
