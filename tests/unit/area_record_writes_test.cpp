#include "maint/area_record_writes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board_directory.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "maint/maint_texts.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;

// A board of `count` records, each of bytes that tell it apart from every
// other, with an index naming them in order.
Bytes AreaFileOf(std::uint16_t count) {
    Bytes bytes(count * area::kAreaRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 224);
    return bytes;
}

area::AreaRecord RecordIn(const Bytes& file, std::uint16_t record) {
    area::AreaRecord r;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>((record - 1u) * area::kAreaRecordSize),
                area::kAreaRecordSize, r.Raw().begin());
    return r;
}

// The edit of `record` in `file` that gives it a new origin.
AreaRecordEdit OriginEdit(const Bytes& file, std::uint16_t record, const std::string& origin) {
    AreaRecordEdit edit{record, RecordIn(file, record), RecordIn(file, record)};
    edit.after.SetOrigin(origin);
    return edit;
}

// The file with `edits` written into it.
Bytes WithEdits(Bytes file, const std::vector<AreaRecordEdit>& edits) {
    for (const AreaRecordEdit& edit : edits)
        std::copy(edit.after.Raw().begin(), edit.after.Raw().end(),
                  file.begin() + static_cast<std::ptrdiff_t>((edit.record - 1u) * area::kAreaRecordSize));
    return file;
}

// A fatal error of the next run, as an exception the test can tell from a
// finished look.
struct NextRunFatal final : files::FatalTeller {
    void TellFatal(std::string_view shown) override { told = std::string(shown); }
    std::string told;
};

// The next run on what the disk holds: the first change's Begin, which
// finishes or drops a journal left behind. Its notices, or the fatal error
// that ended it.
std::vector<std::string> NextRunLooks(platform::FileSystem& disk) {
    board::FileServices fs(disk);
    NextRunFatal teller;
    files::FileConventions files(teller, fs);
    files::BoardChange change(files);
    std::vector<std::string> told;
    try {
        if (!change.Begin()) told.push_back("refused");
        for (const files::Notice& notice : change.Recovered()) told.push_back(notice.text);
    } catch (const files::FatalExit&) {
        told.push_back("fatal: " + teller.told);
    }
    return told;
}

// What a next run must find: every record edited wholly as before or
// wholly as after, all of them alike, every other byte of AREAS.DAT and
// AREAS.IDX as they were, and no journal left.
void ExpectWholeChangeOrNone(const Bytes& areaFile, const Bytes& index, const std::vector<AreaRecordEdit>& edits,
                             const Bytes& nowAreaFile, const Bytes& nowIndex, bool journalLeft) {
    const Bytes after = WithEdits(areaFile, edits);
    EXPECT_TRUE(nowAreaFile == areaFile || nowAreaFile == after)
        << (nowAreaFile.size() == areaFile.size() ? "a record mixed, or some records changed and others not"
                                                  : "AREAS.DAT changed its size");
    EXPECT_EQ(nowIndex, index);
    EXPECT_FALSE(journalLeft);
}

class AreaRecordWritesTest : public testing::SimulatedMaintTest {
protected:
    void SetUp() override {
        testing::SimulatedMaintTest::SetUp();
        board = AreaFileOf(40);
        WriteBoardFile("AREAS.DAT", board);
        WriteIndex("AREAS.IDX", {1, 2, 3});
    }
    Bytes board;
};

TEST_F(AreaRecordWritesTest, WritesEachRecordInPlaceAndNothingElse) {
    // Record 19 straddles the first page boundary of the file.
    const std::vector<AreaRecordEdit> edits{OriginEdit(board, 19, "Nowhere Point"), OriginEdit(board, 2, "Far Shore")};
    const files::Outcome outcome = WriteAreaRecords(files, edits);
    EXPECT_TRUE(outcome.Done());
    EXPECT_TRUE(outcome.notices.empty());
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), WithEdits(board, edits));
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST_F(AreaRecordWritesTest, RefusalsWriteNothing) {
    const area::AreaRecord other = OriginEdit(board, 5, "Elsewhere").after;
    struct Case {
        const char* what;
        std::vector<AreaRecordEdit> edits;
        files::Ending ending;
        std::string notice;
    } cases[] = {
        {"a record changed behind the edit",
         {OriginEdit(board, 3, "A"), {5, other, OriginEdit(board, 5, "B").after}},
         files::Ending::kRefused,
         "AREAS.DAT record 5 was changed by another copy; nothing was done."},
        {"a record past the end", {OriginEdit(board, 3, "A"), {41, other, RecordIn(board, 5)}}, files::Ending::kOutOfRange,
         "AREAS.DAT has no record 41; nothing was done."},
        {"record 0", {{0, other, OriginEdit(board, 5, "B").after}}, files::Ending::kOutOfRange,
         "AREAS.DAT has no record 0; nothing was done."},
        {"a record twice", {OriginEdit(board, 3, "A"), OriginEdit(board, 3, "B")}, files::Ending::kOutOfRange,
         "AREAS.DAT record 3 is named twice; nothing was done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const files::Outcome outcome = WriteAreaRecords(files, c.edits);
        EXPECT_EQ(outcome.ending, c.ending);
        ASSERT_EQ(outcome.notices.size(), 1u);
        EXPECT_EQ(outcome.notices[0].text, c.notice);
        EXPECT_TRUE(outcome.notices[0].beep);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), board);
    }
}

