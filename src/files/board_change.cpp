#include "files/board_change.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "board/temporary_names.h"
#include "files/record_journal.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

#include "screen/stored_text.h"

namespace af::files {
namespace texts {
using screen::StoredText;
// The board's files lie in the current directory. The board lock is a byte
// of its area file, which is appended to where it stands and never
// replaced, so no replacement of a file moves the lock (see LockBoard).
inline constexpr StoredText kLockCarrier{"AREAS.DAT"};
inline constexpr StoredText kBoardBusy{"Another copy is changing the board's files; nothing was done."};
inline constexpr StoredText kBoardLockFailed{"The board's files cannot be locked; nothing was done."};
// What standard error says of a refused lock, before the path and the reason.
inline constexpr StoredText kLockRefused{"Cannot lock the board"};
inline constexpr StoredText kLockHolder{"the board lock is held by a process of user"};
// The records of the lock carrier that in-place changes journal.
inline constexpr std::size_t kJournalRecordSize = 224;
static_assert(kBoardBusy.Length() <= 69 && kBoardLockFailed.Length() <= 69);
}  // namespace texts

namespace {

// The names in the board's directory, listed once for what a change looks
// for first; none when it cannot be listed.
std::vector<std::string> BoardNames(board::FileServices& fs) {
    std::vector<std::string> names;
    if (fs.System().List(platform::DirectoryOf(texts::kLockCarrier()), names) != 0) names.clear();
    return names;
}

// The temporary files a killed run left in the board's directory. No other
// change is under way while this one holds the lock, and the lock is the
// outermost, so none of them is in use. One that cannot be removed stays,
// as before: it never stops a run.
void RemoveLeftovers(board::FileServices& fs, const std::vector<std::string>& names) {
    platform::FileSystem& system = fs.System();
    const std::string directory = platform::DirectoryOf(texts::kLockCarrier());
    for (const std::string& name : names)
        if (board::IsTemporaryName(name)) system.Erase(directory == "." ? name : directory + '/' + name);
}

// True when the listing holds the journal of an in-place change. A listing
// that failed shows none: the change goes on, and an in-place change that
// finds the journal there when it makes its own is refused.
bool JournalListed(const std::vector<std::string>& names) {
    const std::string journal = RecordJournalName();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return platform::SameIgnoringAsciiCase(name, journal); });
}

}  // namespace

std::string BoardBusyText() { return texts::kBoardBusy(); }
std::string BoardLockFailedText() { return texts::kBoardLockFailed(); }
std::string BoardLockRefusedCause() { return texts::kLockRefused(); }

BoardChange::~BoardChange() {
    if (held_) files_.Fs().UnlockBoard();
}

bool BoardChange::Begin() {
    if (held_) return true;
    board::FileServices& fs = files_.Fs();
    const bool outermost = !fs.HoldsBoardLock();
    const int error = use_ == Use::kReading ? fs.LockBoardForReading(texts::kLockCarrier())
                                            : fs.LockBoard(texts::kLockCarrier());
    held_ = error == 0;
    if (held_) {
        fs.ListAfresh();
        operation_.emplace(fs);
        // A reader leaves the leftovers to the next change. A change first
        // finishes what a stopped in-place change left, before it reads
        // any record.
        if (outermost && use_ == Use::kChange) {
            const std::vector<std::string> names = BoardNames(fs);
            if (JournalListed(names))
                recovered_ = FinishRecordJournal(files_, texts::kLockCarrier(), texts::kJournalRecordSize).notices;
            RemoveLeftovers(fs, names);
        }
        return true;
    }
    // A name that matched two files: the box names both, as every change's would.
    if (error == ENOTUNIQ) files_.FatalError(BoardLockFailedText());
    // The notice keeps its short text; who holds the lock, or why it could not
    // be had, goes to standard error with the run's other failures.
    busy_ = error == EWOULDBLOCK;
    if (busy_) {
        const std::optional<std::uint32_t>& holder = fs.BoardLockHolder();
        files_.AddCause({BoardLockRefusedCause(), fs.BoardLockPath(), 0,
                         holder ? texts::kLockHolder() + ' ' + files_.UserShown(*holder) : std::string()});
        refusal_ = {BoardBusyText(), true};
    } else {
        const std::optional<board::RefusedLink>& refused = fs.BoardLockRefusedLink();
        // An area file that is there but cannot be opened for writing: the
        // lock cannot be had, and the open's failure says why.
        const std::string message =
            fs.BoardLockOpenFailed() ? FailureMessage(OpenFailureText(), texts::kLockCarrier()) : BoardLockRefusedCause();
        files_.AddCause({message, refused ? refused->path : fs.BoardLockPath(), error,
                         refused ? files_.RefusalReason(*refused) : std::string()});
        refusal_ = {BoardLockFailedText(), true};
    }
    return false;
}

}  // namespace af::files
