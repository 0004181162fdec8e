// The board check as scripts run it: where there is no board, what it says
// of damage a program or a stopped change leaves, and its JSON form, which
// says the same findings one object a line; and its repair, on every damage
// makeboard writes and every state a stopped creation leaves: what it does,
// what a dry run says it would do, and what a check and a second repair
// find after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "board/file_services.h"
#include "board_fixture.h"
#include "other_user.h"
#include "platform/posix_file_system.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Joins the records with nothing between them, as AREAS.DAT holds them: with records of 224 bytes,
// record n starts at byte (n - 1) * 224.
Bytes Records(const std::vector<Bytes>& records) {
    Bytes all;
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// Each test gets a new fixture object and so a board of its own. The board starts with its
// configuration but no area files; a test writes just those its case needs.
class CheckBoard : public ::testing::Test {
protected:
    // The arguments never name the board: the configuration is found through the environment, the
    // area files through the working directory.
    PlainRun Run(const std::vector<std::string>& args) const {
        return RunWithoutTerminal(args, board.Env(), board.WorkDir());
    }
    BoardFixture board;
};

TEST_F(CheckBoard, ADirectoryWithoutABoardIsNoWholeBoard) {
    // What stands there besides (another program's files, a backup alone)
    // makes no board.
    board.WriteWorkFile("AREAS.BAK", IndexBytes({1}));
    // Both output forms must refuse alike, with nothing on standard output. Exit status 2 sets
    // this case apart from 1, which a check gives when it has findings.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "--json"}}) {
        const PlainRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "areaforge: check: no board here: neither AREAS.DAT nor AREAS.IDX is in " + board.WorkDir() + "\n");
    }
    // Either file in any case is a board to check.
    board.WriteWorkFile("areas.idx", IndexBytes({}));
    // The index has no entries and a lower-case name, yet its presence alone turns the answer from
    // 2 to 1. The finding still uses the upper-case names, and the backup written above is not
    // mentioned.
    const PlainRun run = Run({"check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "AREAS.DAT: is missing beside AREAS.IDX\n"
              "1 finding: the board is not whole.\n");
}

// Two names of the area file that differ only by case: either may be the
// board's, so neither is read, nor repaired.
TEST_F(CheckBoard, TwoAreaFilesByCaseAreNamedAndNeitherIsRead) {
    board.WriteWorkFile("AREAS.DAT", Records({Record("One", "C:\\JAM\\ONE")}));
    // This needs a file system that tells case apart; on one that does not, this write would
    // replace the file above and the board would have a single area file.
    board.WriteWorkFile("areas.dat", Records({Record("One", "C:\\JAM\\ONE")}));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "--repair"}}) {
        const PlainRun run = Run(args);
        // The number of arguments picks the expected status: the plain check ends with 2, the
        // repair with 1. Both must name the two files on standard error.
        EXPECT_EQ(run.exitCode, args.size() == 1 ? 2 : 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Has(run.err, "AREAS.DAT") && Has(run.err, "areas.dat")) << run.err;
    }
}

