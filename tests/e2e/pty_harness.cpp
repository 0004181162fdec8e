// The pseudo-terminal harness.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace af::e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitLimit = std::chrono::seconds(5);
// Output counts as complete once none has come for this long while the
// program sleeps waiting for a key (the pty hands data on asynchronously).
constexpr int kQuietMs = 20;

std::vector<std::string> Environment(const std::map<std::string, std::string>& extra, const std::string& home) {
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
        {"HOME", home},
        {"TERM", "xterm-256color"},
        {"LANG", "C.UTF-8"},
    };
    // A run under the sanitizers keeps their settings (suppressions and all).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env[name] = value;
    for (const auto& [k, v] : extra) env[k] = v;
    std::vector<std::string> list;
    for (const auto& [k, v] : env) list.push_back(k + "=" + v);
    return list;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LinkOf(pid_t pid, unsigned long long fd) {
    char target[256] = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Asleep in a read of the terminal (on any descriptor: some shells keep their
// own copy of it), or in a poll or select without a timeout.
bool WaitingForKey(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S') return false;
    std::istringstream call(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
    long nr = -1;
    if (!(call >> nr)) return false;
    std::array<unsigned long long, 6> a{};
    for (auto& v : a) call >> std::hex >> v;
    switch (nr) {
        case 0:  // read(fd, ...)
            return a[0] == 0 || LinkOf(pid, a[0]) == LinkOf(pid, 0);
        case 7:  // poll(fds, n, timeout)
            return (a[2] & 0xFFFFFFFFull) == 0xFFFFFFFFull;
        case 271:  // ppoll(fds, n, timespec, mask)
            return a[2] == 0;
        case 23:   // select(n, r, w, e, timeval)
        case 270:  // pselect6(n, r, w, e, timespec, mask)
            return a[4] == 0;
        default:
            return false;
    }
}

// PC colours as the VGA shows them.
constexpr std::array<std::array<int, 3>, 16> kVga = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
    {255, 255, 255},
}};
// The sixteen ANSI colours in PC order: red and blue, cyan and brown swap.
constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

PtyHarness::PtyHarness(const RunOptions& options) : cols_(options.cols), rows_(options.rows) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyHarness::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.settermprop = &PtyHarness::OnTermProp;
        cb.movecursor = &PtyHarness::OnMoveCursor;
        cb.bell = &PtyHarness::OnBell;
        return cb;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> argv = {AREAFORGE_BINARY};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = Environment(options.env, options.cwd);
    auto argp = Pointers(argv);
    auto envp = Pointers(env);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols_);
    size.ws_row = static_cast<unsigned short>(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyHarness::~PtyHarness() {
    if (!Exited()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

void PtyHarness::OnOutput(const char* bytes, size_t len, void* user) {
    static_cast<PtyHarness*>(user)->WriteToProgram(std::string_view(bytes, len));
}

int PtyHarness::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyHarness*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE) self->titles_.emplace_back(value->string ? value->string : "");
    return 1;
}

int PtyHarness::OnMoveCursor(VTermPos, VTermPos, int visible, void* user) {
    static_cast<PtyHarness*>(user)->cursorVisible_ = visible != 0;
    return 1;
}

int PtyHarness::OnBell(void* user) {
    ++static_cast<PtyHarness*>(user)->bells_;
    return 1;
}

void PtyHarness::WriteToProgram(std::string_view bytes) {
    std::size_t done = 0;
    const auto deadline = Clock::now() + kWaitLimit;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN && Clock::now() < deadline) {
            DrainAvailable();
        } else {
            return;
        }
    }
}

bool PtyHarness::DrainAvailable() {
    if (master_ < 0) return false;
    bool any = false;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n <= 0) return any;
        any = true;
        vterm_input_write(vt_, buffer.data(), static_cast<std::size_t>(n));
    }
}

