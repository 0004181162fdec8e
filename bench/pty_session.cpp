#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench_dir.h"

namespace af::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitLimit = std::chrono::seconds(20);
// For steps that wrote files as well: output is complete after this long
// without any while the program waits for a key.
constexpr int kQuietMs = 50;

std::string ReadProc(pid_t pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long Field(const std::string& text, const std::string& name) {
    const auto at = text.find(name);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size()));
}

std::int32_t Colour(const VTermScreen* screen, VTermColor c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &c);
    return kRgb | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

}  // namespace

PtySession::PtySession(const std::string& binary, const std::string& cwd,
                       const std::map<std::string, std::string>& extraEnv) {
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtySession::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.settermprop = &PtySession::OnTermProp;
        cb.bell = &PtySession::OnBell;
        return cb;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    std::map<std::string, std::string> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", cwd}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    for (const auto& [k, v] : extraEnv) env[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = binary;
    argv = {program.data(), nullptr};

    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) Die("forkpty failed");
    if (pid_ == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (!exited_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

void PtySession::OnOutput(const char* bytes, size_t len, void* user) {
    // Answers of the terminal (to queries) go back to the program.
    auto* self = static_cast<PtySession*>(user);
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = write(self->master_, bytes + done, len - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int PtySession::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtySession*>(user)->cursorVisible_ = value->boolean != 0;
    return 1;
}

int PtySession::OnBell(void* user) {
    ++static_cast<PtySession*>(user)->step_.bells;
    return 1;
}

bool PtySession::Drain() {
    bool any = false;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n <= 0) return any;
        any = true;
        step_.bytes += static_cast<std::size_t>(n);
        step_.raw.append(buffer.data(), static_cast<std::size_t>(n));
        step_.lastByte = Clock::now();
        received_ += n;
        vterm_input_write(vt_, buffer.data(), static_cast<std::size_t>(n));
    }
}

long PtySession::Switches() const {
    const std::string status = ReadProc(pid_, "status");
    return Field(status, "voluntary_ctxt_switches:") + Field(status, "nonvoluntary_ctxt_switches:");
}

long PtySession::Written() const { return Field(ReadProc(pid_, "io"), "wchar:"); }

// Asleep in a poll or read of the terminal without a timeout.
bool PtySession::WaitingForKey() const {
    const std::string stat = ReadProc(pid_, "stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S') return false;
    std::istringstream call(ReadProc(pid_, "syscall"));
    long nr = -1;
    if (!(call >> nr)) return false;
    std::array<unsigned long long, 6> a{};
    for (auto& v : a) call >> std::hex >> v;
    switch (nr) {
        case 0: return a[0] == 0;                                          // read(0, ...)
        case 7: return (a[2] & 0xFFFFFFFFull) == 0xFFFFFFFFull;            // poll(..., -1)
        case 271: return a[2] == 0;                                        // ppoll(..., NULL, ...)
        case 23: case 270: return a[4] == 0;                               // select, pselect6
        default: return false;
    }
}

StepOutput PtySession::AwaitKeyWait(bool wroteFiles) {
    const auto deadline = Clock::now() + kWaitLimit;
    for (;;) {
        Drain();
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            Fail("the program ended while a key wait was expected");
        }
        const bool woken = switchesAtSend_ < 0 || Switches() != switchesAtSend_;
        if (woken && WaitingForKey()) {
            // Everything it wrote has been written by now; wait for it to
            // come through the pty (the terminal is its only output here).
            const long written = Written() - writtenBefore_;
            if (wroteFiles) {
                for (;;) {
                    pollfd p{master_, POLLIN, 0};
                    if (poll(&p, 1, kQuietMs) <= 0 || !Drain()) break;
                }
                if (!WaitingForKey()) continue;
            }
            while (!wroteFiles && received_ < written && Clock::now() < deadline) {
                pollfd p{master_, POLLIN, 0};
                poll(&p, 1, 100);
                Drain();
            }
            if (!wroteFiles && received_ < written) Fail("the program wrote bytes that never came out of the terminal");
            Drain();
            writtenBefore_ += written;
            received_ = 0;
            const StepOutput out = step_;
            step_ = {};
            return out;
        }
        if (Clock::now() > deadline) Fail("timed out waiting for the program to wait for a key");
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, 1);  // wakes at once when output comes
    }
}

void PtySession::BeforeSend() { switchesAtSend_ = Switches(); }

void PtySession::Key(VTermKey key) {
    BeforeSend();
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
}

void PtySession::Char(char32_t c) {
    BeforeSend();
    vterm_keyboard_unichar(vt_, static_cast<uint32_t>(c), VTERM_MOD_NONE);
}

TerminalScreen PtySession::Screen() const {
    TerminalScreen s;
    s.cols = 80;
    s.rows = 25;
    s.cells.resize(80 * 25);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
            ScreenCell& out = s.cells[static_cast<std::size_t>(row * 80 + col)];
            out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            std::int32_t fg = Colour(screen_, cell.fg, true), bg = Colour(screen_, cell.bg, false);
            if (cell.attrs.reverse) std::swap(fg, bg);
            out.look = {fg, bg, cell.attrs.bold != 0, cell.attrs.underline != 0, cell.attrs.italic != 0,
                        cell.attrs.blink != 0};
        }
    }
    VTermState* state = vterm_obtain_state(vt_);
    VTermPos pos{};
    vterm_state_get_cursorpos(state, &pos);
    s.cursorRow = pos.row;
    s.cursorCol = pos.col;
    s.cursorVisible = cursorVisible_;
    VTermValue fg{}, bg{}, bold{}, reverse{}, underline{}, italic{}, blink{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline);
    vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &italic);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    std::int32_t penFg = Colour(screen_, fg.color, true), penBg = Colour(screen_, bg.color, false);
    if (reverse.boolean) std::swap(penFg, penBg);
    s.pen = {penFg, penBg, bold.boolean != 0, underline.number != 0, italic.boolean != 0, blink.boolean != 0};
    return s;
}

long PtySession::PeakKiB() const { return Field(ReadProc(pid_, "status"), "VmHWM:"); }

rusage PtySession::WaitForExit() {
    rusage usage{};
    const auto deadline = Clock::now() + kWaitLimit;
    for (;;) {
        Drain();
        int status = 0;
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            exited_ = true;
            Drain();
            return usage;
        }
        if (Clock::now() > deadline) Fail("timed out waiting for the program to end");
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, 1);
    }
}

void PtySession::Fail(const std::string& what) const {
    std::string dump;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
            const char32_t c = cell.chars[0];
            dump += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : (c == 0 ? ' ' : '?');
        }
        dump += '\n';
    }
    Die(what + "\n" + dump);
}

}  // namespace af::bench
