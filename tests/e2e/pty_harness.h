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

namespace af::e2e {

struct RunOptions {
    std::vector<std::string> args;              // after argv[0]
    std::map<std::string, std::string> env;     // added to a small fixed environment
    std::string cwd;                             // the working directory
    int cols = 80;
    int rows = 25;
};

class PtyHarness {
public:
    explicit PtyHarness(const RunOptions& options);
    ~PtyHarness();
    PtyHarness(const PtyHarness&) = delete;
    PtyHarness& operator=(const PtyHarness&) = delete;

    // Waits until the program (or another process of it, e.g. its shell)
    // waits for a key, with all its output on the screen.
    void WaitForKeyWait() { WaitForKeyWaitOf(pid_); }
    void WaitForKeyWaitOf(pid_t pid);
    // Waits, the program's output drained meanwhile, until `condition` holds
    // (e.g. a file of the program's has grown); fails when it never does.
    void WaitUntil(const std::function<bool()>& condition, const std::string& what);
    // Function key n as a VTermKey.
    static VTermKey FunctionKey(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n); }
    // One key as the terminal sends it in its current keypad mode.
    void Press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void Type(char32_t c, VTermModifier mod = VTERM_MOD_NONE);
    // Bytes as typed, all at once (for a shell), once `pid` waits for a key.
    void SendRaw(std::string_view bytes, pid_t pid);
    // The terminal changes size, as a window does.
    void Resize(int cols, int rows);
    void Signal(int signal);
    // The terminal goes away, as when its window is closed.
    void HangUp();
    // Waits for the program to end; its exit code, or -signal.
    int WaitForExit();

    pid_t Pid() const { return pid_; }
    // The program's child processes.
    std::vector<pid_t> Children() const;
    // Waits until the program has a child process and gives it.
    pid_t WaitForChild();

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    char32_t Char(int col, int row) const;
    // The characters of a row from col, count cells, as UTF-8.
    std::string Text(int col, int row, int count) const;
    std::string RowText(int row) const { return Text(0, row, cols_); }
    // The PC colour 0..15 that a cell's foreground or background shows; -1
    // for the terminal's default colour.
    int Fg(int col, int row) const;
    int Bg(int col, int row) const;
    // The PC attribute byte the cell's colours show (default colours count
    // as light grey on black, bold dark colours as bright ones).
    int Attr(int col, int row) const;
    bool Reverse(int col, int row) const { return Cell(col, row).attrs.reverse != 0; }
    int CursorCol() const;
    int CursorRow() const;
    bool CursorVisible() const { return cursorVisible_; }
    bool OnAlternateScreen() const { return altScreen_; }
    // Every window title the program has set, in order.
    const std::vector<std::string>& Titles() const { return titles_; }
    // How many times the terminal's bell has rung (the program's beeps).
    int Bells() const { return bells_; }
    // The colours of the terminal's pen: true when they are the defaults.
    bool PenIsDefault() const;
    std::string Dump() const;

private:
    static void OnOutput(const char* bytes, size_t len, void* user);
    static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
    static int OnMoveCursor(VTermPos pos, VTermPos old, int visible, void* user);
    static int OnBell(void* user);

    bool DrainAvailable();
    bool PollOutput(int timeoutMs);
    bool Exited();
    void WriteToProgram(std::string_view bytes);
    [[noreturn]] void Fail(const std::string& what) const;
    VTermScreenCell Cell(int col, int row) const;
    long Switches(pid_t pid) const;

    pid_t pid_ = -1;
    int master_ = -1;
    int cols_, rows_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    std::vector<std::string> titles_;
    int bells_ = 0;
    bool exited_ = false;
    int exitCode_ = 0;
    std::string toProgram_;
    // Context switches of a process when a key or a resize last went to it:
    // it must have woken and slept again before it counts as waiting.
    std::map<pid_t, long> switchesAtSend_;
};

// A program run without a terminal: standard input from /dev/null, output
// and errors caught.
struct PlainRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
PlainRun RunWithoutTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

}  // namespace af::e2e
