// Hangup and termination: SIGHUP, SIGTERM and SIGINT end the program in order
// (terminal handed back, exit code 0, no file left half written) instead of
// killing it wherever it stands.
#pragma once

#include <stdexcept>

namespace af::platform::terminal {

// Thrown from the terminal's key reads and screen updates once one of the
// signals has arrived; main catches it and returns normally.
struct Hangup : std::runtime_error {
    Hangup() : std::runtime_error("terminal hung up or program terminated") {}
};

// Installs the handlers, without SA_RESTART so that a blocking key wait
// returns when a signal arrives.
void InstallHangupHandlers();
// True once one of the signals has arrived.
bool HangupRequested();
// Throws Hangup once one of the signals has arrived.
void ThrowIfHangup();

}  // namespace af::platform::terminal
