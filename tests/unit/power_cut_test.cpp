// Power cuts at every moment of each update protocol, in whole program runs
// on the simulated disk: after each file-system operation of the protocol
// (a failed one too) and after the last, every state that each crash model
// allows is taken as the disk a cut there would leave, and the current
// state as the disk a kill there would leave. A moment with more states
// than the limit fails the test: a cover of them is not enough. Each state
// must be a whole board (board_invariants.h: every file the old one or the
// new one, or whole records between, and every entry naming a record that
// is on disk as it was written), and the next undisturbed run on it must
// cope, leaving a whole index that a finished run wrote under AREAS.IDX or
// AREAS.BAK. Every area a creation says it made must be indexed in every
// state a cut after it leaves. Each protocol runs undisturbed and along each
// of its failure paths: a write that fails, a flush that fails (as Linux
// fails it: the file's unflushed writes are lost for good, the next flush
// succeeds without them), a disk that fills up (counting bytes, or names,
// files and copies on write as the kernels do), a file system that stops
// after an I/O error (every later operation fails) or is remounted
// read-only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
#include "frame/menu_actions.h"
#include "maint/create_areas.h"
#include "next_run_check.h"
#include "simulated_file_system.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

using SimulatedProgram = BasicWholeProgram<SimulatedFileSystem>;

// Where the board's files lie: all in the board's directory, or with
// AREAS.IDX a link to a file on another device (the directory "other", a
// mount point).
struct Layout {
    bool indexOnAnotherDevice = false;

    static constexpr const char* kOther = "other";

    DiskState ToDisk(const BoardFiles& board) const {
        DiskState state = board.ToDisk();
        if (!indexOnAnotherDevice) return state;
        const std::string target = std::string(kOther) + "/AREAS.IDX";
        state.directories[kOther] = 0755;
        if (const auto index = state.files.find("AREAS.IDX"); index != state.files.end()) {
            state.files[target] = index->second;
            state.files.erase(index);
        }
        state.symlinks["AREAS.IDX"] = target;
        return state;
    }
    // The board as the program sees it: a link at a board name followed.
    BoardFiles Of(const DiskState& state) const {
        BoardFiles board = BoardFiles::Of(state);
        for (const auto& [name, target] : state.symlinks) {
            if (board.files.count(name) == 0) continue;
            const auto file = state.files.find(target);
            board.files[name] = file == state.files.end() ? std::nullopt : std::optional<Bytes>(file->second.bytes);
        }
        return board;
    }
    void Mount(SimulatedFileSystem& disk) const {
        if (!indexOnAnotherDevice) return;
        disk.MakeDirectory(kOther);
        disk.MakeMountPoint(kOther);
    }
};

