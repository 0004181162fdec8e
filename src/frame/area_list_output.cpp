/*
 * Formats one board position at a time, either as a tab-separated line or as a JSON object. The
 * constructor splits the header line into the JSON keys, so both forms take their columns from one
 * text and must write their values in its order. TextLine reserves room for the longest line and
 * writes straight into the output block; JsonObject builds its text in a member string and appends
 * it whole. Type names are converted once per code and kept between calls.
 */
#include "frame/area_list_output.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>

#include "area/field_editors.h"
#include "frame/command_session.h"
#include "frame/command_texts.h"
#include "maint/maint_texts.h"

namespace af::frame {
namespace {

namespace ct = command_texts;

void AppendNumber(std::string& out, std::uint32_t n) {
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// The largest value, 4294967295, has ten digits, so to_chars does not run out of room.
constexpr std::size_t kMostDigits = 10;

char* NumberAt(char* at, std::uint32_t n) { return std::to_chars(at, at + kMostDigits, n).ptr; }

char* TextAt(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

void AppendQuoted(std::string& out, std::string_view utf8) {
    out += '"';
    AppendJsonEscaped(out, utf8);
    out += '"';
}

// JSON strings of texts from the files: escaped after their conversion.
void AppendQuotedCp437(std::string& out, std::string_view cp437, std::string& scratch) {
    scratch.clear();
    AppendUtf8FromCp437(scratch, cp437);
    AppendQuoted(out, scratch);
}

}  // namespace

ListPrinter::ListPrinter()
    : header_(ct::ListHeader()), noRecordText_(maint::texts::ListEmptyRecord()), pastEnd_(ct::PastEndFlag()),
      shared_(ct::SharedPathFlag()) {
    // The last column has no tab after it: substr cuts the oversized length at the end of the
    // text, and the loop stops. A header of A, tab, B would give two keys, "A": and "B":, each
    // with a blank behind it.
    for (std::size_t at = 0;;) {
        const std::size_t tab = header_.find('\t', at);
        std::string& key = keys_.emplace_back();
        AppendQuoted(key, std::string_view(header_).substr(at, tab - at));
        key += ": ";
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
}

const std::string& ListPrinter::NewTypeText(std::uint8_t code) {
    // The slot does not move within the array, so the reference returned holds while the printer
    // lives.
    types_[code] = Utf8FromCp437(area::TypeName(code));
    typeKnown_[code] = true;
    return types_[code];
}

void ListPrinter::HeaderLine(OutputBlock& out) const {
    out.Append(header_);
    out.Append("\n");
}

void ListPrinter::TextLine(OutputBlock& out, const maint::AreaLine& line) {
    const std::string& type = TypeText(line.type);
    // Three numbers, the two texts at their longest, the type, a flag, six
    // tabs and the newline.
    const std::size_t most = 3 * kMostDigits + kMostUtf8PerByte * (line.name.size() + line.jamBase.size()) + 1 +
                             type.size() + std::max(shared_.size(), pastEnd_.size()) + 7;
    // The room must cover the whole line, since the helpers below write through the bare pointer
    // without a check.
    char* at = out.Room(most);
    at = NumberAt(at, line.position);
    *at++ = '\t';
    at = line.record == 0 ? TextAt(at, noRecordText_) : NumberAt(at, line.record);
    *at++ = '\t';
    if (line.hasArea) {
        at = Utf8FromCp437Into(at, line.name);
        *at++ = '\t';
        at = Utf8FromCp437Into(at, line.jamBase);
        *at++ = '\t';
        at = TextAt(at, type);
        *at++ = '\t';
        at = NumberAt(at, line.group);
        *at++ = '\t';
        if (line.sharers > 0) at = TextAt(at, shared_);
    } else {
        // Empty name, base, type and group: these four tabs and the two before make six, as on a
        // line with an area.
        at = TextAt(at, "\t\t\t\t");
        if (line.pastEnd) at = TextAt(at, pastEnd_);
    }
    *at++ = '\n';
    out.Advance(at);
}

void ListPrinter::JsonObject(OutputBlock& block, const maint::AreaLine& line) {
    // The values in the order of the keys; the texts of an empty position are null.
    std::string& out = object_;
    std::string& scratch = scratch_;
    out.clear();
    std::size_t key = 0;
    // Starts the next member, or returns false once the keys run out, so that no value is written
    // without its key.
    const auto nextKey = [&] {
        if (key >= keys_.size()) return false;
        if (key > 0) out += ", ";
        out += keys_[key++];
        return true;
    };
    out += '{';
    if (nextKey()) AppendNumber(out, line.position);
    if (nextKey()) {
        if (line.record == 0) out += "null";
        else AppendNumber(out, line.record);
    }
    if (nextKey()) {
        if (line.hasArea) AppendQuotedCp437(out, line.name, scratch);
        else out += "null";
    }
    if (nextKey()) {
        if (line.hasArea) AppendQuotedCp437(out, line.jamBase, scratch);
        else out += "null";
    }
    if (nextKey()) {
        if (line.hasArea) AppendQuoted(out, TypeText(line.type));
        else out += "null";
    }
    if (nextKey()) {
        if (line.hasArea) AppendNumber(out, line.group);
        else out += "null";
    }
    if (nextKey()) {
        out += '[';
        if (line.pastEnd) AppendQuoted(out, pastEnd_);
        if (line.hasArea && line.sharers > 0) AppendQuoted(out, shared_);
        out += ']';
    }
    out += '}';
    block.Append(out);
}

void AppendJsonEscaped(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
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

}  // namespace af::frame
