// list: the area list, as text or JSON, for scripts.
#include <optional>
#include <string>

#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "files/record_journal.h"
#include "maint/area_files.h"
#include "maint/load_area_board.h"
#include "maint/maint_texts.h"

namespace af::cli {

int ListCommand(CommandSession& session, bool json) {
    maint::LoadedBoard loaded;
    bool indexMissing = false;
    const bool ran = session.Run([&] {
        loaded = maint::LoadAreaBoard(session.Files());
        // Looked for after the list was read: an index made meanwhile is one
        // the list may not show, but never one that is said to be missing.
        indexMissing = loaded.board && loaded.board->Positions() == 0 &&
                       maint::ProbeForReading(session.Files(), maint::AreaIndexName()) == maint::Presence::kMissing;
    });
    if (!ran || !loaded.board) {
        session.Tell(loaded.refusal);
        session.Report(false);
        return kCommandNotDone;
    }
    const maint::AreaBoard& board = *loaded.board;
    if (indexMissing) session.Complain(maint::texts::ListIndexMissing());
    // Records a stopped change left half written may be among those listed.
    if (files::RecordJournalPending(session.Files())) session.Complain(files::RecordJournalPendingText());
    if (json) {
        ListPrinter printer;
        OutputBlock block(session.Out(), kListBlockBytes);
        block.Append(command_texts::JsonOpening());
        block.Append(indexMissing ? "true" : "false");
        block.Append(command_texts::JsonPositions());
        for (std::uint32_t p = 1; p <= board.Positions(); ++p) {
            block.Append(p > 1 ? ",\n  " : "\n  ");
            printer.JsonObject(block, board.Line(p));
        }
        block.Append(board.Positions() > 0 ? "\n]}\n" : "]}\n");
    } else {
        WriteTextList(session.Out(), board, 1);
    }
    session.Report(true);
    return kCommandDone;
}

}  // namespace af::cli
