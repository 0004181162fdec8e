// insert, remove and undo: the index dialogs' F10 and the undo of the last
// rebuild, with the dialogs' rules and texts.
#include <string>
#include <string_view>
#include <utility>

#include "files/outcome.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/counted_text.h"
#include "maint/area_files.h"
#include "maint/index_rebuild.h"
#include "maint/index_rules.h"
#include "maint/maint_texts.h"
#include "maint/startup_files.h"

namespace af::cli {
namespace {

namespace mt = maint::texts;
using files::Ending;

// Done (also when a signal came once the change was under way: it was
// made), refused for the board's state or another copy's change, refused
// for the arguments, or ended by a signal before the change began.
int Finish(CommandSession& session, Ending ending) {
    const bool done = ending == Ending::kDone;
    session.Report(done);
    if (done) return kCommandDone;
    if (const int signal = session.StopSignal()) return kCommandSignalled + signal;
    if (ending == Ending::kBusy) return kCommandBusy;
    return ending == Ending::kOutOfRange ? kCommandBadArguments : kCommandNotDone;
}

// A signal that came before the change began ends the command there.
bool Signalled(CommandSession& session, files::Outcome& outcome) {
    if (!outcome.Done() || session.StopSignal() == 0) return false;
    outcome = files::EndedWith(Ending::kStopped, {command_texts::StoppedBeforeChange()});
    return true;
}

// What the operation said into the report; once its change stands, it is
// reported as done in its own text with how many positions the index it
// wrote has, whatever may fail after.
Ending Told(CommandSession& session, files::Outcome outcome, const std::string& doneText, std::uint64_t entries) {
    namespace ct = command_texts;
    if (outcome.Done())
        outcome.Tell({doneText}).Tell(
            {ct::PositionsNow() + ' ' + Counted(entries, ct::PositionWord(), ct::PositionsWord())});
    session.Tell(outcome);
    return outcome.ending;
}

// The index as the dialogs find it: both files there, and counted. The
// change is made only to the index counted here.
files::Outcome IndexReady(CommandSession& session, maint::CountedIndex& counted) {
    files::Outcome ready = maint::EnsureAreaFiles(session.Files());
    if (ready.Done()) counted = maint::CountIndex(session.Files());
    return ready;
}

}  // namespace

namespace {

// An insertion or a removal: the rules as the index is counted, then the change.
using IndexRules = files::Outcome (*)(const maint::IndexRequest&);
using IndexChange = files::Outcome (*)(files::FileConventions&, std::uint16_t, std::uint16_t, maint::CountedIndex&);

int ChangeIndex(CommandSession& session, std::uint64_t p, std::uint64_t n, IndexRules rules, IndexChange change,
                const std::string& doneText, std::string_view command) {
    if (!session.BoardHere(command)) return kCommandNotDone;
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        maint::CheckSecondConfig(session.Files(), session.Env());
        maint::CountedIndex counted;
        files::Outcome outcome;
        if (!Signalled(session, outcome)) outcome = IndexReady(session, counted);
        if (outcome.Done()) outcome = rules({counted.entries, p, n});
        // Within the rules both fit in 16 bits.
        if (outcome.Done() && !Signalled(session, outcome))
            outcome = change(session.Files(), static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(n), counted);
        ending = Told(session, std::move(outcome), doneText, counted.entries);
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

}  // namespace

int InsertCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    return ChangeIndex(session, p, n, maint::InsertionRules, maint::InsertIndexEntries, mt::InsertDone(), "insert");
}

int RemoveCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    return ChangeIndex(session, p, n, maint::RemovalRules, maint::RemoveIndexEntries, mt::RemoveDone(), "remove");
}

int UndoCommand(CommandSession& session, bool force) {
    if (!session.BoardHere("undo")) return kCommandNotDone;
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        maint::CheckSecondConfig(session.Files(), session.Env());
        files::Outcome before;
        if (Signalled(session, before)) {
            ending = Told(session, std::move(before), {}, 0);
            return;
        }
        maint::RestoredIndex restored = maint::RestoreIndexBackup(session.Files(), force);
        ending = Told(session, std::move(restored.outcome), command_texts::UndoDone(), restored.entries);
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

}  // namespace af::cli
