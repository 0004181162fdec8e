// check: the board's files held against each other, one line per finding,
// as text or as JSON.
#include <optional>
#include <string>

#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "files/board_change.h"
#include "files/failure_causes.h"
#include "maint/board_check.h"
#include "platform/cp437.h"

namespace af::cli {
namespace {

void AppendQuoted(std::string& out, std::string_view utf8) {
    out += '"';
    AppendJsonEscaped(out, utf8);
    out += '"';
}

void AppendNumbers(std::string& out, const std::vector<std::uint32_t>& numbers) {
    out += '[';
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        if (k > 0) out += ", ";
        out += std::to_string(numbers[k]);
    }
    out += ']';
}

// One finding as a JSON object on one line, texts in UTF-8.
std::string JsonLine(const maint::Finding& finding) {
    std::string line = "{\"kind\": ";
    AppendQuoted(line, maint::FindingKindName(finding.kind));
    line += ", \"file\": ";
    AppendQuoted(line, platform::Utf8FromCp437(finding.file));
    line += ", \"positions\": ";
    AppendNumbers(line, finding.positions);
    line += ", \"records\": ";
    AppendNumbers(line, finding.records);
    line += ", \"text\": ";
    AppendQuoted(line, platform::Utf8FromCp437(finding.text));
    line += "}\n";
    return line;
}

void WriteFindings(std::ostream& out, const std::vector<maint::Finding>& findings, bool json) {
    for (const maint::Finding& finding : findings) {
        if (json) out << JsonLine(finding);
        else out << platform::Utf8FromCp437(finding.text) << '\n';
    }
    if (json) return;
    if (findings.empty()) out << command_texts::BoardWhole() << '\n';
    else
        out << findings.size() << ' '
            << (findings.size() == 1 ? command_texts::FindingWord() : command_texts::FindingsWord()) << '\n';
}

}  // namespace

int CheckCommand(CommandSession& session, const CheckOptions& options) {
    // Read under the board lock for reading: another copy's change is seen
    // whole or not at all, never as damage.
    files::BoardChange reading(session.Files(), files::BoardChange::Use::kReading);
    if (!reading.Begin()) {
        session.Tell(reading.Refusal());
        session.Report(false);
        return reading.Busy() ? kCommandBusy : kBoardUnreadable;
    }
    maint::ReadSnapshot read;
    const bool ran =
        session.Run([&] { read = maint::ReadBoardSnapshot(session.Files(), maint::SnapshotScope::kAllFiles); });
    if (!ran || !read.board) {
        session.Tell(read.refusal);
        session.Report(false);
        return kBoardUnreadable;
    }
    if (!read.board->areaFile.present && !read.board->areaIndex.present) {
        // An unmounted file system or a wrong directory must not pass as a whole board.
        session.Err() << command_texts::ProgramPrefix() << command_texts::NoBoardHere() << ' '
                      << files::ForTerminal(session.WorkDir()) << ' ' << command_texts::NoBoardFiles() << '\n';
        session.Report(false);
        return kBoardUnreadable;
    }
    const std::vector<maint::Finding> findings = maint::CheckBoard(*read.board);
    WriteFindings(session.Out(), findings, options.json);
    session.Report(true);
    return findings.empty() ? kBoardWhole : kBoardNotWhole;
}

}  // namespace af::cli
