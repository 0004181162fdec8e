// The real binary in a pseudo-terminal, for counting what it sends.
//
// A key goes in only once the program waits for one, and a step is over
// when the program has woken, is asleep again in its wait for a key (read
// from /proc), and every byte it wrote (its write count, also from /proc)
// has come out of the pty. libvterm keeps the screen those bytes make.
#pragma once

#include <sys/resource.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "pty_driver.h"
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
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    std::chrono::steady_clock::time_point Started() const { return driver_.Started(); }

    // Waits for the program's next wait for a key, with all it wrote read;
    // what came since the last call. A step that also wrote files cannot be
    // told complete by the write count: its output counts as complete once
    // the pty has been quiet for a while.
    StepOutput AwaitKeyWait(bool wroteFiles = false);
    // Keys as the terminal sends them in its present modes.
    void Key(VTermKey key) { driver_.Key(key); }
    void Char(char32_t c) { driver_.Unichar(c); }

    TerminalScreen Screen() const;
    // The program's own peak resident memory so far (VmHWM), in KiB.
    long PeakKiB() const;
    // Waits for the end; the child's resource use from wait4.
    rusage WaitForExit();

private:
    testing::PtyDriver driver_;
    // The driver's counts when the last step ended.
    std::uint64_t bytesBefore_ = 0;
    int bellsBefore_ = 0;
};

}  // namespace af::bench
