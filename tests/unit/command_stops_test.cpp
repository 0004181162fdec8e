// The commands for scripts on the simulated disk, where a script meets
// them: a signal at a chosen moment, standard output that cannot be
// written, the wait for the board lock, and the leftovers of a killed run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/file_services.h"
#include "board_paths.h"
#include "cli/command_line.h"
#include "cli/command_session.h"
#include "faulty_file_system.h"
#include "map_environment.h"
#include "platform/descriptor_output.h"
#include "simulated_file_system.h"

namespace af::cli {
namespace {

using Entries = std::vector<std::uint16_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A signal that arrives once `arrives` says so, and stays arrived.
class SignalWhen final : public platform::StopSignals {
public:
    int signal = SIGTERM;
    std::function<bool()> arrives;
    int Arrived() const override {
        if (!arrived_ && arrives && arrives()) arrived_ = true;
        return arrived_ ? signal : 0;
    }

private:
    mutable bool arrived_ = false;
};

struct Ran {
    int code = -1;
    std::string out, err;
};

// The board of the program's file-safety tests on a simulated disk, and the
// commands run on it as main runs them.
class CommandRig {
public:
    explicit CommandRig(const testing::BoardShape& shape = {}) : board_(testing::MakeBoard(shape)) {
        disk.Restart(board_.ToDisk());
        env.values["AREAFORGE_SOURCE"] = ".";
        env.values["AREAFORGE_BOARD"] = ".";
    }

    Ran Run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Ran ran;
        ran.code = RunWith(args, out, err, {});
        ran.out = out.str();
        ran.err = err.str();
        return ran;
    }
    int RunWith(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                std::function<int()> outputError) {
        board::FileServices fs(faults);
        fs.SetBoardLockWaitEnd([&] { return stops.Arrived() != 0; });
        CommandContext context{
            .fs = fs, .env = env, .workDir = "/board", .out = out, .err = err, .stops = stops,
            .outputError = std::move(outputError)};
        return RunCommandLine(args, context, "test");
    }

    Entries Index() const { return testing::IndexEntries(disk.ReadFile("AREAS.IDX")); }
    testing::DiskState State() const { return disk.CurrentState(); }

