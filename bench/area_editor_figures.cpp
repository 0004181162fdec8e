/*
 * Drives the program through a pseudo-terminal on a full board and reports what opening the last
 * area on the form costs, first in bytes, then in time. After a key the code waits until the
 * program wants the next one, so output is charged to the key that caused it. Each timed round
 * goes from the menu to the list, its last line and the form, then back, and ends with the file
 * reads used for comparison.
 */
#include "area_editor_figures.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "full_board.h"
#include "pty_session.h"

namespace af::bench {
namespace {

constexpr long kRecordBytes = 224;

// The one record the form shows: opened, sought, read, closed.
void ReadOneRecord(long record) {
    std::FILE* f = std::fopen("AREAS.DAT", "rb");
    if (!f) Die("cannot open AREAS.DAT");
    char bytes[kRecordBytes];
    // Records count from 1: record 1 starts at byte 0, record 65535 at 65534 * 224 = 14679616. A
    // short read ends the run just as a failed seek does.
    if (std::fseek(f, (record - 1) * kRecordBytes, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes)
        Die("cannot read a record of AREAS.DAT");
    std::fclose(f);
}

const VTermKey kF2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));

}  // namespace

void AreaEditorFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes) {
    ScratchDir dir;
    MakeFullBoard(paths.makeboard, dir.Path());
    const auto env = BoardEnvironment(dir.Path(), paths.term);
    report.Note("area editor: a board of " + std::to_string(kFullBoardPositions) + " positions and records (makeboard)");

    // Declared after dir, so it is destroyed before the directory is removed.
    PtySession s(paths.areaforge, dir.Path(), env);
    s.AwaitKeyWait();
    s.Key(kF2);
    s.AwaitKeyWait();
    s.Key(VTERM_KEY_END);
    s.AwaitKeyWait();
    // A whole new screen: the form over the list.
    AddBytes(report, "open an area on the form from the list", Measure(s, [&] { s.Key(VTERM_KEY_ENTER); }), 2.0,
             showBytes);
    s.Key(VTERM_KEY_ESCAPE);
    s.AwaitKeyWait();
    s.Key(VTERM_KEY_ESCAPE);
    s.AwaitKeyWait();

    // Enter alone, and F2, a move and Enter, each to the last byte of the
    // form's first frame; beside reading the record, and beside reading both
    // files whole and then the record.
    std::vector<double> enter, whole, oneRecord, allRead;
    for (int i = 0; i < rounds; ++i) {
        // This clock covers F2, End and Enter with the waits between them; the one in pressed
        // covers Enter alone.
        const Clock::time_point start = Clock::now();
        s.Key(kF2);
        s.AwaitKeyWait();
        s.Key(VTERM_KEY_END);
        s.AwaitKeyWait();
        const Clock::time_point pressed = Clock::now();
        s.Key(VTERM_KEY_ENTER);
        const StepOutput out = s.AwaitKeyWait();
        // The interval ends at the last byte, not when AwaitKeyWait returns, so noticing that the
        // program is idle is not counted.
        enter.push_back(std::chrono::duration<double, std::milli>(out.lastByte - pressed).count());
        whole.push_back(std::chrono::duration<double, std::milli>(out.lastByte - start).count());
        // One Escape for the form and one for the list, since the next round's F2 must start from
        // the menu.
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();

        const Clock::time_point read = Clock::now();
        ReadOneRecord(kFullBoardPositions);
        oneRecord.push_back(MillisecondsSince(read));
        const Clock::time_point readAll = Clock::now();
        ReadWholeFile("AREAS.IDX");
        ReadWholeFile("AREAS.DAT");
        ReadOneRecord(kFullBoardPositions);
        allRead.push_back(MillisecondsSince(readAll));
    }
    report.Add({"Enter on the last of " + std::to_string(kFullBoardPositions) + " lines to the form", Median(enter), "ms",
                "reading its record with stdio", Median(oneRecord), 0});
    report.Add({"F2, End, Enter to the form on " + std::to_string(kFullBoardPositions) + " positions", Median(whole), "ms",
                "reading AREAS.IDX and AREAS.DAT whole, then the record", Median(allRead), 0});
    s.Key(VTERM_KEY_ESCAPE);
    s.WaitForExit();
}

}  // namespace af::bench
