// The area list as a workbench: the search, the next flagged line and the
// next empty position on a full board, without a read of the board per key;
// the flag of a record named twice; the list of a board without AREAS.IDX;
// and, opened from a dialog, the positions after its F10, the areas a
// removal takes, Enter carrying a line's position back as P and F10 making
// the dialog's change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_records.h"
#include "maint/area_list.h"
#include "maint/insert_dialog.h"
#include "maint/remove_dialog.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Shot;
using testing::TestArea;
using Entries = std::vector<std::uint16_t>;
namespace scan = platform::scan;

constexpr std::uint32_t kPositions = 65535;
constexpr std::uint32_t kRecords = 65534;  // position 65535 names a record past the end

// Letters only, so that a group number is found as a group and in no name.
std::string Letters(std::uint32_t k) {
    std::string text;
    for (; k != 0; k /= 26) text.insert(text.begin(), static_cast<char>('A' + k % 26));
    return text;
}

// The full board: every position names its own record, but for positions 7
// and 50000 (empty), 30000 (names record 12 again) and 65535 (past the end);
// areas 20000 and 45000 share a JAMbase but for the case; "harbour" is in
// the name of area 61000 and in the JAMbase of area 58000; group 777 is
// that of areas 33333 and 44444 alone.
class FullBoardListTest : public testing::SimulatedDialogTest {
protected:
    void SetUp() override {
        testing::SimulatedDialogTest::SetUp();
        Entries entries(kPositions);
        for (std::uint32_t k = 0; k < kPositions; ++k) entries[k] = static_cast<std::uint16_t>(k + 1);
        entries[7 - 1] = entries[50000 - 1] = 0;
        entries[30000 - 1] = 12;
        std::vector<TestArea> areas;
        areas.reserve(kRecords);
        for (std::uint32_t r = 1; r <= kRecords; ++r)
            areas.push_back({"Area " + Letters(r), "C:\\JAM\\" + Letters(r), 2, static_cast<std::uint16_t>(r % 50 + 1)});
        areas[20000 - 1].path = "C:\\JAM\\SHARED";
        areas[45000 - 1].path = "c:\\jam\\shared";
        areas[61000 - 1].name = "Harbour Talk";
        areas[58000 - 1].path = "D:\\MSGBASE\\HARBOUR";
        areas[33333 - 1].group = areas[44444 - 1].group = 777;
        WriteIndex("AREAS.IDX", entries);
        WriteBoardFile("AREAS.DAT", testing::AreaRecordBytes(areas));
    }

    // The position of the highlighted line.
    static std::uint32_t Current(const Shot& s) {
        for (int row = 2; row <= 19; ++row)
            if (s.Attr(1, row) == 0x21) return static_cast<std::uint32_t>(std::stoul(s.Text(2, row, 5)));
        return 0;
    }
    std::vector<std::uint32_t> CurrentAfterEachKey() const {
        std::vector<std::uint32_t> positions;
        for (std::size_t i = 1; i < keys.shots.size(); ++i) positions.push_back(Current(keys.shots[i]));
        return positions;
    }
    // Reads of the board while the list is open, the opening's excepted.
    long ReadsOfKeys() {
        long reads = 0;
        faults.shouldFail = [&reads](const testing::FileOperation& op) {
            reads += op.op == testing::FileOp::kRead;
            return false;
        };
        AreaList(tk, files);
        return reads;
    }
};