TEST_F(CheckBoard, SeesWhatAStoppedChangeAndAnotherProgramLeft) {
    Bytes dat = Records({Record("One", "C:\\JAM\\ONE"), Record("Blank", ""), Record("Three", "C:\\JAM\\THREE")});
    // Two records of 224 bytes come before it, so this is byte 452, where the third record keeps
    // its name length. The name has the 40 bytes after that, which makes 41 the smallest length
    // that is wrong.
    dat[2 * 224 + 4] = 41;  // the name of record 3 one past its room
    board.WriteWorkFile("AREAS.DAT", dat);
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3}));
    // Of the three leftovers only this one is expected in the output: it is a plain file whose
    // name ends in eight hexadecimal digits. LEFTOVER has eight characters too, but not all are
    // such digits, and AREAFORG.$$$.00000000 has a fitting name but is a directory.
    board.WriteWorkFile("AREAS.$$$.0F3A9C21", IndexBytes({1}));
    board.WriteWorkFile("AREAS.$$$.LEFTOVER", {});  // not a name a change makes
    // Nor does a change leave a directory.
    std::filesystem::create_directory(board.WorkDir() + "/AREAFORG.$$$.00000000");
    const PlainRun run = Run({"check"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out,
              "AREAS.DAT: the area at position 2 (record 2) has an empty JAMbase path\n"
              "AREAS.DAT: record 3 gives its Name a length of 41, past its capacity of 40\n"
              "AREAS.$$$.0F3A9C21: is a temporary file that a stopped change left behind\n"
              "3 findings: the board is not whole.\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckBoard, JsonSaysEachFindingOnALineOfItsOwnAndNothingElse) {
    // The first two paths differ only in case and must count as the same. Their quotation marks
    // are there to make the JSON output escape something besides the backslash.
    board.WriteWorkFile("AREAS.DAT", Records({Record("One", "C:\\JAM\\\"ONE\""), Record("Two", "c:\\jam\\\"one\""),
                                              Record("Three", "D:\\")}));
    // One index brings out four findings. Position 4 names record 9 of 3, record 3 has no
    // position, record 2 stands at positions 2 and 3, and records 1 and 2 share a path. That last
    // finding lists positions 1 and 2 only: position 3 repeats record 2 and is not listed again.
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 2, 9}));
    const PlainRun run = Run({"check", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // Unlike the text form, there is no closing line with a count. The path is escaped once for
    // JSON and once more for this literal, so a single backslash of the path stands as four here.
    EXPECT_EQ(run.out,
              "{\"kind\": \"past_end\", \"file\": \"AREAS.IDX\", \"positions\": [4], \"records\": [9], \"text\": "
              "\"AREAS.IDX: position 4 names record 9, past the last record of AREAS.DAT (3)\"}\n"
              "{\"kind\": \"unnamed_records\", \"file\": \"AREAS.DAT\", \"positions\": [], \"records\": [3], \"text\": "
              "\"AREAS.DAT: record 3 is named by no position of AREAS.IDX\"}\n"
              "{\"kind\": \"named_twice\", \"file\": \"AREAS.DAT\", \"positions\": [2, 3], \"records\": [2], \"text\": "
              "\"AREAS.DAT: record 2 is named by more than one position: 2, 3\"}\n"
              "{\"kind\": \"shared_path\", \"file\": \"AREAS.IDX\", \"positions\": [1, 2], \"records\": [1, 2], "
              "\"text\": "
              "\"AREAS.IDX: the areas at positions 1, 2 have the same JAMbase path: C:\\\\JAM\\\\\\\"ONE\\\"\"}\n");
    EXPECT_EQ(run.err, "");

    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 3}));
    board.WriteWorkFile("AREAS.DAT", Records({Record("One", "C:\\JAM\\ONE"), Record("Two", "C:\\JAM\\TWO"),
                                              Record("Three", "D:\\")}));
    // The index 1, 3 leaves record 2 without a position, so this run still has a finding and ends
    // with 1.
    const PlainRun whole = Run({"check", "--json"});
    EXPECT_EQ(whole.exitCode, 1);
    // Now each of the three records is named once. They need not stand in the order of their
    // numbers for the board to be whole.
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 3, 2}));
    const PlainRun none = Run({"check", "--json"});
    EXPECT_EQ(none.exitCode, 0) << none.out;
    EXPECT_EQ(none.out, "") << "a whole board: nothing on standard output, the exit status says it";
}

