#include "platform/terminal/job_control.h"

#include <csignal>

#include "platform/stop_signals.h"

namespace af::platform::terminal {

void InstallJobControlHandlers() { ProcessStopSignals().InstallJobControl(); }

long StopRequests() { return ProcessStopSignals().StopRequests(); }

long Continues() { return ProcessStopSignals().Continues(); }

void StopAsJob() {
    // The signal's own action, for the one signal raised here; the count
    // stays the handler's for every other.
    struct sigaction stop {}, counting {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &counting);
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, &before);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &counting, nullptr);
}

}  // namespace af::platform::terminal