// A whole program on the simulated disk, which holds `state`; its files
// stand in the one directory, which both configuration variables name.
// `closed`: the directory takes no new file and gives up none.
std::unique_ptr<SimulatedProgram> ProgramOn(const DiskState& state, bool closed = false, const Layout& layout = {}) {
    auto program = std::make_unique<SimulatedProgram>(".");
    layout.Mount(program->disk);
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
    // The last operation of the kind fails, not the first.
    bool last = false;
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
               const Allowance& allow, bool closedDirectory = false, const Layout& layout = {})
        : path_(path), before_(before), after_(after), baseline_(baseline), allow_(allow),
          closedDirectory_(closedDirectory), layout_(layout) {}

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
    // The failures the test has had, so that one protocol's are not taken
    // for another's when a test runs several.
    static int FailuresSoFar() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // After the next run a whole index that a finished run wrote stands
    // under AREAS.IDX or AREAS.BAK: the old one, the new one, or the one the
    // path makes from the new one. (A next run that took a half-written
    // index for whole and backed it up has none.)
    void ExpectAWholeIndexKept(const BoardFiles& board) {
        if (!afterAgain_) {
            const auto again = ProgramOn(layout_.ToDisk(after_), closedDirectory_, layout_);
            again->Run(path_.script);
            afterAgain_ = layout_.Of(again->disk.CurrentState())["AREAS.IDX"];
        }
        const std::vector<std::optional<Bytes>> whole{before_["AREAS.IDX"], after_["AREAS.IDX"], *afterAgain_};
        for (const char* name : {"AREAS.IDX", "AREAS.BAK"})
            if (board[name] && std::find(whole.begin(), whole.end(), board[name]) != whole.end()) return;
        ADD_FAILURE() << "after the next run neither AREAS.IDX (" << detail::Describe(board["AREAS.IDX"])
                      << ") nor AREAS.BAK (" << detail::Describe(board["AREAS.BAK"])
                      << ") is an index a finished run wrote";
    }

    void Check(const DiskState& state) {
        if (stopped_) return;
        const BoardFiles now = layout_.Of(state);
        const DamageReport damage = CheckBoard(before_, after_, now, path_.update, allow_);
        if (!damage.Whole()) {
            if (++damaged_ <= 3) ADD_FAILURE() << "a cut can leave" << Describe(state) << ":\n" << damage.Text();
            return;
        }
        for (const std::string& what : damage.Allowed()) ++allowances_[what];
        SCOPED_TRACE("next run on" + Describe(state));
        const int failuresBefore = FailuresSoFar();
        const auto next = ProgramOn(state, closedDirectory_, layout_);
        NextRun nextRun{next->Run(path_.script), {}};
        nextRun.board = layout_.Of(next->disk.CurrentState());
        ExpectNextRunCoped(nextRun, before_, now, after_, baseline_);
        if (path_.update == Update::kReplace) ExpectAWholeIndexKept(nextRun.board);
        if (FailuresSoFar() > failuresBefore) {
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
    const Layout layout_;
    std::optional<std::optional<Bytes>> afterAgain_;  // AREAS.IDX once the path ran on `after_`, when known
    long moments_ = 0;
    long states_ = 0;
    bool complete_ = true;
    std::set<std::uint64_t> seen_;
    long damaged_ = 0;
    std::map<std::string, long> allowances_;
    bool stopped_ = false;  // after the first next run that did not cope
};

// The number of areas a creation's last box says were made, if it shows one.
std::optional<long> AreasReported(const RunResult& run) {
    std::optional<long> reported;
    for (const std::string& box : run.Boxes()) {
        for (const std::string& text : {maint::texts::CreationDone(), maint::texts::CreationStopped()})
            if (box.rfind(text, 0) == 0) reported = std::atol(box.c_str() + text.size());
    }
    return reported;
}

long NamedPositions(const std::optional<Bytes>& index) {
    if (!index) return 0;
    const auto entries = IndexEntries(*index);
    return static_cast<long>(std::count_if(entries.begin(), entries.end(), [](std::uint16_t e) { return e != 0; }));
}

// No count counts what is not on disk: once the run has said how many areas
// it made, every state a cut could leave indexes at least that many more.
void ExpectReportedAreasDurable(const RunResult& run, const SimulatedFileSystem& disk, const BoardFiles& before,
                                const Layout& layout) {
    const auto reported = AreasReported(run);
    if (!reported) return;
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering, CrashModel::kWriteback}) {
        for (const DiskState& state : disk.CrashStates(model)) {
            const long made = NamedPositions(layout.Of(state)["AREAS.IDX"]) - NamedPositions(before["AREAS.IDX"]);
            if (made < *reported) {
                ADD_FAILURE() << "the run said " << *reported << " areas were made; a cut after it can leave "
                              << made << ":" << Describe(state);
                return;
            }
        }
    }
}

class PowerCuts : public ::testing::TestWithParam<Protocol> {};

