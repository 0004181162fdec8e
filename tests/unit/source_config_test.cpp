/*
 * Checks how ReadSourceConfig finds, checks and walks a SOURCE.CFG: a 4644-byte header, L bytes of
 * tagged blocks, a table of N records of S bytes, then the area definitions. A test builds an
 * image, changes fields or cuts bytes, writes it to the test's directory and calls Read, which
 * gives the fatal message or nullopt. Results land in program.startup, which outlives a call, so
 * the loops that care about leftover group names clear them before reading again. The lock tests
 * run on the real disk; the others share the simulated one.
 */
#include "maint/source_config.h"

#include <gtest/gtest.h>

#include <map>

#include "config_test_fixture.h"
#include "maint/config_path.h"

namespace af::maint {
namespace {

using board_writer::AreaDef;
using board_writer::SourceConfigImage;
using board_writer::TaggedBlock;

// The tests compare these texts whole, so a change of wording in the reader has to be made here
// too.
constexpr const char* kWrongVersion = "Error: AreaForge needs SOURCE.CFG of format version 6";
constexpr const char* kBeyondLimits = "Error: SOURCE.CFG is laid out beyond the 64 KB this reader handles";
// Covers both a file that ends too early and a read operation that fails; the reader does not tell
// them apart.
constexpr const char* kCannotRead = "Error: Cannot read SOURCE.CFG";
constexpr const char* kCannotOpen = "Error: Cannot open SOURCE.CFG";
constexpr const char* kNotSet = "Error: SOURCE.CFG not found: set AREAFORGE_SOURCE to its directory";

// Groups left out of the list stay empty strings. There is no bounds check, so the list must hold
// at most 26 names.
std::array<std::string, 26> Names(std::initializer_list<std::string> first) {
    std::array<std::string, 26> names;
    std::size_t i = 0;
    for (const std::string& n : first) names[i++] = n;
    return names;
}

// With no declared length, the block's length field states the real size of its data; the tests
// that need a false length set one.
TaggedBlock Block(std::uint16_t tag, std::size_t size, std::uint8_t fill = 0x5A) {
    return TaggedBlock{tag, std::vector<std::uint8_t>(size, fill), std::nullopt};
}

// A board with a skipped block before the group names and another tag-12
// block after them, a table and two definitions; filler bytes are noise.
SourceConfigImage TypicalImage() {
    SourceConfigImage image;
    image.tableCount = 3;
    image.tableRecordSize = 50;
    image.fillerSeed = 77;
    image.blocks.push_back(Block(1, 100));
    // Tests reach into this layout by index: blocks[0] is the skipped block whose length they
    // falsify, blocks[1] the names the reader must find. The 100 bytes of blocks[0] and the 3 x 50
    // table are also counted in offsets worked out by hand below, so changing them here breaks
    // those sums.
    image.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(Names({"Mossnet Echomail", "Local Areas"}))));
    image.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(Names({"Second block", "Never read"}))));
    image.areas.push_back(AreaDef::Make("Mossnet Sysop Chat", "C:\\JAM\\SYSOPCHT", "Chat among sysops", 0, 3));
    image.areas.push_back(AreaDef::Make("Local Games", "C:\\JAM\\GAMES", "Games and hints", 1, 3));
    return image;
}

// `Board`: the simulated disk, unless what the test sees only the real one shows.
template <class Board>
class BasicSourceConfigTest : public Board {
protected:
    void SetUp() override {
        Board::SetUp();
        // The base class depends on the template parameter, so its members are found only through
        // `this->`.
        this->env.values["AREAFORGE_SOURCE"] = this->dir;
    }
    void WriteSource(const SourceConfigImage& image) { this->Write("SOURCE.CFG", image.Bytes()); }
    // Returns nullopt when the read ends without a fatal error, so one comparison covers both the
    // success and the failure cases.
    std::optional<std::string> Read() {
        return this->FatalMessage(
            [&] { ReadSourceConfig(this->program.files, this->program.env, this->program.startup); });
    }
    // The group names read, with the placeholder of unnamed groups.
    std::array<std::string, 26> Unnamed() const {
        std::array<std::string, 26> names;
        names.fill("(not named)");
        return names;
    }
};

using SourceConfigTest = BasicSourceConfigTest<testing::SimulatedProgramTest>;
using SourceConfigLockTest = BasicSourceConfigTest<testing::ProgramTest>;

