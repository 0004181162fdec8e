#include "files/board_change.h"

#include <cerrno>

#include "screen/stored_text.h"

namespace af::files {
namespace {
// The board's files lie in the current directory, and the board lock is
// that directory's own: no file is made for it, it works where the
// directory takes no new files, and no replacement of a file moves it.
constexpr const char* kBoardDirectory = ".";
}  // namespace

namespace texts {
using screen::StoredText;
inline constexpr StoredText kBoardBusy{"Another copy is changing the board's files; nothing was done."};
inline constexpr StoredText kBoardLockFailed{"The board's directory cannot be locked; nothing was done."};
static_assert(kBoardBusy.Length() <= 69 && kBoardLockFailed.Length() <= 69);
}  // namespace texts

std::string BoardBusyText() { return texts::kBoardBusy(); }
std::string BoardLockFailedText() { return texts::kBoardLockFailed(); }

BoardChange::~BoardChange() {
    if (held_) files_.Fs().UnlockBoard();
}

bool BoardChange::Begin() {
    if (held_) return true;
    const int error = files_.Fs().LockBoard(kBoardDirectory);
    held_ = error == 0;
    if (!held_) {
        files_.Tk().Beep();
        files_.Tk().MessageBox(error == EWOULDBLOCK ? BoardBusyText() : BoardLockFailedText());
    }
    return held_;
}

}  // namespace af::files