TEST_F(AreaRecordWritesTest, AnEditThatChangesNothingWritesNothing) {
    faults.logging = true;
    const std::vector<AreaRecordEdit> edits{{4, RecordIn(board, 4), RecordIn(board, 4)}};
    EXPECT_TRUE(WriteAreaRecords(files, edits).Done());
    EXPECT_TRUE(faults.log.empty());
}

// The edits of the protocol tests: a run of three records, one that straddles
// the file's first page boundary, and the last record of the file.
std::vector<AreaRecordEdit> ProtocolEdits(const Bytes& board) {
    return {OriginEdit(board, 2, "Quiet Harbour"), OriginEdit(board, 3, "Quiet Harbour"),
            OriginEdit(board, 4, "Quiet Harbour"), OriginEdit(board, 19, "Long Valley"),
            OriginEdit(board, 40, "Last Stop")};
}

// Every record of the file: a journal of several pages, and writes over
// every page of AREAS.DAT.
std::vector<AreaRecordEdit> EveryRecordEdited(const Bytes& board) {
    std::vector<AreaRecordEdit> edits;
    for (std::uint16_t r = 1; r <= board.size() / area::kAreaRecordSize; ++r)
        edits.push_back(OriginEdit(board, r, "Everywhere " + std::to_string(r)));
    return edits;
}

