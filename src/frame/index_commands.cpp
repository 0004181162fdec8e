// insert, remove and undo: the index dialogs' F10 and the undo of the last
// rebuild, with the dialogs' limits and texts.
#include <string>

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

// The operation's own text, and how many positions the index has now.
Ending Done(CommandSession& session, const std::string& text) {
    session.Tk().MessageBox(text);
    const std::uint64_t entries = maint::CountIndexEntries(session.Files());
    session.Tk().MessageBox(command_texts::PositionsNow() + ' ' + std::to_string(entries) + ' ' +
                            command_texts::PositionsWord());
    return Ending::kDone;
}

// A refusal in the report, as the dialogs give it in a box.
Ending Refuse(CommandSession& session, const std::string& text, Ending ending) {
    session.Tk().MessageBox(text);
    return ending;
}

// The index as the dialogs find it: both files there, the count within 16 bits.
bool IndexReady(CommandSession& session, std::uint64_t& entries) {
    if (!maint::EnsureAreaFiles(session.Files())) return false;
    entries = maint::CountIndexEntries(session.Files());
    return !maint::RefuseAreaIndexBeyondLimit(session.Tk(), entries);
}

}  // namespace

int InsertCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        std::uint64_t e = 0;
        if (!IndexReady(session, e)) return;
        if (e == kMaxRecords) ending = Refuse(session, mt::InsertIndexFull(), Ending::kRefused);
        else if (n > kMaxInsertCount) ending = Refuse(session, mt::InsertCountLimit(), Ending::kOutOfRange);
        else if (p > e + 1)
            ending = Refuse(session, mt::InsertPositionLimit() + ' ' + std::to_string(e + 1), Ending::kOutOfRange);
        else if (e + n > kMaxRecords) ending = Refuse(session, mt::InsertTooMany(), Ending::kOutOfRange);
        else {
            auto entries = static_cast<std::uint16_t>(e);
            if (maint::InsertIndexEntries(session.Files(), static_cast<std::uint16_t>(p),
                                          static_cast<std::uint16_t>(n), entries))
                ending = Done(session, mt::InsertDone());
        }
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

int RemoveCommand(CommandSession& session, std::uint64_t p, std::uint64_t n) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        std::uint64_t e = 0;
        if (!IndexReady(session, e)) return;
        if (e == 0) ending = Refuse(session, mt::RemoveEmptyIndex(), Ending::kRefused);
        else if (p > e)
            ending = Refuse(session, command_texts::PastLastPosition() + ' ' + std::to_string(e), Ending::kOutOfRange);
        else if (n > e - p + 1)
            ending = Refuse(session, mt::RemoveCountLimit() + ' ' + std::to_string(e - p + 1), Ending::kOutOfRange);
        else {
            if (maint::RemoveIndexEntries(session.Files(), static_cast<std::uint16_t>(p),
                                          static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(e)))
                ending = Done(session, mt::RemoveDone());
        }
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

int UndoCommand(CommandSession& session) {
    Ending ending = Ending::kRefused;
    const bool ran = session.Run([&] {
        if (!maint::RestoreIndexBackup(session.Files())) return;
        ending = Done(session, command_texts::UndoDone());
    });
    return Finish(session, ran ? ending : Ending::kRefused);
}

}  // namespace af::frame
