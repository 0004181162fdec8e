// check: the board's files held against each other, one line per finding.
#include <optional>
#include <string>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "maint/board_check.h"
#include "platform/cp437.h"

namespace af::cli {

int CheckCommand(CommandSession& session) {
    maint::ReadSnapshot read;
    const bool ran =
        session.Run([&] { read = maint::ReadBoardSnapshot(session.Files(), maint::SnapshotScope::kAllFiles); });
    if (!ran || !read.board) {
        session.Tell(read.refusal);
        session.Report(false);
        return kBoardUnreadable;
    }
    const std::vector<std::string> findings = maint::CheckBoard(*read.board);
    std::ostream& out = session.Out();
    for (const std::string& finding : findings) out << platform::Utf8FromCp437(finding) << '\n';
    if (findings.empty()) out << command_texts::BoardWhole() << '\n';
    else out << findings.size() << ' ' << command_texts::FindingsWord() << '\n';
    session.Report(true);
    return findings.empty() ? kBoardWhole : kBoardNotWhole;
}

}  // namespace af::cli
