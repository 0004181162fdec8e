// show and set run as the real binary: what they print, their exit codes,
// and AREAS.DAT byte for byte after each, every byte not asked for unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "board_fixture.h"
#include "files/record_journal.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three invented areas, each byte of them told apart from the others'
// where no field is set, and an index with an empty position and one past
// the end of the file: 1 -> record 1, 2 empty, 3 -> record 9, 4 -> record 3.
area::AreaRecord Invented(int k, const std::string& name, const std::string& path) {
    area::AreaRecord r;
    // The fill runs first, as the fields set below overwrite their part of it. Values wrap at 256:
    // for k = 1, byte 0 holds 1, byte 1 holds 6 and byte 51 holds 0. The same byte in two records
    // differs by the difference of their k, so a write to the wrong record or offset shows.
    for (std::size_t i = 0; i < area::kAreaRecordSize; ++i) r.SetByte(i, static_cast<std::uint8_t>(i * 5 + k));
    r.SetName(name);
    r.SetJAMbase(path);
    r.SetOrigin("Quiet Harbour Point");
    r.SetByte(area::offset::kType, 2);
    r.SetByte(area::offset::kStatus, 0);
    r.SetByte(area::offset::kAttribute, 0x01);  // Echoinfo, real names
    r.SetWord(area::offset::kReadSecurity, 10);
    // The two masks together make one flag text, lowest bit leftmost: X 0x01 and O 0x02 are shown
    // as XO------.
    r.SetByte(area::offset::kReadFlagsX, 0x01);
    r.SetByte(area::offset::kReadFlagsO, 0x02);
    return r;
}

// Holds a board on disk and, in records_, what its AREAS.DAT is expected to contain. A test runs
// the program, makes the same change to records_ and compares the two byte for byte; until
// records_ is changed, the comparison proves that nothing was written.
class RecordCommands : public ::testing::Test {
protected:
    RecordCommands() : board_(Makeboard{{"--area-file", "1", "--index", "1"}}) {
        records_ = {Invented(1, "Lantern Talk", "D:\\MSG\\LANTERN"), Invented(2, "Kettle Corner", "D:\\MSG\\KETTLE"),
                    Invented(3, "Pebble Exchange", "D:\\MSG\\PEBBLE")};
        board_.WriteWorkFile("AREAS.DAT", AreaFile());
        // Two bytes a position, low byte first. Record numbers count from 1, so 0 marks the empty
        // position, and 9 lies past the three records written above.
        board_.WriteWorkFile("AREAS.IDX", {1, 0, 0, 0, 9, 0, 3, 0});
    }
    PlainRun Run(const std::vector<std::string>& args) const {
        return RunWithoutTerminal(args, board_.Env(), board_.WorkDir());
    }
    // The records' raw bytes end to end, with nothing before or between them. Built afresh from
    // records_ at each call, so a change to records_ must come before the comparison that expects
    // it.
    Bytes AreaFile() const {
        Bytes bytes;
        for (const area::AreaRecord& r : records_) bytes.insert(bytes.end(), r.Raw().begin(), r.Raw().end());
        return bytes;
    }
    Bytes OnDisk(const std::string& name) const { return board_.ReadWorkFile(name); }

    BoardFixture board_;
    std::vector<area::AreaRecord> records_;
};