// Runs the protocol on `before` undisturbed, then along its failure path
// with a cut at every moment.
void CutEveryMoment(const Protocol& protocol, const BoardFiles& before, const Layout& layout = {}) {
    const BoardPath& path = protocol.path;
    const FailurePath& failure = protocol.failure;
    const DiskState start = layout.ToDisk(before);

    // Undisturbed: what the path leaves and shows; and where it begins.
    const bool closed = protocol.closedDirectory;
    const auto undisturbed = ProgramOn(start, closed, layout);
    long matching = 0;  // operations the failure path may fail, undisturbed
    undisturbed->faults.shouldFail = [&](const FileOperation& o) {
        if (failure.op && o.op == *failure.op && EndsWith(o.path, failure.nameEnd)) ++matching;
        return false;
    };
    const RunResult baseline = undisturbed->Run(path.script);
    undisturbed->faults.shouldFail = nullptr;
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    for (const std::string& box : baseline.Boxes()) ASSERT_FALSE(IsTroubleBox(box)) << box;
    ExpectReportedAreasDurable(baseline, undisturbed->disk, before, layout);
    const BoardFiles after = layout.Of(undisturbed->disk.CurrentState());
    long startUpOps = 0;
    if (path.script.command.empty()) {  // a command has no start-up of the screen's
        const auto startUp = ProgramOn(start, closed, layout);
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
    CutChecker cuts(path, before, after, baseline, allow, closed, layout);
    const auto run = ProgramOn(start, closed, layout);
    if (failure.kernelSpace) run->disk.SetSpaceRules(SpaceRules::Kernels());
    if (failure.freeBytes) run->disk.SetFreeSpace(*failure.freeBytes);
    run->faults.fault = failure.fault;
    bool failed = false;
    long seen = 0;
    run->faults.shouldFail = [&](const FileOperation& o) {
        if (o.number <= startUpOps) return false;
        cuts.Take(run->disk);
        const bool matches = failure.op && o.op == *failure.op && EndsWith(o.path, failure.nameEnd);
        const bool fails = matches && !failed && (!failure.last || ++seen == matching);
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
    ExpectReportedAreasDurable(disturbed, run->disk, before, layout);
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
    // Creation's index, whose flush makes its areas count as made: the
    // first and the last.
    for (const char* name : {"area creation", "area creation on a new board"}) {
        for (const bool last : {false, true}) {
            const std::string which = last ? "the last " : "the first ";
            list.push_back({named(name),
                            {"failure of " + which + "flush of AREAS.IDX", FileOp::kFlush, "AREAS.IDX", {EIO, false},
                             {}, {}, false, last}});
            list.push_back({named(name),
                            {"read-only remount at " + which + "flush of AREAS.IDX", FileOp::kFlush, "AREAS.IDX",
                             {EROFS, false}, {}, DiskStop::kReadOnly, false, last}});
            list.push_back({named(name),
                            {"file system stopped at " + which + "write of AREAS.IDX", FileOp::kWrite, "AREAS.IDX",
                             {EIO, false}, {}, DiskStop::kIoError, false, last}});
        }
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
                             {}, true, false}});
        }
    }
    // Where the directory takes no new file, undisturbed and failing.
    for (const char* name : {"settings save", "insertion", "removal"}) {
        list.push_back({named(name), {}, true});
        list.push_back({named(name), {"write failure", FileOp::kWrite, "", {EIO, true}, {}, {}}, true});
        list.push_back({named(name), {"flush failure", FileOp::kFlush, "", {EIO, false}, {}, {}}, true});
        list.push_back({named(name),
                        {"file system stopped at a write", FileOp::kWrite, "", {EIO, false}, {}, DiskStop::kIoError},
                         true});
        list.push_back({named(name),
                        {"read-only remount at a flush", FileOp::kFlush, "", {EROFS, false}, {}, DiskStop::kReadOnly},
                         true});
        // Copy-on-write: no room to write a file anew where it stands.
        list.push_back({named(name),
                        {"full disk of names and copies (0 bytes free)", {}, "", {}, 0, {}, true, false}, true});
    }
    // Undo, with a swap in one step and without; in place.
    for (const BoardPath& undo : UndoPaths()) {
        const bool closed = undo.fixedNames;
        list.push_back({undo, {}, closed});
        if (closed) {
            list.push_back({undo, {"write failure", FileOp::kWrite, "", {EIO, true}, {}, {}}, true});
            list.push_back({undo, {"flush failure", FileOp::kFlush, "", {EIO, false}, {}, {}}, true});
            list.push_back({undo,
                            {"file system stopped at a write", FileOp::kWrite, "", {EIO, false}, {},
                             DiskStop::kIoError},
                            true});
        } else {
            list.push_back({undo, {"flush failure", FileOp::kFlushDirectory, "", {EIO, false}, {}, {}}});
            const FileOp swap = undo.script.noExchange ? FileOp::kRename : FileOp::kExchange;
            list.push_back({undo, {"rename failure", swap, "", {EIO, false}, {}, {}}});
            list.push_back({undo, {"file system stopped at the swap", swap, "", {EIO, false}, {}, DiskStop::kIoError}});
        }
        // A swap writes no file: its flushes are the directory's.
        const FileOp flush = closed ? FileOp::kFlush : FileOp::kFlushDirectory;
        list.push_back({undo, {"read-only remount at a flush", flush, "", {EROFS, false}, {}, DiskStop::kReadOnly},
                        closed});
        list.push_back({undo, {"full disk of names and copies (0 bytes free)", {}, "", {}, 0, {}, true, false}, closed});
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Protocols, PowerCuts, ::testing::ValuesIn(Protocols()),
                         [](const ::testing::TestParamInfo<Protocol>& param) { return TestNameOf(param.param.Name()); });