    testing::SimulatedFileSystem disk;
    testing::FaultyFileSystem faults{disk};
    testing::MapEnvironment env;
    SignalWhen stops;

private:
    testing::BoardFiles board_;
};

// The signal comes at the n-th time the run asks for it.
std::function<bool()> AtQuestion(int n) {
    return [n, asked = 0]() mutable { return ++asked >= n; };
}

// A creation asked to end stops at the next definition: the areas made by
// then are on disk, each in AREAS.IDX, and both standard output and error
// say how many; the exit code is 128 + the signal.
TEST(CommandStops, CreationStopsAtTheNextDefinitionWithWhatItMadeOnDisk) {
    struct Case {
        int signal;
        int question;  // at which the signal has arrived
    } cases[] = {{SIGINT, 1}, {SIGTERM, 4}, {SIGHUP, 60}};
    const testing::BoardShape shape{true, true, 120, 1};
    const std::size_t all = [&] {
        CommandRig rig(shape);
        const std::size_t before = rig.Index().size();
        EXPECT_EQ(rig.Run({"create", "A"}).code, kCommandDone);
        return rig.Index().size() - before;
    }();
    ASSERT_GT(all, 60u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        CommandRig rig(shape);
        const Entries before = rig.Index();
        const std::uint64_t records = rig.disk.ReadFile("AREAS.DAT").size() / area::kAreaRecordSize;
        rig.stops.signal = c.signal;
        rig.stops.arrives = AtQuestion(c.question);
        const Ran ran = rig.Run({"create", "A"});
        EXPECT_EQ(ran.code, 128 + c.signal);
        const Entries after = rig.Index();
        ASSERT_GE(after.size(), before.size());
        const std::size_t made = after.size() - before.size();
        EXPECT_LT(made, all) << "stopped before the end";
        EXPECT_EQ(ran.out, std::to_string(made) + (made == 1 ? " area made\n" : " areas made\n"));
        EXPECT_TRUE(Has(ran.err, "areaforge: creation stopped; areas made: " + std::to_string(made) +
                                     ", each in AREAS.IDX.\n"))
            << ran.err;
        EXPECT_EQ(rig.disk.ReadFile("AREAS.DAT").size() / area::kAreaRecordSize, records + made)
            << "no record without its entry";
        for (std::size_t k = 0; k < made; ++k) EXPECT_EQ(after[before.size() + k], records + k + 1);
    }
}

// An insertion, a removal or an undo that a signal meets before its change
// begins does nothing; one it meets once the rebuild is under way is made,
// and its exit code says so.
TEST(CommandStops, AnIndexChangeIsMadeWholeOrNotBegun) {
    struct Case {
        std::vector<std::string> args;
        bool underWay;  // the signal comes once the change has begun writing
    } cases[] = {
        {{"insert", "2", "3"}, false}, {{"insert", "2", "3"}, true},  {{"remove", "1", "2"}, false},
        {{"remove", "1", "2"}, true},  {{"undo", "--force"}, false}, {{"undo", "--force"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.underWay ? ", under way" : ", before"));
        CommandRig plain;
        ASSERT_EQ(plain.Run(c.args).code, kCommandDone);
        const testing::DiskState changed = plain.State();

        CommandRig rig;
        const testing::DiskState before = rig.State();
        bool writing = false;
        rig.faults.shouldFail = [&](const testing::FileOperation& o) {
            writing = writing || o.op == testing::FileOp::kCreate || o.op == testing::FileOp::kLink ||
                      o.op == testing::FileOp::kExchange || o.op == testing::FileOp::kWrite;
            return false;
        };
        rig.stops.signal = SIGINT;
        rig.stops.arrives = c.underWay ? std::function<bool()>([&] { return writing; }) : AtQuestion(1);
        const Ran ran = rig.Run(c.args);
        const testing::DiskState after = rig.State();
        if (c.underWay) {
            EXPECT_EQ(ran.code, kCommandDone) << ran.err;
            EXPECT_NE(rig.stops.Arrived(), 0) << "the signal came in the middle";
            EXPECT_EQ(after.files, changed.files) << "the change was made whole";
        } else {
            EXPECT_EQ(ran.code, 130);
            EXPECT_TRUE(after.files == before.files) << "nothing was done";
            EXPECT_TRUE(Has(ran.err, "stopped by a signal before the change began; nothing was done.")) << ran.err;
        }
    }
}

// A command that only reads stops with the signal's exit code, and so does
// a signal that comes while a changing command waits for the board lock:
// it gives the wait up, nothing done.
TEST(CommandStops, ReadingCommandsAndALockWaitEndWithTheSignal) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list"}, {"list", "--json"}, {"check"}, {"create", "A", "--dry-run"}}) {
        SCOPED_TRACE(args.front());
        CommandRig rig;
        rig.stops.signal = SIGHUP;
        rig.stops.arrives = AtQuestion(1);
        EXPECT_EQ(rig.Run(args).code, 129);
    }

    CommandRig rig;
    board::FileServices other(rig.disk);
    ASSERT_EQ(other.LockBoard("AREAS.DAT"), 0);
    const testing::DiskState before = rig.State();
    rig.stops.signal = SIGTERM;
    // Unasked before the wait: the signal comes while the command waits.
    rig.stops.arrives = [&, asked = 0]() mutable { return ++asked > 2; };
    const Ran ran = rig.Run({"insert", "1", "1", "--wait", "100000"});
    EXPECT_EQ(ran.code, 143) << ran.err;
    EXPECT_TRUE(rig.State().files == before.files);
    EXPECT_TRUE(Has(ran.err, "nothing was done")) << ran.err;
}

