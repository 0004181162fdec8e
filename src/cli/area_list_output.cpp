/*
 * Turns area lines into tab-separated text or JSON objects. ListPrinter splits the translated
 * header into JSON keys once, then reuses its strings and type names from line to line. Text lines
 * are written straight into the output block, in the locale's character set; JSON values are
 * gathered first, converted from CP437 to UTF-8, then escaped, and joined with the keys by index.
 * The column order must therefore agree between the header, TextLine and JsonValues.
 */
#include "cli/area_list_output.h"

#include <charconv>
#include <cstdio>

#include "area/field_editors.h"
#include "cli/command_texts.h"
#include "maint/maint_texts.h"
#include "platform/cp437.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

void AppendQuoted(std::string& out, std::string_view utf8, bool asciiOnly = false) {
    out += '"';
    AppendJsonEscaped(out, utf8, asciiOnly);
    out += '"';
}

// JSON strings of texts from the files: escaped after their conversion.
void AppendQuotedCp437(std::string& out, std::string_view cp437, std::string& scratch, bool asciiOnly) {
    // The conversion appends, so without this the JAMbase would come out with the name still in
    // front of it.
    scratch.clear();
    platform::AppendUtf8FromCp437(scratch, cp437);
    AppendQuoted(out, scratch, asciiOnly);
}

// A character of well-formed UTF-8 as one JSON escape, or two for one past
// the Basic Multilingual Plane; `at` moves past its last byte.
void AppendJsonEscape(std::string& out, std::string_view utf8, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? 0xFFFD : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && at + 1 < utf8.size(); ++k) code = (code << 6) | (byte(++at) & 0x3F);
    char escaped[24];
    if (code > 0xFFFF) {
        // A surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits
        // DE00.
        code -= 0x10000;
        std::snprintf(escaped, sizeof escaped, "\\u%04X\\u%04X", static_cast<unsigned>(0xD800 + (code >> 10)),
                      static_cast<unsigned>(0xDC00 + (code & 0x3FF)));
    } else {
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
    }
    out += escaped;
}

}  // namespace

void AppendNumber(std::string& out, std::uint32_t n) {
    // Ten digits hold the largest 32-bit value, 4294967295, so the conversion cannot run out of
    // room.
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The bytes as stored, two lower-case hexadecimal digits each, quoted.
void AppendHexBytes(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    out += '"';
}

ListPrinter::ListPrinter()
    : header_(ct::ListHeader()), noRecordText_(maint::texts::ListEmptyRecord()), pastEnd_(ct::PastEndFlag()),
      shared_(ct::SharedPathFlag()), nameBytesKey_(ct::JsonNameBytes()), jamBaseBytesKey_(ct::JsonJamBaseBytes()),
      typeCodeKey_(ct::JsonTypeCode()) {
    // One key per tab-separated header name. At the last name no tab is found, and substr cuts the
    // oversized length at the end of the header.
    for (std::size_t at = 0;;) {
        const std::size_t tab = header_.find('\t', at);
        std::string& key = keys_.emplace_back();
        AppendQuoted(key, std::string_view(header_).substr(at, tab - at));
        key += ": ";
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
}

// Slow path of TypeText. The known flag is kept apart from the text, so a type with an empty name
// is remembered too; an 8-bit code always fits the 256 entries.
const std::string& ListPrinter::NewTypeText(std::uint8_t code) {
    types_[code] = platform::Utf8FromCp437(area::TypeName(code));
    typeKnown_[code] = true;
    return types_[code];
}

void ListPrinter::HeaderLine(OutputBlock& out) const {
    out.Append(header_);
    out.Append("\n");
}

void ListPrinter::TextLine(OutputBlock& out, const maint::AreaLine& line) {
    std::string& text = out.Text();
    AppendNumber(text, line.position);
    text += '\t';
    // Record 0 stands for no record at this position.
    if (line.record == 0) text += noRecordText_;
    else AppendNumber(text, line.record);
    text += '\t';
    if (line.hasArea) {
        charset_.AppendCp437(text, line.name);
        text += '\t';
        charset_.AppendCp437(text, line.jamBase);
        text += '\t';
        if (charset_.IsUtf8()) text += TypeText(line.type);
        else charset_.AppendCp437(text, area::TypeName(line.type));
        text += '\t';
        AppendNumber(text, line.group);
        text += '\t';
        if (line.sharers > 0) text += shared_;
    } else {
        // Four tabs leave name, JAMbase, type and group empty, so the flag still lands in the
        // seventh column.
        text += "\t\t\t\t";
        if (line.pastEnd) text += pastEnd_;
    }
    text += '\n';
    out.WriteOutIfFull();
}

// The result refers to values_, which the next call overwrites.
const std::array<std::string, ListPrinter::kColumns>& ListPrinter::JsonValues(const maint::AreaLine& line) {
    std::array<std::string, kColumns>& values = values_;
    for (std::string& value : values) value.clear();
    AppendNumber(values[0], line.position);
    if (line.record == 0) values[1] = "null";
    else AppendNumber(values[1], line.record);
    if (line.hasArea) {
        AppendQuotedCp437(values[2], line.name, scratch_, jsonAscii_);
        AppendQuotedCp437(values[3], line.jamBase, scratch_, jsonAscii_);
        AppendQuoted(values[4], TypeText(line.type), jsonAscii_);
        AppendNumber(values[5], line.group);
    } else {
        for (std::size_t k = 2; k <= 5; ++k) values[k] = "null";
    }
    std::string& flags = values[6];
    flags += '[';
    if (line.pastEnd) AppendQuoted(flags, pastEnd_);
    if (line.hasArea && line.sharers > 0) AppendQuoted(flags, shared_);
    flags += ']';
    return values;
}

void ListPrinter::JsonObject(OutputBlock& out, const maint::AreaLine& line) {
    const std::array<std::string, kColumns>& values = JsonValues(line);
    std::string& object = object_;
    object = "{";
    // Bounded by both counts, as the number of keys comes from the header text.
    for (std::size_t k = 0; k < keys_.size() && k < kColumns; ++k) {
        if (k > 0) object += ", ";
        object += keys_[k];
        object += values[k];
    }
    // No separator is added here or before the next two keys: each key text has to bring its own
    // comma and colon.
    object += nameBytesKey_;
    if (line.hasArea) AppendHexBytes(object, line.name);
    else object += "null";
    object += jamBaseBytesKey_;
    if (line.hasArea) AppendHexBytes(object, line.jamBase);
    else object += "null";
    object += typeCodeKey_;
    if (line.hasArea) AppendNumber(object, line.type);
    else object += "null";
    object += '}';
    out.Append(object);
}

void WriteTextList(std::ostream& out, const maint::AreaBoard& board, std::uint32_t first) {
    ListPrinter printer;
    OutputBlock block(out, kListBlockBytes);
    printer.HeaderLine(block);
    // A `first` beyond the last position gives the header alone.
    for (std::uint32_t p = first; p <= board.Positions(); ++p) printer.TextLine(block, board.Line(p));
}

void AppendJsonEscaped(std::string& out, std::string_view utf8, bool asciiOnly) {
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        if (asciiOnly && static_cast<unsigned char>(c) >= 0x80) {
            // Leaves `at` on the character's last byte; the loop's own step then reaches the next
            // character.
            AppendJsonEscape(out, utf8, at);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
}

}  // namespace af::cli
