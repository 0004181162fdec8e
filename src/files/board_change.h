// One change of the board's files (area creation, an index rebuild, a
// settings save), made under the board lock so that a second copy of the
// program never changes the same files at the same time. The sizes a change
// works from are read only once it holds the lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::files {

// What a change that could not begin says.
std::string BoardBusyText();
std::string BoardLockFailedText();
// The failure kept for standard error when the lock is refused, before its
// path and its reason (who holds it, or why it could not be had).
std::string BoardLockRefusedCause();

class BoardChange {
public:
    // kChange: the board lock, and the temporary files a killed run left
    // are removed first. kRepair: the lock, the leftovers left to the repair,
    // which tells of each (and a trial repair must change nothing).
    // kReading: the board lock for reading (FileServices::LockBoardForReading),
    // for a copy that reads all the files at once and must not see a change
    // half made; it refuses as a change would.
    enum class Use { kChange, kRepair, kReading };
    explicit BoardChange(FileConventions& files, Use use = Use::kChange) : files_(files), use_(use) {}
    ~BoardChange();
    BoardChange(const BoardChange&) = delete;
    BoardChange& operator=(const BoardChange&) = delete;

    // Takes the board lock, waiting a little for another copy to finish.
    // False when it cannot be had; its cause is kept with the run's failures.
    bool Begin();
    // After a Begin that failed: true when another copy held the lock.
    bool Busy() const { return busy_; }
    // After a Begin that failed: how the change ends, and what says that
    // nothing was done (with a beep).
    Outcome Refusal() const { return EndedWith(busy_ ? Ending::kBusy : Ending::kRefused, refusal_); }
    // After a Begin of a change: what it said of the journal of an earlier
    // run's in-place change that it finished or dropped (record_journal.h);
    // nothing when there was none. The change tells it before its own.
    const std::vector<Notice>& Recovered() const { return recovered_; }

private:
    FileConventions& files_;
    // The change is one operation from the moment it holds the lock: the
    // directory is listed once, and afresh, as another copy may just have
    // renamed files in it.
    std::optional<board::FileServices::Operation> operation_;
    Use use_;
    bool held_ = false;
    bool busy_ = false;
    Notice refusal_;
    std::vector<Notice> recovered_;
};

}  // namespace af::files
