#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace af::platform {
namespace {

// The program's only statics of their own: a signal handler can tell the
// program something only through objects of static storage of this type,
// and the handler may do nothing else that is safe (no I/O, no allocation).
volatile std::sig_atomic_t hangupArrived = 0;
volatile std::sig_atomic_t terminationArrived = 0;
volatile std::sig_atomic_t firstArrived = 0;
volatile std::sig_atomic_t stopRequests = 0;
volatile std::sig_atomic_t continues = 0;

extern "C" void NoteStopSignal(int signal) {
    if (firstArrived == 0) firstArrived = signal;
    if (signal == SIGHUP) hangupArrived = 1;
    else terminationArrived = 1;
}

extern "C" void NoteJobControlSignal(int signal) {
    if (signal == SIGTSTP) stopRequests = stopRequests + 1;
    else continues = continues + 1;
}

}  // namespace

void ProcessStopSignals::Install() const {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: interrupt a blocking wait
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

int ProcessStopSignals::Arrived() const { return firstArrived; }

bool ProcessStopSignals::HangupArrived() const { return hangupArrived != 0; }

bool ProcessStopSignals::TerminationArrived() const { return terminationArrived != 0; }

void ProcessStopSignals::InstallJobControl() const {
    struct sigaction action {};
    action.sa_handler = NoteJobControlSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: interrupt a blocking wait
    for (int signal : {SIGTSTP, SIGCONT}) sigaction(signal, &action, nullptr);
}

long ProcessStopSignals::StopRequests() const { return stopRequests; }

long ProcessStopSignals::Continues() const { return continues; }

}  // namespace af::platform
