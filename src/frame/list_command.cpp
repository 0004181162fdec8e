#include "frame/commands.h"

namespace af::frame {

int ListCommand(CommandSession& session, bool) {
    session.Report(false);
    return kCommandNotDone;
}

}  // namespace af::frame
