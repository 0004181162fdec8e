// create: what F10 does for one group, from a script, with a way to pass
// over the areas the board already has and one to only look.
#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "area/area_record.h"
#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/counted_text.h"
#include "files/outcome.h"
#include "maint/create_areas.h"
#include "maint/load_area_board.h"
#include "maint/startup_files.h"
#include "platform/scratch_file_system.h"
#include "screen/text_helpers.h"

namespace af::cli {
namespace {

// The JAMbase paths of the board's areas (the records its positions name),
// compared without case as DOS compares names. Read at the first question,
// which creation asks once it holds the board's files, so no area made in
// between is missed; every area admitted is one more.
class ExistingPaths {
public:
    explicit ExistingPaths(CommandSession& session) : session_(session) {}

    bool Admit(const area::AreaRecord& area) {
        if (!read_) Read();
        return paths_.insert(screen::UpperCase(area.JAMbase())).second;
    }

private:
    void Read() {
        read_ = true;
        const maint::LoadedBoard loaded = maint::LoadAreaBoard(session_.Files());
        if (!loaded.board) return session_.Tell(loaded.refusal);
        for (std::uint32_t p = 1; p <= loaded.board->Positions(); ++p) {
            const maint::AreaLine line = loaded.board->Line(p);
            if (line.hasArea) paths_.insert(screen::UpperCase(line.jamBase));
        }
    }

    CommandSession& session_;
    bool read_ = false;
    std::set<std::string> paths_;
};

// The run stops at the definition after a signal arrived.
class StopOnSignal : public maint::CreationProgress {
public:
    explicit StopOnSignal(const CommandSession& session) : session_(session) {}
    bool StopAsked() override { return session_.StopSignal() != 0; }

private:
    const CommandSession& session_;
};

// Runs the creation on the session's files, its notices kept for the report;
// false when a fatal error ended it. The outcome tells the areas made
// either way.
bool Create(CommandSession& session, const CreateOptions& options, maint::CreationOutcome& outcome) {
    maint::StartupValues values;
    return session.Run([&] {
        maint::ReadStartupFiles(session.Files(), session.Env(), values);
        maint::CreationRequest request = maint::CreationRequestFor(values, options.group, options.comment ? 1 : 0);
        ExistingPaths existing(session);
        if (options.skipExisting) request.admit = [&](const area::AreaRecord& area) { return existing.Admit(area); };
        // The command tells the count once, in a line of its own.
        request.tellCount = false;
        StopOnSignal progress(session);
        outcome = maint::CreateAreas(session.Files(), request, values.globalRecord, progress);
        session.Tell(outcome.Told());
        if (outcome.fatal) session.Files().FatalError(*outcome.fatal);
    });
}

// The positions the run added, as the area list shows them: the last ones.
void ListAdded(CommandSession& session, std::uint64_t made) {
    maint::LoadedBoard loaded;
    const bool ran = session.Run([&] { loaded = maint::LoadAreaBoard(session.Files()); });
    if (!ran || !loaded.board) return session.Tell(loaded.refusal);
    const maint::AreaBoard& board = *loaded.board;
    const std::uint32_t added = static_cast<std::uint32_t>(std::min<std::uint64_t>(made, board.Positions()));
    WriteTextList(session.Out(), board, board.Positions() - added + 1);
}

// The exit code of a run that is not done. A signal that ended a real run
// is told with what was made by then; a trial run made nothing.
int NotDone(CommandSession& session, const maint::CreationOutcome& outcome, bool trial) {
    const int signal = session.StopSignal();
    if (signal == 0) return outcome.work.ending == files::Ending::kBusy ? kCommandBusy : kCommandNotDone;
    if (!trial) session.Complain(maint::CreationEndedReport(outcome.made));
    return kCommandSignalled + signal;
}

}  // namespace

int CreateCommand(CommandContext& context, const CreateOptions& options) {
    // Its areas whose entries are on disk, also when a fatal error ended the
    // run after some were made: told once, on standard output, whatever the
    // notices said.
    maint::CreationOutcome outcome;
    const board::FileServices::Operation command(context.fs);  // the look for a board and the run alike
    if (!options.newBoard && !CommandSession(context).BoardHere("create", true)) return kCommandNotDone;
    if (!options.dryRun) {
        CommandSession session(context);
        const bool ran = Create(session, options, outcome);
        const bool done = ran && outcome.Finished() && !outcome.stopAsked;
        session.Report(done);
        const int code = done ? kCommandDone : NotDone(session, outcome, false);
        session.Out() << Counted(outcome.made, command_texts::AreaMade(), command_texts::AreasMade()) << '\n';
        return code;
    }
    // The very same run on a scratch view of the files: what it writes stays
    // in memory, and what it made is read back from there.
    platform::ScratchFileSystem scratch(context.fs.System());
    board::FileServices scratchServices(scratch);
    CommandContext trial = context.On(scratchServices, context.out);
    CommandSession session(trial);
    const bool ran = Create(session, options, outcome);
    const bool done = ran && outcome.Finished() && !outcome.stopAsked;
    if (done) session.Forget();
    else session.Report(false);
    if (ran || outcome.made > 0) ListAdded(session, outcome.made);
    session.Report(false);
    const int code = done ? kCommandDone : NotDone(session, outcome, true);
    session.Out() << Counted(outcome.made, command_texts::AreaWouldBeMade(), command_texts::AreasWouldBeMade()) << '\n';
    return code;
}

}  // namespace af::cli