// A name from the disk in the JSON text: bytes of the board's character set
// come out as UTF-8, a control byte escaped.
TEST_F(CheckBoard, JsonTextsAreUtf8) {
    // In code page 437 byte 84h is the letter U+00E4 and 01h the glyph U+263A, so the output must
    // hold C3 A4 and then E2 98 BA. The same record is written twice because the shared path
    // finding is what quotes the path.
    Bytes one = Record("One", "C:\\JAM\\\x84\x01");
    board.WriteWorkFile("AREAS.DAT", Records({one, one}));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2}));
    const PlainRun run = Run({"check", "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.out, "same JAMbase path: C:\\\\JAM\\\\\xC3\xA4\xE2\x98\xBA\"}\n")) << run.out;
}

// Another copy's change is never read half made: the check waits for the
// board lock, and says it is busy when the wait is out.
TEST_F(CheckBoard, WaitsForAnotherCopysChange) {
    board.WriteWorkFile("AREAS.DAT", Records({Record("One", "C:\\JAM\\ONE")}));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1}));
    const std::string carrier = board.WorkDir() + "/AREAS.DAT";
    platform::PosixFileSystem disk;
    board::FileServices changing(disk);
    // The test process itself plays the other copy and holds the lock while the program runs as a
    // process of its own. If the lock were not taken, the runs below would show nothing, hence the
    // ASSERT.
    ASSERT_EQ(changing.LockBoard(carrier), 0);
    const PlainRun busy = Run({"check"});
    // Status 75 keeps a busy board apart from one with findings (1) and from no board (2), so a
    // script can tell that trying again may help.
    EXPECT_EQ(busy.exitCode, 75);
    EXPECT_EQ(busy.out, "");
    EXPECT_TRUE(Has(busy.err, "areaforge: Another copy is changing the board's files")) << busy.err;
    EXPECT_TRUE(Has(busy.err, "Cannot lock the board: " + carrier + ": the board lock is held by a process of user"))
        << busy.err;

    // Let go while the check waits: it reads the board as the change left it.
    std::thread letGo([&] {
        // Run blocks until the program has ended, so the lock has to be released from a second
        // thread. The delay gives the check time to start and meet the lock; it must stay shorter
        // than the time the check is ready to wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        changing.UnlockBoard();
    });
    const PlainRun waited = Run({"check"});
    // The join comes before the lock object is used again, so that two threads never work on it at
    // once. It is also needed because destroying a thread that was not joined ends the test
    // program.
    letGo.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.err;
    EXPECT_EQ(waited.out, "The board is whole.\n");

    // Another reader keeps no check out.
    ASSERT_EQ(changing.LockBoardForReading(carrier), 0);
    // A plain check gets along with a lock for reading, while a repair is turned away by the same
    // lock, as BoardRepairRefusals shows.
    EXPECT_EQ(Run({"check"}).exitCode, 0);
    changing.UnlockBoard();
}

// --- repair --------------------------------------------------------------

// Every file of the working directory, with its bytes.
std::map<std::string, Bytes> AllFiles(const std::string& dir) {
    // Keyed by file name, so comparing two of these maps shows a file that was added, removed or
    // renamed as well as one whose bytes changed. Times and permissions are not compared.
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A stopped creation of areas 18 to 20: their records written, their room
// at the end of the index taken but not yet written, its temporary file left.
void CreationStoppedBeforeItsEntries(const BoardFixture& b) {
    // Position 4 is empty and positions 5 to 18 name records 4 to 17, which leaves the three zeros
    // at positions 19 to 21 as the room for records 18 to 20. The repair is expected to fill those
    // and to leave position 4 empty.
    b.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 0, 0}));
    b.WriteWorkFile("AREAS.$$$.0F3A9C21", IndexBytes({1}));
    b.WriteWorkFile("AREAS.$$$.notours", {});  // no name a change makes: left alone
}

// Stopped before the room was taken: the records have no room at all.
void CreationStoppedBeforeItsRoom(const BoardFixture& b) {
    // The same index without its last three zeros, so it ends at position 18. The repair must
    // lengthen it to 21 positions instead of using the empty position 4, and so ends with the same
    // message as the case above.
    b.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    b.WriteWorkFile("AREAFORG.$$$.89ABCDEF", Bytes(224, 0));
}

