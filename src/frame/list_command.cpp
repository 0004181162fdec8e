// list: the area list, as text or JSON, for scripts.
#include <optional>
#include <string>

#include "frame/area_list_output.h"
#include "frame/command_texts.h"
#include "frame/commands.h"
#include "maint/load_area_board.h"

namespace af::frame {
namespace {

// The output goes out in blocks of about this size, one buffer reused.
constexpr std::size_t kBlockBytes = 256 * 1024;

// Clearing the string keeps its capacity, so the next block fills the same memory.
void WriteOut(std::ostream& out, std::string& buffer) {
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    buffer.clear();
}

}  // namespace

// Loads the whole board before it writes any of the list, so a failed load gives an exit code and
// no partial list.
int ListCommand(CommandSession& session, bool json) {
    std::optional<maint::AreaBoard> board;
    const bool ran = session.Run([&] { board = maint::LoadAreaBoard(session.Files()); });
    if (!ran || !board) {
        session.Report(false);
        return kCommandNotDone;
    }
    std::ostream& out = session.Out();
    ListPrinter printer;
    std::string buffer;
    // The size is tested only after a line has been added, so a block can pass kBlockBytes by up
    // to one line; the extra 4096 bytes take that line without a reallocation if it is no longer
    // than that.
    buffer.reserve(kBlockBytes + 4096);
    if (json) {
        buffer += command_texts::JsonOpening();
        for (std::uint32_t p = 1; p <= board->Positions(); ++p) {
            // The comma goes before each object except the first, so none follows the last. With
            // no positions the loop is skipped and the array is closed at once.
            buffer += p > 1 ? ",\n  " : "\n  ";
            printer.JsonObject(buffer, board->Line(p));
            if (buffer.size() >= kBlockBytes) WriteOut(out, buffer);
        }
        buffer += board->Positions() > 0 ? "\n]}\n" : "]}\n";
    } else {
        printer.HeaderLine(buffer);
        buffer += '\n';
        for (std::uint32_t p = 1; p <= board->Positions(); ++p) {
            printer.TextLine(buffer, board->Line(p));
            buffer += '\n';
            if (buffer.size() >= kBlockBytes) WriteOut(out, buffer);
        }
    }
    // Sends the last, partly filled block; a short list goes out here as a whole.
    WriteOut(out, buffer);
    session.Report(true);
    return kCommandDone;
}

}  // namespace af::frame
