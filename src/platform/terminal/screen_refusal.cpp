// The cause asked for afresh, in its order: a descriptor limit first, as it
// makes every later question fail too (a type that cannot be read looks
// unknown); then terminfo itself, whether it knows the type and whether the
// type can be drawn on; else the system refused something else (memory).
#define NCURSES_NOMACROS
#include "platform/terminal/screen_refusal.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>

namespace af::platform::terminal {

TerminalUnavailable WhyNoScreen(int terminal, int error) {
    using Reason = TerminalUnavailable::Reason;
    const int spare = fcntl(terminal, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return TerminalUnavailable(Reason::kCannotSetUp, errno);
    close(spare);
    int found = 0;
    if (setupterm(nullptr, terminal, &found) != OK) {
        // Found but refused: a hard-copy terminal, or a generic one.
        if (found == 1) return TerminalUnavailable(Reason::kCannotPlaceCursor);
        return TerminalUnavailable(found == -1 ? Reason::kNoDatabase : Reason::kTypeUnknown);
    }
    const char* cup = tigetstr("cup");
    const bool placesCursor = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0';
    del_curterm(set_curterm(nullptr));
    if (!placesCursor) return TerminalUnavailable(Reason::kCannotPlaceCursor);
    return TerminalUnavailable(Reason::kCannotSetUp, error);
}

}  // namespace af::platform::terminal
