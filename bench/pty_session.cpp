/*
 * Drives the program in a pseudo-terminal and turns what the driver sees into figures per step.
 * Each AwaitKeyWait closes a step by subtracting the driver's running counts saved at the end of
 * the step before, so whatever arrived in between belongs to the new step. Screen copies the
 * emulated terminal into plain cells for the cost estimate. WaitForExit comes last, and driver
 * exceptions in the constructor and both waits end in Die.
 */
#include "pty_session.h"

#include <exception>
#include <utility>

#include "bench_dir.h"
#include "proc_state.h"
#include "program_image.h"

namespace af::bench {
namespace {

testing::PtyOptions DriverOptions(const std::string& binary, const std::string& cwd,
                                  const std::map<std::string, std::string>& extraEnv) {
    testing::PtyOptions options;
    options.binary = binary;
    options.env = testing::BaseEnvironment(cwd);
    for (const auto& [k, v] : extraEnv) options.env[k] = v;
    options.cwd = cwd;
    options.waitLimit = std::chrono::seconds(20);
    // For steps that wrote files as well: output is complete after this long
    // without any while the program waits for a key.
    options.quietMs = 50;
    options.keepOutput = true;
    return options;
}

// A run that goes wrong ends the benchmarks with the driver's account of it.
template <class F>
auto OrDie(F&& f) {
    // The return type comes from the call, so a call without a result works too.
    try {
        return std::forward<F>(f)();
    } catch (const std::exception& e) {
        Die(e.what());
    }
}

std::int32_t Colour(const testing::PtyDriver& driver, VTermColor c, bool foreground) {
    // Defaults are tested first, since such a colour also carries an index or RGB value. The
    // result is -1, a palette index, or kRgb with the channels packed below it: red 1, green 2,
    // blue 3 give kRgb | 0x010203.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    c = driver.ToRgb(c);
    return kRgb | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

}  // namespace

// The function try block also catches what the construction of driver_ throws, which a try inside
// the body could not.
PtySession::PtySession(const std::string& binary, const std::string& cwd,
                       const std::map<std::string, std::string>& env) try
    : driver_(DriverOptions(binary, cwd, env)) {
} catch (const std::exception& e) {
    Die(e.what());
}

StepOutput PtySession::AwaitKeyWait(bool wroteFiles) {
    OrDie([&] {
        driver_.AwaitKeyWait(driver_.Pid(), wroteFiles ? testing::OutputEnd::kQuiet : testing::OutputEnd::kAllWritten);
    });
    StepOutput out;
    out.bytes = static_cast<std::size_t>(driver_.BytesRead() - bytesBefore_);
    out.raw = driver_.TakeOutput();
    out.bells = driver_.Bells() - bellsBefore_;
    if (out.bytes > 0) out.lastByte = driver_.LastByte();
    bytesBefore_ = driver_.BytesRead();
    bellsBefore_ = driver_.Bells();
    return out;
}

TerminalScreen PtySession::Screen() const {
    TerminalScreen s;
    s.cols = driver_.Cols();
    s.rows = driver_.Rows();
    s.cells.resize(static_cast<std::size_t>(s.cols * s.rows));
    for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.cols; ++col) {
            const VTermScreenCell cell = driver_.Cell(col, row);
            ScreenCell& out = s.cells[static_cast<std::size_t>(row * s.cols + col)];
            out.ch = driver_.Char(col, row);
            std::int32_t fg = Colour(driver_, cell.fg, true), bg = Colour(driver_, cell.bg, false);
            // Reverse video becomes swapped colours, as a look has no flag for it.
            if (cell.attrs.reverse) std::swap(fg, bg);
            out.look = {fg, bg, cell.attrs.bold != 0, cell.attrs.underline != 0, cell.attrs.italic != 0,
                        cell.attrs.blink != 0};
        }
    }
    const VTermPos cursor = driver_.Cursor();
    s.cursorRow = cursor.row;
    s.cursorCol = cursor.col;
    s.cursorVisible = driver_.CursorVisible();
    const testing::Pen pen = driver_.CurrentPen();
    std::int32_t penFg = Colour(driver_, pen.fg, true), penBg = Colour(driver_, pen.bg, false);
    if (pen.reverse) std::swap(penFg, penBg);
    s.pen = {penFg, penBg, pen.bold, pen.underline, pen.italic, pen.blink};
    return s;
}

// Reads the live process, so it has to come before WaitForExit.
long PtySession::PeakKiB() const { return testing::PeakResidentKiB(driver_.Pid()); }

rusage PtySession::WaitForExit() {
    return OrDie([&] { return driver_.WaitForExit(); });
}

}  // namespace af::bench
