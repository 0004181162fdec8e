// insert, remove and undo: the index dialogs' F10 and the undo of the last
// rebuild, with the dialogs' limits and texts.
#include <optional>
#include <string>

#include "files/outcome.h"
#include "frame/command_texts.h"
#include "frame/commands.h"
#include "maint/area_files.h"
#include "maint/index_rebuild.h"
#include "maint/maint_texts.h"

namespace af::frame {
namespace {

namespace mt = maint::texts;
using maint::kMaxRecords;

constexpr std::uint64_t kMaxInsertCount = 100;

// How a command ended: done, refused for the board's state, or refused
// for its arguments.
enum class Ending { kDone, kRefused, kOutOfRange };

int Finish(CommandSession& session, Ending ending) {
    const bool done = ending == Ending::kDone;
    session.Report(done);
    return done ? kCommandDone : ending == Ending::kRefused ? kCommandNotDone : kCommandBadArguments;
}

// The operation's own text, and how many positions the index it wrote has:
// once the change stands it is reported as done, whatever may fail after.
Ending Done(CommandSession& session, const std::string& text, std::uint64_t entries) {
    session.Tk().MessageBox(text);
    session.Tk().MessageBox(command_texts::PositionsNow() + ' ' + std::to_string(entries) + ' ' +
                            command_texts::PositionsWord());
    return Ending::kDone;
}

// A refusal in the report, as the dialogs give it in a box.
Ending Refuse(CommandSession& session, const std::string& text, Ending ending) {
    session.Tk().MessageBox(text);
    return ending;
}

// What the operation said, into the report; true when it is done.
bool Told(CommandSession& session, const files::Outcome& outcome) {
    session.Tell(outcome);
    return outcome.Done();
}

// The index as the dialogs find it: both files there, the count within 16
// bits. The change is made only to the index counted here.
bool IndexReady(CommandSession& session, maint::CountedIndex& counted) {
    if (!Told(session, maint::EnsureAreaFiles(session.Files()))) return false;
    counted = maint::CountIndex(session.Files());
    const std::optional<files::Notice> beyond = maint::RefuseAreaIndexBeyondLimit(counted.entries);
    if (beyond) session.Tell({files::Ending::kRefused, {*beyond}});
    return !beyond;
}

}  // namespace

int InsertCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        maint::CountedIndex counted;
        if (!IndexReady(session, counted)) return;
        const std::uint64_t e = counted.entries;
        if (e == kMaxRecords) ending = Refuse(session, mt::InsertIndexFull(), Ending::kRefused);
        else if (n > kMaxInsertCount) ending = Refuse(session, mt::InsertCountLimit(), Ending::kOutOfRange);
        else if (p > e + 1)
            ending = Refuse(session, mt::InsertPositionLimit() + ' ' + std::to_string(e + 1), Ending::kOutOfRange);
        else if (e + n > kMaxRecords) ending = Refuse(session, mt::InsertTooMany(), Ending::kOutOfRange);
        else if (Told(session, maint::InsertIndexEntries(session.Files(), static_cast<std::uint16_t>(p),
                                                         static_cast<std::uint16_t>(n), counted)))
            ending = Done(session, mt::InsertDone(), counted.entries);
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

int RemoveCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        maint::CountedIndex counted;
        if (!IndexReady(session, counted)) return;
        const std::uint64_t e = counted.entries;
        if (e == 0) ending = Refuse(session, mt::RemoveEmptyIndex(), Ending::kRefused);
        else if (p > e)
            ending = Refuse(session, command_texts::PastLastPosition() + ' ' + std::to_string(e), Ending::kOutOfRange);
        else if (n > e - p + 1)
            ending = Refuse(session, mt::RemoveCountLimit() + ' ' + std::to_string(e - p + 1), Ending::kOutOfRange);
        else if (Told(session, maint::RemoveIndexEntries(session.Files(), static_cast<std::uint16_t>(p),
                                                         static_cast<std::uint16_t>(n), counted)))
            ending = Done(session, mt::RemoveDone(), counted.entries);
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

int UndoCommand(CommandSession& session, bool force) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        const maint::RestoredIndex restored = maint::RestoreIndexBackup(session.Files(), force);
        if (!Told(session, restored.outcome)) return;
        ending = Done(session, command_texts::UndoDone(), restored.entries);
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

}  // namespace af::frame
