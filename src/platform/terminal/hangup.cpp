// The hangup flag and its signal handlers.
#include "platform/terminal/hangup.h"

#include <csignal>

namespace af::platform::terminal {
namespace {

// The program's one static of its own: a signal handler can tell the program
// something only through an object of static storage of this type, and the
// handler may do nothing else that is safe (no I/O, no allocation). The
// program reads it at its next key wait or screen update.
volatile std::sig_atomic_t hangupSignal = 0;

extern "C" void NoteHangup(int signal) { hangupSignal = signal; }

}  // namespace

void InstallHangupHandlers() {
    struct sigaction action {};
    action.sa_handler = NoteHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: interrupt the key wait
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool HangupRequested() { return hangupSignal != 0; }

void ThrowIfHangup() {
    if (HangupRequested()) throw Hangup();
}

}  // namespace af::platform::terminal
