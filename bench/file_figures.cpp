/*
 * Times area creation and index rebuilds done by the program's own code, run inside this process
 * on real files, beside plain routines that do comparable file work. ProgramRig and RebuildRig
 * connect the program's classes to an in-memory console, scripted keys and a file system wrapper
 * that counts flushes. Both sides change the files, so TimeAlternately is handed a reset step
 * along with them. File sizes are checked after the program's timed runs, so that a run that did
 * nothing cannot pass for a fast one. The file names are fixed and relative, so a ScratchDir must
 * be alive first.
 */
#include "file_figures.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "area/notice_boxes.h"
#include "bench_console.h"
#include "bench_dir.h"
#include "board/record_files.h"
#include "board_writer.h"
#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "frame/menu_actions.h"
#include "maint/create_areas.h"
#include "maint/index_rebuild.h"
#include "memory_console.h"
#include "platform/posix_file_system.h"
#include "screen/spinner.h"
#include "screen/toolkit.h"

namespace af::bench {
namespace {

constexpr std::size_t kRecord = 224;
constexpr std::size_t kDef = 190;
const std::string kSource = "SOURCE.CFG";
const std::string kDat = "AREAS.DAT";
const std::string kIdx = "AREAS.IDX";

// A source whose every definition is of kind 3 in group A.
struct Source {
    std::uint32_t areaOffset = 0;
    std::uint64_t bytes = 0;
};

// Writes the source file to disk and returns where its definitions start, which both the program
// and PlainCreation need to find them, along with its size for the report.
Source WriteSource(std::uint32_t definitions) {
    board_writer::BoardOptions o;
    o.areas = definitions;
    o.groups = 1;
    o.kind3Ratio = 1.0;
    const board_writer::SourceConfigImage image = board_writer::SyntheticSource(o);
    const std::vector<std::uint8_t> bytes = image.Bytes();
    WriteDurably(kSource, bytes);
    return {static_cast<std::uint32_t>(image.AreaDefsOffset()), bytes.size()};
}

// The program as the main menu runs it on F10, on the in-memory console.
struct ProgramRig {
    // The order of the members matters: they are initialised from top to bottom, and the later
    // ones are built on those above. File calls go from files through fs and watched to the real
    // disk, which is where the flushes are seen.
    BenchConsole console;
    testing::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    testing::FaultyFileSystem watched{disk};
    board::FileServices fs{watched};
    area::FatalBox fatalBox{tk};
    files::FileConventions files{fatalBox, fs};
    screen::Spinner spinner;
    area::AreaRecord global;

    long syncs = 0;  // flushes to disk the run made

    ProgramRig() {
        tk.ScreenInit();
        // The callback keeps this, so a rig must stay where it was built. The comparison adds 1
        // for a flush of a file or of a directory and 0 for other operations.
        watched.afterOp = [this](const testing::FileOperation& o) {
            syncs += o.op == testing::FileOp::kFlush || o.op == testing::FileOp::kFlushDirectory;
        };
    }