TEST_F(RecordCommands, ShowPrintsEveryFieldAsTheFormShowsIt) {
    // The range takes in a usable position, an empty one and one past the end; the last two are
    // reported in the output and leave the exit code at 0.
    const PlainRun shown = Run({"show", "1-4"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(shown.err.empty()) << shown.err;
    for (const char* line : {"Position 1, record 1\n", "  Name            Lantern Talk\n",
                             "  Origin          Quiet Harbour Point\n", "  Read security   10\n",
                             "  Read A flag     XO------\n", "  Type            Echomail\n",
                             "  Status          Public\n", "  Users           Real names only\n",
                             "  Echoinfo        Yes\n", "  JAMbase         D:\\MSG\\LANTERN\n", "Position 2: empty\n",
                             "Position 3, record 9: past the end of AREAS.DAT\n", "Position 4, record 3\n",
                             "  Name            Pebble Exchange\n"})
        EXPECT_TRUE(Has(shown.out, line)) << line << "\n" << shown.out;
    EXPECT_FALSE(Has(shown.out, "Kettle Corner"));  // named by no position shown

    // JSON: one object a line, the texts' bytes in hexadecimal.
    const PlainRun json = Run({"show", "4,1", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // An assertion that stops the test, since the checks after it rely on one line for each of the
    // two positions.
    ASSERT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2) << json.out;
    // rfind with start 0 finds the text at the very beginning or not at all. Positions were asked
    // for as 4,1, yet position 1 comes first: the output follows the index, not the order of
    // asking.
    EXPECT_EQ(json.out.rfind("{\"position\": 1, \"record\": 1, \"past_end\": false, \"name\": \"Lantern Talk\", "
                             "\"name_bytes\": \"4c616e7465726e2054616c6b\", \"origin\": \"Quiet Harbour Point\"",
                             0),
              0u)
        << json.out;
    // Four backslashes in this source are two in the output, which is one backslash escaped for
    // JSON.
    for (const char* part : {"\"read_security\": 10,", "\"read_a_flag\": \"XO------\",", "\"type\": \"Echomail\", "
                             "\"type_code\": 2,", "\"echoinfo\": true,", "\"combined\": false,",
                             "\"jambase\": \"D:\\\\MSG\\\\PEBBLE\""})
        EXPECT_TRUE(Has(json.out, part)) << part;

    // Without positions, every one.
    const PlainRun all = Run({"show", "--json"});
    EXPECT_EQ(all.exitCode, 0);
    // Four lines for four positions: the empty one and the one past the end get an object too,
    // without the area's fields.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 4);
    EXPECT_TRUE(Has(all.out, "{\"position\": 2, \"record\": null, \"past_end\": false}\n"));
    EXPECT_TRUE(Has(all.out, "{\"position\": 3, \"record\": 9, \"past_end\": true}\n"));
}

// Each FIELD=VALUE lands on its bytes of each area asked for and nowhere
// else; a retry is no change; a trial writes nothing.
TEST_F(RecordCommands, SetChangesTheFieldsAskedAndNoOtherByte) {
    // The spellings differ on purpose of the test: a field name may be written as on the form or
    // in lower case with hyphens, and a choice such as netmail in lower case. The report still
    // uses the form's names.
    const std::vector<std::string> args{"set",           "1-4",          "Read security=250", "write-b-flag=X-O",
                                        "Origin=Cold Lake Relay", "Type=netmail", "Echoinfo=no",  "Users=Handles only"};
    // The trial takes the very arguments of the real run, so both must report the same change of
    // Read security.
    std::vector<std::string> trial = args;
    trial.push_back("--dry-run");
    const PlainRun tried = Run(trial);
    EXPECT_EQ(tried.exitCode, 0) << tried.err;
    EXPECT_TRUE(Has(tried.out, "Position 1, record 1: Read security: 10 -> 250\n")) << tried.out;
    EXPECT_TRUE(Has(tried.out, "dry run: nothing was written\n"));
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());

    const PlainRun set = Run(args);
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // Four positions are asked for but two areas change: position 2 is empty and position 3 points
    // past the end, and neither makes the command fail.
    for (const char* line : {"Position 1, record 1: Read security: 10 -> 250\n",
                             "Position 1, record 1: Write B flag: ", "Position 4, record 3: Origin: Quiet Harbour Point -> "
                             "Cold Lake Relay\n", "Position 4, record 3: Type: Echomail -> Netmail\n",
                             "Position 4, record 3: Echoinfo: Yes -> No\n",
                             "Position 4, record 3: Users: Real names only -> Handles only\n", "areas changed: 2\n"})
        EXPECT_TRUE(Has(set.out, line)) << line << "\n" << set.out;
    // No position leads to record 2, so the command has no reason to name it.
    EXPECT_FALSE(Has(set.out, "record 2"));
    std::vector<area::AreaRecord> expected = records_;
    // Indexes 0 and 2 are records 1 and 3, those that positions 1 and 4 lead to.
    for (const std::size_t k : {std::size_t{0}, std::size_t{2}}) {
        area::AreaRecord& r = expected[k];
        r.SetWord(area::offset::kReadSecurity, 250);
        std::uint8_t x = 0, o = 0;
        area::TextToFlags("X-O", x, o);
        // The 1 picks the B flag, counting from A as 0. Both masks are written, because the fill
        // left other bits in these two bytes.
        r.SetByte(area::AreaRecord::FlagsXOffset(area::Access::kWrite, 1), x);
        r.SetByte(area::AreaRecord::FlagsOOffset(area::Access::kWrite, 1), o);
        r.SetOrigin("Cold Lake Relay");
        r.SetByte(area::offset::kType, 1);
        // Echoinfo and Users share this byte: turning the one off and setting the other to handles
        // takes it from 0x01 to 0x28. The cast is needed because the bit operations yield an int.
        r.SetByte(area::offset::kAttribute, static_cast<std::uint8_t>((r.Byte(area::offset::kAttribute) & ~0x01) | 0x28));
    }
    // From here on AreaFile() gives the changed file, for the check below and for the one after
    // the repeated run.
    records_ = expected;
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
    EXPECT_EQ(OnDisk("AREAS.IDX"), (Bytes{1, 0, 0, 0, 9, 0, 3, 0}));
    // The journal must be gone after a completed change; one left behind would count as a stopped
    // change at the next run.
    EXPECT_FALSE(board_.WorkFileExists(files::RecordJournalName()));

    const PlainRun again = Run(args);
    EXPECT_EQ(again.exitCode, 0);
    // Compared whole, so a repeated run may print no field line and no count.
    EXPECT_EQ(again.out, "no change\n");
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
}

// Each case must end with its exit code, explain itself on standard error, print nothing on
// standard output and leave AREAS.DAT as it was. Age=1 with age=2 shows that field names are
// matched without regard to case.
TEST_F(RecordCommands, WrongArgumentsAreRefusedAndNothingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"show", "1-x"}, 2, "areaforge: show: POSITIONS must be numbers and ranges as 1-20,25, not '1-x'"},
        {{"show", "5"}, 2, "AREAS.IDX has no position 5: its last is 4; nothing was done."},
        {{"set", "1"}, 2, "areaforge: set: missing argument: FIELD=VALUE"},
        {{"set", "1", "Age"}, 2, "areaforge: set: FIELD=VALUE expected, not 'Age'"},
        {{"set", "1", "A flag=X"}, 2, "areaforge: set: no such field (set --help lists them): 'A flag'"},
        {{"set", "1", "Age=1", "age=2"}, 2, "areaforge: set: field given twice: 'age'"},
        {{"set", "1", "Age=x1"}, 2, "areaforge: set: Age: a number is digits only, not 'x1'"},
        {{"set", "1", "Read A flag=XYZ"}, 2, "areaforge: set: Read A flag: flags are up to 8 of X, O and -, not 'XYZ'"},
        {{"set", "1", "Status=Secret"}, 2,
         "areaforge: set: Status: the value is one of: Public, Private, Pub/Priv, Read-only, No reply, not 'Secret'"},
        {{"set", "1-5", "Age=1"}, 2, "AREAS.IDX has no position 5: its last is 4; nothing was done."},
    };
    for (const Case& c : cases) {
        // The label uses the first two arguments, so a new case needs at least two.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const PlainRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Has(run.err, c.says)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // This matters for the range 1-5: positions 1 and 4 could be changed, but the missing
        // position 5 stops the whole command before any write.
        EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
    }
}

