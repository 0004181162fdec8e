// The pseudo-terminal harness.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "pc_colours.h"
#include "proc_state.h"
#include "program_image.h"

namespace af::e2e {
namespace {

using Clock = std::chrono::steady_clock;
// The driver's waits and the read loop of RunWithoutTerminal share this limit, so a stuck program
// fails a test in seconds instead of hanging it.
constexpr auto kWaitLimit = std::chrono::seconds(5);
// Output counts as complete once none has come for this long while the
// program sleeps waiting for a key (the pty hands data on asynchronously).
constexpr int kQuietMs = 20;

// Builds the environment in layers, each able to override the one before: the base for `home`, the
// sanitizer settings, `extra`, then the removals. The order matters: a name in both `extra` and
// `unset` ends up absent.
std::map<std::string, std::string> Environment(const std::map<std::string, std::string>& extra,
                                               const std::string& home, const std::vector<std::string>& unset = {}) {
    std::map<std::string, std::string> env = testing::BaseEnvironment(home);
    // A run under the sanitizers keeps their settings (suppressions and all).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env[name] = value;
    for (const auto& [k, v] : extra) env[k] = v;
    for (const std::string& name : unset) env.erase(name);
    return env;
}

// Translates a test's options into the driver's and fills in the two fixed time limits.
testing::PtyOptions DriverOptions(const RunOptions& options) {
    testing::PtyOptions driver;
    driver.binary = options.binary.empty() ? AREAFORGE_BINARY : options.binary;
    driver.args = options.args;
    // The working directory serves as the home directory too.
    driver.env = Environment(options.env, options.cwd, options.unset);
    driver.cwd = options.cwd;
    driver.cols = options.cols;
    driver.rows = options.rows;
    driver.latin1 = options.latin1Terminal;
    driver.keepOutput = options.keepOutput;
    driver.openFilesLimit = options.openFilesLimit;
    driver.waitLimit = kWaitLimit;
    driver.quietMs = kQuietMs;
    return driver;
}

}  // namespace

PtyHarness::PtyHarness(const RunOptions& options) : driver_(DriverOptions(options)) {}

void PtyHarness::Press(VTermKey key, VTermModifier mod) {
    WaitForKeyWait();
    driver_.Key(key, mod);
}

void PtyHarness::Type(char32_t c, VTermModifier mod) {
    WaitForKeyWait();
    driver_.Unichar(c, mod);
}

void PtyHarness::SendRaw(std::string_view bytes, pid_t pid) {
    WaitForKeyWaitOf(pid);
    driver_.Send(bytes, pid);
}

void PtyHarness::SendSplit(std::string_view first, std::string_view second, int gapMs, pid_t pid) {
    WaitForKeyWaitOf(pid);
    driver_.Send(first, pid);
    // The terminal's output is read meanwhile, so that the program is never
    // held up writing.
    const auto until = Clock::now() + std::chrono::milliseconds(gapMs);
    // A read may come back before the gap is over, so the time left is worked out anew each round.
    // The cast drops fractions: with 0.4 ms left it gives 0, and the minimum of 1 keeps the last
    // rounds from spinning without a wait.
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        driver_.ReadOutputFor(static_cast<int>(std::max<long long>(left, 1)));
    }
    driver_.Send(second, pid);
}

void PtyHarness::Paste(std::u32string_view text) {
    WaitForKeyWait();
    driver_.Paste(text);
}

int PtyHarness::WaitForExit() {
    driver_.WaitForExit();
    // The last output can still sit in the pty after the process has ended, so it is read until a
    // quiet spell passes. Without this a test could look at an unfinished closing screen.
    while (driver_.ReadOutputFor(kQuietMs)) {
    }
    return driver_.ExitCode();
}

std::vector<pid_t> PtyHarness::Children() const { return testing::ChildrenOf(Pid()); }

pid_t PtyHarness::WaitForChild() {
    std::vector<pid_t> children;
    // The condition stores the list it looked at, so the pid returned below comes from the same
    // reading that ended the wait. An early exit of the program ends the wait too, and then gets a
    // message of its own.
    driver_.WaitUntil([&] { return !(children = Children()).empty() || driver_.Exited(); },
                      "the program started a child process");
    if (children.empty()) driver_.Fail("the program started no child process");
    return children.front();
}

int PtyHarness::Fg(int col, int row) const { return testing::PcColour(driver_, driver_.Cell(col, row).fg, true); }
int PtyHarness::Bg(int col, int row) const { return testing::PcColour(driver_, driver_.Cell(col, row).bg, false); }
int PtyHarness::Attr(int col, int row) const { return testing::PcAttribute(driver_, col, row); }

namespace {
// Packs a colour as 0xRRGGBB: red 0x12, green 0x34, blue 0x56 give 0x123456. The default colour is
// tested before the conversion, which yields plain RGB values that could equal any other colour's.
int Rgb(const testing::PtyDriver& driver, VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    colour = driver.ToRgb(colour);
    return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}
}  // namespace

int PtyHarness::FgRgb(int col, int row) const { return Rgb(driver_, driver_.Cell(col, row).fg, true); }
int PtyHarness::BgRgb(int col, int row) const { return Rgb(driver_, driver_.Cell(col, row).bg, false); }

bool PtyHarness::PenIsDefault() const {
    const testing::Pen pen = driver_.CurrentPen();
    return VTERM_COLOR_IS_DEFAULT_FG(&pen.fg) && VTERM_COLOR_IS_DEFAULT_BG(&pen.bg) && !pen.bold && !pen.reverse;
}

std::string ProgramBinary() { return AREAFORGE_BINARY; }

PlainRun RunWithoutTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                            const std::string& cwd) {
    return RunWithoutTerminal(ProgramBinary(), args, env, cwd);
}

PlainRun RunWithoutTerminal(const std::string& binary, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, const std::string& cwd) {
    const std::string directory = cwd.empty() ? "/tmp" : cwd;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    // Built before the fork, so that the child has no strings or environment left to put together
    // between fork and exec.
    const testing::ProgramImage image(binary, args, Environment(env, "/tmp"));
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        setsid();  // no controlling terminal either
        // _exit ends the child without running the exit handlers or flushing the buffers it
        // inherited from the test process.
        if (chdir(directory.c_str()) != 0) _exit(127);
        image.Exec();
    }
    // The parent gives up its write ends; while it held them, the reads below would never meet the
    // end of the output.
    close(out[1]);
    close(err[1]);
    PlainRun run;
    // Both pipes are watched at once: read one after the other, a program that filled the second
    // would block while the first was waited on.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int openPipes = 2;
    const auto deadline = Clock::now() + kWaitLimit;
    while (openPipes > 0 && Clock::now() < deadline) {
        // The short timeout brings the loop back to its deadline even when the program prints
        // nothing.
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has fd -1, which poll passes over. Any event leads to a read, since a
            // hang-up can come without POLLIN and the read is what shows the end.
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
    // A pipe still open here means the deadline has passed; the kill keeps waitpid from blocking
    // on a program that goes on running.
    if (openPipes > 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // A normal end gives the exit code, a signal its negative number: SIGKILL gives -9.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

}  // namespace af::e2e