bool PtyHarness::PollOutput(int timeoutMs) {
    if (master_ < 0) {
        poll(nullptr, 0, timeoutMs);
        return false;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
    return DrainAvailable();
}

bool PtyHarness::Exited() {
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

long PtyHarness::Switches(pid_t pid) const {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    long total = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

void PtyHarness::WaitForKeyWaitOf(pid_t pid) {
    const auto deadline = Clock::now() + kWaitLimit;
    for (;;) {
        DrainAvailable();
        if (pid == pid_ && Exited()) Fail("the program ended while it was expected to wait for a key");
        const auto sent = switchesAtSend_.find(pid);
        const bool woken = sent == switchesAtSend_.end() || Switches(pid) != sent->second;
        if (woken && WaitingForKey(pid)) {
            if (!PollOutput(kQuietMs) && WaitingForKey(pid)) {
                switchesAtSend_.erase(pid);
                return;
            }
            continue;
        }
        if (Clock::now() > deadline) Fail("timed out waiting for the program to wait for a key");
        PollOutput(2);
    }
}

void PtyHarness::WaitUntil(const std::function<bool()>& condition, const std::string& what) {
    const auto deadline = Clock::now() + kWaitLimit;
    while (!condition()) {
        DrainAvailable();
        if (Clock::now() > deadline) Fail("timed out waiting until " + what);
        PollOutput(2);
    }
}

void PtyHarness::Press(VTermKey key, VTermModifier mod) {
    WaitForKeyWait();
    switchesAtSend_[pid_] = Switches(pid_);
    vterm_keyboard_key(vt_, key, mod);
}

void PtyHarness::Type(char32_t c, VTermModifier mod) {
    WaitForKeyWait();
    switchesAtSend_[pid_] = Switches(pid_);
    vterm_keyboard_unichar(vt_, static_cast<uint32_t>(c), mod);
}

void PtyHarness::SendRaw(std::string_view bytes, pid_t pid) {
    WaitForKeyWaitOf(pid);
    switchesAtSend_[pid] = Switches(pid);
    WriteToProgram(bytes);
}

void PtyHarness::Resize(int cols, int rows) {
    DrainAvailable();
    switchesAtSend_[pid_] = Switches(pid_);
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyHarness::Signal(int signal) { kill(pid_, signal); }

void PtyHarness::HangUp() {
    DrainAvailable();
    close(master_);
    master_ = -1;
}

int PtyHarness::WaitForExit() {
    const auto deadline = Clock::now() + kWaitLimit;
    while (!Exited()) {
        DrainAvailable();
        if (Clock::now() > deadline) Fail("timed out waiting for the program to end");
        PollOutput(2);
    }
    while (PollOutput(kQuietMs)) {
    }
    return exitCode_;
}

std::vector<pid_t> PtyHarness::Children() const {
    std::istringstream in(ReadFile("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children"));
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child) children.push_back(child);
    return children;
}

pid_t PtyHarness::WaitForChild() {
    const auto deadline = Clock::now() + kWaitLimit;
    for (;;) {
        DrainAvailable();
        if (auto children = Children(); !children.empty()) return children.front();
        if (Exited() || Clock::now() > deadline) Fail("the program started no child process");
        PollOutput(2);
    }
}

VTermScreenCell PtyHarness::Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell;
}

char32_t PtyHarness::Char(int col, int row) const {
    const VTermScreenCell cell = Cell(col, row);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtyHarness::Text(int col, int row, int count) const {
    std::string text;
    for (int i = 0; i < count && col + i < cols_; ++i) AppendUtf8(text, Char(col + i, row));
    return text;
}

namespace {

int PcColour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        const int i = colour.indexed.idx;
        return kPcOfAnsi[static_cast<std::size_t>(i & 7)] + (i & 8);
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    int best = 0;
    long bestDistance = -1;
    for (int pc = 0; pc < 16; ++pc) {
        const auto& v = kVga[static_cast<std::size_t>(pc)];
        const long dr = colour.rgb.red - v[0], dg = colour.rgb.green - v[1], db = colour.rgb.blue - v[2];
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = pc;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

int PtyHarness::Fg(int col, int row) const { return PcColour(screen_, Cell(col, row).fg, true); }
int PtyHarness::Bg(int col, int row) const { return PcColour(screen_, Cell(col, row).bg, false); }

int PtyHarness::Attr(int col, int row) const {
    int fg = Fg(col, row);
    const int bg = Bg(col, row);
    // An eight-colour terminal shows a bold dark colour as its bright version.
    if (Cell(col, row).attrs.bold && fg >= 0 && fg < 8) fg += 8;
    return (bg < 0 ? 0 : bg) << 4 | (fg < 0 ? 7 : fg);
}

int PtyHarness::CursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

int PtyHarness::CursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

bool PtyHarness::PenIsDefault() const {
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue fg{}, bg{}, bold{}, reverse{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) && !bold.boolean &&
           !reverse.boolean;
}

std::string PtyHarness::Dump() const {
    std::ostringstream out;
    out << "screen " << cols_ << "x" << rows_ << ", cursor (" << CursorCol() << "," << CursorRow() << ") "
        << (cursorVisible_ ? "shown" : "hidden") << (altScreen_ ? ", alternate screen" : "") << "\n";
    for (int row = 0; row < rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "|\n";
    }
    return out.str();
}

void PtyHarness::Fail(const std::string& what) const { throw std::runtime_error(what + "\n" + Dump()); }

PlainRun RunWithoutTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = {AREAFORGE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = Environment(env, "/tmp");
    auto argp = Pointers(argv);
    auto envp = Pointers(environment);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        setsid();  // no controlling terminal either
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    PlainRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int openPipes = 2;
    const auto deadline = Clock::now() + kWaitLimit;
    while (openPipes > 0 && Clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    if (openPipes > 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

}  // namespace af::e2e