// AREAS.IDX lost; its backup a whole index.
void IndexLost(const BoardFixture& b) {
    // The copy has to be made before the removal, since ReadWorkFile throws when the file is gone.
    b.WriteWorkFile("AREAS.BAK", b.ReadWorkFile("AREAS.IDX"));
    std::filesystem::remove(b.WorkDir() + "/AREAS.IDX");
}

// Both the lost index and positions past the end in its backup.
void IndexLostAndItsBackupPastTheEnd(const BoardFixture& b) {
    // Position 3 names record 30 of 20, and the other 20 positions name each record once. Emptying
    // position 3 after the index is put back therefore leaves nothing else to report.
    b.WriteWorkFile("AREAS.BAK",
                    IndexBytes({1, 2, 30, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    std::filesystem::remove(b.WorkDir() + "/AREAS.IDX");
}

// An index the repair cannot prove: a backup left half-written.
void IndexLostAndItsBackupHalfWritten(const BoardFixture& b) {
    Bytes backup = b.ReadWorkFile("AREAS.IDX");
    // The index has 24 positions of 2 bytes, 48 in all; one more byte makes 49, which cannot be a
    // whole number of entries.
    backup.push_back(0);
    b.WriteWorkFile("AREAS.BAK", backup);
    std::filesystem::remove(b.WorkDir() + "/AREAS.IDX");
}

// One row of the table. makeboard first writes a board with the options in `damage`, then `state`,
// unless null, changes its files further. A single exit code serves all runs of a row: the dry run
// has to foretell the status of the repair, and a later check finds just what the repair left.
struct RepairCase {
    const char* what;
    std::vector<std::string> damage;  // makeboard's options
    void (*state)(const BoardFixture&);
    std::string repaired;  // what check --repair says
    int exitCode;
    std::string checked;  // what a check says after it (and a second repair)
};

// What a dry run says of the same board.
std::string DryRunOf(std::string text) {
    // Each pair turns a phrase of the repair's report into its dry run form, so a table row needs
    // only one text. For example, "AREAS.BAK: erased" would become "AREAS.BAK: would be erased".
    // The singular and the plural closing lines need a pair each, as neither phrase contains the
    // other.
    const std::pair<std::string, std::string> forms[] = {
        {" emptied:", " would be emptied:"},
        {" given ", " would be given "},
        {": put back", ": would be put back"},
        {": erased", ": would be erased"},
        {"The board is whole.", "The board would be whole."},
        {" finding: the board is not whole.", " finding would be left: the board would not be whole."},
        {" findings: the board is not whole.", " findings would be left: the board would not be whole."},
    };
    // The search goes on behind the text just put in, not at its start. " would be emptied:"
    // itself contains " emptied:", so searching from the same place would find it again and the
    // loop would never end.
    for (const auto& [done, dry] : forms)
        for (std::size_t at = text.find(done); at != std::string::npos; at = text.find(done, at + dry.size()))
            text.replace(at, done.size(), dry);
    return text;
}

class BoardRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(BoardRepair, MakesWhatCanBeProvenWholeAndASecondRunDoesNothing) {
    const RepairCase& c = GetParam();
    // The common base of all rows is 20 records and 24 positions; the messages in the table that
    // name record 20 as the last, or 24 positions, depend on these two numbers.
    std::vector<std::string> args = {"--area-file", "20", "--index", "24"};
    args.insert(args.end(), c.damage.begin(), c.damage.end());
    const BoardFixture board(Makeboard{args});
    // Runs only once makeboard's files are in the working directory, because some of these
    // functions start from the index it wrote.
    if (c.state) c.state(board);
    const auto run = [&](const std::vector<std::string>& a) {
        return RunWithoutTerminal(a, board.Env(), board.WorkDir());
    };
    // Taken after all the damage is done and before the program first runs, so any difference
    // later is the program's doing.
    const std::map<std::string, Bytes> before = AllFiles(board.WorkDir());

    // The dry run must come before the repair, while there is still something to foretell. It sees
    // the same files as the repair, which the comparison of the directory below makes certain.
    const PlainRun dry = run({"check", "--repair", "--dry-run"});
    EXPECT_EQ(dry.out, DryRunOf(c.repaired));
    EXPECT_EQ(dry.exitCode, c.exitCode) << dry.err;
    EXPECT_EQ(AllFiles(board.WorkDir()), before) << "a dry run changes nothing";

    const PlainRun repair = run({"check", "--repair"});
    EXPECT_EQ(repair.out, c.repaired);
    EXPECT_EQ(repair.exitCode, c.exitCode) << repair.err;
    EXPECT_EQ(repair.err, "");
    // The state that the repair leaves is kept to be compared at the end, after both the check and
    // the second repair, so that one comparison covers the two of them.
    const std::map<std::string, Bytes> repaired = AllFiles(board.WorkDir());

    const PlainRun check = run({"check"});
    EXPECT_EQ(check.out, c.checked);
    EXPECT_EQ(check.exitCode, c.exitCode);
    // Findings that the repair could not settle must come back word for word, without any line
    // about work done, and with the same status as before.
    const PlainRun again = run({"check", "--repair"});
    EXPECT_EQ(again.out, c.checked) << "a second repair finds nothing to do";
    EXPECT_EQ(again.exitCode, c.exitCode);
    EXPECT_EQ(AllFiles(board.WorkDir()), repaired);
}

// makeboard's index of 24 positions names records 1 to 20 in order, with
// positions 9, 10 and 16 empty.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardRepair,
    ::testing::Values(
        RepairCase{"a whole board", {}, nullptr, "The board is whole.\n", 0, "The board is whole.\n"},
        RepairCase{"positions past the end, kept in the backup as the index was",
                   {"--damage", "past-end"},
                   nullptr,
                   "AREAS.IDX: position 24 emptied: it named record 25, past the last record of AREAS.DAT (20)\n"
                   "The board is whole.\n",
                   0,
                   "The board is whole.\n"},
        RepairCase{"a record named twice: the record the second position named before is left unnamed",
                   {"--damage", "named-twice"},
                   nullptr,
                   "AREAS.IDX: position 2 emptied: record 1 stays at position 1\n"
                   "AREAS.DAT: record 2 is named by no position of AREAS.IDX\n"
                   "1 finding: the board is not whole.\n",
                   1,
                   "AREAS.DAT: record 2 is named by no position of AREAS.IDX\n"
                   "1 finding: the board is not whole.\n"},
        RepairCase{"a half-written index proves nothing",
                   {"--damage", "odd-index"},
                   nullptr,
                   "AREAS.IDX: has 49 bytes, not a whole number of units of 2\n1 finding: the board is not whole.\n",
                   1,
                   "AREAS.IDX: has 49 bytes, not a whole number of units of 2\n1 finding: the board is not whole.\n"},
        RepairCase{"a record cut short proves no position wrong",
                   {"--damage", "partial-record", "--damage", "past-end"},
                   nullptr,
                   "AREAS.DAT: has 4580 bytes, not a whole number of units of 224\n"
                   "AREAS.IDX: position 24 names record 25, past the last record of AREAS.DAT (20)\n"
                   "2 findings: the board is not whole.\n",
                   1,
                   "AREAS.DAT: has 4580 bytes, not a whole number of units of 224\n"
                   "AREAS.IDX: position 24 names record 25, past the last record of AREAS.DAT (20)\n"
                   "2 findings: the board is not whole.\n"},
        RepairCase{"areas made twice are the sysop's to choose between",
                   {"--damage", "same-path"},
                   nullptr,
                   "AREAS.IDX: the areas at positions 1, 2 have the same JAMbase path: C:\\JAM\\QUILL\\SYSOPCHT\n"
                   "1 finding: the board is not whole.\n",
                   1,
                   "AREAS.IDX: the areas at positions 1, 2 have the same JAMbase path: C:\\JAM\\QUILL\\SYSOPCHT\n"
                   "1 finding: the board is not whole.\n"},
        RepairCase{"a short Global record is not guessed at",
                   {"--damage", "short-settings"},
                   nullptr,
                   "AREAFORG.SET: has 100 bytes; the Global record it holds has 224\n"
                   "1 finding: the board is not whole.\n",
                   1,
                   "AREAFORG.SET: has 100 bytes; the Global record it holds has 224\n"
                   "1 finding: the board is not whole.\n"},
        RepairCase{"a creation stopped before its entries",
                   {},
                   CreationStoppedBeforeItsEntries,
                   "AREAS.IDX: records 18 to 20 of AREAS.DAT given positions 19 to 21\n"
                   "AREAS.$$$.0F3A9C21: erased\n"
                   "The board is whole.\n",
                   0,
                   "The board is whole.\n"},
        RepairCase{"a creation stopped before its room",
                   {},
                   CreationStoppedBeforeItsRoom,
                   "AREAS.IDX: records 18 to 20 of AREAS.DAT given positions 19 to 21\n"
                   "AREAFORG.$$$.89ABCDEF: erased\n"
                   "The board is whole.\n",
                   0,
                   "The board is whole.\n"},
        RepairCase{"a lost index put back from its backup",
                   {},
                   IndexLost,
                   "AREAS.IDX: put back from AREAS.BAK, with 24 positions\nThe board is whole.\n",
                   0,
                   "The board is whole.\n"},
        RepairCase{"a lost index put back, and its positions past the end emptied",
                   {},
                   IndexLostAndItsBackupPastTheEnd,
                   "AREAS.IDX: put back from AREAS.BAK, with 21 positions\n"
                   "AREAS.IDX: position 3 emptied: it named record 30, past the last record of AREAS.DAT (20)\n"
                   "The board is whole.\n",
                   0,
                   "The board is whole.\n"},
        RepairCase{"a lost index whose backup was left half-written",
                   {},
                   IndexLostAndItsBackupHalfWritten,
                   "AREAS.IDX: is missing beside AREAS.DAT\n"
                   "AREAS.BAK: has 49 bytes, not a whole number of units of 2\n"
                   "2 findings: the board is not whole.\n",
                   1,
                   "AREAS.IDX: is missing beside AREAS.DAT\n"
                   "AREAS.BAK: has 49 bytes, not a whole number of units of 2\n"
                   "2 findings: the board is not whole.\n"}));

TEST(BoardRepairRefusals, SaysWhyWhenItCannotRunAndChangesNothing) {
    // A fixture made without arguments has its configuration but no area files, which is all this
    // refusal needs.
    const BoardFixture empty;
    const PlainRun noBoard = RunWithoutTerminal({"check", "--repair"}, empty.Env(), empty.WorkDir());
    EXPECT_EQ(noBoard.exitCode, 2);
    EXPECT_TRUE(Has(noBoard.err, "no board here: neither AREAS.DAT nor AREAS.IDX is in " + empty.WorkDir())) << noBoard.err;

    // The damage is one a repair can mend, as the table above shows. Files that stay unchanged
    // here therefore mean that the repair was refused, not that it had nothing to do.
    const BoardFixture board(Makeboard{{"--area-file", "20", "--index", "24", "--damage", "past-end"}});
    platform::PosixFileSystem disk;
    board::FileServices changing(disk);
    ASSERT_EQ(changing.LockBoardForReading(board.WorkDir() + "/AREAS.DAT"), 0);
    const auto before = AllFiles(board.WorkDir());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "--repair"},
                                                 std::vector<std::string>{"check", "--repair", "--dry-run"}}) {
        const PlainRun busy = RunWithoutTerminal(args, board.Env(), board.WorkDir());
        // The dry run needs the same lock as the repair it foretells, so it is refused with the
        // same status and prints nothing.
        EXPECT_EQ(busy.exitCode, 75) << "a reader keeps a repair out, its dry run too";
        EXPECT_EQ(busy.out, "");
        EXPECT_TRUE(Has(busy.err, "Another copy is changing the board's files")) << busy.err;
    }
    changing.UnlockBoard();
    EXPECT_EQ(AllFiles(board.WorkDir()), before);

    // The lock is released by now, so what refuses these runs is the combination of options. Both
    // are turned down with status 2, and the comparison at the end shows that no file was touched.
    for (const auto& [args, refusal] :
         {std::pair<std::vector<std::string>, std::string>{{"check", "--repair", "--json"},
                                                           "check: --json does not go with --repair"},
          std::pair<std::vector<std::string>, std::string>{{"check", "--dry-run"},
                                                           "check: --dry-run goes with --repair only"}}) {
        const PlainRun run = RunWithoutTerminal(args, board.Env(), board.WorkDir());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Has(run.err, refusal)) << run.err;
    }
    EXPECT_EQ(AllFiles(board.WorkDir()), before);
}

