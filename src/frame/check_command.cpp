/*
 * Prints the session's messages and kept causes on standard error and returns kBoardUnreadable.
 */
#include "frame/commands.h"

namespace af::frame {

int CheckCommand(CommandSession& session) {
    session.Report(false);
    return kBoardUnreadable;
}

}  // namespace af::frame
