/*
 * Runs a program on a pseudo-terminal and plays the terminal for it. ReadOutput feeds what the
 * program writes to libvterm, whose screen the query methods read; libvterm's encoded keys and
 * replies go back through OnOutput and Write. The methods that send input call MarkSent before it
 * goes out, and AwaitKeyWait then wants a changed count of context switches, so that the sleep
 * from before a key is not taken for the one after it. The waiting loops give up after waitLimit_,
 * and Fail throws with a dump of the screen.
 */
#include "pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "platform/utf8.h"
#include "proc_state.h"
#include "program_image.h"

namespace af::testing {
namespace {

using platform::AppendUtf8;

using Clock = std::chrono::steady_clock;

winsize WindowSize(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    return size;
}

}  // namespace

PtyDriver::PtyDriver(const PtyOptions& options)
    : vt_(vterm_new(options.rows, options.cols), &vterm_free),
      cols_(options.cols),
      rows_(options.rows),
      waitLimit_(options.waitLimit),
      quietMs_(options.quietMs),
      keepOutput_(options.keepOutput),
      latin1_(options.latin1) {
    vterm_set_utf8(vt_.get(), 1);
    vterm_output_set_callback(vt_.get(), &PtyDriver::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_.get());
    // libvterm keeps a pointer to this table, not a copy, so it must outlive the constructor.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.settermprop = &PtyDriver::OnTermProp;
        cb.movecursor = &PtyDriver::OnMoveCursor;
        cb.bell = &PtyDriver::OnBell;
        return cb;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    const ProgramImage image(options.binary, options.args, options.env);
    winsize size = WindowSize(cols_, rows_);
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // 126 tells a failed preparation from the 127 of a failed execve.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.openFilesLimit > 0) {
            // Only the terminal is open, whatever the test runner left open:
            // the limit counts from descriptor 3 on.
            close_range(3, ~0U, 0);
            const rlimit limit{static_cast<rlim_t>(options.openFilesLimit), static_cast<rlim_t>(options.openFilesLimit)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        image.Exec();
    }
    // Non-blocking, so that ReadOutput can drain until nothing is left, and Write can turn to
    // reading when the buffer is full instead of both sides waiting for each other.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyDriver::~PtyDriver() {
    // Once a child is reaped its id may belong to another process, so only one not yet reaped is
    // killed.
    if (!Exited()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
}

// Answers of the terminal (to queries) and the keys go to the program.
void PtyDriver::OnOutput(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<PtyDriver*>(user);
    if (self->gathering_ != nullptr) {
        self->gathering_->append(bytes, len);
    } else {
        self->Write(std::string_view(bytes, len));
    }
}

int PtyDriver::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyDriver*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE) self->titles_.emplace_back(value->string ? value->string : "");
    return 1;
}

int PtyDriver::OnMoveCursor(VTermPos, VTermPos, int visible, void* user) {
    static_cast<PtyDriver*>(user)->cursorVisible_ = visible != 0;
    return 1;
}

int PtyDriver::OnBell(void* user) {
    ++static_cast<PtyDriver*>(user)->bells_;
    return 1;
}

void PtyDriver::Write(std::string_view bytes) {
    std::size_t done = 0;
    const auto deadline = Clock::now() + waitLimit_;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN && Clock::now() < deadline) {
            ReadOutput();  // the program may be blocked writing to us
        } else {
            return;
        }
    }
}

// Drains the terminal until a read brings nothing: no more bytes for now, or an error once the
// other side is closed. The result says whether any bytes came, which AwaitKeyWait takes as a sign
// that the screen was not yet quiet.
bool PtyDriver::ReadOutput() {
    if (master_ < 0) return false;
    bool any = false;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n <= 0) return any;
        any = true;
        const auto length = static_cast<std::size_t>(n);
        bytesRead_ += length;
        lastByte_ = Clock::now();
        if (keepOutput_) kept_.append(buffer.data(), length);
        if (latin1_) {
            // The screen was set to UTF-8, so each byte goes in as the code point of the same
            // number: 0xE9 becomes the two bytes C3 A9.
            std::string utf8;
            for (std::size_t i = 0; i < length; ++i) AppendUtf8(utf8, static_cast<unsigned char>(buffer[i]));
            vterm_input_write(vt_.get(), utf8.data(), utf8.size());
        } else {
            vterm_input_write(vt_.get(), buffer.data(), length);
        }
    }
}