TEST_F(SourceConfigTest, ReadsPathOffsetAndFirstGroupBlock) {
    const SourceConfigImage image = TypicalImage();
    WriteSource(image);
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(program.startup.sourceConfigPath, dir + "/SOURCE.CFG");
    EXPECT_EQ(program.startup.sourceAreaOffset, image.AreaDefsOffset());
    // The same offset worked out by hand, so that an error in the image's own sum would show: 4644
    // + 106 for the skipped block + 2 x 942 for the name blocks + 150 for the table = 6784.
    EXPECT_EQ(program.startup.sourceAreaOffset, 4644u + (6 + 100) + 2 * (6 + 936) + 3 * 50);
    std::array<std::string, 26> expected = Unnamed();
    expected[0] = "Mossnet Echomail";
    expected[1] = "Local Areas";
    // The walk must stop at the first tag-12 block: had the second been read as well, group 0
    // would be "Second block".
    EXPECT_EQ(program.startup.groupNames, expected);
}

// DIR\ is DIR/ written for DOS. Here a backslash is no separator, so taken
// as it stands it would name "DIR\SOURCE.CFG" beside DIR: a decoy lies there.
TEST_F(SourceConfigTest, DirectoryWithOrWithoutSeparatorGivesTheSamePath) {
    SourceConfigImage real = TypicalImage();
    SourceConfigImage decoy = TypicalImage();
    // Only the names differ, so groupNames[0] tells which of the two files was opened.
    decoy.blocks[1] = board_writer::GroupNameBlock(board_writer::GroupNameFields(Names({"Decoy"})));
    MakeBoardDirectory("board");
    Write("board/SOURCE.CFG", real.Bytes());
    Write("board\\SOURCE.CFG", decoy.Bytes());
    for (const std::string& value : {dir + "/board", dir + "/board/", dir + "/board\\"}) {
        SCOPED_TRACE(value);
        env.values["AREAFORGE_SOURCE"] = value;
        ASSERT_EQ(Read(), std::nullopt);
        EXPECT_EQ(program.startup.sourceConfigPath, dir + "/board/SOURCE.CFG");
        EXPECT_EQ(program.startup.groupNames[0], "Mossnet Echomail");
    }
}

