// The commands for scripts, run as the real binary without a terminal: what
// they print and where, their exit codes, and the board's files byte for
// byte after each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "other_user.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::uint16_t>;

// Plain substring search, with case and spaces counting, so a test can pin the part of a message
// that matters and leave the rest free. Callers stream the whole text after the expectation,
// because a bare false would not show what was printed.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A board with area files, and the commands run in its working directory.
class CommandBoard {
public:
    // Without an argument the board has 5 area records and an index of 5 positions. Several tests
    // build on that number: the limits in the argument table, the 5 * 224 bytes of AREAS.DAT, and
    // the records an index leaves unnamed.
    explicit CommandBoard(const Makeboard& makeboard = {{"--area-file", "5", "--index", "5"}}) : board_(makeboard) {}

    PlainRun Run(const std::vector<std::string>& args) const { return RunWithoutTerminal(args, board_.Env(), Dir()); }
    // For runs that need another environment: the test takes the copy Env() returns, drops or
    // alters an entry and passes it here. The fixture's own map stays as it was, so a later Run()
    // still gets the right one.
    PlainRun RunWith(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) const {
        return RunWithoutTerminal(args, env, Dir());
    }
    const std::string& Dir() const { return board_.WorkDir(); }
    Bytes Read(const std::string& name) const { return board_.ReadWorkFile(name); }
    bool Exists(const std::string& name) const { return board_.WorkFileExists(name); }
    // Const although it changes the board: what changes is a file on disk, not this object. Tests
    // use it to put exact index or record bytes in place before a command runs.
    void Write(const std::string& name, const Bytes& bytes) const { board_.WriteWorkFile(name, bytes); }
    std::map<std::string, std::string> Env() const { return board_.Env(); }

    // The board's area files as they stand (missing ones empty).
    std::map<std::string, Bytes> Files() const {
        // A file that is not there gets no entry at all, while an empty one gets an entry with no
        // bytes. Comparing two of these maps therefore shows a file that appeared or vanished as
        // well as one whose bytes changed. The comparison covers just the names listed here.
        std::map<std::string, Bytes> files;
        for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAS.BAK", "AREAFORG.SET"})
            if (Exists(name)) files[name] = Read(name);
        return files;
    }

private:
    BoardFixture board_;
};

// Joins the parts in order with nothing between them, so the first part becomes record 1 of an
// area file, the second record 2, and so on. The index entries a test writes depend on that order.
Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// --- Help and arguments --------------------------------------------------

TEST(Commands, HelpListsEveryCommandAndEachHasItsOwn) {
    CommandBoard board;
    const PlainRun help = board.Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"list", "check", "create", "insert", "remove", "undo"}) {
        SCOPED_TRACE(command);
        // The two spaces before and the one after tie the match to an entry of the command table;
        // a bare "list" could also be found inside a sentence or a longer word.
        EXPECT_TRUE(Has(help.out, std::string("  ") + command + " ")) << help.out;
        const PlainRun own = board.Run({command, "--help"});
        EXPECT_EQ(own.exitCode, 0);
        EXPECT_TRUE(Has(own.out, std::string("Usage: areaforge ") + command)) << own.out;
        EXPECT_TRUE(own.err.empty()) << own.err;
    }
}

// One refused command line: the arguments after the program's name, the exit code, and a part of
// the message that must be on standard error. The text is searched for, not compared whole, so a
// row can hold just the telling words.
struct BadArguments {
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // on standard error
};

class CommandArguments : public ::testing::TestWithParam<BadArguments> {};

