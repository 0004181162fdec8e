// Every file-touching path of a whole program run, with the N-th file
// operation failing for N = 1, 2, ... until the path completes, in each way
// the platform can fail it, once or for good (a disk that has gone). After
// each run: the program said what failed, ended or went on as it must, and
// no board file is lost or damaged; the next run then works undisturbed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "board_directory.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "board_rig.h"
#include "faulty_file_system.h"
#include "files/board_change.h"
#include "files/file_conventions.h"
#include "files/record_journal.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "next_run_check.h"
#include "area/settings.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

// The ways an operation fails that make a difference to it: refused
// outright, or, for a read or write, after half of its bytes moved (a file
// that ends early, a disk that fills up).
std::vector<Fault> FaultsFor(FileOp op) {
    switch (op) {
    case FileOp::kRead: return {{EIO, false}, {EIO, true}};
    case FileOp::kWrite: return {{EIO, false}, {ENOSPC, true}};
    default: return {{EIO, false}};
    }
}

std::string FaultName(const Fault& fault) { return fault.partial ? "half done" : "refused"; }

// The failure texts the program may name a failed operation by; none where
// a failure is not reported (locks). A cut is reported when it gives back
// the room creation took in the index; the cutting of a record written
// half-way follows a failure already reported. Buffered writes reach the
// file system at whichever operation hands them on.
std::vector<std::string> FailureTexts(FileOp op) {
    switch (op) {
    // An old backup that the existence test cannot open and close again is
    // not erased, and the index cannot take its name. Where no file can be
    // made, the file to be replaced is opened in the create's stead.
    case FileOp::kOpen:
        return {files::OpenFailureText(), maint::texts::RenameFailure1(), files::CreateFailureText()};
    case FileOp::kCreate: return {files::CreateFailureText()};
    // Where no file can be made, a failure of the copy of the index into
    // the backup is a failure to give the index the backup's name.
    case FileOp::kRead: return {files::ReadFailureText(), maint::texts::RenameFailure1()};
    case FileOp::kWrite:
        return {files::WriteFailureText(), files::SeekFailureText(), files::CloseFailureText(),
                files::ReadFailureText(), maint::texts::SizeFailure(), maint::texts::RenameFailure1()};
    case FileOp::kFlush: return {files::WriteFailureText(), maint::texts::RenameFailure1()};
    case FileOp::kFlushDirectory: return {files::WriteFailureText()};
    // The status of a new file is looked at to give it the old one's mode.
    // Where no file can be made, the index's size is taken to copy it into the backup.
    case FileOp::kStatus:
        return {maint::texts::SizeFailure(), files::ReadFailureText(), files::CreateFailureText(),
                maint::texts::RenameFailure1()};
    case FileOp::kSetMode: return {files::CreateFailureText()};
    case FileOp::kClose: return {files::CloseFailureText(), maint::texts::RenameFailure1()};
    // A name that cannot be looked up: the file a replacement would go to
    // is not known, so the first step of the replacement fails.
    case FileOp::kStatusOf:
    case FileOp::kReadLink: return {files::CreateFailureText(), maint::texts::RenameFailure1()};
    case FileOp::kErase: return {maint::texts::EraseFailure()};
    // Where no file can be made, files are cut to their new length where
    // they stand: the settings file after its record, the backup before the
    // index is copied into it, the index as it is created anew.
    case FileOp::kTruncate:
        return {files::WriteFailureText(), maint::texts::RenameFailure1(), files::CreateFailureText()};
    case FileOp::kRename:
    case FileOp::kLink: return {maint::texts::RenameFailure1()};
    // The area file of a new board takes the board lock's byte as it is made.
    case FileOp::kLock: return {files::CreateFailureText()};
    default: return {};
    }
}

bool IsFatal(const std::string& box) { return box.rfind("Error: ", 0) == 0; }