// Each trailing backslash turns into a slash, and a slash is added only when the directory does
// not end in a separator. Backslashes further in are kept, because they belong to the name here.
TEST(JoinConfigPath, OnlyTrailingBackslashesAreSeparators) {
    const struct {
        const char* directory;
        const char* path;
    } cases[] = {
        {"C:\\BOARD\\", "C:\\BOARD/SOURCE.CFG"},  // the DOS form: a directory named C:\BOARD
        {"C:\\BOARD", "C:\\BOARD/SOURCE.CFG"},
        {"C:\\BOARD/", "C:\\BOARD/SOURCE.CFG"},
        {"board\\\\", "board//SOURCE.CFG"},
        {"/", "/SOURCE.CFG"},
        {"\\", "/SOURCE.CFG"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinConfigPath(c.directory, "SOURCE.CFG"), c.path) << c.directory;
}

TEST_F(SourceConfigTest, MissingOrEmptyVariable) {
    // A good file is in place, so the message can only come from the variable.
    WriteSource(TypicalImage());
    env.values["AREAFORGE_SOURCE"] = "";
    EXPECT_EQ(Read(), kNotSet);
    env.values.erase("AREAFORGE_SOURCE");
    env.values["AREAFORGE_BOARD"] = dir;  // the other variable is no stand-in
    EXPECT_EQ(Read(), kNotSet);
}

// Each case breaks a typical file in one way and names the message it must give.
TEST_F(SourceConfigTest, MalformedFiles) {
    // 4756. The cuts count from here: 935 bytes of names, one short of 26 x 36, must fail, while
    // 936 must pass although the second name block, the table and the definitions are then gone.
    // The reader therefore needs nothing beyond the first tag-12 block.
    const std::size_t groupFields = 4644 + 6 + 100 + 6;  // where the names begin
    // The versions 0x0106 and 0x0600 each hold a 6 in one byte, so they pass only if the whole
    // 16-bit word is not compared. For the wrapping lengths, the next position is position + 6 +
    // length, cut to 16 bits. From 0, a length of 65530 gives 65536, which is 0 again, and is
    // refused; 0xFFFFFFF0 gives 65526, past L = 1990, and just ends the walk.
    struct Case {
        const char* what;
        std::function<void(SourceConfigImage&)> change;
        std::optional<std::size_t> cutAt;  // keep only this many bytes
        // No message means that the read must succeed.
        std::optional<std::string> message;
    } cases[] = {
        {"version 5", [](SourceConfigImage& i) { i.version = 5; }, {}, kWrongVersion},
        {"version 7", [](SourceConfigImage& i) { i.version = 7; }, {}, kWrongVersion},
        {"version 0x0106", [](SourceConfigImage& i) { i.version = 0x0106; }, {}, kWrongVersion},
        {"version 0x0600", [](SourceConfigImage& i) { i.version = 0x0600; }, {}, kWrongVersion},
        {"empty file", nullptr, 0, kCannotRead},
        {"one byte", nullptr, 1, kCannotRead},
        {"ends inside N", nullptr, 7, kCannotRead},
        {"ends inside L", nullptr, 4642, kCannotRead},
        {"ends inside a block header", nullptr, 4644 + 3, kCannotRead},
        {"ends inside the first group name", nullptr, groupFields + 20, kCannotRead},
        {"ends inside the last group name", nullptr, groupFields + 25 * 36 + 35, kCannotRead},
        {"ends right after the group names", nullptr, groupFields + 26 * 36, std::nullopt},
        {"block-area length 65536",
         [](SourceConfigImage& i) { i.declaredBlockAreaLength = 0x10000; }, {}, kBeyondLimits},
        {"block-area length whose low 16 bits look right",
         [](SourceConfigImage& i) { i.declaredBlockAreaLength = 0x10000 + i.BlockAreaSize(); }, {}, kBeyondLimits},
        {"N x S + L is 65536",
         [](SourceConfigImage& i) {
             i.tableCount = 1;
             // L is 1990 here, so one record of 63546 bytes brings the sum to 65536, the first
             // value refused.
             i.tableRecordSize = static_cast<std::uint16_t>(0x10000 - i.BlockAreaSize());
         },
         {}, kBeyondLimits},
        {"N x S + L is 65535",
         [](SourceConfigImage& i) {
             i.tableCount = 1;
             // One byte less, 63545, gives 65535, the largest sum accepted.
             i.tableRecordSize = static_cast<std::uint16_t>(0xFFFF - i.BlockAreaSize());
         },
         {}, std::nullopt},
        {"N x S near 4 GB",
         [](SourceConfigImage& i) {
             // The product is 0xFFFE0001, whose low 16 bits are just 1: a sum kept in 16 bits
             // would look small and pass.
             i.tableCount = 0xFFFF;
             i.tableRecordSize = 0xFFFF;
             // Leaves the table out of the file, which would otherwise take nearly 4 GB; the
             // reader must refuse the sizes before it needs the records.
             i.writeTable = false;
         },
         {}, kBeyondLimits},
        // A length that wraps the 16-bit walk position below L would walk
        // blocks again or for ever; one that wraps it to L or past ends the walk.
        {"a block length that would wrap the walk to its start",
         [](SourceConfigImage& i) { i.blocks[0].declaredLength = 0x10000 - 6; }, {}, kBeyondLimits},
        {"a block length in the high word",
         [](SourceConfigImage& i) { i.blocks[0].declaredLength = 0x10000 + 100; }, {}, kBeyondLimits},
        {"a block length that wraps the walk to just below L",
         [](SourceConfigImage& i) { i.blocks[0].declaredLength = 0x10000 + i.BlockAreaSize() - 1 - 6; }, {},
         kBeyondLimits},
        {"a block length near 4 GB wraps the walk past L",
         [](SourceConfigImage& i) { i.blocks[0].declaredLength = 0xFFFFFFF0u; }, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceConfigImage image = TypicalImage();
        // A case without a change holds an empty std::function, and calling that would throw.
        if (c.change) c.change(image);
        std::vector<std::uint8_t> bytes = image.Bytes();
        // Cut after the image is laid out, so the header still declares the full lengths and only
        // the data is short.
        if (c.cutAt) bytes.resize(*c.cutAt);
        Write("SOURCE.CFG", bytes);
        EXPECT_EQ(Read(), c.message);
    }
}

// Three ways to fail with the variable set: no such file, a directory of that name, and a
// directory that does not exist. None of them may be reported as an unset variable.
TEST_F(SourceConfigTest, MissingFileOrDirectoryCannotBeOpened) {
    EXPECT_EQ(Read(), kCannotOpen);
    MakeBoardDirectory("SOURCE.CFG");
    EXPECT_EQ(Read(), kCannotOpen);
    env.values["AREAFORGE_SOURCE"] = dir + "/no-such-directory";
    EXPECT_EQ(Read(), kCannotOpen);
}

// Blocks near the end of the 16-bit range: one that starts at file offset
// 65535 is still read, one at 65536 is beyond the reader.
TEST_F(SourceConfigTest, LastBlockStartWithinSixteenBits) {
    // The second block starts at 4644 + 6 + skip, so the skips are 60885 and 60886 bytes.
    for (std::uint32_t skip : {65535u - 4644u - 6u, 65536u - 4644u - 6u}) {
        SCOPED_TRACE(skip);
        SourceConfigImage image;
        image.blocks.push_back(Block(3, skip));
        image.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(Names({"High up"}))));
        // Larger than the blocks really are, so that L does not end the walk before the second
        // block is reached and the file offset alone decides.
        image.declaredBlockAreaLength = 0xFFFF;
        WriteSource(image);
        // Without this, names from the pass before could satisfy the check.
        program.startup.groupNames = {};
        if (4644 + 6 + skip <= 0xFFFF) {
            ASSERT_EQ(Read(), std::nullopt);
            EXPECT_EQ(program.startup.groupNames[0], "High up");
            EXPECT_EQ(program.startup.sourceAreaOffset, 4644u + 0xFFFF);
        } else {
            EXPECT_EQ(Read(), kBeyondLimits);
        }
    }
}