bool PtyDriver::ReadOutputFor(int timeoutMs) {
    if (master_ < 0) {
        // After HangUp there is nothing to poll, but the time must still pass, or the loops that
        // call this would spin.
        poll(nullptr, 0, timeoutMs);
        return false;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
    return ReadOutput();
}

std::string PtyDriver::TakeOutput() {
    std::string taken;
    taken.swap(kept_);
    return taken;
}

bool PtyDriver::Exited() {
    if (exited_) return true;
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) != pid_) return false;
    exited_ = true;
    // A signal gives a negative code, SIGKILL (9) for instance -9, which cannot be mistaken for an
    // exit code of 0 to 255.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

void PtyDriver::MarkSent(pid_t pid) { switchesAtSend_[pid] = ContextSwitches(pid); }

bool PtyDriver::WokenSinceSent(pid_t pid) const {
    const auto sent = switchesAtSend_.find(pid);
    return sent == switchesAtSend_.end() || ContextSwitches(pid) != sent->second;
}

// A step is over when the process has run since the last input and sleeps in a key wait again. Its
// output may still be on the way then, so kQuiet waits for a pause of quietMs_, and the other way
// counts bytes until all have come.
void PtyDriver::AwaitKeyWait(pid_t pid, OutputEnd end) {
    const auto deadline = Clock::now() + waitLimit_;
    for (;;) {
        ReadOutput();
        if (pid == pid_ && Exited()) Fail("the program ended while it was expected to wait for a key");
        if (WokenSinceSent(pid) && WaitingForKey(pid)) {
            // It has written all it will before this key wait.
            const long written = pid == pid_ ? BytesWritten(pid) : 0;
            if (end == OutputEnd::kQuiet) {
                // Output or a wakeup during the pause means the step was not over, so the whole
                // test starts again.
                if (ReadOutputFor(quietMs_) || !WaitingForKey(pid)) continue;
            } else {
                // The terminal is its only output here.
                const auto owed = [&] { return static_cast<long>(bytesRead_ - readAtWait_) < written - writtenAtWait_; };
                while (owed() && Clock::now() < deadline) ReadOutputFor(100);
                if (owed()) Fail("the program wrote bytes that never came out of the terminal");
            }
            ReadOutput();
            if (pid == pid_) {
                writtenAtWait_ = written;
                readAtWait_ = bytesRead_;
            }
            // Without the mark, a second wait with no input in between succeeds instead of waiting
            // for a context switch that may never come.
            switchesAtSend_.erase(pid);
            return;
        }
        if (Clock::now() > deadline) Fail("timed out waiting for the program to wait for a key");
        ReadOutputFor(1);  // wakes at once when output comes
    }
}

void PtyDriver::WaitUntil(const std::function<bool()>& condition, const std::string& what) {
    const auto deadline = Clock::now() + waitLimit_;
    while (!condition()) {
        ReadOutput();
        if (Clock::now() > deadline) Fail("timed out waiting until " + what);
        ReadOutputFor(2);
    }
}

void PtyDriver::Key(VTermKey key, VTermModifier mod) {
    MarkSent(pid_);
    vterm_keyboard_key(vt_.get(), key, mod);
}

void PtyDriver::Unichar(char32_t c, VTermModifier mod) {
    MarkSent(pid_);
    vterm_keyboard_unichar(vt_.get(), static_cast<uint32_t>(c), mod);
}

void PtyDriver::Send(std::string_view bytes, pid_t pid) {
    MarkSent(pid);
    Write(bytes);
}

// These bytes travel as output, not as keys: they enter at whatever the program's descriptor 1
// refers to, opened anew through /proc.
void PtyDriver::WriteToStandardOutput(std::string_view bytes) {
    MarkSent(pid_);
    const std::string path = "/proc/" + std::to_string(pid_) + "/fd/1";
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + path);
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    close(fd);
    if (n != static_cast<ssize_t>(bytes.size())) Fail("cannot write to " + path);
}

