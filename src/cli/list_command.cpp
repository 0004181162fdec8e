// list: the area list, as text or JSON, for scripts.
#include <optional>
#include <string>

#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "maint/load_area_board.h"

namespace af::cli {

int ListCommand(CommandSession& session, bool json) {
    maint::LoadedBoard loaded;
    const bool ran = session.Run([&] { loaded = maint::LoadAreaBoard(session.Files()); });
    if (!ran || !loaded.board) {
        session.Tell(loaded.refusal);
        session.Report(false);
        return kCommandNotDone;
    }
    const maint::AreaBoard& board = *loaded.board;
    if (json) {
        ListPrinter printer;
        OutputBlock block(session.Out(), kListBlockBytes);
        block.Append(command_texts::JsonOpening());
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