    void Create(const Source& source) {
        // Queued before the call because nobody is there to press a key once the box is up.
        keys.Char(' ');  // for the completion box
        frame::CreateAreasOnScreen(files, tk, {kSource, kSource, source.areaOffset, 1, 0, {}}, global, spinner);
        // A key left over means that the box never read it, so the creation stopped early and its
        // time would mean nothing.
        if (!keys.Empty()) Die("area creation did not reach its completion box");
    }
};

// Stores text as one length byte at `at` followed by the characters. The text ends at its first
// zero byte, at size or at capacity, whichever comes first: 45 characters with capacity 40 are
// stored as length 40 and the first 40 characters. The length has to fit a byte, so capacity may
// not exceed 255.
void PutString(std::uint8_t* record, std::size_t at, std::size_t capacity, const std::uint8_t* text,
               std::size_t size) {
    std::size_t n = 0;
    while (n < size && n < capacity && text[n] != 0) ++n;
    record[at] = static_cast<std::uint8_t>(n);
    std::memcpy(record + at + 1, text, n);
}

void FlushToDisk(std::FILE* f, const char* name) {
    // fflush must come first: fsync knows nothing of bytes still in the stdio buffer.
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) Die(std::string("cannot flush ") + name);
}

// stdio's own 4 KiB would make the limit slower than need be: with the
// program's buffer size both make the same system calls.
constexpr std::size_t kStdioBuffer = 64 * 1024;

// The limit: the same bytes through stdio, one definition read and one
// record or entry written per call, with the three flushes to disk that the
// creation protocol needs at the least: room for the entries at the end of
// the index (zeros), so that a full disk still takes them; the records on
// disk before any entry names them; then the entries over the room.
void PlainCreation(const Source& source) {
    std::FILE* src = std::fopen(kSource.c_str(), "rb");
    // Append mode creates the file when it is missing and otherwise adds behind the records
    // already there, so one routine serves both the empty board and the one with 60000 records.
    std::FILE* dat = std::fopen(kDat.c_str(), "ab");
    // Not append mode, which would send every write to the end: the entries are later written over
    // the zeros. "r+b" keeps existing entries but needs the file to exist, hence the second
    // attempt with "w+b".
    std::FILE* idx = std::fopen(kIdx.c_str(), "r+b");
    if (idx == nullptr) idx = std::fopen(kIdx.c_str(), "w+b");
    if (!src || !dat || !idx) Die("plain creation: cannot open its files");
    // One block shared by the three streams. It must outlive them, so they are closed before the
    // function returns, and setvbuf has to come before any other operation on a stream.
    std::vector<char> buffers(3 * kStdioBuffer);
    std::setvbuf(src, buffers.data(), _IOFBF, kStdioBuffer);
    std::setvbuf(dat, buffers.data() + kStdioBuffer, _IOFBF, kStdioBuffer);
    std::setvbuf(idx, buffers.data() + 2 * kStdioBuffer, _IOFBF, kStdioBuffer);
    if (std::fseek(src, source.areaOffset, SEEK_SET) != 0) Die("plain creation: cannot seek");
    // The number of records already in the file, which is also the number of the last one. After
    // 60000 records the first new one becomes 60001.
    auto records = static_cast<std::uint16_t>(FileSize(kDat) / kRecord);
    const long firstEntry = static_cast<long>(FileSize(kIdx));
    // An upper bound, as it also counts definitions that the loop below skips. The surplus is cut
    // off at the end.
    const std::uint64_t room = (FileSize(kSource) - source.areaOffset) / kDef;
    if (std::fseek(idx, firstEntry, SEEK_SET) != 0) Die("plain creation: cannot seek");
    for (std::uint64_t i = 0; i < room; ++i)
        if (std::fwrite("\0\0", 2, 1, idx) != 1) Die("plain creation: cannot write");
    FlushToDisk(idx, "AREAS.IDX");
    std::array<std::uint8_t, kDef> def{};
    // Starts as zeros and is reused for each definition; only the two strings are filled in.
    std::array<std::uint8_t, kRecord> record{};
    std::vector<std::uint16_t> entries;
    while (std::fread(def.data(), def.size(), 1, src) == 1) {
        // The kind is in the low four bits of byte 62; the high bits are masked off.
        const unsigned kind = def[62] & 0x0F;
        const unsigned group = def[61];
        if (kind != 3 || group != 0) continue;
        // Up to 52 source bytes go into a field of 40, so longer text is cut. The field takes
        // bytes 4 to 44, the length byte included.
        PutString(record.data(), 4, 40, def.data(), 52);
        PutString(record.data(), 145, 60, def.data() + 82, 56);
        if (std::fwrite(record.data(), record.size(), 1, dat) != 1) Die("plain creation: cannot write");
        // Incremented before it is stored, since record numbers start at 1. The entries wait in
        // memory until the records are on disk.
        entries.push_back(++records);
    }
    FlushToDisk(dat, "AREAS.DAT");
    // Back to the start of the zeros, so the entries replace them and do not land behind them.
    if (std::fseek(idx, firstEntry, SEEK_SET) != 0) Die("plain creation: cannot seek");
    for (std::uint16_t e : entries) {
        // Low byte first, whatever the byte order of the machine: 60001 is 0xEA61 and is written
        // as 61 EA.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(e & 0xFF), static_cast<std::uint8_t>(e >> 8)};
        if (std::fwrite(bytes, 2, 1, idx) != 1) Die("plain creation: cannot write");
    }
    // The entries must leave the stdio buffer before the file is cut to its final length. With
    // 60000 old entries and 5535 new ones that is 120000 + 11070 = 131070 bytes.
    if (std::fflush(idx) != 0 || ::ftruncate(::fileno(idx), firstEntry + 2 * static_cast<long>(entries.size())) != 0)
        Die("plain creation: cannot cut the room");
    FlushToDisk(idx, "AREAS.IDX");
    if (std::fclose(idx) != 0 || std::fclose(dat) != 0 || std::fclose(src) != 0) Die("plain creation: close");
}

// Compares exact sizes: 65535 areas mean 14679840 bytes of records and 131070 bytes of index.
void ExpectSizes(std::uint64_t records, const char* what) {
    if (FileSize(kDat) != records * kRecord || FileSize(kIdx) != records * 2)
        Die(std::string(what) + ": the files do not hold the expected areas");
}

// The spinner and status of a run of `definitions`, alone on the same console.
double ScreenWorkMs(std::uint32_t definitions) {
    // Built before the clock starts, so setting up the screen is not part of the result.
    ProgramRig rig;
    const auto start = Clock::now();
    rig.tk.ShowPrompt({});
    rig.tk.ShowStatus("Creating areas...");
    for (std::uint32_t i = 0; i < definitions; ++i) rig.spinner.Step(rig.tk);
    rig.tk.ClearActivityCell();
    return MillisecondsSince(start);
}

}  // namespace

