// list: the area list, as text or JSON, for scripts.
#include <optional>

#include "frame/area_list_output.h"
#include "frame/command_texts.h"
#include "frame/commands.h"
#include "maint/load_area_board.h"

namespace af::frame {

int ListCommand(CommandSession& session, bool json) {
    std::optional<maint::AreaBoard> board;
    const bool ran = session.Run([&] { board = maint::LoadAreaBoard(session.Files()); });
    if (!ran || !board) {
        session.Report(false);
        return kCommandNotDone;
    }
    std::ostream& out = session.Out();
    if (json) {
        const std::vector<std::string> keys = ListColumns();
        out << command_texts::JsonOpening();
        for (std::uint32_t p = 1; p <= board->Positions(); ++p)
            out << (p > 1 ? ",\n  " : "\n  ") << ListJsonObject(board->Line(p), keys);
        out << (board->Positions() > 0 ? "\n]}\n" : "]}\n");
    } else {
        out << ListHeaderLine() << '\n';
        for (std::uint32_t p = 1; p <= board->Positions(); ++p) out << ListTextLine(board->Line(p)) << '\n';
    }
    session.Report(true);
    return kCommandDone;
}

}  // namespace af::frame
