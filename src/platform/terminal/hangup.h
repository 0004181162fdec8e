// Hangup and termination: SIGHUP, SIGTERM and SIGINT end the program in order
// (terminal handed back, exit code 0, no file left half written) instead of
// killing it wherever it stands. A hangup ends it at once, as the terminal
// is gone; termination ends it through its closing screen.
#pragma once

#include <stdexcept>

namespace af::platform::terminal {

// Thrown from the terminal's key reads and screen updates once SIGHUP has
// arrived; main catches it and returns normally.
struct Hangup : std::runtime_error {
    Hangup() : std::runtime_error("terminal hung up") {}
};

// Installs the handlers (platform/stop_signals.h), without SA_RESTART so
// that a blocking key wait returns when a signal arrives.
void InstallHangupHandlers();
// True once SIGHUP has arrived.
bool HangupArrived();
// True once SIGTERM or SIGINT has arrived.
bool TerminationArrived();
// Throws Hangup once SIGHUP has arrived.
void ThrowIfHangup();

}  // namespace af::platform::terminal
