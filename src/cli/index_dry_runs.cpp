#include "cli/index_dry_runs.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/counted_text.h"
#include "cli/output_block.h"
#include "maint/area_files.h"
#include "maint/index_preview.h"
#include "maint/maint_texts.h"
#include "platform/locale_text.h"
#include "platform/scratch_file_system.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

constexpr std::size_t kBlockBytes = 64 * 1024;

// The two boards a change goes between, read back from the scratch view
// once the command is done there: the index before it is the AREAS.BAK the
// change left, the one after it AREAS.IDX; the areas are AREAS.DAT's.
struct BoardsAround {
    maint::AreaBoard before, after;
    std::vector<std::uint16_t> entriesBefore, entriesAfter;
};

bool ReadBoards(CommandSession& session, BoardsAround& boards) {
    const bool ran = session.Run([&] {
        boards.entriesBefore = maint::ReadIndexEntries(session.Files(), maint::AreaIndexBackupName());
        boards.entriesAfter = maint::ReadIndexEntries(session.Files(), maint::AreaIndexName());
        boards.before = maint::BoardUnder(session.Files(), boards.entriesBefore);
        boards.after = maint::BoardUnder(session.Files(), boards.entriesAfter);
    });
    if (!ran) session.Report(false);
    return ran;
}

// The record a position names, its area's name and its flag, as three
// columns; "none" and two empty ones where there is no such position.
void AppendRecord(std::string& text, std::uint64_t position, std::uint16_t record, const maint::AreaBoard& board,
                  const std::string& pastEnd, const platform::OutputCharset& charset) {
    if (position == 0) {
        text += ct::NoPosition();
        text += "\t\t";
        return;
    }
    if (record == 0) text += maint::texts::ListEmptyRecord();
    else text += std::to_string(record);
    text += '\t';
    const maint::AreaLine line = board.Line(static_cast<std::uint32_t>(position));
    if (line.hasArea) charset.AppendCp437(text, line.name);
    text += '\t';
    if (line.pastEnd) text += pastEnd;
}

void AppendPosition(std::string& text, std::uint32_t position, const std::string& absent) {
    text += position == 0 ? absent : std::to_string(position);
}

// What the index would have, and the records no position would name.
void Summary(std::ostream& out, const maint::IndexPreview& preview) {
    out << ct::PositionsWouldBe() << ' ' << Counted(preview.positionsAfter, ct::PositionWord(), ct::PositionsWord())
        << '\n';
    if (preview.unnamed.empty()) return;
    out << Counted(preview.unnamed.size(), ct::RecordWouldBeUnnamed(), ct::RecordsWouldBeUnnamed());
    for (const std::uint16_t record : preview.unnamed) out << ' ' << record;
    out << '\n';
}

void WriteShift(std::ostream& out, const maint::IndexPreview& preview, const BoardsAround& boards) {
    {
        OutputBlock block(out, kBlockBytes);
        block.Append(ct::ShiftHeader());
        block.Append("\n");
        const std::string added = ct::NewPosition(), gone = ct::GonePosition(), pastEnd = ct::PastEndFlag();
        const platform::OutputCharset charset;
        for (const maint::PositionChange& change : preview.changes) {
            std::string& text = block.Text();
            AppendPosition(text, change.before, added);
            text += '\t';
            AppendPosition(text, change.after, gone);
            text += '\t';
            // A position that comes is empty; one that moves or goes names what it named.
            if (change.before == 0) AppendRecord(text, change.after, change.recordAfter, boards.after, pastEnd, charset);
            else AppendRecord(text, change.before, change.recordBefore, boards.before, pastEnd, charset);
            text += '\n';
            block.WriteOutIfFull();
        }
    }
    Summary(out, preview);
}

void WriteRewrite(std::ostream& out, const maint::IndexPreview& preview, const BoardsAround& boards) {
    {
        OutputBlock block(out, kBlockBytes);
        block.Append(ct::RewriteHeader());
        block.Append("\n");
        const std::string pastEnd = ct::PastEndFlag();
        const platform::OutputCharset charset;
        for (const maint::PositionChange& change : preview.changes) {
            std::string& text = block.Text();
            text += std::to_string(change.before != 0 ? change.before : change.after);
            text += '\t';
            AppendRecord(text, change.before, change.recordBefore, boards.before, pastEnd, charset);
            text += '\t';
            AppendRecord(text, change.after, change.recordAfter, boards.after, pastEnd, charset);
            text += '\n';
            block.WriteOutIfFull();
        }
    }
    Summary(out, preview);
}

// Runs `command` on a scratch view of the files; once it is done there,
// `describe` tells its change from the two boards. The command's own report
// of a change that was not made is not printed; its refusals and failures
// are, as the real run prints them.
int DryRun(CommandContext& context, const std::function<int(CommandSession&)>& command,
           const std::function<void(std::ostream&, const BoardsAround&)>& describe) {
    platform::ScratchFileSystem scratch(context.fs.System());
    board::FileServices services(scratch);
    std::ostringstream unsaid;
    CommandContext trial = context.On(services, unsaid);
    CommandSession session(trial);
    const int code = command(session);
    if (code != kCommandDone) return code;
    BoardsAround boards;
    if (!ReadBoards(session, boards)) return kCommandNotDone;
    describe(context.out, boards);
    context.out.flush();
    return kCommandDone;
}

int ShiftDryRun(CommandContext& context, std::uint64_t p, std::uint64_t n, maint::PendingChange::Kind kind,
                int (*command)(CommandSession&, std::uint64_t, std::uint64_t)) {
    return DryRun(
        context, [&](CommandSession& session) { return command(session, p, n); },
        [&](std::ostream& out, const BoardsAround& boards) {
            // Done, so both are within the dialogs' limits.
            const maint::PendingChange change{kind, static_cast<std::uint32_t>(p), static_cast<std::uint16_t>(n)};
            WriteShift(out, maint::PreviewShift(boards.entriesBefore, boards.entriesAfter, change), boards);
        });
}

}  // namespace

int InsertDryRun(CommandContext& context, std::uint64_t p, std::uint64_t n) {
    return ShiftDryRun(context, p, n, maint::PendingChange::Kind::kInsert, InsertCommand);
}

int RemoveDryRun(CommandContext& context, std::uint64_t p, std::uint64_t n) {
    return ShiftDryRun(context, p, n, maint::PendingChange::Kind::kRemove, RemoveCommand);
}

int UndoDryRun(CommandContext& context, bool force) {
    return DryRun(
        context, [&](CommandSession& session) { return UndoCommand(session, force); },
        [&](std::ostream& out, const BoardsAround& boards) {
            WriteRewrite(out, maint::PreviewRewrite(boards.entriesBefore, boards.entriesAfter), boards);
        });
}

}  // namespace af::cli