void ProfileCreation(int rounds) {
    ScratchDir dir;
    const Source source = WriteSource(65535);
    for (int i = 0; i < rounds; ++i) {
        RemoveIfThere(kDat);
        RemoveIfThere(kIdx);
        // Flushes what the removals and earlier rounds left dirty, so that it does not fall into
        // the timed part.
        Settle();
        const auto start = Clock::now();
        // Built after the clock starts, so here the setup is part of the printed time.
        ProgramRig rig;
        rig.Create(source);
        std::printf("create 65535: %.1f ms\n", MillisecondsSince(start));
    }
}

void CreationFigures(Report& report, int rounds) {
    {
        ScratchDir dir;
        report.Note("files in " + dir.Path() + " on " + dir.FileSystemKind());
        const Source source = WriteSource(65535);
        report.Note("source: 65535 definitions of kind 3, " + std::to_string(source.bytes) + " bytes");
        // Creation appends to what it finds, so without this reset a second run would fail the
        // size check.
        auto empty = [] {
            RemoveIfThere(kDat);
            RemoveIfThere(kIdx);
            Settle();
        };
        // Overwritten by each run of the program's side, so the notes below describe the last one.
        long presents = 0, calls = 0, syncs = 0;
        const Pair t = TimeAlternately(
            rounds, empty,
            [&] {
                ProgramRig rig;
                rig.Create(source);
                presents = rig.console.presents;
                calls = rig.console.throttledCalls;
                syncs = rig.syncs;
                ExpectSizes(65535, "creation");
            },
            [&] {
                PlainCreation(source);
                ExpectSizes(65535, "plain creation");
            });
        report.Add({"create 65535 areas into an empty board", t.program, "ms",
                    "stdio read 190 B + write 224 B/2 B, 3 fsyncs", t.limit, 1.5});
        const double screen = ScreenWorkMs(65535);
        report.Add({"  screen work of that run (spinner, status)", screen, "ms", "whole run", t.program, 0.1});
        report.Note("  the program flushed to disk " + std::to_string(syncs) + " times, the limit 3 times");
        report.Note("  " + std::to_string(calls) + " throttled presents asked for, " + std::to_string(presents) +
                    " sent (at most one per " + std::to_string(BenchConsole::kPresentInterval.count()) + " ms)");
    }
    {
        // The block above has ended and its directory is gone, so this case starts in a new one.
        ScratchDir dir;
        const Source source = WriteSource(5535);
        WriteDurably(kDat, board_writer::SyntheticAreaFile(60000, 7));
        WriteDurably(kIdx, board_writer::SyntheticAreaIndex(60000, 60000, 7));
        // Cutting the two files back to 60000 records and entries undoes a creation without
        // writing 13440000 bytes of records again.
        auto back = [] {
            TruncateDurably(kDat, 60000 * kRecord);
            TruncateDurably(kIdx, 60000 * 2);
            Settle();
        };
        const Pair t = TimeAlternately(
            rounds, back,
            [&] {
                ProgramRig rig;
                rig.Create(source);
                ExpectSizes(65535, "creation");
            },
            [&] {
                PlainCreation(source);
                ExpectSizes(65535, "plain creation");
            });
        report.Add({"create 5535 areas after 60000 records", t.program, "ms",
                    "stdio read 190 B + write 224 B/2 B, 3 fsyncs", t.limit, 1.5});
    }
}

