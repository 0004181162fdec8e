// Output that a command makes in many small pieces, written into one buffer
// and sent to its stream in large blocks.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace af::frame {

class OutputBlock {
public:
    OutputBlock(std::ostream& out, std::size_t blockBytes);
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;
    ~OutputBlock() { WriteOut(); }

    // Room for `n` more bytes at the pointer; Advance to the end of what
    // was written there.
    char* Room(std::size_t n);
    void Advance(char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
    void Append(std::string_view text);
    // Sends what the block holds once a block is full, or at once.
    void WriteOutIfFull() {
        if (used_ >= blockBytes_) WriteOut();
    }
    void WriteOut();

private:
    std::ostream& out_;
    std::size_t blockBytes_;
    std::string bytes_;  // its size is the room; used_ of it is written
    std::size_t used_ = 0;
};

}  // namespace af::frame