// Each refusal names the fault, changes no file and writes nothing on
// standard output. The board has 5 positions.
TEST_P(CommandArguments, AreRefusedWithNothingChanged) {
    CommandBoard board;
    // Taken after the fixture has made the board and before the command runs, so whatever differs
    // afterwards is the command's doing.
    const auto before = board.Files();
    const BadArguments& c = GetParam();
    const PlainRun run = board.Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(Has(run.err, c.says)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(board.Files(), before);
    // No escape byte may be in the message: standard error is not a terminal here, and colour
    // sequences would end up in a script's log.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

// The limits follow from the 5 positions. Insert may append, so 5 + 1 = 6 is its last position and
// 7 is refused. Remove needs a position that exists, so 6 is refused, and from 4 on there are only
// 4 and 5, too few for 3. The twenty nines do not fit in 64 bits and must count as too many, not
// wrap to a small number. "\xC3\x84" is one letter in UTF-8 but two bytes, and the message must
// repeat both. "-1" starts with a dash and is taken as an option, not as a number.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandArguments,
    ::testing::Values(BadArguments{{"frobnicate"}, 2, "unknown command or option 'frobnicate'"},
                      BadArguments{{"list", "--frob"}, 2, "list: unknown option '--frob'"},
                      BadArguments{{"check", "extra"}, 2, "one argument too many: 'extra'"},
                      BadArguments{{"create"}, 2, "missing argument: GROUP"},
                      BadArguments{{"create", "1"}, 2, "one letter from A to Z, not '1'"},
                      BadArguments{{"create", "AB"}, 2, "not 'AB'"},
                      BadArguments{{"create", "\xC3\x84"}, 2, "not '\xC3\x84'"},
                      BadArguments{{"create", "A", "--all"}, 2, "unknown option '--all'"},
                      BadArguments{{"insert", "1"}, 2, "missing argument: COUNT"},
                      BadArguments{{"insert", "0", "1"}, 2, "POSITION must be a whole number of at least 1, not '0'"},
                      BadArguments{{"insert", "1", "x"}, 2, "COUNT must be a whole number of at least 1, not 'x'"},
                      BadArguments{{"insert", "-1", "1"}, 2, "unknown option '-1'"},
                      BadArguments{{"insert", "7", "1"}, 2, "The position can be at most 6"},
                      BadArguments{{"insert", "1", "101"}, 2, "At most 100 empty positions"},
                      BadArguments{{"insert", "1", "99999999999999999999"}, 2, "At most 100 empty positions"},
                      BadArguments{{"remove", "6", "1"}, 2, "fewer positions than that: 5"},
                      BadArguments{{"remove", "4", "3"}, 2, "from this position on there are only 2"},
                      BadArguments{{"remove", "1", "1", "1"}, 2, "one argument too many: '1'"}));

TEST(Commands, AMissingVariableIsNamedAndNothingMade) {
    CommandBoard board;
    const auto before = board.Files();
    std::map<std::string, std::string> env = board.Env();
    env.erase("AREAFORGE_SOURCE");
    const PlainRun noSource = board.RunWith({"create", "A"}, env);
    EXPECT_EQ(noSource.exitCode, 1);
    EXPECT_TRUE(Has(noSource.err, "AREAFORGE_SOURCE")) << noSource.err;
    // Starts again from the full environment; otherwise the source variable would still be missing
    // and the second run could fail for the first run's reason.
    env = board.Env();
    // The variable is set, but to a directory that does not exist, so the failure comes from
    // opening BOARD.CFG and carries the system's own text.
    env["AREAFORGE_BOARD"] = board.Dir() + "/nowhere";
    const PlainRun noBoard = board.RunWith({"create", "A"}, env);
    EXPECT_EQ(noBoard.exitCode, 1);
    // The failure's path and the system's reason.
    EXPECT_TRUE(Has(noBoard.err, board.Dir() + "/nowhere/BOARD.CFG: No such file or directory")) << noBoard.err;
    EXPECT_EQ(board.Files(), before);
}

// --- insert, remove, undo ------------------------------------------------

TEST(Commands, InsertAndRemoveRebuildTheIndexKeepingTheOldAsBackup) {
    CommandBoard board;
    // Three different entries, so that a lost, doubled or reordered one shows. They name records
    // past the 5 of the area file, and insert moves them all the same: it handles positions and
    // does not judge what they name.
    board.Write("AREAS.IDX", IndexBytes({7, 8, 9}));
    const PlainRun insert = board.Run({"insert", "2", "3"});
    EXPECT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(insert.out,
              "The empty positions are in; the old index is in AREAS.BAK.\nAREAS.IDX now has 6 positions.\n");
    EXPECT_TRUE(insert.err.empty()) << insert.err;
    // Entry 0 is an empty position. Three of them go in at position 2, so 7 stays at 1 and the old
    // positions 2 and 3 move to 5 and 6.
    EXPECT_EQ(board.Read("AREAS.IDX"), IndexBytes({7, 0, 0, 0, 8, 9}));
    EXPECT_EQ(board.Read("AREAS.BAK"), IndexBytes({7, 8, 9}));

    // Written directly, which leaves AREAS.BAK holding 7, 8, 9. The remove below must replace that
    // older backup with the index as it stood just before the command.
    board.Write("AREAS.IDX", IndexBytes({7, 8, 9, 10}));
    const PlainRun remove = board.Run({"remove", "2", "2"});
    EXPECT_EQ(remove.exitCode, 0) << remove.err;
    EXPECT_TRUE(Has(remove.out, "AREAS.IDX now has 2 positions.")) << remove.out;
    // Two positions from 2 on are taken out, 8 and 9, and the 10 behind them closes up to position
    // 2.
    EXPECT_EQ(board.Read("AREAS.IDX"), IndexBytes({7, 10}));
    EXPECT_EQ(board.Read("AREAS.BAK"), IndexBytes({7, 8, 9, 10}));
    // Appending at the last position + 1, and removing every position.
    EXPECT_EQ(board.Run({"insert", "3", "1"}).exitCode, 0);
    // The index had 2 positions, so 3 is the one place past the end where insert still works, and
    // the new entry comes last.
    EXPECT_EQ(board.Read("AREAS.IDX"), IndexBytes({7, 10, 0}));
    EXPECT_EQ(board.Run({"remove", "1", "3"}).exitCode, 0);
    EXPECT_TRUE(board.Read("AREAS.IDX").empty());
    EXPECT_EQ(board.Read("AREAS.DAT").size(), 5u * 224);  // the areas stay
}

// Undo exchanges AREAS.IDX and AREAS.BAK instead of just copying the backup over. Nothing is lost
// by it, and a second undo does the insert again.
TEST(Commands, UndoTwiceGivesBackTheOriginalBytes) {
    CommandBoard board;
    const Bytes original = board.Read("AREAS.IDX");
    // Asserted, not expected: the insert makes the backup, and without one everything below would
    // test nothing.
    ASSERT_EQ(board.Run({"insert", "3", "2"}).exitCode, 0);
    const Bytes inserted = board.Read("AREAS.IDX");

    const PlainRun undo = board.Run({"undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_TRUE(Has(undo.out, "AREAS.BAK is back as AREAS.IDX")) << undo.out;
    EXPECT_EQ(board.Read("AREAS.IDX"), original);
    EXPECT_EQ(board.Read("AREAS.BAK"), inserted);

    EXPECT_EQ(board.Run({"undo"}).exitCode, 0);
    EXPECT_EQ(board.Read("AREAS.IDX"), inserted);
    EXPECT_EQ(board.Read("AREAS.BAK"), original);
}

// Areas made since the backup (records 4 and 5 of five) would have no
// position once it is back: undo says which and does nothing; --force does it.
TEST(Commands, UndoThatWouldLeaveRecordsWithoutPositionIsRefusedUnlessForced) {
    CommandBoard board;
    // The refusal names records 4 and 5, so the area file must really hold five for the test to
    // mean anything.
    ASSERT_EQ(board.Read("AREAS.DAT").size(), 5u * 224);
    // This index names all five records, with an empty position in the middle; the backup names
    // only 1 to 3. Putting it back would leave exactly 4 and 5 without a position, and the empty
    // position must not be counted as a loss.
    board.Write("AREAS.IDX", IndexBytes({1, 2, 0, 3, 4, 5}));
    board.Write("AREAS.BAK", IndexBytes({1, 2, 3}));
    const auto before = board.Files();
    const PlainRun refused = board.Run({"undo"});
    // Exit code 1 is for a command that was well formed but that the state of the board rules out;
    // wrong arguments give 2.
    EXPECT_EQ(refused.exitCode, 1);
    // Compared whole, since a script may read it: each line carries the program's name, and the
    // record numbers have a line to themselves.
    EXPECT_EQ(refused.err,
              "areaforge: Undo would leave 2 records of AREAS.DAT with no position:\n"
              "areaforge: 4 5\n"
              "areaforge: Nothing was done; undo --force puts AREAS.BAK back all the same.\n");
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_EQ(board.Files(), before);

    const PlainRun forced = board.Run({"undo", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(Has(forced.out, "AREAS.IDX now has 3 positions.")) << forced.out;
    EXPECT_EQ(board.Read("AREAS.IDX"), IndexBytes({1, 2, 3}));
    // Forcing skips the refusal, not the exchange: the longer index is kept as the backup, which
    // is what lets the plain undo below succeed.
    EXPECT_EQ(board.Read("AREAS.BAK"), IndexBytes({1, 2, 0, 3, 4, 5}));
    // Back again: the backup names every record the index names.
    EXPECT_EQ(board.Run({"undo"}).exitCode, 0);
    EXPECT_EQ(board.Read("AREAS.IDX"), IndexBytes({1, 2, 0, 3, 4, 5}));
}

TEST(Commands, UndoWithoutBackupSaysSoAndChangesNothing) {
    CommandBoard board;
    const auto before = board.Files();
    const PlainRun run = board.Run({"undo"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "areaforge: AREAS.BAK is missing: there is no earlier index to put back.")) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(board.Files(), before);
    // The comparison above would also hold if a backup had been there before and after. This shows
    // that there was none, so the refusal was for the right reason.
    EXPECT_FALSE(board.Exists("AREAS.BAK"));
}

TEST(Commands, AnAreaFileWithoutItsIndexIsRefusedAsTheDialogsDo) {
    // Only an area file is asked for, so the board has 3 records and no index. Insert must not
    // take the missing index for an empty one and start a new one, which would leave the records
    // without positions.
    CommandBoard board(Makeboard{{"--area-file", "3"}});
    const PlainRun run = board.Run({"insert", "1", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "AREAS.IDX is missing beside AREAS.DAT; nothing was done.")) << run.err;
    EXPECT_FALSE(board.Exists("AREAS.IDX"));
}

// --- create --------------------------------------------------------------

// makeboard's default board: 48 definitions over 6 groups.
Makeboard SourceOnly() { return Makeboard{{}}; }

TEST(Commands, CreateSkippingExistingAreasMakesNothingTheSecondTime) {
    CommandBoard board(SourceOnly());
    // The group letter is given in lower case here and in upper case in the later runs; that the
    // second run finds nothing left to make shows that both mean the same group. The board has no
    // area files yet, and this is the one run given --new-board.
    const PlainRun first = board.Run({"create", "a", "--skip-existing", "--new-board"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // stoul reads the digits at the start and stops at the space; output without a number there
    // throws and fails the test. The count is taken from the run, not written down, so the test
    // does not depend on how many definitions makeboard gives group A.
    const std::size_t made = std::stoul(first.out);
    EXPECT_GT(made, 0u);
    // The count, told once.
    EXPECT_EQ(first.out, std::to_string(made) + " areas made\n");
    // Ties the number told to the file itself: each record is 224 bytes, and the file began empty.
    EXPECT_EQ(board.Read("AREAS.DAT").size(), made * 224);
    const auto after = board.Files();

    const PlainRun second = board.Run({"create", "A", "--skip-existing"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "0 areas made\n");
    EXPECT_EQ(board.Files(), after);

    // Without the option the same areas are made again, as F10 does.
    const PlainRun third = board.Run({"create", "A"});
    EXPECT_TRUE(Has(third.out, std::to_string(made) + " areas made\n")) << third.out;
    // The repeated areas are added behind the first ones, not written over them, so the file is
    // twice as long.
    EXPECT_EQ(board.Read("AREAS.DAT").size(), 2 * made * 224);
}

TEST(Commands, CreateDryRunListsWhatARunMakesAndWritesNothing) {
    CommandBoard board(SourceOnly());
    const PlainRun dry = board.Run({"create", "B", "--comment", "--dry-run", "--new-board"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_FALSE(board.Exists("AREAS.DAT"));
    EXPECT_FALSE(board.Exists("AREAS.IDX"));
    // A dry run must not claim in words what it has not done on disk.
    EXPECT_FALSE(Has(dry.out, "have been created")) << dry.out;

    // The same arguments without --dry-run, on a board the dry run left untouched, so both runs
    // start from the same state and their results can be compared.
    const PlainRun real = board.Run({"create", "B", "--comment", "--new-board"});
    ASSERT_EQ(real.exitCode, 0) << real.err;
    const PlainRun list = board.Run({"list"});
    // The dry run's lines are the list's lines of the positions the real run added.
    const std::size_t lines = std::count(list.out.begin(), list.out.end(), '\n') - 1;
    // The dry run prints the same header and rows as list and then its own count, so a change to
    // the row format in only one of the two commands fails here.
    EXPECT_EQ(dry.out, list.out + std::to_string(lines) + " areas would be made\n");
    EXPECT_TRUE(Has(real.out, std::to_string(lines) + " areas made\n")) << real.out;
}

// The last definition cut short: the areas before it are made, and the
// command counts them on standard output although the read failure ends it.
TEST(Commands, CreateEndedByAReadFailureStillCountsTheAreasMade) {
    CommandBoard board(SourceOnly());
    const std::string source = board.Env().at("AREAFORGE_SOURCE") + "/SOURCE.CFG";
    Bytes bytes = testing::ReadBytes(source);
    // The whole definitions stay as they are; the 100 bytes begin one more that the file does not
    // finish. Reading therefore succeeds up to the end and fails only after areas have been made.
    bytes.insert(bytes.end(), 100, 0);
    testing::WriteBytes(source, bytes);
    const PlainRun run = board.Run({"create", "A", "--new-board"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "Cannot read SOURCE.CFG")) << run.err;
    // Counted from the file, because the number on standard output is the claim under test.
    const std::size_t made = board.Read("AREAS.DAT").size() / 224;
    EXPECT_GT(made, 0u);
    // Every record written has its index entry although the run failed, so the areas made so far
    // are on the board and not orphaned.
    EXPECT_EQ(IndexEntries(board.Read("AREAS.IDX")).size(), made);
    EXPECT_EQ(run.out, std::to_string(made) + " areas made\n");
}

// A dry run that stops at the most records AREAS.DAT can count says why,
// and tells what would be made only as that: no area of it is in place.
TEST(Commands, CreateDryRunThatStopsTellsWhatWouldBeMadeOnly) {
    // 65532 records leave room for just 3 more, as 65535 is the largest number 16 bits hold. The
    // 40 definitions of the single group are more than enough to run into that limit.
    CommandBoard board(
        Makeboard{{"--areas", "40", "--groups", "1", "--kind3-ratio", "1", "--area-file", "65532", "--index", "65532"}});
    const auto before = board.Files();
    const PlainRun dry = board.Run({"create", "A", "--dry-run"});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_TRUE(Has(dry.err, "AREAS.DAT is full at 65535 records; no more areas made.")) << dry.err;
    EXPECT_FALSE(Has(dry.err, "in place")) << dry.err;
    // The line break in front makes the count a line of its own, so that a wrong "13 areas" cannot
    // pass for "3 areas".
    EXPECT_TRUE(Has(dry.out, "\n3 areas would be made\n")) << dry.out;
    EXPECT_EQ(board.Files(), before);
}

// --- list ----------------------------------------------------------------

TEST(Commands, ListShowsEachPositionWithItsFlagsInTextAndJson) {
    CommandBoard board;
    // Record 1: a name with code page 437 letters, a quote and a tab byte.
    board.Write("AREAS.DAT", Concat({Record("Caf\x82 \"B\"\x09x", "C:\\JAM\\CAFE", 2, 7),
                                     Record("Two", "c:\\jam\\cafe"), Record("Three", "C:\\JAM\\THREE")}));
    // One position of each sort: 0 is empty, 9 is past the three records, and the last names
    // record 2, so position and record numbers differ and cannot be mixed up unnoticed.
    board.Write("AREAS.IDX", IndexBytes({1, 0, 3, 9, 2}));
    const PlainRun text = board.Run({"list"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Each row has six tabs, also where fields are empty, so a script can split it into seven
    // columns. That is why the tab byte in the name must come out as the sign code page 437 has
    // for it, U+25CB: a raw tab would shift every column behind it.
    EXPECT_EQ(text.out,
              "position\trecord\tname\tjambase\ttype\tgroup\tflags\n"
              "1\t1\tCaf\u00e9 \"B\"\u25CBx\tC:\\JAM\\CAFE\tEchomail\t7\tshared-path\n"
              "2\tempty\t\t\t\t\t\n"
              "3\t3\tThree\tC:\\JAM\\THREE\tLocal\t0\t\n"
              "4\t9\t\t\t\t\tpast-end\n"
              "5\t2\tTwo\tc:\\jam\\cafe\tLocal\t0\tshared-path\n");
    const PlainRun json = board.Run({"list", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The name is converted for reading, and name_bytes gives the stored bytes in hex: 82 for the
    // é and 09 for the circle, which the text alone would not tell. Quotes and backslashes are
    // escaped as JSON needs.
    EXPECT_TRUE(Has(json.out, "{\"index_missing\": false, \"positions\": [\n  "
                              "{\"position\": 1, \"record\": 1, \"name\": \"Caf\u00e9 \\\"B\\\"\u25CBx\", "
                              "\"jambase\": \"C:\\\\JAM\\\\CAFE\", \"type\": \"Echomail\", \"group\": 7, "
                              "\"flags\": [\"shared-path\"], \"name_bytes\": \"43616682202242220978\", "
                              "\"jambase_bytes\": \"433a5c4a414d5c43414645\", \"type_code\": 2},\n"))
        << json.out;
    // An empty position has null for every field but its number and its flags, which stay a list,
    // so a reader can loop over them without a test for null.
    EXPECT_TRUE(Has(json.out, "{\"position\": 2, \"record\": null, \"name\": null, \"jambase\": null, \"type\": null, "
                              "\"group\": null, \"flags\": [], \"name_bytes\": null, \"jambase_bytes\": null, "
                              "\"type_code\": null}"))
        << json.out;
    // Past the end, the record number 9 is kept, since it is what the index really says; only the
    // fields that would come from the record are null.
    EXPECT_TRUE(Has(json.out, "{\"position\": 4, \"record\": 9, \"name\": null, \"jambase\": null, \"type\": null, "
                              "\"group\": null, \"flags\": [\"past-end\"], \"name_bytes\": null, "
                              "\"jambase_bytes\": null, \"type_code\": null},\n"))
        << json.out;
    // The last entry closes without a comma, which JSON does not allow there.
    EXPECT_EQ(json.out.substr(json.out.size() - 5), "}\n]}\n");
}

TEST(Commands, ListOfABoardWithoutFilesIsItsHeaderAndCreatesNothing) {
    CommandBoard board(SourceOnly());
    const PlainRun text = board.Run({"list"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "position\trecord\tname\tjambase\ttype\tgroup\tflags\n");
    // Both a missing and an empty index have no positions; index_missing is what tells them apart.
    EXPECT_EQ(board.Run({"list", "--json"}).out, "{\"index_missing\": true, \"positions\": []}\n");
    EXPECT_FALSE(board.Exists("AREAS.DAT"));
    EXPECT_FALSE(board.Exists("AREAS.IDX"));
}

// --- check ---------------------------------------------------------------

struct Damage {
    std::vector<std::string> makeboard;  // besides the area files
    int exitCode;
    // Each entry is a part of one output line, and all lines must be listed: the expected closing
    // count and the number of lines are worked out from the size of this list.
    std::vector<std::string> findings;
};

class BoardCheck : public ::testing::TestWithParam<Damage> {};

TEST_P(BoardCheck, FindsEachDamageInALineOfItsOwn) {
    const Damage& d = GetParam();
    // 20 records and 24 positions give files of 20 * 224 = 4480 and 24 * 2 = 48 bytes. The sizes
    // in the table start from these: 4580 is 100 bytes more, 49 one more.
    std::vector<std::string> args = {"--area-file", "20", "--index", "24"};
    args.insert(args.end(), d.makeboard.begin(), d.makeboard.end());
    CommandBoard board(Makeboard{args});
    const auto before = board.Files();
    const PlainRun run = board.Run({"check"});
    EXPECT_EQ(run.exitCode, d.exitCode) << run.out << run.err;
    for (const std::string& finding : d.findings) EXPECT_TRUE(Has(run.out, finding)) << run.out;
    const std::string closing = d.findings.empty() ? std::string("The board is whole.\n")
                                                   : std::to_string(d.findings.size()) +
                                                         (d.findings.size() == 1 ? " finding" : " findings") +
                                                         ": the board is not whole.\n";
    EXPECT_TRUE(Has(run.out, closing)) << run.out;
    // One line for each finding and the closing one. The searches above would pass with extra
    // findings in the output; this count does not. The cast is there because std::count gives a
    // signed number.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(d.findings.size() + 1));
    EXPECT_EQ(board.Files(), before);
}

// A single damage can have two findings: when position 2 names record 1 as position 1 does, record
// 1 is named twice and record 2 by nobody. The last row shows that a fault in one file does not
// stop the check of the other.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardCheck,
    ::testing::Values(
        Damage{{}, 0, {}},
        Damage{{"--damage", "odd-index"}, 1, {"AREAS.IDX: has 49 bytes, not a whole number of units of 2"}},
        Damage{{"--damage", "partial-record"}, 1, {"AREAS.DAT: has 4580 bytes, not a whole number of units of 224"}},
        Damage{{"--damage", "past-end"}, 1, {"AREAS.IDX: position 24 names record 25, past the last record of AREAS.DAT (20)"}},
        Damage{{"--damage", "named-twice"},
               1,
               {"AREAS.DAT: record 2 is named by no position of AREAS.IDX",
                "AREAS.DAT: record 1 is named by more than one position: 1, 2"}},
        Damage{{"--damage", "same-path"}, 1, {"AREAS.IDX: the areas at positions 1, 2 have the same JAMbase path: "}},
        Damage{{"--damage", "short-settings"}, 1, {"AREAFORG.SET: has 100 bytes; the Global record it holds has 224"}},
        Damage{{"--damage", "odd-index", "--damage", "partial-record"},
               1,
               {"AREAS.DAT: has 4580 bytes, not a whole number of units of 224",
                "AREAS.IDX: has 49 bytes, not a whole number of units of 2"}}));

TEST(Commands, CheckFindsRecordsNoPositionNamesAndAMissingIndex) {
    CommandBoard board;
    // Of the five records only 1 and 5 are named. The three between them are told as one range and
    // count as one finding, and the empty position is no fault.
    board.Write("AREAS.IDX", IndexBytes({1, 0, 5}));
    const PlainRun run = board.Run({"check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "AREAS.DAT: records 2 to 4 are named by no position of AREAS.IDX\n"
                       "1 finding: the board is not whole.\n");
    CommandBoard alone(Makeboard{{"--area-file", "2"}});
    // Without an index no record has a position, but only the cause is reported, not each record
    // that follows from it.
    EXPECT_EQ(alone.Run({"check"}).out, "AREAS.IDX: is missing beside AREAS.DAT\n1 finding: the board is not whole.\n");
}

TEST(Commands, CheckOfABoardThatCannotBeReadExitsWithTwo) {
    CommandBoard board;
    // A directory where AREAS.BAK should be: there, but no file to open.
    ASSERT_EQ(::mkdir((board.Dir() + "/AREAS.BAK").c_str(), 0755), 0);
    const PlainRun run = board.Run({"check"});
    // Exit code 2 keeps "could not be checked" apart from 1, "checked and not whole". Standard
    // output stays empty for the same reason: there is no verdict to give.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.err, "AREAS.BAK exists but cannot be opened")) << run.err;
    EXPECT_TRUE(Has(run.err, "Cannot open AREAS.BAK: " + board.Dir() + "/AREAS.BAK: Is a directory")) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Another user's board, readable by all but writable by none but its owner:
// it is listed, and a change is refused with the reason, nothing changed.
TEST(Commands, ABoardTheUserMayNotWriteIsReadAndAChangeIsRefusedWithTheReason) {
    CommandBoard board;
    // The board's directory and the one it stands in open to all, and a copy
    // of the program there: the build's own directory may be closed to others.
    const std::string parent = std::filesystem::path(board.Dir()).parent_path().string();
    // To reach a file, another user needs search permission on the directories that lead to it, so
    // the parent is opened too. 0755 gives others no right to write, so they can make no new files
    // on the board either.
    for (const std::string& dir : {parent, board.Dir()}) ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::string program = parent + "/areaforge";
    std::filesystem::copy_file(ProgramBinary(), program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const auto run = [&](const std::vector<std::string>& args) {
        return RunWithoutTerminal(program, args, board.Env(), board.Dir());
    };
    // Readable by all, writable by nobody: list must still work, and the first attempt to open a
    // file for writing must fail.
    for (const char* name : {"AREAS.DAT", "AREAS.IDX"})
        ASSERT_EQ(::chmod((board.Dir() + "/" + name).c_str(), 0444), 0);
    const std::map<std::string, Bytes> before = board.Files();
    // The body holds no expectations, since one that fails in another process would not be counted
    // in this one. It returns what went wrong as text instead, empty when all is well.
    const std::string failed = testing::InAnotherUsersProcess([&]() -> std::string {
        const PlainRun list = run({"list"});
        if (list.exitCode != 0) return "list: exit " + std::to_string(list.exitCode) + "\n" + list.err;
        const PlainRun insert = run({"insert", "2", "1"});
        if (insert.exitCode != 1) return "insert: exit " + std::to_string(insert.exitCode);
        const std::string reason = "Cannot open AREAS.DAT: " + board.Dir() + "/AREAS.DAT: Permission denied";
        // The board lock, a write lock on the area file, is the first to be refused.
        if (!Has(insert.err, "The board's files cannot be locked; nothing was done.") || !Has(insert.err, reason))
            return "insert said:\n" + insert.err;
        return "";
    });
    // Comparing with the empty text, instead of testing for it, prints the returned reason when
    // the test fails.
    EXPECT_EQ(failed, "");
    EXPECT_EQ(board.Files(), before);
}

}  // namespace
}  // namespace af::e2e
