#include "area_list_figures.h"

#include <cstdio>
#include <map>
#include <vector>

#include "bench_dir.h"
#include "pty_session.h"

namespace af::bench {
namespace {

constexpr int kPositions = 65535;

// A board of 65535 records at 65535 positions (some of them empty).
std::map<std::string, std::string> MakeFullBoard(const ProgramPaths& paths, const std::string& dir) {
    const std::string n = std::to_string(kPositions);
    const std::string command =
        paths.makeboard + " '" + dir + "' --quiet --area-file " + n + " --index " + n;
    if (std::system(command.c_str()) != 0) Die("makeboard failed: " + command);
    return {{"AREAFORGE_SOURCE", dir}, {"AREAFORGE_BOARD", dir}, {"TERM", paths.term}};
}

// Both files read whole into memory, as the list needs them, with stdio.
void ReadBothFiles() {
    std::vector<char> buffer(1 << 16);
    for (const char* name : {"AREAS.IDX", "AREAS.DAT"}) {
        std::FILE* f = std::fopen(name, "rb");
        if (!f) Die(std::string("cannot open ") + name);
        std::vector<char> whole;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            whole.insert(whole.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        std::fclose(f);
        if (whole.empty()) Die(std::string("empty ") + name);
    }
}

const VTermKey kF2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));

}  // namespace

void AreaListFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes) {
    ScratchDir dir;
    const auto env = MakeFullBoard(paths, dir.Path());
    report.Note("area list: a board of " + std::to_string(kPositions) + " positions and records (makeboard)");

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
        const Clock::time_point start = Clock::now();
        s.Key(kF2);
        const StepOutput out = s.AwaitKeyWait();
        opening.push_back(std::chrono::duration<double, std::milli>(out.lastByte - start).count());
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();
        const Clock::time_point read = Clock::now();
        ReadBothFiles();
        reading.push_back(MillisecondsSince(read));
    }
    report.Add({"open the area list on " + std::to_string(kPositions) + " positions", Median(opening), "ms",
                "reading AREAS.IDX and AREAS.DAT whole with stdio", Median(reading), 0});
    s.Key(VTERM_KEY_ESCAPE);
    s.WaitForExit();
}

}  // namespace af::bench