// Output that cannot be written is said on standard error with the
// system's reason. A changing command whose change is on disk exits 0, so a
// script that retries on failure never makes it twice; one that only reads
// has lost what it ran for.
TEST(CommandStops, LostOutputIsToldAndOnlyAMadeChangeStillCounts) {
    struct Case {
        std::vector<std::string> args;
        int code;
        bool changes;
        bool told = true;  // false: the command had nothing for standard output
    } cases[] = {
        {{"insert", "1", "1"}, kCommandDone, true},
        {{"undo", "--force"}, kCommandDone, true},
        {{"create", "B"}, kCommandDone, true},
        {{"list"}, kCommandNotDone, false},
        {{"create", "B", "--dry-run"}, kCommandNotDone, false},
        {{"--version"}, kCommandNotDone, false},
        {{"insert", "99", "1"}, kCommandBadArguments, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        CommandRig rig;
        const testing::DiskState before = rig.State();
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        platform::DescriptorOutput buffer(full, rig.stops);
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(rig.RunWith(c.args, out, err, [&] { return buffer.Error(); }), c.code) << err.str();
        ::close(full);
        EXPECT_EQ(Has(err.str(), "areaforge: standard output: No space left on device\n"), c.told) << err.str();
        EXPECT_EQ(!(rig.State().files == before.files), c.changes);
    }
}

// --wait SECONDS, as "--wait 30" or "--wait=30", on the changing commands
// alone; a value that is no whole number is refused, named and quoted.
TEST(CommandStops, WaitTakesAWholeNumberOfSeconds) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // a part of it
    } cases[] = {
        {{"insert", "--wait", "0", "2", "1"}, kCommandDone, ""},
        {{"insert", "2", "1", "--wait=7"}, kCommandDone, ""},
        {{"remove", "--wait=0", "2", "1"}, kCommandDone, ""},
        {{"undo", "--wait", "3", "--force"}, kCommandDone, ""},
        {{"create", "C", "--wait", "1"}, kCommandDone, ""},
        {{"insert", "2", "1", "--wait", "soon"}, kCommandBadArguments,
         "areaforge: insert: --wait must be a whole number of seconds, not 'soon'"},
        {{"undo", "--wait="}, kCommandBadArguments, "areaforge: undo: --wait must be a whole number of seconds, not ''"},
        {{"remove", "2", "1", "--wait", "-1"}, kCommandBadArguments, "not '-1'"},
        {{"create", "A", "--wait", "1.5"}, kCommandBadArguments, "not '1.5'"},
        {{"insert", "2", "1", "--wait"}, kCommandBadArguments, "areaforge: insert: missing value of option '--wait'"},
        {{"list", "--wait", "3"}, kCommandBadArguments, "unknown option '--wait'"},
        {{"check", "--wait=3"}, kCommandDone, ""},
        {{"check", "--wait", "x"}, kCommandBadArguments, "areaforge: check: --wait must be a whole number of seconds, not 'x'"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        CommandRig rig;
        const Ran ran = rig.Run(c.args);
        EXPECT_EQ(ran.code, c.code) << ran.err;
        EXPECT_TRUE(Has(ran.err, c.err)) << ran.err;
    }

    // Another copy holds the board all the time the command waits: busy,
    // nothing done, and an exit code of its own.
    CommandRig rig;
    board::FileServices other(rig.disk);
    ASSERT_EQ(other.LockBoard("AREAS.DAT"), 0);
    const testing::DiskState before = rig.State();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"insert", "1", "1", "--wait", "0"}, {"create", "A", "--wait=0"}}) {
        const Ran ran = rig.Run(args);
        EXPECT_EQ(ran.code, kCommandBusy) << ran.err;
        EXPECT_TRUE(Has(ran.err, "Another copy is changing the board's files; nothing was done.")) << ran.err;
    }
    EXPECT_TRUE(rig.State().files == before.files);
}

// --wait is how long the lock is waited for: another copy that lets go of
// the board at the 80th try (two seconds on, the tries being 25 ms apart)
// is outwaited with --wait 30, not with the program's own second and a
// half; --wait 0 tries once.
TEST(CommandStops, WaitIsHowLongTheLockIsWaitedFor) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"insert", "1", "1", "--wait", "30"}, kCommandDone},
        {{"insert", "1", "1"}, kCommandBusy},
        {{"insert", "1", "1", "--wait", "0"}, kCommandBusy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        CommandRig rig;
        board::FileServices other(rig.disk);
        ASSERT_EQ(other.LockBoard("AREAS.DAT"), 0);
        int tries = 0;
        // Asked before each try, and a few times before and after.
        rig.stops.arrives = [&] {
            if (++tries == 80) other.UnlockBoard();
            return false;
        };
        const Ran ran = rig.Run(c.args);
        EXPECT_EQ(ran.code, c.code) << ran.err;
        if (c.args.back() == "0") {
            EXPECT_LT(tries, 10) << "one try, not a wait";
        }
    }
}