// An index of many pages, rewritten by insertion and removal where it stands
// or replaced: a cut can tear each write of it into any of its pages. Its
// positions name a few records over and over, so the board stays small.
TEST(PowerCutsOnALargeBoard, EveryMomentOfAnIndexOfManyPages) {
    constexpr std::uint16_t kRecords = 5;
    constexpr std::size_t kPositions = 5000;
    BoardFiles before = MakeBoard();
    std::vector<std::uint16_t> entries;
    for (std::size_t k = 0; k < kPositions; ++k) entries.push_back(static_cast<std::uint16_t>(k % (kRecords + 1)));
    before.Set("AREAS.DAT", board_writer::SyntheticAreaFile(kRecords, 3));
    before.Set("AREAS.IDX", IndexBytes(entries));
    before.Set("AREAS.BAK", IndexBytes(std::vector<std::uint16_t>(entries.begin(), entries.begin() + 100)));
    for (const char* name : {"insertion", "removal"}) {
        for (const bool closed : {false, true}) {
            Protocol protocol{PathNamed(name), {}, closed};
            protocol.path.name += " on a large board";
            SCOPED_TRACE(protocol.Name());
            CutEveryMoment(protocol, before);
        }
    }
}

// AREAS.IDX a link to a file on another device: the index is rebuilt
// beside its target, and every moment leaves a whole board.
TEST(PowerCutsOnTwoDevices, EveryMomentOfAnIndexLinkedToAnotherDevice) {
    for (const char* name : {"insertion", "removal"}) {
        Protocol protocol{PathNamed(name), {}};
        protocol.path.name += " of an index on another device";
        SCOPED_TRACE(protocol.Name());
        CutEveryMoment(protocol, MakeBoard(), Layout{true});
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
    board_writer::BoardOptions options;
    options.areas = path.shape.definitions;
    options.groups = path.shape.groups;
    const auto areaOffset = static_cast<std::uint32_t>(board_writer::SyntheticSource(options).AreaDefsOffset());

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
        frame::CreateAreasOnScreen(run->program.files, run->program.tk, request, global, run->program.spinner);
        run->faults.shouldFail = nullptr;
        cuts.Take(run->disk);
        EXPECT_EQ(BoardFiles::Of(run->disk.CurrentState()).files, after.files);
        std::printf("[ power cut] %s\n", cuts.Report("area creation in batches of " + std::to_string(batch)).c_str());
        EXPECT_TRUE(cuts.Complete()) << "more states than the limit: only a cover was checked";
    }
}

}  // namespace
}  // namespace af::testing
