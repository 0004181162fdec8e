// Output that a command makes in many small pieces, written into one buffer
// and sent to its stream in large blocks.
#pragma once

#include <cstddef>
#include <memory>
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

    // Room for `n` more bytes at the pointer, after sending what the block
    // holds if it has less; Advance to the end of what was written there.
    char* Room(std::size_t n);
    void Advance(char* end) { used_ = static_cast<std::size_t>(end - bytes_.get()); }
    void Append(std::string_view text);
    // Sends what the block holds.
    void WriteOut();

private:
    std::ostream& out_;
    std::size_t blockBytes_;
    // Made once, at the first Room, and written before it is read.
    std::unique_ptr<char[]> bytes_;
    std::size_t room_ = 0, used_ = 0;
};

}  // namespace af::frame