// True when the box reports the failure of `op`: fatal ("Error: text ...")
// or, where the path goes on, in an error box ("Error text ..."); a file
// that the existence test could not open and close is reported as such.
bool Reports(const std::string& box, FileOp op) {
    for (const std::string& text : FailureTexts(op))
        if (box.rfind("Error: " + text + ' ', 0) == 0 || box.rfind("Error " + text + ' ', 0) == 0) return true;
    // The settings file is saved under a name of its own and renamed into place.
    if (op == FileOp::kRename && box == "Error: " + files::WriteFailureText() + ' ' + area::SettingsFileName())
        return true;
    // A board lock that could not be had: the look-up and open of the area
    // file that carries it, its lock, or the directory's lock where there is none.
    if (box == files::BoardLockFailedText())
        for (FileOp lockOp : {FileOp::kList, FileOp::kStatusOf, FileOp::kReadLink, FileOp::kOpen, FileOp::kStatus,
                              FileOp::kLock, FileOp::kLockDirectory})
            if (op == lockOp) return true;
    // A file the existence test could not open, close or look up.
    if (op == FileOp::kOpen || op == FileOp::kClose || op == FileOp::kStatusOf)
        for (const std::string& name : {maint::AreaFileName(), maint::AreaIndexName(), files::RecordJournalName()})
            if (box == maint::FileNotice(name, maint::texts::CannotOpenExisting())) return true;
    return false;
}

struct Injection {
    long at = 0;          // the operation that fails first
    bool forGood = false;  // and every one after it
    Fault fault;
};

struct Outcome {
    RunResult run;
    std::size_t waitsBeforeFailure = 0;  // keys asked for before the failure
    std::set<FileOp> failed;             // the operations made to fail
};

// A whole program on the board of the path.
struct PathProgram : WholeProgram {
    explicit PathProgram(const BoardPath& path) {
        if (path.fixedNames) faults.denies = RefusedWhereNamesAreFixed;
    }
};

Outcome RunWith(const BoardPath& path, const Injection& in) {
    PathProgram p(path);
    Outcome o;
    p.faults.fault = in.fault;
    p.faults.shouldFail = [&](const FileOperation& op) {
        const bool fail = in.at > 0 && (op.number == in.at || (in.forGood && op.number > in.at));
        if (fail && op.number == in.at) {
            o.waitsBeforeFailure = p.keys.waits.size();
            p.keys.dropScriptAt = IsTroubleBox;
        }
        if (fail) o.failed.insert(op.op);
        return fail;
    };
    o.run = p.Run(path.script);
    return o;
}

// The operations of an undisturbed run, in order (index 0 is operation 1).
std::vector<FileOp> OperationsOf(const BoardPath& path, const Script& script) {
    PathProgram p(path);
    p.faults.logging = true;
    const RunResult r = p.Run(script);
    EXPECT_TRUE(r.returned) << r.escaped;
    std::vector<FileOp> ops;
    for (const FileOperation& o : p.faults.log) ops.push_back(o.op);
    return ops;
}

struct Tally {
    long points = 0, runs = 0;
    std::map<std::string, long> byOp;
    std::set<std::string> kinds;
    std::set<std::string> failedOps;  // every operation made to fail, followers included
};

class FaultInjection : public ::testing::TestWithParam<BoardPath> {
protected:
    BoardDirectory dir;
};