TEST_F(FullBoardListTest, TheSearchFindsNamesPathsAndGroupsFromTheLineAfterTheBarOn) {
    struct Case {
        const char* what;
        std::string startAt;  // typed before the keys, ended by Enter; "" stays at 1
        std::string keys;
        std::vector<std::uint32_t> positions;  // after each key of `keys`
        std::string prompt;                    // at the end
        int beeps;
    };
    const std::string help = "/ find  N next  F flagged  E empty  type a position  Enter edit  Esc leave";
    // Each key of a search text is one shot of the field; the result shows
    // after its Enter. Only the positions after whole commands are compared.
    const std::vector<Case> cases = {
        {"a JAMbase, then a name, either case", "", "/HARBOUR\rn", {58000, 61000}, help, 0},
        {"again from past the last match wraps round", "60000", "/harbour\rnn", {61000, 58000, 61000}, help, 0},
        {"a group number, and Enter alone finds the next one", "", "/777\r/\rn", {33333, 44444, 33333}, help, 0},
        {"nothing matches: the bar stays, a beep, the prompt says so", "5", "/nowhere\r", {5},
         "Not found: nowhere", 1},
        {"n before any search", "5", "n", {5}, "Nothing to find again yet: / asks for a text.", 1},
        {"Esc leaves the prompt and the list stays", "5", "/harbour\x1B", {5}, help, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        console.tones.clear();
        if (!c.startAt.empty()) Type(c.startAt).Type("\r");
        Type(c.keys).Esc();
        AreaList(tk, files);
        // The shots where the list waits for a key of its own: after the
        // start, after each command.
        std::vector<std::uint32_t> positions;
        const std::size_t first = c.startAt.empty() ? 1 : c.startAt.size() + 2;
        for (std::size_t i = first, k = 0; i < keys.shots.size() && k < c.keys.size(); ++i) {
            if (c.keys[k] == '/') {
                const std::size_t end = c.keys.find_first_of("\r\x1B", k);
                i += end - k;  // the field's keys
                k = end + 1;
            } else {
                ++k;
            }
            if (i < keys.shots.size()) positions.push_back(Current(keys.shots[i]));
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(Prompt(LastShot()), Padded(c.prompt, 79));
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_TRUE(ScreenRestored());
    }
}

TEST_F(FullBoardListTest, TheSearchPromptStandsOnThePromptLine) {
    Type("/har").Esc().Esc();
    AreaList(tk, files);
    const Shot& typing = ShotAt(4);
    EXPECT_EQ(Prompt(typing).substr(0, 9), "Find: har");
    EXPECT_TRUE(typing.AttrRun(0, 24, 6, 0x07));
    EXPECT_TRUE(typing.AttrRun(6, 24, 60, 0x21));
    EXPECT_EQ(typing.cursorRow, 24);
    EXPECT_EQ(typing.cursorCol, 9);
    EXPECT_EQ(LastShot().cursorRow, 26) << "the cursor is hidden again";
}

TEST_F(FullBoardListTest, FlaggedLinesAndEmptyPositionsInTurnAndRoundAgain) {
    Type("ffffff").Type("EEE").Esc();
    AreaList(tk, files);
    EXPECT_EQ(CurrentAfterEachKey(), (std::vector<std::uint32_t>{12, 20000, 30000, 45000, 65535, 12, 50000, 7, 50000}));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(FullBoardListTest, ARecordNamedTwiceIsFlaggedAtBothPositions) {
    Type("12\r").Type("30000\r").Esc();
    AreaList(tk, files);
    struct Case {
        std::size_t shot;
        std::string note;
    };
    for (const Case& c : {Case{3, " Record 12 is also named by position 30000 "},
                          Case{9, " Record 12 is also named by position 12 "}}) {
        const Shot& s = ShotAt(c.shot);
        const int row = [&] {
            for (int r = 2; r <= 19; ++r)
                if (s.Attr(1, r) == 0x21) return r;
            return 0;
        }();
        ASSERT_NE(row, 0);
        EXPECT_EQ(s.Text(1, row, 13), (c.shot == 3 ? "    12    12*" : " 30000    12*"));
        EXPECT_EQ(s.Text(2, 23, static_cast<int>(c.note.size())), c.note);
        EXPECT_EQ(s.Attr(2, 23), 0x0C);
    }
}

// Neither a search nor a move reads the board again: it was read once.
TEST_F(FullBoardListTest, NoKeyReadsTheBoardAgain) {
    Esc();
    const long opening = ReadsOfKeys();
    keys.shots.clear();
    Type("/harbour\r").Type("nnnn").Type("ffffff").Type("eeee").Type("/777\r").Scan(scan::kEnd).Scan(scan::kPgUp).Esc();
    EXPECT_EQ(ReadsOfKeys(), opening);
}

// A small board for the dialogs: positions 1 to 5 name records 1, none, 3,
// 4 and 5.
class DialogListTest : public testing::SimulatedDialogTest {
protected:
    void SetUp() override {
        testing::SimulatedDialogTest::SetUp();
        WriteIndex("AREAS.IDX", {1, 0, 3, 4, 5});
        WriteBoardFile("AREAS.DAT",
                       testing::AreaRecordBytes({{"Harbour Talk", "C:\\JAM\\HARBOUR", 2, 1},
                                                 {"Unnamed", "C:\\JAM\\UNNAMED", 0, 1},
                                                 {"Garden Club", "C:\\JAM\\GARDEN", 0, 2},
                                                 {"Rail Fans", "C:\\JAM\\RAIL", 2, 3},
                                                 {"Night Owls", "C:\\JAM\\OWLS", 1, 4}}));
    }
    testing::SimulatedDialogTest& F2() { return Scan(scan::kF1 + 1); }
    // The list's lines: position, new position and record, as shown.
    static std::vector<std::string> Columns(const Shot& s) {
        std::vector<std::string> lines;
        for (int row = 2; row <= 6; ++row) lines.push_back(s.Text(1, row, 19));
        return lines;
    }
};

TEST_F(DialogListTest, ThePositionsAfterTheChangeAndTheAreasARemovalTakes) {
    struct Case {
        const char* what;
        bool remove;
        std::string nAndP;  // typed into the dialog's two fields
        std::vector<std::string> lines;
        std::string takes;  // right of the name, row 21
    };
    const std::vector<Case> cases = {
        {"insert 3 before 2", false, "3\t2",
         {"     1           1 ", "\x19    2     5 empty ", "\x19    3     6     3 ", "\x19    4     7     4 ",
          "\x19    5     8     5 "},
         ""},
        {"remove 2 from 2", true, "2\t2",
         {"     1           1 ", "\xFE    2  gone empty ", "\xFE    3  gone     3 ", "\x18    4     2     4 ",
          "\x18    5     3     5 "},
         "1 of them holds an area"},
        {"remove 3 from 3", true, "3\t3",
         {"     1           1 ", "     2       empty ", "\xFE    3  gone     3 ", "\xFE    4  gone     4 ",
          "\xFE    5  gone     5 "},
         "3 of them hold areas"},
        {"remove the empty one", true, "1\t2",
         {"     1           1 ", "\xFE    2  gone empty ", "\x18    3     2     3 ", "\x18    4     3     4 ",
          "\x18    5     4     5 "},
         "none of them holds an area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        Type(c.nAndP);
        F2().Scan(scan::kHome).Esc().Esc();
        if (c.remove) RemoveDialog(tk, files, lastKey, kTitle);
        else InsertDialog(tk, files, lastKey, kTitle);
        const Shot& list = ShotAt(c.nAndP.size() + 1 + 1);  // after Home: the current line is the first
        EXPECT_EQ(list.Text(1, 1, 19), "  Pos.   New  Rec. ");
        std::vector<std::string> lines = Columns(list);
        lines[0][0] = ' ';
        EXPECT_EQ(lines, c.lines);
        // A new position in the marks' colour, a position that goes all in light red.
        EXPECT_EQ(list.Attr(12, 6), c.lines[4][0] == '\xFE' ? 0x0C : 0x0E);
        const std::string row21 = list.Text(51, 21, 27);
        EXPECT_EQ(row21.substr(row21.find_first_not_of(' ') == std::string::npos ? 27 : row21.find_first_not_of(' ')),
                  c.takes);
        EXPECT_EQ(Prompt(list), Padded("/ find  N next  F flagged  E empty  Enter: line as P  F10 changes  Esc back", 79));
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 0, 3, 4, 5}));
    }
}

TEST_F(DialogListTest, EnterCarriesTheLinesPositionBackAsP) {
    struct Case {
        const char* what;
        bool remove;
        std::string count;  // typed into the dialog's count before F2
        std::string keys;   // in the list: \x01 Home, \x02 Down, \x03 End
        std::string p;      // the dialog's position field after the list
        std::string box;    // a limit's box, or none
    };
    const std::vector<Case> cases = {
        {"insert: Home, Down twice", false, "", "\x01\x02\x02", "3    ", ""},
        {"insert: a typed position, then Enter again", false, "", "4\r", "4    ", ""},
        {"remove: the last is beyond the count's limit", true, "2", "\x03", "4    ",
         "Too far; with this count the highest position is 4"},
        {"remove: a found line", true, "", "/garden\r", "3    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        Type(c.count);
        F2();
        for (const char k : c.keys) {
            if (k == '\x01') Scan(scan::kHome);
            else if (k == '\x02') Scan(scan::kDown);
            else if (k == '\x03') Scan(scan::kEnd);
            else Type(std::string(1, k));
        }
        Type("\r");
        if (!c.box.empty()) AnyKey();
        Esc();
        const int pRow = c.remove ? 7 : 6;
        if (c.remove) RemoveDialog(tk, files, lastKey, kTitle);
        else InsertDialog(tk, files, lastKey, kTitle);
        const Shot& back = LastShot();
        EXPECT_EQ(back.Text(51, pRow, 5), c.p);
        EXPECT_EQ(back.Attr(51, pRow), 0x21) << "the position field is current";
        EXPECT_EQ(back.cursorRow, pRow);
        if (!c.box.empty()) {
            EXPECT_TRUE(AnyBoxSays(c.box));
        }
        EXPECT_TRUE(ScreenRestored());
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 0, 3, 4, 5}));
        EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    }
}

