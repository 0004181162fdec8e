#include "frame/area_list_output.h"

#include <cstdio>

#include "area/field_editors.h"
#include "frame/command_session.h"
#include "frame/command_texts.h"

namespace af::frame {
namespace {

namespace ct = command_texts;

// The record column of an empty position, as the list shows it.
constexpr const char* kEmpty = "empty";

// The columns of one position; those it has no value for are empty.
struct Columns {
    std::string position, record, name, jamBase, type, group;
    std::vector<std::string> flags;
};

Columns ColumnsOf(const maint::AreaLine& line) {
    Columns c;
    c.position = std::to_string(line.position);
    c.record = line.record == 0 ? std::string(kEmpty) : std::to_string(line.record);
    if (line.pastEnd) c.flags.push_back(ct::PastEndFlag());
    if (line.hasArea) {
        c.name = Utf8FromCp437(line.name);
        c.jamBase = Utf8FromCp437(line.jamBase);
        c.type = Utf8FromCp437(area::TypeName(line.type));
        c.group = std::to_string(line.group);
        if (line.sharers > 0) c.flags.push_back(ct::SharedPathFlag());
    }
    return c;
}

std::string Quoted(const std::string& utf8) { return '"' + JsonEscaped(utf8) + '"'; }

}  // namespace

std::vector<std::string> ListColumns() {
    std::vector<std::string> names;
    const std::string header = ct::ListHeader();
    for (std::size_t at = 0;;) {
        const std::size_t tab = header.find('\t', at);
        names.push_back(header.substr(at, tab - at));
        if (tab == std::string::npos) return names;
        at = tab + 1;
    }
}

std::string ListHeaderLine() { return ct::ListHeader(); }

std::string ListTextLine(const maint::AreaLine& line) {
    const Columns c = ColumnsOf(line);
    std::string flags;
    for (const std::string& flag : c.flags) flags += (flags.empty() ? "" : ",") + flag;
    return c.position + '\t' + c.record + '\t' + c.name + '\t' + c.jamBase + '\t' + c.type + '\t' + c.group + '\t' +
           flags;
}

std::string ListJsonObject(const maint::AreaLine& line, const std::vector<std::string>& keys) {
    const Columns c = ColumnsOf(line);
    const auto orNull = [&](const std::string& value) { return line.hasArea ? Quoted(value) : std::string("null"); };
    std::string flags = "[";
    for (const std::string& flag : c.flags) flags += (flags.size() > 1 ? ", " : "") + Quoted(flag);
    flags += ']';
    const std::vector<std::string> values = {c.position,
                                             line.record == 0 ? std::string("null") : c.record,
                                             orNull(c.name),
                                             orNull(c.jamBase),
                                             orNull(c.type),
                                             line.hasArea ? c.group : std::string("null"),
                                             flags};
    std::string object = "{";
    for (std::size_t k = 0; k < keys.size() && k < values.size(); ++k)
        object += (k > 0 ? ", " : "") + Quoted(keys[k]) + ": " + values[k];
    return object + '}';
}

std::string JsonEscaped(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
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
    return out;
}

}  // namespace af::frame
