#include "area_editor_figures.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "pty_session.h"

namespace af::bench {
namespace {

constexpr int kPositions = 65535;
constexpr long kRecordBytes = 224;

std::map<std::string, std::string> MakeFullBoard(const ProgramPaths& paths, const std::string& dir) {
    const std::string n = std::to_string(kPositions);
    const std::string command = paths.makeboard + " '" + dir + "' --quiet --area-file " + n + " --index " + n;
    if (std::system(command.c_str()) != 0) Die("makeboard failed: " + command);
    return {{"AREAFORGE_SOURCE", dir}, {"AREAFORGE_BOARD", dir}, {"TERM", paths.term}};
}

void ReadWhole(const char* name) {
    std::vector<char> buffer(1 << 16);
    std::FILE* f = std::fopen(name, "rb");
    if (!f) Die(std::string("cannot open ") + name);
    std::vector<char> whole;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
        whole.insert(whole.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    std::fclose(f);
    if (whole.empty()) Die(std::string("empty ") + name);
}

// The one record the form shows: opened, sought, read, closed.
void ReadOneRecord(long record) {
    std::FILE* f = std::fopen("AREAS.DAT", "rb");
    if (!f) Die("cannot open AREAS.DAT");
    char bytes[kRecordBytes];
    if (std::fseek(f, (record - 1) * kRecordBytes, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes)
        Die("cannot read a record of AREAS.DAT");
    std::fclose(f);
}

const VTermKey kF2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));

}  // namespace

void AreaEditorFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes) {
    ScratchDir dir;
    const auto env = MakeFullBoard(paths, dir.Path());
    report.Note("area editor: a board of " + std::to_string(kPositions) + " positions and records (makeboard)");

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
        const Clock::time_point start = Clock::now();
        s.Key(kF2);
        s.AwaitKeyWait();
        s.Key(VTERM_KEY_END);
        s.AwaitKeyWait();
        const Clock::time_point pressed = Clock::now();
        s.Key(VTERM_KEY_ENTER);
        const StepOutput out = s.AwaitKeyWait();
        enter.push_back(std::chrono::duration<double, std::milli>(out.lastByte - pressed).count());
        whole.push_back(std::chrono::duration<double, std::milli>(out.lastByte - start).count());
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();
        s.Key(VTERM_KEY_ESCAPE);
        s.AwaitKeyWait();

        const Clock::time_point read = Clock::now();
        ReadOneRecord(kPositions);
        oneRecord.push_back(MillisecondsSince(read));
        const Clock::time_point readAll = Clock::now();
        ReadWhole("AREAS.IDX");
        ReadWhole("AREAS.DAT");
        ReadOneRecord(kPositions);
        allRead.push_back(MillisecondsSince(readAll));
    }
    report.Add({"Enter on the last of " + std::to_string(kPositions) + " lines to the form", Median(enter), "ms",
                "reading its record with stdio", Median(oneRecord), 0});
    report.Add({"F2, End, Enter to the form on " + std::to_string(kPositions) + " positions", Median(whole), "ms",
                "reading AREAS.IDX and AREAS.DAT whole, then the record", Median(allRead), 0});
    s.Key(VTERM_KEY_ESCAPE);
    s.WaitForExit();
}

}  // namespace af::bench
