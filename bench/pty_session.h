// The real binary in a pseudo-terminal, for counting what it sends.
//
// A key goes in only once the program waits for one, and a step is over
// when the program has woken, is asleep again in its wait for a key (read
// from /proc), and every byte it wrote (its write count, also from /proc)
// has come out of the pty. libvterm keeps the screen those bytes make.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "terminal_screen.h"

namespace af::bench {

struct StepOutput {
    std::size_t bytes = 0;  // bytes that came out of the pty
    std::string raw;        // the bytes themselves
    int bells = 0;
    std::chrono::steady_clock::time_point lastByte{};  // when the last of them arrived
};

class PtySession {
public:
    PtySession(const std::string& binary, const std::string& cwd, const std::map<std::string, std::string>& env);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    std::chrono::steady_clock::time_point Started() const { return started_; }

    // Waits for the program's next wait for a key, with all it wrote read;
    // what came since the last call. A step that also wrote files cannot be
    // told complete by the write count: its output counts as complete once
    // the pty has been quiet for a while.
    StepOutput AwaitKeyWait(bool wroteFiles = false);
    // Keys as the terminal sends them in its present modes.
    void Key(VTermKey key);
    void Char(char32_t c);

    TerminalScreen Screen() const;
    // The program's own peak resident memory so far (VmHWM), in KiB.
    long PeakKiB() const;
    // Waits for the end; the child's resource use from wait4.
    rusage WaitForExit();

private:
    static void OnOutput(const char* bytes, size_t len, void* user);
    static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
    static int OnBell(void* user);

    bool Drain();
    void BeforeSend();
    bool WaitingForKey() const;
    long Switches() const;
    long Written() const;
    [[noreturn]] void Fail(const std::string& what) const;

    pid_t pid_ = -1;
    int master_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    std::chrono::steady_clock::time_point started_;
    StepOutput step_;
    long switchesAtSend_ = -1;  // -1: nothing sent yet
    long writtenBefore_ = 0;    // the program's write count at the end of the last step
    long received_ = 0;         // bytes out of the pty in this step
    bool exited_ = false;
};

}  // namespace af::bench
