// Power cuts at every moment of each update protocol, in whole program runs
// on the simulated disk: after each file-system operation of the protocol
// (a failed one too) and after the last, every state that each crash model
// allows is taken as the disk a cut there would leave, and the current
// state as the disk a kill there would leave. A moment with more states
// than the limit fails the test: a cover of them is not enough. Each must be a whole
// board (board_invariants.h: every file the old one or the new one, or whole
// records between, and every entry naming a record that is on disk as it was
// written), and the next undisturbed run on it must cope. Each protocol runs
// undisturbed and along each of its failure paths: a write that fails, a
// flush that fails (as Linux fails it: the file's unflushed writes are lost
// for good, the next flush succeeds without them), a disk that fills up, a
// file system that stops after an I/O error (every later operation fails)
// or is remounted read-only.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "area/settings.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "board_writer.h"
#include "faulty_file_system.h"
#include "maint/create_areas.h"
#include "next_run_check.h"
#include "simulated_file_system.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

using SimulatedProgram = BasicWholeProgram<SimulatedFileSystem>;

// A whole program on the simulated disk, which holds `state`; its files
// stand in the one directory, which both configuration variables name.
// `closed`: the directory takes no new file and gives up none.
std::unique_ptr<SimulatedProgram> ProgramOn(const DiskState& state, bool closed = false) {
    auto program = std::make_unique<SimulatedProgram>(".");
    program->disk.Restart(state);
    if (closed) program->disk.SetDirectoryMode(".", 0555);
    return program;
}

// How a protocol is disturbed before the cut: its first operation of a
// kind fails, on a file whose name ends as given (any file when empty), or
// the disk has only so much room left. A failing flush fails in the disk
// itself, losing the file's unflushed writes; with `stop` the disk stops
// there, failing that operation and every later one.
struct FailurePath {
    std::string name;  // empty: undisturbed
    std::optional<FileOp> op;
    std::string nameEnd;
    Fault fault;
    std::optional<std::uint64_t> freeBytes;
    std::optional<DiskStop> stop;
    // The disk counts room as the kernels do (SpaceRules::Kernels).
    bool kernelSpace = false;
};

struct Protocol {
    BoardPath path;
    FailurePath failure;
    // The board's directory takes no new file: the settings save and the
    // index rebuild write their files where they stand.
    bool closedDirectory = false;

    std::string Name() const {
        const std::string name = closedDirectory ? path.name + " in place" : path.name;
        return failure.name.empty() ? name : name + ", " + failure.name;
    }
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A fingerprint of a disk's contents (FNV-1a), so that each state is
// checked once without keeping every state of a large board in memory.
std::uint64_t Fingerprint(const DiskState& state) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const auto addText = [&](const std::string& text) {
        const std::uint64_t size = text.size();
        add(&size, sizeof size);
        add(text.data(), text.size());
    };
    for (const auto& [path, mode] : state.directories) {
        addText(path);
        add(&mode, sizeof mode);
    }
    for (const auto& [path, file] : state.files) {
        addText(path);
        const std::uint64_t size = file.bytes.size();
        add(&size, sizeof size);
        add(file.bytes.data(), file.bytes.size());
        add(&file.mode, sizeof file.mode);
        add(&file.owner, sizeof file.owner);
        add(&file.group, sizeof file.group);
    }
    for (const auto& [path, target] : state.symlinks) {
        addText(path);
        addText(target);
    }
    for (const auto& names : state.hardLinks)
        for (const std::string& name : names) addText(name);
    return hash;
}

std::string Describe(const DiskState& state) {
    std::string text;
    for (const auto& [name, file] : state.files) text += " " + name + "=" + std::to_string(file.bytes.size());
    return text.empty() ? " (no files)" : text;
}

// Every state a cut could leave at each moment of one run, each checked
// once: a whole board, and a next run that copes with it.
class CutChecker {
public:
    CutChecker(const BoardPath& path, const BoardFiles& before, const BoardFiles& after, const RunResult& baseline,
               const Allowance& allow, bool closedDirectory = false)
        : path_(path), before_(before), after_(after), baseline_(baseline), allow_(allow),
          closedDirectory_(closedDirectory) {}