// A user who may only read the board checks it (the lock for reading needs
// no more), and its repair and the dry run of it are refused alike.
TEST(BoardRepairRefusals, AUserWhoMayOnlyReadTheBoardChecksItButRepairsNothing) {
    const BoardFixture board(Makeboard{{"--area-file", "20", "--index", "24", "--damage", "past-end"}});
    const std::string parent = std::filesystem::path(board.WorkDir()).parent_path().string();
    // The other user has to pass through the root and list the working directory. Mode 0755 allows
    // both but gives that user no right to create, rename or delete files there.
    for (const std::string& dir : {parent, board.WorkDir()}) ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::string program = parent + "/areaforge";
    // The program is copied into the opened root because the place it was built in may be closed
    // to the other user.
    std::filesystem::copy_file(ProgramBinary(), program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    // With mode 0444 the other user can read both files, which is enough for the check, but cannot
    // open them for writing, which is the reason the repair is expected to give.
    for (const char* name : {"AREAS.DAT", "AREAS.IDX"})
        ASSERT_EQ(::chmod((board.WorkDir() + "/" + name).c_str(), 0444), 0);
    const auto before = AllFiles(board.WorkDir());
    // The checks inside return a text instead of using EXPECT, and the first one that fails ends
    // the function. An empty string means that all of them held; otherwise the text carries the
    // exit status and both outputs.
    const std::string failed = testing::InAnotherUsersProcess([&]() -> std::string {
        // Passes the path of the copied program, unlike the other tests, which leave the choice of
        // the binary to RunWithoutTerminal.
        const auto run = [&](const std::vector<std::string>& args) {
            return RunWithoutTerminal(program, args, board.Env(), board.WorkDir());
        };
        const PlainRun check = run({"check"});
        // Status 1 is the good outcome here: the check could read the board and reports the damage
        // makeboard put in, position 24 naming record 25 of 20.
        if (check.exitCode != 1 || !Has(check.out, "position 24 names record 25"))
            return "check: exit " + std::to_string(check.exitCode) + "\n" + check.out + check.err;
        const std::string reason = "Cannot open AREAS.DAT: " + board.WorkDir() + "/AREAS.DAT: Permission denied";
        for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "--repair", "--dry-run"},
                                                     std::vector<std::string>{"check", "--repair"}}) {
            const PlainRun repair = run(args);
            // The refusal must leave standard output empty and give its reason on standard error.
            // Status 1 also keeps it apart from a board that is only busy, which ends with 75.
            if (repair.exitCode != 1 || !repair.out.empty() || !Has(repair.err, reason))
                return args.back() + ": exit " + std::to_string(repair.exitCode) + "\n" + repair.out + repair.err;
        }
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(AllFiles(board.WorkDir()), before);
}

}  // namespace
}  // namespace af::e2e
