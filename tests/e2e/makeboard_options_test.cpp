// makeboard writes what its options ask for, and refuses an option that
// would change nothing (a damage without the files it damages, a source
// option with --no-source) with exit code 2 and a message, writing nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_directory.h"
#include "byte_files.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

// A scratch directory whose "board" below is where makeboard writes.
class MakeboardRun {
public:
    // Each object makes a new directory, so a test that builds one per case or per seed never sees
    // files left by an earlier run.
    MakeboardRun() : root_(testing::MakeTemporaryDirectory("af-makeboard")) {}
    ~MakeboardRun() {
        // The overload that takes an error code reports a failed removal there instead of
        // throwing; an exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Takes the arguments by value because it puts the board path and --quiet in front of them;
    // the caller's table row stays as it was.
    PlainRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {Board(), "--quiet"});
        return RunWithoutTerminal(MAKEBOARD_BINARY, args, {}, root_);
    }
    // Only names the path and creates nothing, so whether the directory exists afterwards tells
    // whether makeboard wrote anything.
    std::string Board() const { return root_ + "/board"; }
    // Each file written, with its size.
    std::map<std::string, std::uintmax_t> Files() const {
        std::map<std::string, std::uintmax_t> files;
        // Iterating over a missing directory would throw; a run that wrote nothing gives an empty
        // map instead.
        if (!std::filesystem::exists(Board())) return files;
        for (const auto& entry : std::filesystem::directory_iterator(Board()))
            files[entry.path().filename()] = entry.file_size();
        return files;
    }

private:
    std::string root_;
};

// A command line to be refused, and the part of the error text between the "makeboard: " prefix
// and the line about --help.
struct Refusal {
    std::vector<std::string> args;
    std::string message;
};

class MakeboardRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(MakeboardRefuses, AnOptionThatWouldChangeNothingAndWritesNothing) {
    const Refusal& c = GetParam();
    const MakeboardRun makeboard;
    const PlainRun run = makeboard.Run(c.args);
    EXPECT_EQ(run.exitCode, 2);
    // The whole error output is compared, so a second message or a changed help line fails too.
    EXPECT_EQ(run.err, "makeboard: " + c.message + "\n(makeboard --help shows the options)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(makeboard.Board())) << "nothing is written, not even the directory";
}

// Several rows sit just outside an accepted limit: named-twice is refused with --index 1 here and
// accepted with 2 in the next table. An index entry has two bytes, so 65535 is its highest number:
// with 65534 records it still points past the end, with 65535 records it no longer can.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeboardRefuses,
    ::testing::Values(
        Refusal{{"--damage", "odd-index"}, "--damage odd-index needs --index: without them it damages nothing"},
        Refusal{{"--index", "4", "--damage", "partial-record"},
                "--damage partial-record needs --area-file: without them it damages nothing"},
        Refusal{{"--area-file", "4", "--damage", "past-end"},
                "--damage past-end needs --area-file and --index 1 or more: without them it damages nothing"},
        Refusal{{"--area-file", "4", "--index", "0", "--damage", "past-end"},
                "--damage past-end needs --area-file and --index 1 or more: without them it damages nothing"},
        Refusal{{"--area-file", "65535", "--index", "4", "--damage", "past-end"},
                "--damage past-end needs --area-file 65534 or fewer: no entry names a record past 65535"},
        Refusal{{"--area-file", "4", "--index", "1", "--damage", "named-twice"},
                "--damage named-twice needs --index 2 or more: without them it damages nothing"},
        Refusal{{"--area-file", "1", "--index", "4", "--damage", "same-path"},
                "--damage same-path needs --area-file 2 or more: without them it damages nothing"},
        // A second odd-index byte would make the index whole again.
        Refusal{{"--area-file", "4", "--index", "4", "--damage", "odd-index", "--damage", "odd-index"},
                "--damage odd-index given twice"},
        Refusal{{"--no-source", "--areas", "10"}, "--areas shapes SOURCE.CFG, which --no-source leaves out"},
        Refusal{{"--cut-source", "10", "--no-source"}, "--cut-source shapes SOURCE.CFG, which --no-source leaves out"},
        Refusal{{"--board-size", "7000", "--no-board"}, "--board-size shapes BOARD.CFG, which --no-board leaves out"},
        Refusal{{"--partial-def", "0"}, "--partial-def: at least 1 (0 bytes of a definition add nothing)"},
        Refusal{{"--areas", "0", "--other-blocks", "0", "--no-group-block", "--table", "0", "0", "--cut-source",
                 "4644"},
                "--cut-source: SOURCE.CFG has 4644 bytes, so 4644 cuts nothing off"}));

// A command line to be accepted, and the exact name and size of each further file it must leave.
struct Written {
    std::vector<std::string> args;
    std::map<std::string, std::uintmax_t> files;  // besides SOURCE.CFG and BOARD.CFG
};

class MakeboardDamages : public ::testing::TestWithParam<Written> {};

// Each damage with no more than the files it damages.
TEST_P(MakeboardDamages, WithTheFilesItNeedsAlone) {
    const Written& c = GetParam();
    const MakeboardRun makeboard;
    const PlainRun run = makeboard.Run(c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::uintmax_t> files = makeboard.Files();
    // Erasing by name returns 1 if the file was there and 0 if not, so a sum of 2 proves that both
    // were written while taking them out of the comparison below.
    EXPECT_EQ(files.erase("SOURCE.CFG") + files.erase("BOARD.CFG"), 2u);
    EXPECT_EQ(files, c.files);
}

// Index entries take 2 bytes and area records 224: three entries and one odd byte make 7, two
// records 448. For named-twice and same-path the size is that of an undamaged file, so these rows
// check only that the option is accepted and adds no other file.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeboardDamages,
    ::testing::Values(Written{{"--index", "3", "--damage", "odd-index"}, {{"AREAS.IDX", 7}}},
                      Written{{"--area-file", "3", "--damage", "partial-record"}, {{"AREAS.DAT", 3 * 224 + 100}}},
                      Written{{"--index", "2", "--damage", "named-twice"}, {{"AREAS.IDX", 4}}},
                      Written{{"--area-file", "2", "--damage", "same-path"}, {{"AREAS.DAT", 448}}},
                      Written{{"--damage", "short-settings"}, {{"AREAFORG.SET", 100}}}));

// Also where position 1 is empty (one index in 16 or so of the seeds below):
// both positions then name one record.
TEST(MakeboardDamages, NamedTwiceNamesOneRecordAtPositionsOneAndTwoWhateverTheSeed) {
    for (int seed = 1; seed <= 64; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const MakeboardRun makeboard;
        const PlainRun run = makeboard.Run({"--index", "4", "--seed", std::to_string(seed), "--damage", "named-twice"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::uint8_t> index = testing::ReadBytes(makeboard.Board() + "/AREAS.IDX");
        // Four entries of two bytes; stopping here on another size keeps the reads below within
        // the data.
        ASSERT_EQ(index.size(), 8u);
        // The two bytes of position 1 joined by OR are zero only if the entry is empty. Without
        // this check two empty entries would pass as equal.
        EXPECT_NE(index[0] | index[1], 0);
        // Bytes 0 and 1 are position 1, bytes 2 and 3 position 2; comparing them in pairs works
        // whichever byte of an entry comes first.
        EXPECT_EQ(index[0], index[2]);
        EXPECT_EQ(index[1], index[3]);
    }
}

}  // namespace
}  // namespace af::e2e