TEST_F(SourceConfigTest, BlockWalk) {
    const std::vector<std::uint8_t> named = board_writer::GroupNameFields(Names({"Found"}));
    // A skipped block whose data starts like a tag-12 header: the walk must
    // jump by the length, not look inside.
    std::vector<std::uint8_t> decoy(60, 0);
    // The tag is stored low byte first, so bytes 0 and 1 read as tag 12.
    decoy[0] = 12;
    decoy[2] = 0;
    // Names follow where a 6-byte header would end, so a walk that looked inside the data would
    // find "Found" here. The 40 bytes cover the first 36-byte field and end at 46, within the 60.
    std::copy(named.begin(), named.begin() + 40, decoy.begin() + 6);
    // The length field of a block at `from` that wraps the walk position to `to`.
    auto wrappingTo = [](std::uint32_t to, std::uint32_t from) { return 0x10000 + to - from - 6; };
    // 16 + 942 = 958.
    const std::uint32_t smallThenNames = (6 + 10) + (6 + 26 * 36);  // L of a 10-byte block and the names
    struct Case {
        const char* what;
        std::vector<TaggedBlock> blocks;
        // The L to declare, or the blocks' real size when empty. Only a block's start is held
        // against L: the names start at 16, so L = 16 ends the walk before them, while L = 17 lets
        // the whole block be read although it reaches far past L.
        std::optional<std::uint32_t> length;
        bool found;
    } cases[] = {
        {"L = 0: nothing is read, not even a tag-12 block", {board_writer::GroupNameBlock(named)}, 0, false},
        {"no tag 12 at all", {Block(1, 10), Block(2, 0), Block(13, 30)}, {}, false},
        {"skipped by length", {Block(12 + 0x100, 10), TaggedBlock{1, decoy, {}}, board_writer::GroupNameBlock(named)}, {}, true},
        {"L ends before the tag-12 block", {Block(1, 10), board_writer::GroupNameBlock(named)}, 16, false},
        {"L ends inside the tag-12 block's header", {Block(1, 10), board_writer::GroupNameBlock(named)}, 17, true},
        {"a block reaching past L ends the walk", {TaggedBlock{1, std::vector<std::uint8_t>(10), 500}, board_writer::GroupNameBlock(named)}, 100, false},
        {"a block of length 0 is skipped", {Block(7, 0), board_writer::GroupNameBlock(named)}, {}, true},
        {"a length wrapping the position to L ends the walk",
         {TaggedBlock{1, std::vector<std::uint8_t>(10), wrappingTo(smallThenNames, 0)}, board_writer::GroupNameBlock(named)},
         {}, false},
        {"a later block's length wrapping the position past L ends the walk",
         {Block(1, 10), TaggedBlock{2, {}, wrappingTo(smallThenNames + 100, 16)}, board_writer::GroupNameBlock(named)},
         {}, false},
        {"a length near 4 GB wraps the position past L and ends the walk",
         {TaggedBlock{1, std::vector<std::uint8_t>(10), 0xFFFFFFF0u}, board_writer::GroupNameBlock(named)}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceConfigImage image;
        image.blocks = c.blocks;
        image.declaredBlockAreaLength = c.length;
        image.areas.push_back(AreaDef::Make("A", "B", "C", 0, 3));
        WriteSource(image);
        program.startup.groupNames = {};
        ASSERT_EQ(Read(), std::nullopt);
        // When no tag-12 block is met, the names are left as they were, here empty; the
        // placeholder is written only once a block is found.
        std::array<std::string, 26> expected{};
        if (c.found) {
            expected = Unnamed();
            expected[0] = "Found";
        }
        EXPECT_EQ(program.startup.groupNames, expected);
        // The definitions' offset follows the declared L, not the blocks or how far the walk came:
        // with L = 16 it is 4660.
        EXPECT_EQ(program.startup.sourceAreaOffset, 4644u + image.BlockAreaLength());
    }
}

// NULs are dropped first, then trailing blanks, and an empty rest becomes the placeholder. The
// order matters: trimming "Trailing \0 \0 " first would stop at a NUL and leave blanks behind.
// Leading blanks, tabs and bytes above 7Fh stay. Fields with a NUL are built with a length, since
// a plain literal would end at it.
TEST_F(SourceConfigTest, GroupNameFields) {
    struct Case {
        std::string field;
        std::string name;
    } cases[] = {
        {std::string(36, '\0'), "(not named)"},
        {std::string(36, ' '), "(not named)"},
        {std::string("  \0 \0 ", 6), "(not named)"},
        {std::string("Moss\0Net", 8), "MossNet"},
        {std::string("\0\0Echo", 6), "Echo"},
        {std::string("a \0 b", 5), "a  b"},
        {std::string("Trailing \0 \0 ", 13), "Trailing"},
        {"   Leading blanks stay", "   Leading blanks stay"},
        {std::string(36, 'X'), std::string(36, 'X')},
        {"Caf\x82 \xB3 net\t", "Caf\x82 \xB3 net\t"},
        {std::string("Ends in a NUL-padded blank \0\0\0", 30) + std::string(6, ' '), "Ends in a NUL-padded blank"},
    };
    // Zeroed, so a shorter field is padded with NULs and the groups without a case count as
    // unnamed.
    std::vector<std::uint8_t> fields(26 * 36, 0);
    for (std::size_t g = 0; g < std::size(cases); ++g)
        for (std::size_t i = 0; i < cases[g].field.size(); ++i)
            fields[g * 36 + i] = static_cast<std::uint8_t>(cases[g].field[i]);
    // The last group fills all 36 bytes with no terminator, which shows that the fields are 36
    // bytes apart up to the end and that no last character is lost.
    for (std::size_t i = 0; i < 36; ++i) fields[25 * 36 + i] = static_cast<std::uint8_t>('Z' - (i % 26));
    SourceConfigImage image;
    image.blocks.push_back(board_writer::GroupNameBlock(fields));
    WriteSource(image);
    ASSERT_EQ(Read(), std::nullopt);
    for (std::size_t g = 0; g < std::size(cases); ++g) EXPECT_EQ(program.startup.groupNames[g], cases[g].name) << g;
    for (std::size_t g = std::size(cases); g < 25; ++g) EXPECT_EQ(program.startup.groupNames[g], "(not named)") << g;
    EXPECT_EQ(program.startup.groupNames[25], "ZYXWVUTSRQPONMLKJIHGFEDCBAZYXWVUTSRQ");
}

// Failing each file operation in turn: the open, the reads and the close
// are fatal with their own failure text; lock and unlock failures are
// ignored. (A position is no operation of the file system: nothing written
// waits in a file that is only read, so a seek here cannot fail.)
TEST_F(SourceConfigTest, EveryFailingOperationGivesItsMessage) {
    WriteSource(TypicalImage());
    using testing::FileOp;
    std::vector<FileOp> ops;
    // Fails nothing and only notes the order of operations in a clean read, which tells the loop
    // below what its nth operation is.
    faults.shouldFail = [&](const testing::FileOperation& o) { ops.push_back(o.op); return false; };
    ASSERT_EQ(Read(), std::nullopt);
    ASSERT_GE(ops.size(), 6u);
    EXPECT_EQ(ops.front(), FileOp::kList);  // the name, whatever its case
    EXPECT_EQ(ops[1], FileOp::kOpen);
    EXPECT_EQ(ops[2], FileOp::kLock);
    EXPECT_EQ(ops[3], FileOp::kRead);
    // The unlock is reported as kLock too, and it must come before the close.
    EXPECT_EQ(ops[ops.size() - 2], FileOp::kLock);
    EXPECT_EQ(ops.back(), FileOp::kClose);

    std::map<FileOp, std::optional<std::string>> expected{
        {FileOp::kList, std::nullopt},
        {FileOp::kOpen, kCannotOpen},
        {FileOp::kRead, kCannotRead},
        {FileOp::kClose, "Error: Cannot close SOURCE.CFG"},
        {FileOp::kLock, std::nullopt},
    };
    for (const bool partial : {false, true})
        for (std::size_t n = 1; n <= ops.size(); ++n) {
            SCOPED_TRACE(std::to_string(n) + (partial ? ", half done" : ""));
            // The count starts anew for each read, so that n means the nth operation of this read
            // and not of the whole test.
            faults.operations = 0;
            faults.fault.partial = partial;
            faults.FailAt(static_cast<long>(n));
            program.startup.groupNames = {};
            // n counts from one, ops from zero. at() throws for an operation missing from the
            // table, so a new kind of operation in the reader needs an entry there.
            EXPECT_EQ(Read(), expected.at(ops[n - 1]));
            EXPECT_TRUE(fs.IOSucceeded());  // nothing left for the next operation
        }
}

TEST_F(SourceConfigLockTest, FirstByteIsLockedWhileReadingOnly) {
    WriteSource(TypicalImage());
    std::optional<testing::SeenLock> duringRead;
    bool probed = false;
    faults.afterOp = [&](const testing::FileOperation& o) {
        // Only the first read is probed. If no read came at all, duringRead would stay empty and
        // the check below would fail.
        if (o.op != testing::FileOp::kRead || probed) return;
        probed = true;
        duringRead = testing::LockSeenByOtherProcess(PathOf("SOURCE.CFG"), 0, 0);
    };
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(duringRead, (testing::SeenLock{0, 1}));
    // After the read nothing may stay locked, or other programs would be kept off the file.
    EXPECT_EQ(testing::LockSeenByOtherProcess(PathOf("SOURCE.CFG"), 0, 0), std::nullopt);
}

TEST_F(SourceConfigLockTest, ReadsOnWhenAnotherProgramHoldsTheLock) {
    WriteSource(TypicalImage());
    testing::LockHolder other(PathOf("SOURCE.CFG"), 0, 1);
    ASSERT_TRUE(other.Held());
    // The reader cannot get its lock here, yet it must neither stop nor lose data.
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(program.startup.groupNames[0], "Mossnet Echomail");
}

// A board as makeboard writes it: names of the groups in use, placeholders
// for the rest, and the definitions right where the reader says they begin.
TEST_F(SourceConfigTest, SyntheticBoard) {
    board_writer::BoardOptions options;
    options.areas = 300;
    options.groups = 9;
    options.seed = 4;
    const SourceConfigImage image = board_writer::SyntheticSource(options);
    const std::vector<std::uint8_t> bytes = image.Bytes();
    Write("SOURCE.CFG", bytes);
    ASSERT_EQ(Read(), std::nullopt);
    std::array<std::string, 26> expected = board_writer::SyntheticGroupNames(options.groups);
    // The generator leaves unused groups empty, where the reader gives the placeholder.
    for (std::string& name : expected)
        if (name.empty()) name = "(not named)";
    EXPECT_EQ(program.startup.groupNames, expected);
    // The definitions run to the end of the file, 300 records of 190 bytes, so an offset wrong by
    // even one byte shows here.
    EXPECT_EQ(bytes.size() - program.startup.sourceAreaOffset, 300u * 190u);
    // The low four bits of byte 62 in a record hold the area's kind, so this checks that a record
    // really starts at the offset.
    EXPECT_EQ(bytes[program.startup.sourceAreaOffset + 62] & 0x0F, image.areas[0].Kind());

    EXPECT_EQ(board_writer::SyntheticSource(options).Bytes(), bytes) << "the same seed gives the same file";
    options.seed = 5;
    EXPECT_NE(board_writer::SyntheticSource(options).Bytes(), bytes);
}

}  // namespace
}  // namespace af::maint
