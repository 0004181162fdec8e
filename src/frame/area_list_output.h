// The area list as the commands print it: the columns of one position as
// text and as a JSON object, texts from the files in UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maint/area_board.h"

namespace af::frame {

// Appends the lines of a list to one buffer, which the caller writes out in
// large blocks: a full board is printed without a string per position.
class ListPrinter {
public:
    ListPrinter();

    // The header line: the column names, which are also the JSON keys.
    void HeaderLine(std::string& out) const;
    // One line per position: tab-separated, no tab or newline inside a
    // column; the newline is the caller's.
    void TextLine(std::string& out, const maint::AreaLine& line);
    // One position as a JSON object.
    void JsonObject(std::string& out, const maint::AreaLine& line);

private:
    // The type's name in UTF-8, made once per code.
    const std::string& TypeText(std::uint8_t code);

    std::string header_;
    std::vector<std::string> keys_;  // each quoted for JSON
    std::string pastEnd_, shared_;
    std::array<std::string, 256> types_;
    std::array<bool, 256> typeKnown_{};
};

// Text made safe inside a JSON string (without the quotes), appended.
void AppendJsonEscaped(std::string& out, std::string_view utf8);

}  // namespace af::frame