// The first change that holds the board lock removes what a killed run left
// under the names of the board's temporary files in the board's directory,
// and nothing else.
TEST(CommandStops, TheNextChangeRemovesAKilledRunsTemporaryFiles) {
    const std::vector<std::string> leftovers = {"AREAS.$$$.0F3A9C21", "AREAFORG.$$$.00000000", "AREAS.BAK.$$$.ABCDEF12"};
    // No change makes these names: not one of its files.
    const std::vector<std::string> others = {"AREAS.$$$", "AREAS.$$$.0F3A9C2", "AREAS.$$$.0F3A9C21.OLD",
                                             "areas.$$$.9a8b7c6d", "NOTES.TXT", "LATER/AREAS.$$$.0F3A9C21"};
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"insert", "1", "1"}, {"undo", "--force"}, {"create", "B"}}) {
        SCOPED_TRACE(args.front());
        CommandRig rig;
        testing::DiskState state = rig.State();
        state.directories["LATER"] = 0755;
        for (const std::string& name : leftovers) state.files[name].bytes = {1, 2, 3};
        for (const std::string& name : others) state.files[name].bytes = {4, 5, 6};
        state.symlinks["AREAS.$$$.FFFFFFFF"] = "NOTES.TXT";
        rig.disk.Restart(state);

        // Only looking leaves them.
        EXPECT_EQ(rig.Run({"list"}).code, kCommandDone);
        EXPECT_EQ(rig.State().files.count(leftovers.front()), 1u);

        const Ran ran = rig.Run(args);
        EXPECT_EQ(ran.code, kCommandDone) << ran.err;
        const testing::DiskState after = rig.State();
        for (const std::string& name : leftovers) EXPECT_EQ(after.files.count(name), 0u) << name;
        for (const std::string& name : others) EXPECT_EQ(after.files.count(name), 1u) << name;
        EXPECT_EQ(after.symlinks.count("AREAS.$$$.FFFFFFFF"), 0u) << "a link is removed, never followed";
        EXPECT_EQ(after.files.at("NOTES.TXT").bytes, (std::vector<std::uint8_t>{4, 5, 6}));
    }
}

}  // namespace
}  // namespace af::cli

namespace af::cli {
namespace {

// A file that ends early is told as that, with where it ends, in place of a
// system error that never happened; create still says how many areas it
// made, once.
TEST(CommandShortFiles, AFileCutShortIsToldWhereItEnds) {
    struct Case {
        const char* file;
        std::size_t keep;       // bytes; 0: the whole file and 100 bytes more of a definition
        std::string reason;     // after the path
    } cases[] = {
        {"SOURCE.CFG", 0, "the file ends at byte # inside a definition"},
        {"SOURCE.CFG", 20, "the file ends at byte 20\n"},
        {"AREAFORG.SET", 100, "the file ends at byte 100\n"},
        {"BOARD.CFG", 3000, "the file ends at byte 3000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.keep));
        CommandRig rig;
        testing::DiskState state = rig.State();
        std::vector<std::uint8_t>& bytes = state.files.at(c.file).bytes;
        std::string reason = c.reason;
        if (c.keep == 0) {
            bytes.insert(bytes.end(), 100, 0);
            reason.replace(reason.find('#'), 1, std::to_string(bytes.size()) + ",");
        } else {
            bytes.resize(c.keep);
        }
        rig.disk.Restart(state);
        const std::size_t before = rig.Index().size();
        const Ran ran = rig.Run({"create", "A"});
        EXPECT_EQ(ran.code, kCommandNotDone);
        // The configurations are where the variables say: ".".
        const std::string dir = std::string(c.file) == "AREAFORG.SET" ? "/board/" : "/board/./";
        EXPECT_TRUE(Has(ran.err, "areaforge: Cannot read " + std::string(c.file) + ": " + dir + c.file + ": " + reason))
            << ran.err;
        EXPECT_FALSE(Has(ran.err, "No data available")) << ran.err;
        EXPECT_EQ(ran.out, std::to_string(rig.Index().size() - before) + " areas made\n");
    }
}

}  // namespace
}  // namespace af::cli