TEST_P(FaultInjection, EveryFailurePointLeavesEveryFileWhole) {
    const BoardPath& path = GetParam();
    const BoardFiles before = WriteBoard(path.shape);

    // Undisturbed: what the path does, and what it leaves.
    const std::vector<FileOp> ops = OperationsOf(path, path.script);
    const BoardFiles after = BoardFiles::Read();
    before.Restore();
    PathProgram undisturbed(path);
    const RunResult baseline = undisturbed.Run(path.script);
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    ASSERT_EQ(BoardFiles::Read().files, after.files) << "the path must do the same each time";
    for (const std::string& box : baseline.Boxes()) ASSERT_FALSE(box.rfind("Error", 0) == 0) << box;
    // Start-up is a path of its own; the others fail only after it.
    before.Restore();
    const long startUpOps = path.name == "start-up" ? 0 : static_cast<long>(OperationsOf(path, {}).size());
    ASSERT_GT(static_cast<long>(ops.size()), startUpOps) << "the path touches no file";

    Tally tally;
    for (long at = startUpOps + 1; at <= static_cast<long>(ops.size()); ++at) {
        const FileOp op = ops[static_cast<std::size_t>(at - 1)];
        ++tally.points;
        ++tally.byOp[OpName(op)];
        for (const bool forGood : {false, true})
            for (const Fault& fault : FaultsFor(op)) {
                const std::string where = path.name + ": operation " + std::to_string(at) + " (" + OpName(op) +
                                          ") fails " + (forGood ? "for good" : "once") + ", " + FaultName(fault);
                SCOPED_TRACE(where);
                ++tally.runs;
                tally.kinds.insert(FaultName(fault));
                before.Restore();
                const Outcome o = RunWith(path, {at, forGood, fault});
                const RunResult& r = o.run;
                for (FileOp failed : o.failed) tally.failedOps.insert(OpName(failed));

                // The run ends on the closing screen, through RunProgram's return.
                ASSERT_TRUE(r.returned) << r.escaped;

                // The files: the old or the new state, or whole records between.
                const BoardFiles now = BoardFiles::Read();
                const DamageReport damage =
                    CheckBoard(before, after, now, path.update, {o.failed.count(FileOp::kTruncate) > 0, path.fixedNames});
                EXPECT_TRUE(damage.Whole()) << damage.Text();

                // What the operator was told.
                std::vector<std::string> boxes;
                for (std::size_t i = o.waitsBeforeFailure; i < r.waits.size(); ++i)
                    if (r.waits[i].box) boxes.push_back(r.waits[i].boxText);
                // Either the failure made no difference at all (a lock, or the
                // open of a file that is not there) or it is reported first.
                const bool unnoticed = r.Boxes() == baseline.Boxes() && now.files == after.files;
                if (!unnoticed) {
                    ASSERT_FALSE(boxes.empty()) << "the failure was not reported";
                    bool reported = false;
                    for (FileOp failed : o.failed) reported = reported || Reports(boxes.front(), failed);
                    EXPECT_TRUE(reported) << "reported as: " << boxes.front();
                }
                // A fatal error ends the run after its box; anything else goes on.
                for (std::size_t i = o.waitsBeforeFailure; i < r.waits.size(); ++i)
                    if (r.waits[i].box && IsFatal(r.waits[i].boxText)) {
                        EXPECT_EQ(i + 1, r.waits.size()) << "the run went on after " << r.waits[i].boxText;
                    }
                const bool fatal = !boxes.empty() && IsFatal(boxes.back());
                // After a fatal error the closing screen makes no claim about the board.
                EXPECT_EQ(r.screen, fatal ? ClosingScreen(frame::RunEnd::kFatalError) : baseline.screen)
                    << "not the closing screen";
                if (!fatal) {
                    EXPECT_EQ(r.savedDepth, 0u) << "a saved screen was left open";
                }

                ExpectNextRunUndisturbed(path.script, before, now, after, baseline);
                if (::testing::Test::HasFailure()) return;
            }
    }
    std::string byOp;
    for (const auto& [name, n] : tally.byOp) byOp += ' ' + name + '=' + std::to_string(n);
    std::string kinds;
    for (const auto& k : tally.kinds) kinds += (kinds.empty() ? "" : ", ") + k;
    std::string failedOps;
    for (const auto& op : tally.failedOps) failedOps += (failedOps.empty() ? "" : " ") + op;
    std::printf("[ faults   ] %s: %ld failure points (%s), %ld runs; kinds: %s; once and for good; "
                "operations failed: %s\n",
                path.name.c_str(), tally.points, byOp.substr(1).c_str(), tally.runs, kinds.c_str(), failedOps.c_str());
}

// Every path, and those that replace files once more where the board's
// directory takes no new file and they write the files where they stand.
std::vector<BoardPath> FaultPaths() {
    std::vector<BoardPath> paths = FileTouchingPaths();
    const std::vector<BoardPath> inPlace = InPlacePaths();
    paths.insert(paths.end(), inPlace.begin(), inPlace.end());
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultInjection, ::testing::ValuesIn(FaultPaths()),
                         [](const ::testing::TestParamInfo<BoardPath>& param) { return TestNameOf(param.param.name); });

}  // namespace
}  // namespace af::testing
