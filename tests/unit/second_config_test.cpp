/*
 * Runs ReadSecondConfig against a BOARD.CFG prepared by each test and checks the block it keeps,
 * the message it ends with and the file operations it makes. The fixture points AREAFORGE_BOARD at
 * the test's directory, and Read turns a fatal end into its message, so an empty optional means
 * success. The block lands in program.startup, which outlives a call, so a test that reads
 * repeatedly has to allow for what the last read left there. Size is judged before version, and a
 * refused lock stops nothing.
 */
#include "maint/second_config.h"

#include <gtest/gtest.h>

#include <map>

#include "config_test_fixture.h"

namespace af::maint {
namespace {

constexpr const char* kTooOld = "Error: AreaForge needs BOARD.CFG of version 512 or later";
constexpr const char* kCannotRead = "Error: Cannot read BOARD.CFG";
constexpr const char* kCannotOpen = "Error: Cannot open BOARD.CFG";
constexpr const char* kNotSet = "Error: BOARD.CFG not found: set AREAFORGE_BOARD to its directory";

// `Board`: the simulated disk, unless what the test sees only the real one
// shows (locks seen by other processes, open descriptors).
template <class Board>
class BasicSecondConfigTest : public Board {
protected:
    // The variable is set after the base's set-up, so a test that needs another value, or none,
    // changes env in its own body before calling Read.
    void SetUp() override {
        Board::SetUp();
        this->env.values["AREAFORGE_BOARD"] = this->dir;
    }
    std::optional<std::string> Read() {
        return this->FatalMessage(
            [&] { ReadSecondConfig(this->program.files, this->program.env, this->program.startup); });
    }
};

using SecondConfigTest = BasicSecondConfigTest<testing::SimulatedProgramTest>;
using SecondConfigOnDiskTest = BasicSecondConfigTest<testing::ProgramTest>;

// The version is an unsigned word with its low byte first, and 512 is the lowest accepted. As a
// signed number 0x8000 would be negative and count as too old. The short files carry 0xFFFF, so
// their message can come only from the size.
TEST_F(SecondConfigTest, VersionWordAndSize) {
    struct Case {
        std::size_t size;
        std::uint16_t version;
        std::optional<std::string> message;
    } cases[] = {
        {6331, 511, kTooOld},          // bytes FF 01
        {6331, 512, std::nullopt},     // bytes 00 02
        {6331, 0xFFFF, std::nullopt},  // unsigned: no negative numbers
        {6331, 0x8000, std::nullopt},
        {6331, 0x0002, kTooOld},       // 00 02 reversed
        {6331, 0, kTooOld},
        {6330, 0xFFFF, kCannotRead},
        {2, 0xFFFF, kCannotRead},
        {0, 0xFFFF, kCannotRead},
        {20000, 600, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " bytes, version " << c.version);
        const std::vector<std::uint8_t> bytes = board_writer::BoardConfigBytes(c.version, c.size, c.size);
        Write("BOARD.CFG", bytes);
        // Without this, a block kept by the case before could pass for the result of this one.
        program.startup.secondConfigBlock.clear();
        EXPECT_EQ(Read(), c.message);
        if (!c.message) {
            // Only the first block is kept, and exactly as it stands.
            EXPECT_EQ(program.startup.secondConfigBlock,
                      std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kSecondConfigBlockSize));
        }
    }
    // Pins the helper's byte order by itself: 511 is 0x01FF, so FF comes first and 01 second.
    EXPECT_EQ(board_writer::BoardConfigBytes(511)[0], 0xFF);
    EXPECT_EQ(board_writer::BoardConfigBytes(511)[1], 0x01);
}

TEST_F(SecondConfigTest, MissingOrEmptyVariable) {
    // A good file lies in the directory, so the message can come only from the variable.
    Write("BOARD.CFG", board_writer::BoardConfigBytes(600));
    env.values["AREAFORGE_BOARD"] = "";
    EXPECT_EQ(Read(), kNotSet);
    env.values.erase("AREAFORGE_BOARD");
    env.values["AREAFORGE_SOURCE"] = dir;  // the other variable is no stand-in
    EXPECT_EQ(Read(), kNotSet);
}

// DIR\ names the file in DIR, not a too-old decoy "DIR\BOARD.CFG" beside it.
TEST_F(SecondConfigTest, DirectoryWithOrWithoutSeparator) {
    // Each file has its own version, so the kept block tells which one was read: 600 from dir, 700
    // from dir/board, while the decoy's 1 would end as too old.
    Write("BOARD.CFG", board_writer::BoardConfigBytes(600));
    MakeBoardDirectory("board");
    Write("board/BOARD.CFG", board_writer::BoardConfigBytes(700));
    Write("board\\BOARD.CFG", board_writer::BoardConfigBytes(1));
    for (const std::string& value : {dir, dir + "/", dir + "\\", dir + "/board", dir + "/board/", dir + "/board\\"}) {
        env.values["AREAFORGE_BOARD"] = value;
        EXPECT_EQ(Read(), std::nullopt) << value;
        // The first three values expect 600 and the last three 700. This counts on dir itself not
        // containing the word "board".
        const std::uint16_t version = value.find("board") == std::string::npos ? 600 : 700;
        EXPECT_EQ(program.startup.secondConfigBlock, board_writer::BoardConfigBytes(version)) << value;
    }
    env.values["AREAFORGE_BOARD"] = dir + "/missing";
    EXPECT_EQ(Read(), kCannotOpen);
}

TEST_F(SecondConfigTest, MissingFileOrDirectory) {
    EXPECT_EQ(Read(), kCannotOpen);
    MakeBoardDirectory("BOARD.CFG");
    EXPECT_EQ(Read(), kCannotOpen);
}

// A too-old file is still opened, locked, read, unlocked and closed before
// it is judged.
TEST_F(SecondConfigOnDiskTest, VersionIsJudgedAfterTheClose) {
    Write("BOARD.CFG", board_writer::BoardConfigBytes(511));
    std::vector<testing::FileOp> ops;
    // The hook returns false for each operation, so it records the order and makes nothing fail.
    faults.shouldFail = [&](const testing::FileOperation& o) { ops.push_back(o.op); return false; };
    const std::size_t before = testing::OpenDescriptors();
    EXPECT_EQ(Read(), kTooOld);
    using testing::FileOp;
    // The second kLock is the unlock; the list and the open come before the first.
    EXPECT_EQ(ops, (std::vector<FileOp>{FileOp::kList, FileOp::kOpen, FileOp::kLock, FileOp::kRead, FileOp::kLock,
                                        FileOp::kClose}));
    EXPECT_EQ(testing::OpenDescriptors(), before);
}

TEST_F(SecondConfigTest, EveryFailingOperationGivesItsMessage) {
    Write("BOARD.CFG", board_writer::BoardConfigBytes(600));
    using testing::FileOp;
    // The name is looked up first, whatever its case; a directory that
    // cannot be listed leaves the name as given.
    const FileOp order[] = {FileOp::kList, FileOp::kOpen, FileOp::kLock, FileOp::kRead, FileOp::kLock, FileOp::kClose};
    const std::map<FileOp, std::optional<std::string>> expected{
        {FileOp::kList, std::nullopt},
        {FileOp::kOpen, kCannotOpen},
        {FileOp::kLock, std::nullopt},
        {FileOp::kRead, kCannotRead},
        {FileOp::kClose, "Error: Cannot close BOARD.CFG"},
    };
    // Operations are counted from 1, and the counter goes back to 0 for each round so that n means
    // the nth operation of this read. Rounds 3 and 5 fail the lock and the unlock, and both still
    // succeed.
    for (long n = 1; n <= static_cast<long>(std::size(order)); ++n) {
        SCOPED_TRACE(n);
        faults.operations = 0;
        faults.FailAt(n);
        EXPECT_EQ(Read(), expected.at(order[n - 1]));
        EXPECT_TRUE(fs.IOSucceeded());
    }
}

TEST_F(SecondConfigOnDiskTest, WholeBlockIsLockedWhileReadingOnly) {
    // 8000 bytes leave some of the file past the block, so a lock on the whole file would show in
    // pastBlock.
    Write("BOARD.CFG", board_writer::BoardConfigBytes(600, 8000));
    std::optional<testing::SeenLock> duringRead, pastBlock;
    // The hook runs right after the read and before the unlock, the one moment when the lock must
    // be seen.
    faults.afterOp = [&](const testing::FileOperation& o) {
        if (o.op != testing::FileOp::kRead) return;
        duringRead = testing::LockSeenByOtherProcess(PathOf("BOARD.CFG"), 0, 0);
        pastBlock = testing::LockSeenByOtherProcess(PathOf("BOARD.CFG"), 6331, 0);
    };
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(duringRead, (testing::SeenLock{0, 6331}));
    EXPECT_EQ(pastBlock, std::nullopt);
    EXPECT_EQ(testing::LockSeenByOtherProcess(PathOf("BOARD.CFG"), 0, 0), std::nullopt);
}

TEST_F(SecondConfigOnDiskTest, ReadsOnWhenAnotherProgramHoldsTheLock) {
    Write("BOARD.CFG", board_writer::BoardConfigBytes(600));
    // The held byte lies inside the 6331 bytes the reader wants, so its own lock is refused and it
    // reads without one.
    testing::LockHolder other(PathOf("BOARD.CFG"), 100, 1);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(Read(), std::nullopt);
    EXPECT_EQ(program.startup.secondConfigBlock.size(), kSecondConfigBlockSize);
}

}  // namespace
}  // namespace af::maint