namespace {

// The limit: the least a rebuild that keeps a backup needs. The index gets
// the backup's name (a second name, renamed over the old backup) and that
// name is flushed with its directory before the index may be replaced (else
// a cut can keep the new index beside an older backup); then a copy of the
// index into a new file, flushed to disk with the directory that names it,
// as the rebuild's new index must be.
void PlainCopy(const std::string& from, const std::string& to, const std::string& backup) {
    const std::string second = backup + ".NEW";
    // link fails if the second name already exists, while rename replaces an old backup in one
    // step. The index keeps its own name throughout.
    if (::link(from.c_str(), second.c_str()) != 0 || ::rename(second.c_str(), backup.c_str()) != 0)
        Die("plain copy: cannot name the backup");
    // The descriptor stays open because the directory is flushed again once the copy has its name
    // in it.
    const int d = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 || ::fsync(d) != 0) Die("plain copy: cannot flush the directory");
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    // O_EXCL makes an existing copy an error, so the reset has to remove the one from the round
    // before.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) Die("plain copy: cannot open");
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) Die("plain copy: cannot read");
        if (n == 0) break;
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) Die("plain copy: cannot write");
    }
    // The contents are flushed before the directory, so the name does not reach the disk for
    // certain ahead of the data.
    if (::fsync(out) != 0 || ::close(out) != 0 || ::close(in) != 0) Die("plain copy: cannot flush");
    if (::fsync(d) != 0 || ::close(d) != 0) Die("plain copy: cannot flush the directory");
}

struct RebuildRig {
    testing::MemoryConsole console;
    testing::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    testing::FaultyFileSystem watched{disk};
    board::FileServices fs{watched};
    area::FatalBox fatalBox{tk};
    files::FileConventions files{fatalBox, fs};
    long syncs = 0;

    RebuildRig() {
        watched.afterOp = [this](const testing::FileOperation& o) {
            syncs += o.op == testing::FileOp::kFlush || o.op == testing::FileOp::kFlushDirectory;
        };
    }
};

}  // namespace

void RebuildFigures(Report& report, int rounds) {
    ScratchDir dir;
    const std::string copy = "AREAS.CPY";
    const std::string backup = "AREAS.OLD";
    struct Case {
        const char* name;
        std::uint16_t entries;
        bool insert;
    };
    for (const Case c : {Case{"insert 100 at 1 of 65435 entries (to 65535)", 65435, true},
                         Case{"remove 100 at 1 of 65535 entries", 65535, false}}) {
        const std::vector<std::uint8_t> index = board_writer::SyntheticAreaIndex(c.entries, c.entries, 3);
        // The dialog counts the index when it opens; F10 is what is timed.
        maint::CountedIndex counted;
        // Puts back the original index, removes the copy and the backup, and counts the entries
        // anew for the next rebuild. The count uses a rig of its own, so its flushes do not show
        // up in syncs.
        auto fresh = [&] {
            WriteDurably(kIdx, index);
            RemoveIfThere(copy);
            RemoveIfThere(backup);
            RebuildRig counter;
            counted = maint::CountIndex(counter.files);
            Settle();
        };
        // Two bytes an entry: 65435 + 100 entries make 131070 bytes, 65535 - 100 make 130870.
        const std::uint64_t expected = (c.insert ? c.entries + 100u : c.entries - 100u) * 2u;
        long syncs = 0;
        const Pair t = TimeAlternately(
            rounds * 8, fresh,
            [&] {
                RebuildRig rig;
                if (c.insert) maint::InsertIndexEntries(rig.files, 1, 100, counted);
                else maint::RemoveIndexEntries(rig.files, 1, 100, counted);
                if (FileSize(kIdx) != expected) Die("rebuild: the new index has the wrong size");
                syncs = rig.syncs;
            },
            [&] { PlainCopy(kIdx, copy, backup); });
        report.Add({c.name, t.program, "ms", "backup named + dir fsync, copy + fsync of file and dir", t.limit, 2.0});
        report.Note("  the program flushed to disk " + std::to_string(syncs) + " times, the limit 3 times");
    }
}

}  // namespace af::bench
