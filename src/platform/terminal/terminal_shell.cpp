// Running the command processor with the terminal.
#include "platform/terminal/terminal_shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/terminal/exit_word.h"
#include "platform/terminal/hangup.h"
#include "platform/terminal/job_control.h"

namespace af::platform::terminal {
namespace {

// In the child: the signals as a shell expects to find them.
[[noreturn]] void ExecProgram(const std::string& program, const ExitWord& exitWord) {
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGPIPE, SIGWINCH, SIGXFSZ}) {
        std::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const auto& [name, value] : exitWord.Environment()) setenv(name.c_str(), value.c_str(), 1);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : exitWord.Arguments()) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
}

// While the program runs, Ctrl-C and Ctrl-\ are meant for it alone.
class ParentSignalsIgnored {
public:
    ParentSignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &interrupt_);
        sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~ParentSignalsIgnored() {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGQUIT, &quit_, nullptr);
    }
    ParentSignalsIgnored(const ParentSignalsIgnored&) = delete;
    ParentSignalsIgnored& operator=(const ParentSignalsIgnored&) = delete;

private:
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
};

// The program stops with its command processor, so that the shell above
// both gets the terminal back, and goes on with it: a stop never leaves the
// two waiting for each other on a terminal nobody reads.
void StopWith(pid_t child) {
    StopAsJob();
    kill(child, SIGCONT);
}

void WaitFor(pid_t child) {
    bool hungUpChild = false;
    long stopsSeen = StopRequests();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WUNTRACED);
        if (done == child && WIFSTOPPED(status)) {
            StopWith(child);
            stopsSeen = StopRequests();
            continue;
        }
        if (done == child || (done < 0 && errno != EINTR)) return;
        if (StopRequests() != stopsSeen) {
            StopWith(child);
            stopsSeen = StopRequests();
        }
        // Hangup or termination while the shell runs: it ends too, then we do.
        if ((HangupArrived() || TerminationArrived()) && !hungUpChild) {
            kill(child, SIGHUP);
            hungUpChild = true;
        }
    }
}

// A shell with job control may leave the terminal to a process group of its
// own; the program takes it back before reading it again.
void TakeTerminalBack() {
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &previous);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

void TerminalShell::RunCommandProcessor(const std::string& program) {
    terminal_.Present();
    if (program.empty()) return;
    {
        ExitWord exitWord(program);
        terminal_.Suspend();
        {
            ParentSignalsIgnored quiet;
            const pid_t child = fork();
            if (child == 0) ExecProgram(program, exitWord);
            if (child > 0) WaitFor(child);
        }
        TakeTerminalBack();
    }
    terminal_.Resume();
}

}  // namespace af::platform::terminal
