#include "files/failure_causes.h"

#include <cstdio>
#include <cstring>

#include "screen/stored_text.h"

namespace af::files {
namespace {

inline constexpr screen::StoredText CausePrefix{"areaforge: "};

// The length of the well-formed UTF-8 sequence starting text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000;
    else return 0;
    if (at + length > text.size()) return 0;
    unsigned code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates, the C1 controls and values past Unicode are refused.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || (code >= 0x80 && code <= 0x9F))
        return 0;
    return length;
}

// `path` made absolute against `directory`. A directory named by its "."
// (the board's own, say) is named as itself, and so is a "DIR/." of it.
std::string AbsolutePath(const std::string& path, std::string_view directory) {
    std::string absolute = path;
    if (absolute.front() != '/' && !directory.empty()) {
        std::string base(directory);
        if (absolute == ".") return base;
        if (base.back() != '/') base += '/';
        absolute = base + absolute;
    }
    while (absolute.size() > 2 && absolute.compare(absolute.size() - 2, 2, "/.") == 0) absolute.resize(absolute.size() - 2);
    return absolute;
}

}  // namespace

std::string ForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            ++i;
        }
    }
    return out;
}

std::string FailureLine(const FailureCause& cause, std::string_view directory) {
    std::string line = CausePrefix() + ForTerminal(cause.message);
    if (!cause.path.empty()) line += ": " + ForTerminal(AbsolutePath(cause.path, directory));
    if (!cause.reason.empty()) line += ": " + ForTerminal(cause.reason);
    else if (cause.error != 0) line += ": " + ForTerminal(std::strerror(cause.error));
    line += '\n';
    return line;
}

}  // namespace af::files
