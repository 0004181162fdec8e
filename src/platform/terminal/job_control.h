// The program as a job of the shell that started it: stopped by Ctrl-Z or
// SIGTSTP, continued by `fg`, as the shell's other jobs are. The handlers
// only count the signals (platform/stop_signals.h); the terminal acts on
// them where it reads keys and updates the screen.
#pragma once

namespace af::platform::terminal {

// Installs the handlers of SIGTSTP and SIGCONT.
void InstallJobControlHandlers();
// How many times SIGTSTP and SIGCONT have arrived.
long StopRequests();
long Continues();

// Stops the process as SIGTSTP's own action does, so that the shell takes
// the terminal back, and returns once it is continued. Where no shell could
// continue it (an orphaned process group, as when a terminal window runs
// the program itself) the kernel does not stop it, and it returns at once.
void StopAsJob();

}  // namespace af::platform::terminal
