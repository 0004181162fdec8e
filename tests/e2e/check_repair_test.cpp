// The board check as scripts run it: where there is no board, what it says
// of damage a program or a stopped change leaves, and its JSON form, which
// says the same findings one object a line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "board/file_services.h"
#include "board_fixture.h"
#include "platform/posix_file_system.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 224-byte record with the given name and path (length-prefixed strings).
Bytes Record(const std::string& name, const std::string& path) {
    Bytes r(224, 0);
    r[4] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), r.begin() + 5);
    r[145] = static_cast<std::uint8_t>(path.size());
    std::copy(path.begin(), path.end(), r.begin() + 146);
    return r;
}

Bytes Records(const std::vector<Bytes>& records) {
    Bytes all;
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

class CheckBoard : public ::testing::Test {
protected:
    PlainRun Run(const std::vector<std::string>& args) const {
        return RunWithoutTerminal(args, board.Env(), board.WorkDir());
    }
    BoardFixture board;
};

TEST_F(CheckBoard, ADirectoryWithoutABoardIsNoWholeBoard) {
    // What stands there besides (another program's files, a backup alone)
    // makes no board.
    board.WriteWorkFile("AREAS.BAK", IndexBytes({1}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "--json"}}) {
        const PlainRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "areaforge: no board here: " + board.WorkDir() + " holds neither AREAS.DAT nor AREAS.IDX\n");
    }
    // Either file in any case is a board to check.
    board.WriteWorkFile("areas.idx", IndexBytes({}));
    const PlainRun run = Run({"check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "AREAS.DAT: is missing beside AREAS.IDX\n"
              "AREAS.BAK: position 1 names record 1, past the last record of AREAS.DAT (0)\n"
              "2 findings: the board is not whole.\n");
}

TEST_F(CheckBoard, SeesWhatAStoppedChangeAndAnotherProgramLeft) {
    Bytes dat = Records({Record("One", "C:\\JAM\\ONE"), Record("Blank", ""), Record("Three", "C:\\JAM\\THREE")});
    dat[2 * 224 + 4] = 41;  // the name of record 3 one past its room
    board.WriteWorkFile("AREAS.DAT", dat);
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3}));
    board.WriteWorkFile("AREAS.$$$.0F3A9C21", IndexBytes({1}));
    board.WriteWorkFile("AREAS.$$$.LEFTOVER", {});  // not a name a change makes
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
    board.WriteWorkFile("AREAS.DAT",
                        Records({Record("One", "C:\\JAM\\\"ONE\""), Record("Two", "c:\\jam\\\"one\""), Record("Three", "D:\\")}));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 2, 9}));
    const PlainRun run = Run({"check", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"kind\": \"past_end\", \"file\": \"AREAS.IDX\", \"positions\": [4], \"records\": [9], \"text\": "
              "\"AREAS.IDX: position 4 names record 9, past the last record of AREAS.DAT (3)\"}\n"
              "{\"kind\": \"unnamed_records\", \"file\": \"AREAS.DAT\", \"positions\": [], \"records\": [3], \"text\": "
              "\"AREAS.DAT: record 3 is named by no position of AREAS.IDX\"}\n"
              "{\"kind\": \"named_twice\", \"file\": \"AREAS.DAT\", \"positions\": [2, 3], \"records\": [2], \"text\": "
              "\"AREAS.DAT: record 2 is named by more than one position: 2, 3\"}\n"
              "{\"kind\": \"shared_path\", \"file\": \"AREAS.IDX\", \"positions\": [1, 2], \"records\": [1, 2], \"text\": "
              "\"AREAS.IDX: the areas at positions 1, 2 have the same JAMbase path: C:\\\\JAM\\\\\\\"ONE\\\"\"}\n");
    EXPECT_EQ(run.err, "");

    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 3}));
    board.WriteWorkFile("AREAS.DAT", Records({Record("One", "C:\\JAM\\ONE"), Record("Two", "C:\\JAM\\TWO"),
                                              Record("Three", "D:\\")}));
    const PlainRun whole = Run({"check", "--json"});
    EXPECT_EQ(whole.exitCode, 1);
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 3, 2}));
    const PlainRun none = Run({"check", "--json"});
    EXPECT_EQ(none.exitCode, 0) << none.out;
    EXPECT_EQ(none.out, "") << "a whole board: nothing on standard output, the exit status says it";
}

// A name from the disk in the JSON text: bytes of the board's character set
// come out as UTF-8, a control byte escaped.
TEST_F(CheckBoard, JsonTextsAreUtf8) {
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
    ASSERT_EQ(changing.LockBoard(carrier), 0);
    const PlainRun busy = Run({"check"});
    EXPECT_EQ(busy.exitCode, 75);
    EXPECT_EQ(busy.out, "");
    EXPECT_TRUE(Has(busy.err, "areaforge: Another copy is changing the board's files")) << busy.err;
    EXPECT_TRUE(Has(busy.err, "Cannot lock the board: " + carrier + ": the board lock is held by a process of user"))
        << busy.err;

    // Let go while the check waits: it reads the board as the change left it.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        changing.UnlockBoard();
    });
    const PlainRun waited = Run({"check"});
    letGo.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.err;
    EXPECT_EQ(waited.out, "The board is whole.\n");

    // Another reader keeps no check out.
    ASSERT_EQ(changing.LockBoardForReading(carrier), 0);
    EXPECT_EQ(Run({"check"}).exitCode, 0);
    changing.UnlockBoard();
}

}  // namespace
}  // namespace af::e2e