    // A moment: the disk as a cut now could leave it, in each model, and
    // as a kill now leaves it (all that the calls so far did, flushed or not).
    void Take(const SimulatedFileSystem& disk) {
        ++moments_;
        ++states_;
        if (seen_.insert(Fingerprint(disk.CurrentState())).second) Check(disk.CurrentState());
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering, CrashModel::kWriteback}) {
            complete_ = complete_ && disk.CrashStatesComplete(model);
            for (const DiskState& state : disk.CrashStates(model)) {
                ++states_;
                if (seen_.insert(Fingerprint(state)).second) Check(state);
            }
        }
    }

    // Whether every state each model allowed was checked at every moment,
    // not a cover of them.
    bool Complete() const { return complete_; }

    // protocol: moments, states checked (distinct, bounds), damaged, allowances.
    std::string Report(const std::string& protocol) const {
        std::string line = protocol + ": " + std::to_string(moments_) + " moments, " + std::to_string(states_) +
                           " states checked (" + std::to_string(seen_.size()) + " distinct, " +
                           (complete_ ? "all each model allows" : "a cover where there were more") + "), " +
                           std::to_string(damaged_) + " damaged";
        for (const auto& [what, count] : allowances_) line += "; " + std::to_string(count) + " with " + what;
        return line;
    }

private:
    void Check(const DiskState& state) {
        if (stopped_) return;
        const BoardFiles now = BoardFiles::Of(state);
        const DamageReport damage = CheckBoard(before_, after_, now, path_.update, allow_);
        if (!damage.Whole()) {
            if (++damaged_ <= 3) ADD_FAILURE() << "a cut can leave" << Describe(state) << ":\n" << damage.Text();
            return;
        }
        for (const std::string& what : damage.Allowed()) ++allowances_[what];
        SCOPED_TRACE("next run on" + Describe(state));
        const auto next = ProgramOn(state, closedDirectory_);
        NextRun nextRun{next->Run(path_.script), {}};
        nextRun.board = BoardFiles::Of(next->disk.CurrentState());
        ExpectNextRunCoped(nextRun, before_, now, after_, baseline_);
        if (::testing::Test::HasFailure()) {
            ++damaged_;
            stopped_ = true;
        }
    }

    const BoardPath& path_;
    const BoardFiles& before_;
    const BoardFiles& after_;
    const RunResult& baseline_;
    const Allowance allow_;
    const bool closedDirectory_;
    long moments_ = 0;
    long states_ = 0;
    bool complete_ = true;
    std::set<std::uint64_t> seen_;
    long damaged_ = 0;
    std::map<std::string, long> allowances_;
    bool stopped_ = false;  // after the first next run that did not cope
};

// The rows the program is known to fail, by name: what a damaged state
// shows. Each is skipped until the program is mended.
const std::map<std::string, std::string>& KnownFaults() {
    static const std::map<std::string, std::string> known{};
    return known;
}

class PowerCuts : public ::testing::TestWithParam<Protocol> {};