// At every file operation of the write, every state a power cut could leave
// the disk in: once a next run has looked, the change is whole or absent.
TEST_F(AreaRecordWritesTest, EveryPowerCutStateIsTheOldBoardOrTheNewOne) {
    const Bytes index = disk.ReadFile("AREAS.IDX");
    const testing::DiskState start = disk.CurrentState();
    for (const std::vector<AreaRecordEdit>& edits : {ProtocolEdits(board), EveryRecordEdited(board)}) {
        SCOPED_TRACE(std::to_string(edits.size()) + " records");
        disk.Restart(start);
        long states = 0, finished = 0, dropped = 0;
        faults.shouldFail = [&](const testing::FileOperation&) {
            for (const testing::CrashModel model :
                 {testing::CrashModel::kOrdered, testing::CrashModel::kReordering, testing::CrashModel::kWriteback}) {
                EXPECT_TRUE(disk.CrashStatesComplete(model));
                for (const testing::DiskState& state : disk.CrashStates(model)) {
                    ++states;
                    testing::SimulatedFileSystem next(state);
                    for (const std::string& text : NextRunLooks(next)) {
                        EXPECT_EQ(text.find("fatal"), std::string::npos) << text;
                        if (text.rfind("A stopped change", 0) == 0) ++finished;
                        if (text.rfind("A change of AREAS.DAT stopped", 0) == 0) ++dropped;
                    }
                    ExpectWholeChangeOrNone(board, index, edits, next.ReadFile("AREAS.DAT"),
                                            next.ReadFile("AREAS.IDX"), next.Exists(files::RecordJournalName()));
                    if (HasFailure()) return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(WriteAreaRecords(files, edits).Done());
        faults.shouldFail = nullptr;
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), WithEdits(board, edits));
        EXPECT_FALSE(disk.Exists(files::RecordJournalName()));
        // Both ends of the journal's life were met: torn, and whole with the
        // records half written.
        EXPECT_GT(finished, 0);
        EXPECT_GT(dropped, 0);
        std::printf("[ power cuts ] %zu records: %ld states, %ld finished, %ld dropped\n", edits.size(), states,
                    finished, dropped);
        if (HasFailure()) return;
    }
}

// The N-th file operation fails, once or for good, for every N: the write
// is refused or fatal or done, and once a next run has looked the change
// is whole or absent.
TEST_F(AreaRecordWritesTest, EveryFailureAtEveryCallLeavesTheOldBoardOrTheNewOne) {
    const std::vector<AreaRecordEdit> edits = ProtocolEdits(board);
    const Bytes index = disk.ReadFile("AREAS.IDX");
    const testing::DiskState start = disk.CurrentState();
    faults.logging = true;
    ASSERT_TRUE(WriteAreaRecords(files, edits).Done());
    const long operations = static_cast<long>(faults.log.size());
    for (long at = 1; at <= operations; ++at)
        for (const bool forGood : {false, true})
            for (const testing::Fault fault : {testing::Fault{EIO, false}, testing::Fault{ENOSPC, true}}) {
                SCOPED_TRACE("operation " + std::to_string(at) + " (" +
                             testing::OpName(faults.log[static_cast<std::size_t>(at - 1)].op) + ") fails" +
                             (forGood ? " for good" : " once") + (fault.partial ? ", half done" : ""));
                disk.Restart(start);
                const std::vector<testing::FileOperation> log = faults.log;
                faults.Disarm();
                faults.logging = true;
                faults.fault = fault;
                faults.FailAt(at, forGood);
                bool fatal = false;
                files::Outcome outcome;
                board::FileServices services(faults);
                services.SetBoardLockPatience(std::chrono::milliseconds(0));
                NextRunFatal teller;
                files::FileConventions conventions(teller, services);
                try {
                    outcome = WriteAreaRecords(conventions, edits);
                } catch (const files::FatalExit&) {
                    fatal = true;
                }
                faults.Disarm();
                // Nothing is said to be done that is not on disk.
                if (!fatal && outcome.Done()) {
                    EXPECT_TRUE(disk.ReadFile("AREAS.DAT") == WithEdits(board, edits));
                }
                if (!fatal && !outcome.Done()) {
                    EXPECT_FALSE(outcome.notices.empty());
                    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), board);
                }
                testing::SimulatedFileSystem next(disk.CurrentState());
                const std::vector<std::string> told = NextRunLooks(next);
                for (const std::string& text : told) EXPECT_EQ(text.find("fatal"), std::string::npos) << text;
                ExpectWholeChangeOrNone(board, index, edits, next.ReadFile("AREAS.DAT"), next.ReadFile("AREAS.IDX"),
                                        next.Exists(files::RecordJournalName()));
                faults.log = log;
                if (HasFailure()) return;
            }
}

// Where the directory takes no new file, no journal can be made: the edit is
// refused with the cause, and nothing is written.
TEST_F(AreaRecordWritesTest, NoJournalNoWrite) {
    const std::vector<AreaRecordEdit> edits = ProtocolEdits(board);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int error;
    } cases[] = {
        {"a directory that takes no new name", [&] { disk.SetDirectoryMode(".", 0555); }, EACCES},
        {"a full disk", [&] { faults.denies = [](const testing::FileOperation& o) {
             return o.op == testing::FileOp::kCreate ? ENOSPC : 0; }; }, ENOSPC},
        {"a read-only disk", [&] { faults.denies = [](const testing::FileOperation& o) {
             return o.op == testing::FileOp::kCreate ? EROFS : 0; }; }, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const std::size_t causes = files.Causes().All().size();
        const files::Outcome outcome = WriteAreaRecords(files, edits);
        disk.SetDirectoryMode(".", 0755);
        faults.denies = nullptr;
        EXPECT_EQ(outcome.ending, files::Ending::kRefused);
        ASSERT_EQ(outcome.notices.size(), 1u);
        EXPECT_EQ(outcome.notices[0].text, "No journal can be made beside AREAS.DAT; nothing was done.");
        ASSERT_EQ(files.Causes().All().size(), causes + 1);
        EXPECT_EQ(files.Causes().All().back().error, c.error);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), board);
        EXPECT_FALSE(disk.Exists(files::RecordJournalName()));
    }
}

