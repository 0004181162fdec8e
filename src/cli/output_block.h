// Output that a command makes in many small pieces, gathered in one string
// and sent to its stream in large blocks.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace af::cli {

class OutputBlock {
public:
    OutputBlock(std::ostream& out, std::size_t blockBytes);
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;
    ~OutputBlock() { WriteOut(); }

    // The text after what came before; the block is sent once it holds
    // `blockBytes` or more.
    void Append(std::string_view text);
    // The block's text itself, for a line made in place rather than copied
    // in; WriteOutIfFull once it is whole.
    std::string& Text() { return bytes_; }
    void WriteOutIfFull() {
        if (bytes_.size() >= blockBytes_) WriteOut();
    }
    // Sends what the block holds.
    void WriteOut();

private:
    std::ostream& out_;
    std::size_t blockBytes_;
    std::string bytes_;
};

}  // namespace af::cli
