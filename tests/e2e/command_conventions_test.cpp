// The conventions every command keeps as scripts call it: "--" ends the
// options, -h and --help anywhere show the help, every refusal names the
// command and quotes the value it refuses, and counts are said in the
// singular or plural they call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A board of 5 positions naming 5 records.
Makeboard FivePositions() { return Makeboard{{"--area-file", "5", "--index", "5"}}; }

struct HelpCase {
    std::vector<std::string> args;
    const char* shows;  // the first line of the help shown
};

class HelpAnywhere : public ::testing::TestWithParam<HelpCase> {};

// Help wins over whatever else the line holds, wrong or not, and changes nothing.
TEST_P(HelpAnywhere, ShowsTheHelpOfTheCommandNamedAndExitsZero) {
    BoardFixture board(FivePositions());
    const auto before = AreaFiles(board);
    const HelpCase& c = GetParam();
    const PlainRun run = RunIn(board, c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.shows) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(AreaFiles(board), before);
}

const char* const kUsage = "Usage: areaforge [-h | --help | --version]";
const char* const kInsertUsage = "Usage: areaforge insert POSITION COUNT [--dry-run] [--wait SECONDS]";
const char* const kRemoveUsage = "Usage: areaforge remove POSITION COUNT [--dry-run] [--wait SECONDS]";

INSTANTIATE_TEST_SUITE_P(
    Table, HelpAnywhere,
    ::testing::Values(HelpCase{{"-h"}, kUsage}, HelpCase{{"--help", "--version"}, kUsage},
                      HelpCase{{"--version", "-h"}, kUsage}, HelpCase{{"frobnicate", "-h"}, kUsage},
                      HelpCase{{"-h", "insert"}, kInsertUsage},
                      HelpCase{{"insert", "1", "1", "-h"}, kInsertUsage},
                      HelpCase{{"remove", "--frob", "--help"}, kRemoveUsage},
                      HelpCase{{"list", "extra", "-h"}, "Usage: areaforge list [--json]"},
                      HelpCase{{"undo", "--force", "-h"}, "Usage: areaforge undo [--force] [--dry-run] [--wait SECONDS]"},
                      HelpCase{{"create", "-h", "--", "A"}, "Usage: areaforge create GROUP [--comment] "
                                                            "[--skip-existing] [--dry-run]"}));