// A journal the next change finds: whole, it is finished, a record changed
// since by another program is left as it stands; torn, it is dropped.
TEST_F(AreaRecordWritesTest, TheNextChangeFinishesOrDropsAJournal) {
    const std::vector<AreaRecordEdit> edits{OriginEdit(board, 2, "Quiet Harbour"), OriginEdit(board, 19, "Long Valley")};
    std::vector<files::JournalRecord> records;
    for (const AreaRecordEdit& e : edits)
        records.push_back({e.record, {e.before.Raw().begin(), e.before.Raw().end()},
                           {e.after.Raw().begin(), e.after.Raw().end()}});
    const Bytes whole = files::JournalBytes(area::kAreaRecordSize, records);
    Bytes torn = whole;
    torn[300] ^= 1;
    Bytes changedSince = board;
    changedSince[18 * 224 + 100] ^= 0x5A;  // record 19, by another program since
    struct Case {
        const char* what;
        Bytes journal;
        Bytes areaFile;
        Bytes expected;
        std::vector<std::string> told;
    } cases[] = {
        {"whole, before any record", whole, board, WithEdits(board, edits),
         {"A stopped change of AREAS.DAT was finished; records written: 2."}},
        {"whole, one record written", whole, WithEdits(board, {edits[0]}), WithEdits(board, edits),
         {"A stopped change of AREAS.DAT was finished; records written: 2."}},
        {"whole, a record changed since", whole, changedSince, WithEdits(changedSince, {edits[0]}),
         {"A stopped change of AREAS.DAT was finished; records written: 1.",
          "AREAS.DAT record 19 changed since a stopped change; left as it is."}},
        {"torn", torn, board, board, {"A change of AREAS.DAT stopped before it began was dropped."}},
        {"cut short", Bytes(whole.begin(), whole.begin() + 200), board, board,
         {"A change of AREAS.DAT stopped before it began was dropped."}},
        {"empty", {}, board, board, {"A change of AREAS.DAT stopped before it began was dropped."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", c.areaFile);
        WriteBoardFile(files::RecordJournalName(), c.journal);
        EXPECT_EQ(NextRunLooks(disk), c.told);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), c.expected);
        EXPECT_FALSE(disk.Exists(files::RecordJournalName()));
    }
}