// Runs the protocol on `before` undisturbed, then along its failure path
// with a cut at every moment.
void CutEveryMoment(const Protocol& protocol, const BoardFiles& before) {
    const BoardPath& path = protocol.path;
    const FailurePath& failure = protocol.failure;
    const DiskState start = before.ToDisk();

    // Undisturbed: what the path leaves and shows; and where it begins.
    const bool closed = protocol.closedDirectory;
    const auto undisturbed = ProgramOn(start, closed);
    const RunResult baseline = undisturbed->Run(path.script);
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    for (const std::string& box : baseline.Boxes()) ASSERT_FALSE(IsTroubleBox(box)) << box;
    const BoardFiles after = BoardFiles::Of(undisturbed->disk.CurrentState());
    long startUpOps = 0;
    {
        const auto startUp = ProgramOn(start, closed);
        ASSERT_TRUE(startUp->Run({}).returned);
        startUpOps = startUp->faults.operations;
    }

    // The run to cut, along its failure path. A write that fails half-way
    // leaves part of a record, which the program cuts off; a cut before
    // that reaches the disk brings it back. Written in place, a file is
    // part-way through at some moments, as that protocol leaves it.
    Allowance allow;
    allow.cutTail = failure.fault.partial || failure.freeBytes.has_value();
    allow.inPlace = closed;
    CutChecker cuts(path, before, after, baseline, allow, closed);
    const auto run = ProgramOn(start, closed);
    if (failure.kernelSpace) run->disk.SetSpaceRules(SpaceRules::Kernels());
    if (failure.freeBytes) run->disk.SetFreeSpace(*failure.freeBytes);
    run->faults.fault = failure.fault;
    bool failed = false;
    run->faults.shouldFail = [&](const FileOperation& o) {
        if (o.number <= startUpOps) return false;
        cuts.Take(run->disk);
        const bool fails = failure.op && !failed && o.op == *failure.op && EndsWith(o.path, failure.nameEnd);
        failed = failed || fails;
        if (fails && failure.stop) {
            run->disk.Stop(*failure.stop);
            return false;
        }
        if (fails && o.op == FileOp::kFlush) {
            run->disk.FailFlush({failure.fault.error, 1, {}});
            return false;
        }
        return fails;
    };
    const RunResult disturbed = run->Run(path.script);
    run->faults.shouldFail = nullptr;
    ASSERT_TRUE(disturbed.returned) << disturbed.escaped;
    cuts.Take(run->disk);
    if (failure.op) {
        EXPECT_TRUE(failed) << "the failure path was not reached";
    }
    if (!failure.name.empty()) {
        bool told = false;
        for (const std::string& box : disturbed.Boxes()) told = told || box.rfind("Error", 0) == 0;
        EXPECT_TRUE(told) << "the failure was not reported";
    }
    std::printf("[ power cut] %s\n", cuts.Report(protocol.Name()).c_str());
    EXPECT_TRUE(cuts.Complete()) << "more states than the limit: only a cover was checked";
}

TEST_P(PowerCuts, EveryMomentEveryStateLeavesAWholeBoardTheNextRunCopesWith) {
    const Protocol& protocol = GetParam();
    if (const auto known = KnownFaults().find(protocol.Name()); known != KnownFaults().end())
        GTEST_SKIP() << "known fault of the program: " << known->second;
    CutEveryMoment(protocol, MakeBoard(protocol.path.shape));
}

BoardPath PathNamed(const std::string& name) {
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name == name) return p;
    throw std::logic_error("no path " + name);
}

