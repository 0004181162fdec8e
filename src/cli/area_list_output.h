// The area list as the commands print it: the columns of one position as
// text and as a JSON object, texts from the files in the locale's character
// set (JSON: in UTF-8).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_block.h"
#include "maint/area_board.h"
#include "platform/locale_text.h"

namespace af::cli {

// The list goes out in blocks of about this size, one buffer reused.
inline constexpr std::size_t kListBlockBytes = 64 * 1024;

// Appends the lines of a list to a block of output: a text line is made in
// the block itself, a JSON object in a string reused for the next.
class ListPrinter {
public:
    ListPrinter();

    // The header line: the column names, which are also the JSON keys.
    void HeaderLine(OutputBlock& out) const;
    // One line per position, with its newline: tab-separated, no tab or
    // newline inside a column.
    void TextLine(OutputBlock& out, const maint::AreaLine& line);
    // One position as a JSON object.
    void JsonObject(OutputBlock& out, const maint::AreaLine& line);

private:
    // The columns of a line, in the order of the header's names: position,
    // record, name, JAMbase, type, group, flags.
    static constexpr std::size_t kColumns = 7;
    // Each column's value as JSON; the texts of an empty position are null.
    const std::array<std::string, kColumns>& JsonValues(const maint::AreaLine& line);
    // The type's name in UTF-8 (for JSON), made once per code.
    const std::string& TypeText(std::uint8_t code) { return typeKnown_[code] ? types_[code] : NewTypeText(code); }
    const std::string& NewTypeText(std::uint8_t code);

    // Texts go out in the locale's character set; JSON stays UTF-8, and
    // outside a UTF-8 locale all ASCII.
    const platform::OutputCharset charset_;
    const bool jsonAscii_ = !charset_.IsUtf8();
    std::string header_;
    std::vector<std::string> keys_;  // each quoted for JSON
    std::string noRecordText_, pastEnd_, shared_;
    std::string nameBytesKey_, jamBaseBytesKey_, typeCodeKey_;
    std::array<std::string, 256> types_;
    std::array<bool, 256> typeKnown_{};
    // Reused for each line.
    std::string object_, scratch_;
    std::array<std::string, kColumns> values_;
};

// The header line and a text line for each position from `first` on.
void WriteTextList(std::ostream& out, const maint::AreaBoard& board, std::uint32_t first);

// Text made safe inside a JSON string (without the quotes), appended.
// `asciiOnly`: every character past ASCII as \uXXXX too, for a terminal
// whose locale is not UTF-8 (the string's value stays the same).
void AppendJsonEscaped(std::string& out, std::string_view utf8, bool asciiOnly = false);
// A number in decimal digits, appended.
void AppendNumber(std::string& out, std::uint32_t n);
// The bytes as stored, two lower-case hexadecimal digits each, quoted.
void AppendHexBytes(std::string& out, std::string_view bytes);

}  // namespace af::cli