// A journal is finished only when it is the program's own or that of the
// owner of AREAS.DAT: one that another user planted in a shared directory
// is left where it is and AREAS.DAT is not touched.
TEST_F(AreaRecordWritesTest, AJournalOfAnotherUserIsLeftAlone) {
    const AreaRecordEdit edit = OriginEdit(board, 3, "Planted Origin");
    const Bytes journal = files::JournalBytes(
        area::kAreaRecordSize,
        {{edit.record, {edit.before.Raw().begin(), edit.before.Raw().end()}, {edit.after.Raw().begin(), edit.after.Raw().end()}}});
    const auto ownedBy = [&](const std::string& name, std::uint32_t owner) {
        platform::FileHandle h = platform::kNoFile;
        ASSERT_EQ(disk.Open(name, platform::OpenAccess::kReadWrite, false, h), 0);
        ASSERT_EQ(disk.SetOwner(h, owner, owner), 0);
        ASSERT_EQ(disk.Flush(h), 0);
        ASSERT_EQ(disk.Close(h), 0);
    };
    struct Case {
        const char* what;
        std::uint32_t journalOwner, areaFileOwner;
        bool finished;
    } cases[] = {
        {"the program's own", 0, 0, true},
        {"the owner of AREAS.DAT's", 1000, 1000, true},
        {"another user's", 1000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", board);
        WriteBoardFile(files::RecordJournalName(), journal);
        ownedBy("AREAS.DAT", c.areaFileOwner);
        ownedBy(files::RecordJournalName(), c.journalOwner);
        const std::vector<std::string> told = NextRunLooks(disk);
        if (c.finished) {
            EXPECT_EQ(told, std::vector<std::string>{"A stopped change of AREAS.DAT was finished; records written: 1."});
            EXPECT_EQ(disk.ReadFile("AREAS.DAT"), WithEdits(board, {edit}));
            EXPECT_FALSE(disk.Exists(files::RecordJournalName()));
        } else {
            EXPECT_EQ(told, std::vector<std::string>{"AREAFORG.JNL is another user's; it was left as it is."});
            EXPECT_EQ(disk.ReadFile("AREAS.DAT"), board);
            EXPECT_EQ(disk.ReadFile(files::RecordJournalName()), journal);
        }
    }
}

// The journal's checksum is CRC-32: the check value of its definition, and
// any one byte changed anywhere makes a journal torn.
TEST(RecordJournal, ChecksumCatchesEveryChangedByte) {
    const Bytes nine = testing::BytesOf("123456789");
    const std::vector<files::JournalRecord> one{{7, nine, Bytes(9, 0x5A)}};
    const Bytes whole = files::JournalBytes(9, one);
    ASSERT_EQ(files::ParseJournal(whole, 9), one);
    // 12 header bytes, the record's number and its 18 bytes, then the CRC of
    // all of them, as the bit-by-bit definition computes it.
    EXPECT_EQ(whole.size(), 12u + 2 + 18 + 4);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i + 4 < whole.size(); ++i) {
        crc ^= whole[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    const std::size_t at = whole.size() - 4;
    EXPECT_EQ(whole[at] | whole[at + 1] << 8 | whole[at + 2] << 16 | std::uint32_t{whole[at + 3]} << 24, crc);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        Bytes torn = whole;
        torn[i] ^= 0x10;
        EXPECT_FALSE(files::ParseJournal(torn, 9)) << "byte " << i;
    }
    EXPECT_FALSE(files::ParseJournal(whole, 8)) << "another record size";
    EXPECT_FALSE(files::ParseJournal(Bytes(whole.begin(), whole.end() - 1), 9));
}

// A record's range held by another program (a lock of its own open file):
// the write waits a little, then is refused as busy, writing nothing.
class AreaRecordWritesOnDiskTest : public testing::MaintTest {};

TEST_F(AreaRecordWritesOnDiskTest, ARecordHeldByAnotherProgramIsBusy) {
    const Bytes areaFile = AreaFileOf(40);
    testing::WriteBytes("AREAS.DAT", areaFile);
    testing::WriteIndex("AREAS.IDX", {1, 2});
    board::FileServices other(disk);
    board::RecordFile held(other, "AREAS.DAT");
    held.OpenExisting(area::kAreaRecordSize);
    ASSERT_EQ(held.LockRecords(18, 1), 0);
    const std::vector<AreaRecordEdit> edits{OriginEdit(areaFile, 2, "A"), OriginEdit(areaFile, 19, "B")};
    const files::Outcome outcome = WriteAreaRecords(files, edits, std::chrono::milliseconds(100));
    EXPECT_EQ(outcome.ending, files::Ending::kBusy);
    ASSERT_EQ(outcome.notices.size(), 1u);
    EXPECT_EQ(outcome.notices[0].text, "AREAS.DAT record 19 is held by another program; nothing was done.");
    EXPECT_EQ(testing::ReadBytes("AREAS.DAT"), areaFile);
    // Once it lets go, the same write goes through.
    held.UnlockRecords(18, 1);
    EXPECT_TRUE(WriteAreaRecords(files, edits).Done());
    EXPECT_EQ(testing::ReadBytes("AREAS.DAT"), WithEdits(areaFile, edits));
}

// The process killed just before or just after each file operation of the
// write, on the real disk: once a next run has looked, the change is whole
// or absent, and the run after that finds nothing to finish.
TEST_F(AreaRecordWritesOnDiskTest, AKillAtEveryCallLeavesTheOldBoardOrTheNewOne) {
    const Bytes areaFile = AreaFileOf(40);
    const Bytes index = testing::IndexBytes({1, 2, 3});
    const std::vector<AreaRecordEdit> edits = ProtocolEdits(areaFile);
    auto prepare = [&] {
        testing::WriteBytes("AREAS.DAT", areaFile);
        testing::WriteBytes("AREAS.IDX", index);
        std::remove(files::RecordJournalName().c_str());
    };
    prepare();
    faults.logging = true;
    ASSERT_TRUE(WriteAreaRecords(files, edits).Done());
    const long operations = static_cast<long>(faults.log.size());
    faults.Disarm();
    long kills = 0;
    for (long at = 1; at <= operations; ++at)
        for (const bool after : {false, true}) {
            SCOPED_TRACE(std::string("killed ") + (after ? "after" : "before") + " operation " + std::to_string(at));
            prepare();
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                if (after) faults.afterOp = [at](const testing::FileOperation& o) { if (o.number == at) ::raise(SIGKILL); };
                else faults.shouldFail = [at](const testing::FileOperation& o) { if (o.number == at) ::raise(SIGKILL); return false; };
                faults.operations = 0;
                WriteAreaRecords(files, edits);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
            ++kills;
            platform::PosixFileSystem next;
            for (const std::string& text : NextRunLooks(next)) EXPECT_EQ(text.find("fatal"), std::string::npos) << text;
            ExpectWholeChangeOrNone(areaFile, index, edits, testing::ReadBytes("AREAS.DAT"), testing::ReadBytes("AREAS.IDX"),
                                    testing::ReadIfThere(files::RecordJournalName()).has_value());
            EXPECT_TRUE(NextRunLooks(next).empty());
            if (HasFailure()) return;
        }
    std::printf("[ kills ] %ld kill points\n", kills);
}

}  // namespace
}  // namespace af::maint