struct RefusalCase {
    std::vector<std::string> args;
    const char* says;  // the first line on standard error, whole
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal is one line naming the command and quoting what it refuses,
// control bytes shown as escapes, nothing changed and nothing on standard
// output. The board has 5 positions.
TEST_P(Refusals, NameTheCommandAndQuoteTheValue) {
    BoardFixture board(FivePositions());
    const auto before = AreaFiles(board);
    const RefusalCase& c = GetParam();
    const PlainRun run = RunIn(board, c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.says) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(AreaFiles(board), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{{""}, "areaforge: unknown command or option ''"},
        RefusalCase{{"--"}, "areaforge: unknown command or option '--'"},
        RefusalCase{{"list", "--frob"}, "areaforge: list: unknown option '--frob'"},
        RefusalCase{{"list", ""}, "areaforge: list: one argument too many: ''"},
        RefusalCase{{"list", "--", "--json"}, "areaforge: list: one argument too many: '--json'"},
        RefusalCase{{"create", ""}, "areaforge: create: GROUP must be one letter from A to Z, not ''"},
        RefusalCase{{"create", "it's"}, "areaforge: create: GROUP must be one letter from A to Z, not 'it'\\''s'"},
        RefusalCase{{"insert", "1", ""}, "areaforge: insert: COUNT must be a whole number of at least 1, not ''"},
        RefusalCase{{"insert", "\x1b[2J", "1"},
                    "areaforge: insert: POSITION must be a whole number of at least 1, not '\\x1B[2J'"},
        // After "--" a word that looks like an option is an argument.
        RefusalCase{{"insert", "--", "-h", "1"},
                    "areaforge: insert: POSITION must be a whole number of at least 1, not '-h'"},
        RefusalCase{{"insert", "1", "--", "--", "1"}, "areaforge: insert: one argument too many: '1'"},
        // The limits of the dialogs, counted on the board, with what was given.
        RefusalCase{{"insert", "99999", "1"},
                    "areaforge: insert: The position can be at most 6 (POSITION '99999', COUNT '1')"},
        RefusalCase{{"insert", "1", "101"},
                    "areaforge: insert: At most 100 empty positions can be inserted at once. "
                    "(POSITION '1', COUNT '101')"},
        RefusalCase{{"insert", "99999", "1", "--dry-run"},
                    "areaforge: insert: The position can be at most 6 (POSITION '99999', COUNT '1')"},
        RefusalCase{{"remove", "6", "1"},
                    "areaforge: remove: AREAS.IDX has fewer positions than that: 5 (POSITION '6', COUNT '1')"},
        RefusalCase{{"remove", "4", "3"},
                    "areaforge: remove: Too many; from this position on there are only 2 (POSITION '4', COUNT "
                    "'3')"}));

TEST(CommandConventions, ArgumentsAfterTheEndOfOptionsAreUsed) {
    BoardFixture board(FivePositions());
    const PlainRun run = RunIn(board, {"insert", "--", "6", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(board.ReadWorkFile("AREAS.IDX").size(), 14u);
    EXPECT_TRUE(Has(run.out, "AREAS.IDX now has 7 positions.\n")) << run.out;
}

// One of a thing is said in the singular, in the index commands' and in
// creation's reports alike.
TEST(CommandConventions, OneIsSaidInTheSingular) {
    BoardFixture board(FivePositions());
    const PlainRun removed = RunIn(board, {"remove", "2", "4"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_TRUE(Has(removed.out, "AREAS.IDX now has 1 position.\n")) << removed.out;

    BoardFixture one(Makeboard{{"--areas", "1", "--groups", "1", "--kind3-ratio", "1"}});
    const PlainRun dry = RunIn(one, {"create", "A", "--dry-run", "--new-board"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(Has(dry.out, "\n1 area would be made\n")) << dry.out;
    const PlainRun made = RunIn(one, {"create", "A", "--new-board"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(made.out == "1 area made\n" || Has(made.out, "\n1 area made\n")) << made.out;
}


// --- list ----------------------------------------------------------------

struct IndexPresence {
    const char* name;
    bool areaFile;     // AREAS.DAT is there, with one record
    int indexEntries;  // -1: AREAS.IDX is missing
};

class ListOfIndex : public ::testing::TestWithParam<IndexPresence> {};

// A missing AREAS.IDX is said, on standard error and in the JSON form, and
// the list is still done; an empty one is a list without positions.
TEST_P(ListOfIndex, SaysWhetherTheIndexIsMissing) {
    const IndexPresence& c = GetParam();
    BoardFixture board(Makeboard{{}});
    if (c.areaFile) board.WriteWorkFile("AREAS.DAT", Record("Quay Talk", "C:\\JAM\\QUAY", 0));
    if (c.indexEntries >= 0)
        board.WriteWorkFile("AREAS.IDX", IndexBytes(std::vector<std::uint16_t>(c.indexEntries, 1)));
    const bool missing = c.indexEntries < 0;
    const std::string said = missing ? "areaforge: AREAS.IDX is missing; the board has no positions.\n" : "";
    const PlainRun text = RunIn(board, {"list"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, said);
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1 + std::max(c.indexEntries, 0)) << text.out;
    const PlainRun json = RunIn(board, {"list", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, said);
    const std::string opening =
        std::string("{\"index_missing\": ") + (missing ? "true" : "false") + ", \"positions\": [";
    EXPECT_EQ(json.out.rfind(opening, 0), 0u) << json.out;
    EXPECT_FALSE(board.WorkFileExists("AREAS.IDX") && missing);
}

INSTANTIATE_TEST_SUITE_P(Table, ListOfIndex,
                         ::testing::Values(IndexPresence{"NoFiles", false, -1},
                                           IndexPresence{"AreaFileAlone", true, -1},
                                           IndexPresence{"EmptyIndex", true, 0},
                                           IndexPresence{"OnePosition", true, 1}),
                         [](const ::testing::TestParamInfo<IndexPresence>& param) {
                             return std::string(param.param.name);
                         });

// The JSON form gives each area's stored bytes, which its texts cannot
// (code page 437 shown as UTF-8, a control byte escaped), and the type's
// number also where it has no name.
TEST(CommandConventions, ListJsonGivesTheStoredBytesAndTheTypeCode) {
    BoardFixture board(Makeboard{{}});
    Bytes records = Record("Qu\x82\x01y", "C:\\JAM\\Q\xE1", 200);
    const Bytes second = Record("", "", 1);
    records.insert(records.end(), second.begin(), second.end());
    board.WriteWorkFile("AREAS.DAT", records);
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 0, 2}));
    const PlainRun json = RunIn(board, {"list", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(Has(json.out, "\"flags\": [], \"name_bytes\": \"5175820179\", "
                              "\"jambase_bytes\": \"433a5c4a414d5c51e1\", \"type_code\": 200}"))
        << json.out;
    EXPECT_TRUE(Has(json.out, "{\"position\": 2, \"record\": null, \"name\": null, \"jambase\": null, \"type\": null, "
                              "\"group\": null, \"flags\": [], \"name_bytes\": null, \"jambase_bytes\": null, "
                              "\"type_code\": null}"))
        << json.out;
    EXPECT_TRUE(Has(json.out, "\"name\": \"\", \"jambase\": \"\", \"type\": \"Netmail\", \"group\": 0, \"flags\": [], "
                              "\"name_bytes\": \"\", \"jambase_bytes\": \"\", \"type_code\": 1}"))
        << json.out;
    // The text form keeps its columns.
    const PlainRun text = RunIn(board, {"list"});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "position\trecord\tname\tjambase\ttype\tgroup\tflags");
}

}  // namespace
}  // namespace af::e2e
