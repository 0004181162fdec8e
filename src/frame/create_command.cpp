// create: what F10 does for one group, from a script, with a way to pass
// over the areas the board already has and one to only look.
#include <set>
#include <string>

#include "area/area_record.h"
#include "frame/command_texts.h"
#include "frame/commands.h"
#include "frame/menu_actions.h"
#include "frame/startup_readers.h"
#include "maint/load_area_board.h"
#include "maint/create_areas.h"
#include "screen/text_helpers.h"

namespace af::frame {
namespace {

// The JAMbase paths of the board's areas (the records its positions name),
// compared without case as DOS compares names. Read at the first question,
// which creation asks once it holds the board's files, so no area made in
// between is missed; every area admitted is one more.
class ExistingPaths {
public:
    explicit ExistingPaths(files::FileConventions& files) : files_(files) {}

    bool Admit(const area::AreaRecord& area) {
        if (!read_) Read();
        return paths_.insert(screen::UpperCase(area.JAMbase())).second;
    }

private:
    void Read() {
        read_ = true;
        const std::optional<maint::AreaBoard> board = maint::LoadAreaBoard(files_);
        if (!board) return;
        for (std::uint32_t p = 1; p <= board->Positions(); ++p) {
            const maint::AreaLine line = board->Line(p);
            if (line.hasArea) paths_.insert(screen::UpperCase(line.jamBase));
        }
    }

    files::FileConventions& files_;
    bool read_ = false;
    std::set<std::string> paths_;
};

}  // namespace

int CreateCommand(CommandSession& session, const CreateOptions& options) {
    Program& program = session.State();
    maint::CreationOutcome outcome;
    const bool ran = session.Run([&] {
        ReadStartupFiles(program);
        program.selectedGroup = options.group;
        program.nameSource = options.comment ? 1 : 0;
        maint::CreationRequest request = CreationRequestFor(program);
        ExistingPaths existing(session.Files());
        if (options.skipExisting) request.admit = [&](const area::AreaRecord& area) { return existing.Admit(area); };
        outcome = maint::CreateAreas(session.Files(), request, program.globalRecord, program.spinner);
    });
    const bool done = ran && outcome.finished;
    session.Report(done);
    if (ran) session.Out() << outcome.made << ' ' << command_texts::AreasMade() << '\n';
    return done ? kCommandDone : kCommandNotDone;
}

}  // namespace af::frame
