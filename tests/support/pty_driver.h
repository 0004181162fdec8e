// The real binary in a pseudo-terminal, its screen kept by libvterm: the
// end-to-end tests and the benchmarks drive the program through this.
//
// A key goes in only once the program is blocked waiting for one (keys typed
// ahead are discarded by design): asleep in a read of the terminal, or in a
// poll or select without a timeout, and woken since the last key (all read
// from /proc). A wait drains the output meanwhile and fails, with the screen
// dumped, when it takes too long. No fixed sleeps.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace af::testing {

struct PtyOptions {
    std::string binary;
    std::vector<std::string> args;             // after argv[0]
    std::map<std::string, std::string> env;    // the whole environment
    std::string cwd;                           // the working directory; empty: this one
    int cols = 80;
    int rows = 25;
    std::chrono::milliseconds waitLimit{5000};  // a wait that takes longer fails
    // Output counts as complete once none has come for this long while the
    // program sleeps waiting for a key (the pty hands data on asynchronously).
    int quietMs = 20;
    bool keepOutput = false;  // keep the bytes themselves, for TakeOutput
    // The terminal takes the program's bytes as ISO 8859-1 characters, as a
    // terminal set to Latin-1 does, rather than as UTF-8.
    bool latin1 = false;
    // When above 0, the program may have no more files open than this
    // (RLIMIT_NOFILE, as `ulimit -n` sets it), and starts with only its
    // terminal open (descriptors 0 to 2).
    int openFilesLimit = 0;
};

// How a wait for a key tells that all the output of the step has come.
enum class OutputEnd {
    kQuiet,       // none for `quietMs` (the step may have written files as well)
    kAllWritten,  // every byte the program wrote (its write count) has come out of the pty
};

// The colours and attributes the next glyph would get.
struct Pen {
    VTermColor fg{}, bg{};
    bool bold = false, underline = false, italic = false, blink = false, reverse = false;
};

class PtyDriver {
public:
    explicit PtyDriver(const PtyOptions& options);
    ~PtyDriver();
    PtyDriver(const PtyDriver&) = delete;
    PtyDriver& operator=(const PtyDriver&) = delete;

    pid_t Pid() const { return pid_; }
    // Just before the program was started.
    std::chrono::steady_clock::time_point Started() const { return started_; }

    // Waits until `pid` (the program, or another process on its terminal,
    // e.g. its shell) waits for a key, woken since a key last went to it,
    // with its output read as `end` tells (kAllWritten: the program only).
    void AwaitKeyWait(pid_t pid, OutputEnd end);
    // Waits, the output read meanwhile, until `condition` holds; fails when
    // it never does.
    void WaitUntil(const std::function<bool()>& condition, const std::string& what);

    // Keys as the terminal sends them in its present modes.
    void Key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void Unichar(char32_t c, VTermModifier mod = VTERM_MOD_NONE);
    // Bytes as typed, all at once, for `pid` to read.
    void Send(std::string_view bytes, pid_t pid);
    // Bytes written to the program's standard output from outside, as a
    // library or another holder of it would write them (through /proc).
    void WriteToStandardOutput(std::string_view bytes);
    // Text pasted as the terminal pastes it in its present modes (between
    // brackets once the program has switched them on), all at once.
    void Paste(std::u32string_view text);
    // Whether the terminal would bracket a paste now.
    bool PastesBracketed();
    // The terminal changes size, as a window does.
    void Resize(int cols, int rows);
    void Signal(int signal);
    // The terminal goes away, as when its window is closed.
    void HangUp();

    // Reads the output there is; true when there was any.
    bool ReadOutput();
    // Waits up to `timeoutMs` for output and reads it; true when some came.
    bool ReadOutputFor(int timeoutMs);
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::chrono::steady_clock::time_point LastByte() const { return lastByte_; }
    // The bytes read since the last call (with `keepOutput`).
    std::string TakeOutput();
    // How many times the terminal's bell has rung.
    int Bells() const { return bells_; }

    // Whether the program has ended (and is reaped).
    bool Exited();
    // Its exit code, or -signal, once it has ended.
    int ExitCode() const { return exitCode_; }
    // Waits for the program to end, its output read; its resource use.
    rusage WaitForExit();

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    VTermScreenCell Cell(int col, int row) const;
    // A cell's glyph; a blank for an erased one.
    char32_t Char(int col, int row) const;
    // The characters of a row from col, count cells, as UTF-8.
    std::string Text(int col, int row, int count) const;
    VTermColor ToRgb(VTermColor colour) const;
    VTermPos Cursor() const;
    bool CursorVisible() const { return cursorVisible_; }
    // The pseudo-terminal's modes: canonical input with echo, as a shell reads lines.
    bool InLineMode() const;
    bool OnAlternateScreen() const { return altScreen_; }
    // Every window title the program has set, in order.
    const std::vector<std::string>& Titles() const { return titles_; }
    Pen CurrentPen() const;
    std::string Dump() const;
    // Throws, the screen dumped with `what`.
    [[noreturn]] void Fail(const std::string& what) const;

private:
    static void OnOutput(const char* bytes, size_t len, void* user);
    static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
    static int OnMoveCursor(VTermPos pos, VTermPos old, int visible, void* user);
    static int OnBell(void* user);

    void Write(std::string_view bytes);
    // A key, a resize or bytes go to `pid`: it must wake and sleep again
    // before it counts as waiting.
    void MarkSent(pid_t pid);
    bool WokenSinceSent(pid_t pid) const;

    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
    int cols_, rows_;
    std::chrono::milliseconds waitLimit_;
    int quietMs_;
    bool keepOutput_;
    bool latin1_;
    std::chrono::steady_clock::time_point started_;
    pid_t pid_ = -1;
    int master_ = -1;

    bool cursorVisible_ = true;
    bool altScreen_ = false;
    std::vector<std::string> titles_;
    int bells_ = 0;

    std::uint64_t bytesRead_ = 0;
    std::chrono::steady_clock::time_point lastByte_{};
    std::string kept_;
    // While set, what the terminal sends is gathered here instead of written.
    std::string* gathering_ = nullptr;
    // The program's write count and the bytes read when it last waited for
    // a key: what it writes after is what the pty still owes.
    long writtenAtWait_ = 0;
    std::uint64_t readAtWait_ = 0;
    // Context switches of a process when something last went to it.
    std::map<pid_t, long> switchesAtSend_;

    bool exited_ = false;
    int exitCode_ = 0;
    rusage usage_{};
};

}  // namespace af::testing