// F10 in the list is the dialog's F10, with the count and position the
// list marked, wherever the bar stands; from the main menu it does nothing.
TEST_F(DialogListTest, F10InTheListMakesTheDialogsChangeAsMarked) {
    Type("2\t3");
    F2().Scan(scan::kEnd).F10().AnyKey().Esc();
    RemoveDialog(tk, files, lastKey, kTitle);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 0, 5}));
    EXPECT_TRUE(AnyBoxSays("The positions are removed; the old index is in AREAS.BAK."));
    EXPECT_TRUE(ScreenRestored());

    keys.shots.clear();
    F10().Esc();
    AreaList(tk, files);
    ASSERT_EQ(keys.shots.size(), 2u);
    EXPECT_EQ(ShotAt(1).Grid(), ShotAt(0).Grid());
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 0, 5}));
}

TEST_F(DialogListTest, ABoardWithoutPositionsSaysWhetherAREASIDXIsThere) {
    struct Case {
        const char* what;
        bool index;
        std::string says;
    };
    for (const Case& c : {Case{"no AREAS.IDX", false, "AREAS.IDX is missing; the board has no positions."},
                          Case{"an empty AREAS.IDX", true, "AREAS.IDX has no positions."}}) {
        SCOPED_TRACE(c.what);
        RemoveBoardFile("AREAS.IDX");
        if (c.index) WriteIndex("AREAS.IDX", {});
        keys.shots.clear();
        console.tones.clear();
        Type("/x\r").Type("fe\r").Esc();
        AreaList(tk, files);
        EXPECT_EQ(LastShot().Text(2, 2, static_cast<int>(c.says.size())), c.says);
        EXPECT_EQ(Beeps(), 3) << "nothing to find, flag or empty";
        EXPECT_EQ(disk.Exists("AREAS.IDX"), c.index);
    }
}

}  // namespace
}  // namespace af::maint