// A journal left by a stopped change: show says so and shows nothing; the
// next change finishes it and says so.
TEST_F(RecordCommands, AStoppedChangeIsFinishedByTheNextAndShownByNone) {
    // Index 1 is record 2, the number the journal entry below carries along with the bytes before
    // and after. AREAS.DAT still holds the old bytes, as if the change had stopped before reaching
    // it.
    area::AreaRecord after = records_[1];
    after.SetOrigin("Half Way House");
    const Bytes journal = files::JournalBytes(
        area::kAreaRecordSize, {{2, {records_[1].Raw().begin(), records_[1].Raw().end()},
                                 {after.Raw().begin(), after.Raw().end()}}});
    board_.WriteWorkFile(files::RecordJournalName(), journal);
    const PlainRun shown = Run({"show", "1"});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_TRUE(shown.out.empty());
    EXPECT_TRUE(Has(shown.err, "AREAS.DAT has a stopped change; the next change finishes it.")) << shown.err;
    // The other readers say so too; check counts the board as not whole.
    for (const std::vector<std::string>& reader : {std::vector<std::string>{"list"}, {"check"}, {"set", "1", "Age=3", "--dry-run"}}) {
        SCOPED_TRACE(reader[0]);
        const PlainRun read = Run(reader);
        // list still does its work and ends with 0; check and the trial of set end with 1.
        EXPECT_EQ(read.exitCode, reader[0] == "list" ? 0 : 1);
        EXPECT_TRUE(Has(read.err, "AREAS.DAT has a stopped change; the next change finishes it.")) << read.err;
    }
    // Neither the readers nor the trial may finish or remove the journal; the real set below needs
    // it intact.
    EXPECT_EQ(OnDisk(files::RecordJournalName()), journal);

    const PlainRun set = Run({"set", "1", "Age=3"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // The count covers the journal's record 2 alone, not the Age that this command then sets in
    // record 1.
    EXPECT_EQ(set.out.rfind("A stopped change of AREAS.DAT was finished; records written: 1.\n", 0), 0u) << set.out;
    // Two changes are expected in the file: the journal's in record 2 and the command's own in
    // record 1.
    records_[1] = after;
    records_[0].SetByte(area::offset::kAge, 3);
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
    EXPECT_FALSE(board_.WorkFileExists(files::RecordJournalName()));
    EXPECT_EQ(Run({"show", "1"}).exitCode, 0);

    // Any change of the board finishes it, and says so before its own lines.
    area::AreaRecord later = records_[2];
    // A second stopped change, this time of record 3, so that a command other than set can be seen
    // to finish it.
    later.SetWord(area::offset::kGroup, 77);
    board_.WriteWorkFile(files::RecordJournalName(),
                         files::JournalBytes(area::kAreaRecordSize, {{3, {records_[2].Raw().begin(), records_[2].Raw().end()},
                                                                      {later.Raw().begin(), later.Raw().end()}}}));
    const PlainRun insert = Run({"insert", "5", "1"});
    EXPECT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(insert.out.rfind("A stopped change of AREAS.DAT was finished; records written: 1.\n", 0), 0u) << insert.out;
    records_[2] = later;
    // The finished change of record 3 is the one difference expected, so the insert itself must
    // leave the area file alone.
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
    EXPECT_FALSE(board_.WorkFileExists(files::RecordJournalName()));
}

// The repair of the board finishes a stopped change too, before it reads
// the board; its dry run says it would and leaves the journal.
TEST_F(RecordCommands, TheRepairFinishesAStoppedChange) {
    // The stopped change raises the Read security of record 1 from 10 to 250; the file on disk
    // still says 10.
    area::AreaRecord after = records_[0];
    after.SetWord(area::offset::kReadSecurity, 250);
    const Bytes journal = files::JournalBytes(
        area::kAreaRecordSize, {{1, {records_[0].Raw().begin(), records_[0].Raw().end()},
                                 {after.Raw().begin(), after.Raw().end()}}});
    board_.WriteWorkFile(files::RecordJournalName(), journal);

    const PlainRun dry = Run({"check", "--repair", "--dry-run"});
    EXPECT_TRUE(Has(dry.out, "AREAFORG.JNL: the stopped change of AREAS.DAT would be finished, or dropped if torn"))
        << dry.out;
    // Journal and area file are both compared, as a trial that finished the change would show in
    // either.
    EXPECT_EQ(OnDisk(files::RecordJournalName()), journal);
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());

    const PlainRun repair = Run({"check", "--repair"});
    EXPECT_TRUE(Has(repair.out, "A stopped change of AREAS.DAT was finished; records written: 1.")) << repair.out;
    EXPECT_FALSE(board_.WorkFileExists(files::RecordJournalName()));
    records_[0] = after;
    // The whole file is compared, so the repair may bring in the journal's record but alter no
    // other byte of AREAS.DAT.
    EXPECT_EQ(OnDisk("AREAS.DAT"), AreaFile());
    // A fresh check must no longer mention the stopped change; anything else it reports about this
    // board is left open here.
    EXPECT_FALSE(Has(Run({"check"}).err, "stopped change"));
}

// Help is asked for without positions or fields, and must not be refused for lacking them as a
// plain set would be.
TEST_F(RecordCommands, HelpNamesEveryField) {
    const PlainRun help = Run({"set", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* name : {"Origin", "Read security", "Read A flag", "Write A flag", "Sysop D flag", "Type",
                             "Status", "Users", "Days old", "Days rcvd", "Max msgs", "Echoinfo", "Combined",
                             "Attaches", "SoftCRs", "Deletes", "AKA", "Age", "Group", "AltGroup1", "AltGroup3",
                             "AllGroups", "NetReply"})
        EXPECT_TRUE(Has(help.out, name)) << name;
}

}  // namespace
}  // namespace af::e2e
