// check: the board's files held against each other, one line per finding,
// as text or as JSON.
#include <optional>
#include <string>

#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "files/failure_causes.h"
#include "maint/board_check.h"
#include "maint/board_repair.h"
#include "platform/cp437.h"
#include "platform/locale_text.h"

namespace af::cli {
namespace {

void AppendQuoted(std::string& out, std::string_view utf8, bool asciiOnly) {
    out += '"';
    AppendJsonEscaped(out, utf8, asciiOnly);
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

// One finding as a JSON object on one line, texts in UTF-8 (outside a UTF-8
// locale all ASCII).
std::string JsonLine(const maint::Finding& finding, bool asciiOnly) {
    std::string line = "{\"kind\": ";
    AppendQuoted(line, maint::FindingKindName(finding.kind), asciiOnly);
    line += ", \"file\": ";
    AppendQuoted(line, platform::Utf8FromCp437(finding.file), asciiOnly);
    line += ", \"positions\": ";
    AppendNumbers(line, finding.positions);
    line += ", \"records\": ";
    AppendNumbers(line, finding.records);
    line += ", \"text\": ";
    AppendQuoted(line, platform::Utf8FromCp437(finding.text), asciiOnly);
    line += "}\n";
    return line;
}

namespace ct = command_texts;

// `dryRun`: the findings a repair would leave.
void WriteFindings(std::ostream& out, const platform::OutputCharset& charset, const std::vector<maint::Finding>& findings,
                   bool json, bool dryRun = false) {
    for (const maint::Finding& finding : findings) {
        if (json) out << JsonLine(finding, !charset.IsUtf8());
        else out << charset.FromCp437(finding.text) << '\n';
    }
    if (json) return;
    const bool one = findings.size() == 1;
    if (findings.empty()) out << (dryRun ? ct::BoardWouldBeWhole() : ct::BoardWhole()) << '\n';
    else if (dryRun)
        out << findings.size() << ' ' << (one ? ct::FindingWouldBeLeft() : ct::FindingsWouldBeLeft()) << '\n';
    else
        out << findings.size() << ' ' << (one ? ct::FindingWord() : ct::FindingsWord()) << '\n';
}

// An unmounted file system or a wrong directory must not pass as a whole board.
int NoBoardHere(CommandSession& session) {
    session.SayNoBoardHere("check");
    session.Report(false);
    return kBoardUnreadable;
}

int RepairCommand(CommandSession& session, bool dryRun) {
    maint::RepairReport report;
    if (!session.Run([&] { report = maint::RepairBoard(session.Files(), dryRun); })) {
        session.Report(false);
        return kBoardNotWhole;
    }
    if (!report.outcome.Done()) {
        session.Tell(report.outcome);
        session.Report(false);
        if (report.outcome.ending == files::Ending::kBusy) return kCommandBusy;
        return report.unreadable ? kBoardUnreadable : kBoardNotWhole;
    }
    if (report.noBoard) return NoBoardHere(session);
    std::ostream& out = session.Out();
    for (const std::string& line : report.repairs) out << session.Charset().FromCp437(line) << '\n';
    if (report.failed) {
        session.Report(false);
        return kBoardNotWhole;
    }
    WriteFindings(out, session.Charset(), report.left, false, dryRun);
    session.Report(true);
    return report.left.empty() ? kBoardWhole : kBoardNotWhole;
}

}  // namespace

int CheckCommand(CommandSession& session, const CheckOptions& options) {
    if (options.repair) return RepairCommand(session, options.dryRun);
    // Read under the board lock for reading: another copy's change is seen
    // whole or not at all, never as damage.
    files::BoardChange reading(session.Files(), files::BoardChange::Use::kReading);
    bool locked = false;
    // Two names for the area file that differ only by case are fatal.
    if (!session.Run([&] { locked = reading.Begin(); })) {
        session.Report(false);
        return kBoardUnreadable;
    }
    if (!locked) {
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
    if (!read.board->areaFile.present && !read.board->areaIndex.present) return NoBoardHere(session);
    const std::vector<maint::Finding> findings = maint::CheckBoard(*read.board);
    WriteFindings(session.Out(), session.Charset(), findings, options.json);
    // A stopped change of records in place that waits to be finished: the
    // records it names may be half written until the next change.
    const bool journalPending = files::RecordJournalPending(session.Files());
    if (journalPending) session.Complain(files::RecordJournalPendingText());
    session.Report(true);
    return findings.empty() && !journalPending ? kBoardWhole : kBoardNotWhole;
}

}  // namespace af::cli