// Gathers the markers and the text into one string first; otherwise OnOutput would write each
// piece by itself and the program could read the paste in parts.
void PtyDriver::Paste(std::u32string_view text) {
    std::string bytes;
    gathering_ = &bytes;
    vterm_keyboard_start_paste(vt_.get());
    for (char32_t c : text) vterm_keyboard_unichar(vt_.get(), static_cast<uint32_t>(c), VTERM_MOD_NONE);
    vterm_keyboard_end_paste(vt_.get());
    gathering_ = nullptr;
    Send(bytes, pid_);
}

// libvterm emits paste markers only while the program has bracketed paste switched on, so an empty
// paste, gathered and not sent, shows the mode.
bool PtyDriver::PastesBracketed() {
    std::string bytes;
    gathering_ = &bytes;
    vterm_keyboard_start_paste(vt_.get());
    vterm_keyboard_end_paste(vt_.get());
    gathering_ = nullptr;
    return !bytes.empty();
}

void PtyDriver::Resize(int cols, int rows) {
    // Output already waiting is drawn at the old size. The mark and the new screen size come
    // before the ioctl, because its SIGWINCH may wake the program at once.
    ReadOutput();
    MarkSent(pid_);
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_.get(), rows, cols);
    const winsize size = WindowSize(cols, rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyDriver::Signal(int signal) { kill(pid_, signal); }

// Closing the master side hangs the terminal up. Output must be read before that, and the -1 makes
// later calls of ReadOutput return false.
void PtyDriver::HangUp() {
    ReadOutput();
    close(master_);
    master_ = -1;
}

rusage PtyDriver::WaitForExit() {
    const auto deadline = Clock::now() + waitLimit_;
    while (!Exited()) {
        ReadOutput();
        if (Clock::now() > deadline) Fail("timed out waiting for the program to end");
        ReadOutputFor(1);
    }
    // The last output can arrive between the loop's final read and the exit, so one more read
    // collects it.
    ReadOutput();
    return usage_;
}

VTermScreenCell PtyDriver::Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell;
}

char32_t PtyDriver::Char(int col, int row) const {
    const VTermScreenCell cell = Cell(col, row);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtyDriver::Text(int col, int row, int count) const {
    std::string text;
    for (int i = 0; i < count && col + i < cols_; ++i) AppendUtf8(text, Char(col + i, row));
    return text;
}

VTermColor PtyDriver::ToRgb(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return colour;
}

// On Linux the master side reports the modes set on the program's side. Both flags must be on:
// line input without echo, as at a password prompt, gives false.
bool PtyDriver::InLineMode() const {
    termios modes{};
    if (tcgetattr(master_, &modes) != 0) Fail("the terminal's modes cannot be read");
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

VTermPos PtyDriver::Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
}

// Asks the terminal's state, not a cell: these are the attributes the next character written would
// get.
Pen PtyDriver::CurrentPen() const {
    VTermState* state = vterm_obtain_state(vt_.get());
    const auto get = [state](VTermAttr attr) {
        VTermValue value{};
        vterm_state_get_penattr(state, attr, &value);
        return value;
    };
    Pen pen;
    pen.fg = get(VTERM_ATTR_FOREGROUND).color;
    pen.bg = get(VTERM_ATTR_BACKGROUND).color;
    pen.bold = get(VTERM_ATTR_BOLD).boolean != 0;
    pen.underline = get(VTERM_ATTR_UNDERLINE).number != 0;
    pen.italic = get(VTERM_ATTR_ITALIC).boolean != 0;
    pen.blink = get(VTERM_ATTR_BLINK).boolean != 0;
    pen.reverse = get(VTERM_ATTR_REVERSE).boolean != 0;
    return pen;
}

std::string PtyDriver::Dump() const {
    const VTermPos cursor = Cursor();
    std::ostringstream out;
    out << "screen " << cols_ << "x" << rows_ << ", cursor (" << cursor.col << "," << cursor.row << ") "
        << (cursorVisible_ ? "shown" : "hidden") << (altScreen_ ? ", alternate screen" : "") << "\n";
    for (int row = 0; row < rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << Text(0, row, cols_) << "|\n";
    }
    return out.str();
}

void PtyDriver::Fail(const std::string& what) const { throw std::runtime_error(what + "\n" + Dump()); }

}  // namespace af::testing
