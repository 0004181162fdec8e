// The terminal's view of the stop signals: a hangup ends the run at once,
// a termination through the closing screen.
#include "platform/terminal/hangup.h"

#include "platform/stop_signals.h"

namespace af::platform::terminal {

void InstallHangupHandlers() { ProcessStopSignals().Install(); }

bool HangupArrived() { return ProcessStopSignals().HangupArrived(); }

bool TerminationArrived() { return ProcessStopSignals().TerminationArrived(); }

void ThrowIfHangup() {
    if (HangupArrived()) throw Hangup();
}

}  // namespace af::platform::terminal