std::vector<Protocol> Protocols() {
    const auto named = PathNamed;
    std::vector<Protocol> list;
    for (const char* name : {"settings save", "first settings save", "insertion", "insertion on a new board", "removal",
                             "area creation", "area creation on a new board"})
        list.push_back({named(name), {}});
    // Each failure path where it meets the protocol's own file; room for
    // part of what the protocol writes (a rebuild first erases the older
    // backup, which gives it room for three entries).
    struct Failing {
        const char* path;
        const char* nameEnd;
        std::uint64_t freeBytes;
    };
    for (const Failing& f : {Failing{"settings save", "", 100}, Failing{"insertion", "", 0}, Failing{"removal", "", 0},
                             Failing{"area creation", "AREAS.DAT", 800},
                             Failing{"area creation on a new board", "AREAS.DAT", 800}}) {
        list.push_back({named(f.path), {"write failure", FileOp::kWrite, f.nameEnd, {EIO, true}, {}, {}}});
        list.push_back({named(f.path), {"flush failure", FileOp::kFlush, f.nameEnd, {EIO, false}, {}, {}}});
        list.push_back({named(f.path), {"full disk", {}, "", {}, f.freeBytes, {}}});
        list.push_back({named(f.path),
                        {"file system stopped at a write", FileOp::kWrite, f.nameEnd, {EIO, false}, {},
                         DiskStop::kIoError}});
        list.push_back({named(f.path),
                        {"read-only remount at a flush", FileOp::kFlush, f.nameEnd, {EROFS, false}, {},
                         DiskStop::kReadOnly}});
    }
    // A full disk that counts names and files and copies on write, with
    // room for none of the protocol's new files, or for them and not for
    // all else (a rename, a rewrite, a record; creation's clean-up cut).
    struct Room {
        const char* path;
        std::vector<std::uint64_t> freeBytes;
    };
    for (const Room& r : {Room{"settings save", {0, 350, 550}}, Room{"insertion", {0, 300}},
                          Room{"removal", {0, 300}}, Room{"area creation", {25, 75, 350}}}) {
        for (const std::uint64_t free : r.freeBytes) {
            list.push_back({named(r.path),
                            {"full disk of names and copies (" + std::to_string(free) + " bytes free)", {}, "", {}, free,
                             {}, true}});
        }
    }
    // Where the directory takes no new file, undisturbed and failing.
    for (const char* name : {"settings save", "insertion", "removal"}) {
        list.push_back({named(name), {}, true});
        list.push_back({named(name), {"write failure", FileOp::kWrite, "", {EIO, true}, {}, {}}, true});
        list.push_back({named(name), {"flush failure", FileOp::kFlush, "", {EIO, false}, {}, {}}, true});
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Protocols, PowerCuts, ::testing::ValuesIn(Protocols()),
                         [](const ::testing::TestParamInfo<Protocol>& param) { return TestNameOf(param.param.Name()); });

// An index of many pages, rewritten by insertion and removal where it stands
// or replaced: a cut can tear each write of it into any of its pages.
TEST(PowerCutsOnALargeBoard, EveryMomentOfAnIndexOfManyPages) {
    constexpr std::uint16_t kRecords = 5000;
    BoardFiles before = MakeBoard();
    std::vector<std::uint16_t> entries;
    for (std::uint16_t k = 1; k <= kRecords; ++k) entries.push_back(k);
    before.Set("AREAS.DAT", board::SyntheticAreaFile(kRecords, 3));
    before.Set("AREAS.IDX", IndexBytes(entries));
    before.Set("AREAS.BAK", IndexBytes(std::vector<std::uint16_t>(entries.begin(), entries.begin() + 100)));
    for (const char* name : {"insertion", "removal"}) {
        for (const bool closed : {false, true}) {
            Protocol protocol{PathNamed(name), {}, closed};
            protocol.path.name += " on a large board";
            SCOPED_TRACE(protocol.Name());
            if (const auto known = KnownFaults().find(protocol.Name()); known != KnownFaults().end()) {
                std::printf("[ power cut] %s: skipped, a known fault: %s\n", protocol.Name().c_str(),
                            known->second.c_str());
                continue;
            }
            CutEveryMoment(protocol, before);
        }
    }
}

// Creation in batches of a few records, called as the F10 of the menu
// calls it: every moment of many batches, each taking the room for the
// next as the entries of the one before are flushed. (With the program's
// own batch a board of several batches is too large to hold every state
// of in memory.) The next run is the whole program, with its own batches.
TEST(PowerCutsInBatches, EveryMomentOfCreationInSmallBatches) {
    BoardPath path = PathNamed("area creation");
    path.shape.definitions = 12;
    path.shape.groups = 1;
    const BoardFiles before = MakeBoard(path.shape);
    const auto undisturbed = ProgramOn(before.ToDisk());
    const RunResult baseline = undisturbed->Run(path.script);
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    const BoardFiles after = BoardFiles::Of(undisturbed->disk.CurrentState());
    board::BoardOptions options;
    options.areas = path.shape.definitions;
    options.groups = path.shape.groups;
    const auto areaOffset = static_cast<std::uint32_t>(board::SyntheticSource(options).AreaDefsOffset());

    for (const std::size_t batch : {1u, 3u, 5u}) {
        SCOPED_TRACE("batches of " + std::to_string(batch));
        CutChecker cuts(path, before, after, baseline, {});
        const auto run = ProgramOn(before.ToDisk());
        run->tk.ScreenInit();
        area::AreaRecord global;
        area::LoadSettings(run->program.files, global);
        run->faults.shouldFail = [&](const FileOperation&) {
            cuts.Take(run->disk);
            return false;
        };
        const maint::CreationRequest request{"./SOURCE.CFG", "SOURCE.CFG", areaOffset, 1, 0, {}, batch};
        maint::CreateAreas(run->program.files, request, global, run->program.spinner);
        run->faults.shouldFail = nullptr;
        cuts.Take(run->disk);
        EXPECT_EQ(BoardFiles::Of(run->disk.CurrentState()).files, after.files);
        std::printf("[ power cut] %s\n", cuts.Report("area creation in batches of " + std::to_string(batch)).c_str());
        EXPECT_TRUE(cuts.Complete()) << "more states than the limit: only a cover was checked";
    }
}

}  // namespace
}  // namespace af::testing
