/*
 * Runs the program on a full board in a pseudo-terminal, counts the bytes of five steps in the
 * area list, then times F2 beside plain reads of the two area files. The byte steps form one
 * chain: each starts from the screen the step before it left, so a new order would change what is
 * measured. The last step leaves the list, because the timed rounds start with F2 from outside it.
 */
#include "area_list_figures.h"

#include <cstdio>
#include <map>
#include <vector>

#include "bench_dir.h"
#include "full_board.h"
#include "pty_session.h"

namespace af::bench {
namespace {

const VTermKey kF2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));

}  // namespace

void AreaListFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes) {
    ScratchDir dir;
    MakeFullBoard(paths.makeboard, dir.Path());
    const auto env = BoardEnvironment(dir.Path(), paths.term);
    report.Note("area list: a board of " + std::to_string(kFullBoardPositions) + " positions and records (makeboard)");

    PtySession s(paths.areaforge, dir.Path(), env);
    s.AwaitKeyWait();
    s.Key(VTERM_KEY_DOWN);
    s.AwaitKeyWait();
    // A whole new screen, but one the goal is for: nothing of the menu stays.
    AddBytes(report, "open the area list", Measure(s, [&] { s.Key(kF2); }), 2.0, showBytes);
    AddBytes(report, "move one line in the area list", Measure(s, [&] { s.Key(VTERM_KEY_DOWN); }), 2.0, showBytes);
    AddBytes(report, "move a page in the area list", Measure(s, [&] { s.Key(VTERM_KEY_PAGEDOWN); }), 2.0,
             showBytes);
    AddBytes(report, "go to a typed position", Measure(s, [&] { s.Char(U'7'); }), 2.0, showBytes);
    AddBytes(report, "leave the area list", Measure(s, [&] { s.Key(VTERM_KEY_ESCAPE); }), 2.0, showBytes);

    // From F2 to the last byte of the list, beside reading both files whole.
    std::vector<double> opening, reading;
    for (int i = 0; i < rounds; ++i) {
        // Taken before the key is sent, so whatever the program does on F2 up to its last byte is
        // inside the interval.
        const Clock::time_point start = Clock::now();
        s.Key(kF2);
        const StepOutput out = s.AwaitKeyWait();
        opening.push_back(std::chrono::duration<double, std::milli>(out.lastByte - start).count());
        // Without this the next round would press F2 while still in the list.
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();
        const Clock::time_point read = Clock::now();
        // The bare names resolve because dir made its directory the current one.
        ReadWholeFile("AREAS.IDX");
        ReadWholeFile("AREAS.DAT");
        reading.push_back(MillisecondsSince(read));
    }
    report.Add({"open the area list on " + std::to_string(kFullBoardPositions) + " positions", Median(opening), "ms",
                "reading AREAS.IDX and AREAS.DAT whole with stdio", Median(reading), 0});
    s.Key(VTERM_KEY_ESCAPE);
    s.WaitForExit();
}

}  // namespace af::bench
