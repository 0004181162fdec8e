#include "files/failure_causes.h"

#include <cstring>

#include "platform/locale_text.h"
#include "screen/stored_text.h"

namespace af::files {
namespace {

inline constexpr screen::StoredText CausePrefix{"areaforge: "};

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

std::string ForTerminal(std::string_view text) { return platform::OutputCharset().FromSystemBytes(text); }

std::string FailureLine(const FailureCause& cause, std::string_view directory) {
    std::string line = CausePrefix() + ForTerminal(cause.message);
    if (!cause.path.empty()) line += ": " + ForTerminal(AbsolutePath(cause.path, directory));
    if (!cause.reason.empty()) line += ": " + ForTerminal(cause.reason);
    else if (cause.error != 0) line += ": " + ForTerminal(std::strerror(cause.error));
    line += '\n';
    return line;
}

}  // namespace af::files
