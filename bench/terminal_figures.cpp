/*
 * Plays a fixed session on the demo board and reports, for chosen keys, the bytes sent beside an
 * estimate of the least that paints the same change. Measure takes the screen before and after a
 * key, and AddBytes turns that step into a figure. The keys depend on each other: each starts from
 * the screen the one before it left, so their order is part of the measurement. Further short
 * sessions then give the start-up time.
 */
#include "terminal_figures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

#include "bench_dir.h"
#include "full_board.h"
#include "pty_session.h"
#include "terminal_screen.h"

namespace af::bench {
namespace {

// The demo board, as scripts/demo makes it.
std::map<std::string, std::string> MakeDemoBoard(const ProgramPaths& paths, const std::string& dir) {
    // The quotes keep a directory name with spaces in one piece.
    const std::string command = paths.makeboard + " '" + dir + "' --quiet";
    if (std::system(command.c_str()) != 0) Die("makeboard failed: " + command);
    return BoardEnvironment(dir, paths.term);
}

}  // namespace

std::string Escaped(const std::string& raw) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up compare above 0x7F and print as two hex digits. ESC [ K
    // becomes \e[K and a carriage return \x0D.
    for (unsigned char c : raw) {
        if (c == 0x1B) out += "\\e";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The program must already be waiting for a key; output still pending from an earlier key would
// count towards this step.
Step Measure(PtySession& s, const std::function<void()>& key) {
    const TerminalScreen before = s.Screen();
    key();
    const StepOutput out = s.AwaitKeyWait();
    const TerminalScreen after = s.Screen();
    return {out.raw, out.bytes, PaintLowerBound(before, after, out.bells), ChangedCells(before, after)};
}

void AddBytes(Report& report, const std::string& name, const Step& step, double goal, bool show) {
    report.Add({name + " (" + std::to_string(step.changed) + " cells)", static_cast<double>(step.bytes), "bytes",
                "least bytes that paint the changed cells", static_cast<double>(step.bound), goal});
    if (show) report.Note("  sent: " + Escaped(step.raw));
}

void TerminalFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes) {
    ScratchDir dir;
    const auto env = MakeDemoBoard(paths, dir.Path());
    report.Note("terminal: 80x25, TERM=" + paths.term + ", UTF-8; the demo board of scripts/demo");

    // One whole session: the menu, the form, a field, a message box, F10.
    {
        PtySession s(paths.areaforge, dir.Path(), env);
        const TerminalScreen blank = s.Screen();
        const StepOutput first = s.AwaitKeyWait();
        const TerminalScreen frame = s.Screen();
        // Goal 0 shows the ratio without a verdict.
        report.Add({"first frame (" + std::to_string(ChangedCells(blank, frame)) + " cells)",
                    static_cast<double>(first.bytes), "bytes", "least bytes that paint the changed cells",
                    static_cast<double>(PaintLowerBound(blank, frame, first.bells)), 0});
        if (showBytes) report.Note("  sent: " + Escaped(first.raw));

        AddBytes(report, "move one menu item", Measure(s, [&] { s.Key(VTERM_KEY_DOWN); }), 2.0, showBytes);
        // Not measured, but waited for, so that its bytes do not fall into the next step.
        s.Key(VTERM_KEY_DOWN);
        s.AwaitKeyWait();
        // A whole new screen: not one of the small updates the goal is for.
        AddBytes(report, "open the Global Record form", Measure(s, [&] { s.Key(VTERM_KEY_ENTER); }), 0, showBytes);
        AddBytes(report, "type one character in a field", Measure(s, [&] { s.Char(U'x'); }), 2.0, showBytes);
        s.Key(VTERM_KEY_TAB);
        s.AwaitKeyWait();
        for (int i = 0; i < 5; ++i) {
            s.Char(U'9');
            s.AwaitKeyWait();
        }
        AddBytes(report, "open a message box", Measure(s, [&] { s.Key(VTERM_KEY_ENTER); }), 2.0, showBytes);
        AddBytes(report, "close a message box", Measure(s, [&] { s.Char(U' '); }), 2.0, showBytes);
        s.Key(VTERM_KEY_ESCAPE);  // leaves the form, which saves the settings
        s.AwaitKeyWait(true);
        s.Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));  // creates the group's areas
        s.AwaitKeyWait(true);
        s.Char(U' ');
        s.AwaitKeyWait();
        // Taken before the last key, while the process still exists to be read.
        const long hwm = s.PeakKiB();
        s.Key(VTERM_KEY_ESCAPE);
        const rusage usage = s.WaitForExit();
        report.Add({"peak memory of a whole session", static_cast<double>(usage.ru_maxrss), "KiB",
                    "max RSS from wait4 (VmHWM before the end: " + std::to_string(hwm) + " KiB)", 0, 0});
    }

    // Start-up, several times: from the exec to the last byte of the first frame.
    std::vector<double> times;
    for (int i = 0; i < rounds * 2; ++i) {
        PtySession s(paths.areaforge, dir.Path(), env);
        const StepOutput first = s.AwaitKeyWait();
        // Ends at the last byte received rather than at the return of the wait, which leaves out
        // the time spent noticing that the program sleeps.
        times.push_back(std::chrono::duration<double, std::milli>(first.lastByte - s.Started()).count());
        s.Key(VTERM_KEY_ESCAPE);
        // Each program ends before the next starts, so no two share the board directory.
        s.WaitForExit();
    }
    report.Add({"start-up to the first painted frame", Median(times), "ms",
                "median of " + std::to_string(times.size()) + " starts, exec to the frame's last byte", 0, 0});
}

}  // namespace af::bench
