// The hangup and termination flags and their signal handlers.
#include "platform/terminal/hangup.h"

#include <csignal>

namespace af::platform::terminal {
namespace {

// The program's only statics of their own: a signal handler can tell the
// program something only through objects of static storage of this type,
// and the handler may do nothing else that is safe (no I/O, no allocation).
// The program reads them at its next key wait or screen update.
volatile std::sig_atomic_t hangupArrived = 0;
volatile std::sig_atomic_t terminationArrived = 0;

extern "C" void NoteSignal(int signal) {
    if (signal == SIGHUP) hangupArrived = 1;
    else terminationArrived = 1;
}

}  // namespace

void InstallHangupHandlers() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: interrupt the key wait
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool HangupArrived() { return hangupArrived != 0; }

bool TerminationArrived() { return terminationArrived != 0; }

void ThrowIfHangup() {
    if (HangupArrived()) throw Hangup();
}

}  // namespace af::platform::terminal
