// The real binary in a pseudo-terminal, its screen read back through libvterm.
//
// Keys go in only once the program is blocked waiting for one (keys typed
// ahead are discarded by design): the harness reads the program's state from
// /proc (asleep in a read of the terminal, or in a poll or select without a
// timeout, and woken since the last key), drains its output until quiet, and
// fails with the screen dumped when that takes too long. No fixed sleeps.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pty_driver.h"

namespace af::e2e {

struct RunOptions {
    std::string binary;                         // the program run; empty: AreaForge
    std::vector<std::string> args;              // after argv[0]
    std::map<std::string, std::string> env;     // added to a small fixed environment
    std::vector<std::string> unset;              // taken out of it
    std::string cwd;                             // the working directory
    int cols = 80;
    int rows = 25;
    bool latin1Terminal = false;                 // the terminal shows ISO 8859-1, not UTF-8
    bool keepOutput = false;                     // keep the bytes the program sends, for TakeOutput
    int openFilesLimit = 0;                      // above 0: RLIMIT_NOFILE of the program (ulimit -n)
};

class PtyHarness {
public:
    explicit PtyHarness(const RunOptions& options);
    PtyHarness(const PtyHarness&) = delete;
    PtyHarness& operator=(const PtyHarness&) = delete;

    // Waits until the program (or another process of it, e.g. its shell)
    // waits for a key, with all its output on the screen.
    void WaitForKeyWait() { WaitForKeyWaitOf(Pid()); }
    void WaitForKeyWaitOf(pid_t pid) { driver_.AwaitKeyWait(pid, testing::OutputEnd::kQuiet); }
    // Waits, the program's output drained meanwhile, until `condition` holds
    // (e.g. a file of the program's has grown); fails when it never does.
    void WaitUntil(const std::function<bool()>& condition, const std::string& what) {
        driver_.WaitUntil(condition, what);
    }
    // Function key n as a VTermKey.
    static VTermKey FunctionKey(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n); }
    // One key as the terminal sends it in its current keypad mode.
    void Press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void Type(char32_t c, VTermModifier mod = VTERM_MOD_NONE);
    // Bytes as typed, all at once (for a shell), once `pid` waits for a key.
    void SendRaw(std::string_view bytes, pid_t pid);
    // `first`, once `pid` waits for a key, then `second` after a pause of
    // `gapMs`: a key's sequence split in two by a slow link.
    void SendSplit(std::string_view first, std::string_view second, int gapMs, pid_t pid);
    // Bytes to the program's standard output, once it waits for a key.
    void WriteToStandardOutput(std::string_view bytes) {
        WaitForKeyWait();
        driver_.WriteToStandardOutput(bytes);
    }
    // Text pasted all at once, once the program waits for a key.
    void Paste(std::u32string_view text);
    bool PastesBracketed() { return driver_.PastesBracketed(); }
    // The terminal changes size, as a window does.
    void Resize(int cols, int rows) { driver_.Resize(cols, rows); }
    void Signal(int signal) { driver_.Signal(signal); }
    // The terminal goes away, as when its window is closed.
    void HangUp() { driver_.HangUp(); }
    // Waits for the program to end; its exit code, or -signal.
    int WaitForExit();

    pid_t Pid() const { return driver_.Pid(); }
    // The program's child processes.
    std::vector<pid_t> Children() const;
    // Waits until the program has a child process and gives it.
    pid_t WaitForChild();

    int Cols() const { return driver_.Cols(); }
    int Rows() const { return driver_.Rows(); }
    char32_t Char(int col, int row) const { return driver_.Char(col, row); }
    // The characters of a row from col, count cells, as UTF-8.
    std::string Text(int col, int row, int count) const { return driver_.Text(col, row, count); }
    std::string RowText(int row) const { return Text(0, row, Cols()); }
    // The PC colour 0..15 that a cell's foreground or background shows; -1
    // for the terminal's default colour.
    int Fg(int col, int row) const;
    int Bg(int col, int row) const;
    // The PC attribute byte the cell's colours show (default colours count
    // as light grey on black, bold dark colours as bright ones).
    int Attr(int col, int row) const;
    // A cell's foreground or background as 0xRRGGBB on this terminal's
    // palette; -1 for the terminal's default colour.
    int FgRgb(int col, int row) const;
    int BgRgb(int col, int row) const;
    bool Reverse(int col, int row) const { return driver_.Cell(col, row).attrs.reverse != 0; }
    int CursorCol() const { return driver_.Cursor().col; }
    int CursorRow() const { return driver_.Cursor().row; }
    bool CursorVisible() const { return driver_.CursorVisible(); }
    bool OnAlternateScreen() const { return driver_.OnAlternateScreen(); }
    // Every window title the program has set, in order.
    const std::vector<std::string>& Titles() const { return driver_.Titles(); }
    // How many times the terminal's bell has rung (the program's beeps).
    int Bells() const { return driver_.Bells(); }
    // The colours of the terminal's pen: true when they are the defaults.
    bool PenIsDefault() const;
    // The terminal's line discipline: true in the shell's line mode (lines
    // edited and echoed, as a shell reads them), false in a program's raw one.
    bool InLineMode() const { return driver_.InLineMode(); }
    // The bytes the program has sent since the last call (with keepOutput).
    std::string TakeOutput() { return driver_.TakeOutput(); }
    std::string Dump() const { return driver_.Dump(); }

private:
    testing::PtyDriver driver_;
};

// A program run without a terminal: standard input from /dev/null, output
// and errors caught.
struct PlainRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// `cwd`: the directory it runs in (empty: /tmp).
PlainRun RunWithoutTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                            const std::string& cwd = {});
// The same with the program at `binary` (a copy that another user may run).
PlainRun RunWithoutTerminal(const std::string& binary, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, const std::string& cwd);
// The path of the program under test.
std::string ProgramBinary();

}  // namespace af::e2e
