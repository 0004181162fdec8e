// The area list on the in-memory console: its lines, details and notes,
// its keys, the files it reads (and never creates), the boxes of a board it
// cannot show, and the marks it shows when a dialog's F2 opens it.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "area_records.h"
#include "maint/area_list.h"
#include "maint/insert_dialog.h"
#include "maint/remove_dialog.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using testing::Shot;
using testing::TestArea;
namespace scan = platform::scan;

const TestArea kMoss{"Mossnet Sysop Chat", "C:\\JAM\\MOSS\\SYSOPCHT", 2, 3};
const TestArea kLocal{"Local C Programming", "C:\\JAM\\LOCAL\\C_PROG", 0, 12};
// Longer than its column, and the same base as kMoss but for the case.
const TestArea kMossAgain{"Mossnet Sysop Chat made a second time by hand", "c:\\jam\\moss\\sysopcht", 9, 65535};

const std::string kHelp = "/ find  N next  F flagged  E empty  type a position  Enter edit  Esc leave";

class AreaListTest : public testing::SimulatedDialogTest {
protected:
    void Board(const std::vector<std::uint16_t>& entries, const std::vector<TestArea>& areas) {
        WriteIndex("AREAS.IDX", entries);
        WriteBoardFile("AREAS.DAT", testing::AreaRecordBytes(areas));
    }
    void Open(const PendingChange& change = {}) { AreaList(tk, files, change); }
    // The whole screen and the cursor as they were before.
    bool WholeScreenRestored() const {
        const Shot now = Now();
        return now.Grid() == before.Grid() && now.cursorCol == before.cursorCol && now.cursorRow == before.cursorRow;
    }
    static std::string Line(const Shot& s, int row) { return s.Text(1, row, 78); }
    // The text set into a frame line from column 2, without the line: the
    // bottom line (double) or the rule above the details (single).
    static std::string Note(const Shot& s, int row) {
        std::string note = s.Text(2, row, 76);
        const auto end = note.find_last_not_of(row == 20 ? '\xC4' : '\xCD');
        return note.substr(0, end == std::string::npos ? 0 : end + 1);
    }
    testing::SimulatedDialogTest& F2() { return Scan(scan::kF1 + 1); }
};

TEST_F(AreaListTest, LinesDetailsFlagsAndTheScreenGivenBack) {
    Board({1, 0, 5, 2, 3}, {kMoss, kLocal, kMossAgain});
    const auto dat = disk.ReadFile("AREAS.DAT"), idx = disk.ReadFile("AREAS.IDX");
    Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 1u);
    const Shot& s = ShotAt(0);

    // The frame: double lines above and below, single ones at the sides and
    // across above the details, in light cyan; title and totals in the top line.
    EXPECT_EQ(s.Text(0, 0, 2), "\xD5\xCD");
    EXPECT_EQ(s.Char(79, 0), 0xB8);
    EXPECT_EQ(s.Char(0, 23), 0xD4);
    EXPECT_EQ(s.Char(79, 23), 0xBE);
    EXPECT_EQ(s.Char(0, 12), 0xB3);
    EXPECT_EQ(s.Char(79, 12), 0xB3);
    EXPECT_EQ(s.Text(0, 20, 2), "\xC3\xC4");
    EXPECT_EQ(s.Char(79, 20), 0xB4);
    EXPECT_TRUE(s.AttrRun(0, 23, 2, 0x0B));
    EXPECT_EQ(s.Attr(79, 23), 0x0B);
    EXPECT_EQ(s.Text(2, 0, 12), " Area list \xCD");
    EXPECT_EQ(s.Attr(2, 0), 0x1B);
    EXPECT_TRUE(s.AttrRun(3, 0, 10, 0x1E));
    const std::string totals = " 5 positions in AREAS.IDX, 3 records in AREAS.DAT ";
    EXPECT_EQ(s.Text(78 - static_cast<int>(totals.size()), 0, static_cast<int>(totals.size()) + 2),
              totals + "\xCD\xB8");
    EXPECT_EQ(Line(s, 1), "  Pos.  Rec.  Name                   JAMbase                  Type      Group ");
    EXPECT_TRUE(s.AttrRun(1, 1, 77, 0x0E));

    // One line per position; the first is current, in the selection colour.
    EXPECT_EQ(Line(s, 2), "     1     1= Mossnet Sysop Chat     C:\\JAM\\MOSS\\SYSOPCHT     Echomail      3 ");
    EXPECT_TRUE(s.AttrRun(1, 2, 78, 0x21));
    EXPECT_EQ(Line(s, 3), Padded("     2 empty", 78));
    EXPECT_TRUE(s.AttrRun(1, 3, 78, 0x03));
    EXPECT_EQ(Line(s, 4), Padded("     3     5!", 78));
    EXPECT_EQ(s.Attr(13, 4), 0x0C);
    EXPECT_EQ(Line(s, 5), "     4     2  Local C Programming    C:\\JAM\\LOCAL\\C_PROG      Local        12 ");
    EXPECT_EQ(Line(s, 6), "     5     3= Mossnet Sysop Chat mad c:\\jam\\moss\\sysopcht     Code 9    65535 ");
    EXPECT_EQ(s.Attr(13, 6), 0x0C);
    EXPECT_TRUE(s.AttrRun(14, 6, 64, 0x03));
    for (int row = 7; row <= 19; ++row) EXPECT_EQ(Line(s, row), std::string(78, ' ')) << row;

    // The current area in full below, its flag in words in the bottom line.
    EXPECT_EQ(s.Text(2, 21, 49), "Name     " + Padded(kMoss.name, 40));
    EXPECT_EQ(s.Text(2, 22, 69), "JAMbase  " + Padded(kMoss.path, 60));
    EXPECT_TRUE(s.AttrRun(11, 22, 68, 0x03));
    EXPECT_EQ(Note(s, 23), " Same JAMbase as the area at position 5 ");
    EXPECT_TRUE(s.AttrRun(2, 23, 40, 0x0C));
    EXPECT_EQ(Prompt(s), Padded(kHelp, 79));
    EXPECT_EQ(s.cursorRow, 26) << "the cursor is hidden";

    EXPECT_TRUE(WholeScreenRestored());
    EXPECT_EQ(tk.SavedDepth(), 0u);
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), dat);
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), idx);
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    EXPECT_EQ(Beeps(), 0);
}

// The list only reads: a board the user may read but not write is shown.
TEST_F(AreaListTest, ABoardThatMayOnlyBeReadIsShown) {
    Board({1, 2}, {kMoss, kLocal});
    testing::DiskState state = disk.CurrentState();
    for (const char* name : {"AREAS.IDX", "AREAS.DAT"}) state.files[name].mode = 0444;
    disk.Restart(state);
    Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 1u);
    const Shot& s = ShotAt(0);
    EXPECT_EQ(Line(s, 2), "     1     1  Mossnet Sysop Chat     C:\\JAM\\MOSS\\SYSOPCHT     Echomail      3 ");
    EXPECT_EQ(Line(s, 3), "     2     2  Local C Programming    C:\\JAM\\LOCAL\\C_PROG      Local        12 ");
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(AreaListTest, TheCurrentLineMovesAndItsDetailsFollow) {
    Board({1, 0, 5, 2, 3}, {kMoss, kLocal, kMossAgain});
    for (int i = 0; i < 5; ++i) Scan(scan::kDown);
    Scan(scan::kUp).Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 7u);
    // On the empty position: no details, no note.
    const Shot& empty = ShotAt(1);
    EXPECT_TRUE(empty.AttrRun(1, 2, 12, 0x03));
    EXPECT_EQ(empty.Attr(13, 2), 0x0C);
    EXPECT_TRUE(empty.AttrRun(14, 2, 65, 0x03));
    EXPECT_TRUE(empty.AttrRun(1, 3, 78, 0x21));
    EXPECT_EQ(empty.Text(11, 21, 68), std::string(68, ' '));
    EXPECT_EQ(empty.Text(11, 22, 68), std::string(68, ' '));
    EXPECT_EQ(Note(empty, 23), "");
    // Past the end of AREAS.DAT.
    EXPECT_EQ(Note(ShotAt(2), 23), " Names record 5, but AREAS.DAT ends at record 3 ");
    // The whole name and base of an area whose line cuts them.
    const Shot& last = ShotAt(4);
    EXPECT_TRUE(last.AttrRun(1, 6, 78, 0x21));
    EXPECT_EQ(last.Text(11, 21, 41), kMossAgain.name.substr(0, 40) + ' ');
    EXPECT_EQ(Note(last, 23), " Same JAMbase as the area at position 1 ");
    // Down on the last position changes nothing; Up goes back one.
    EXPECT_EQ(ShotAt(5).Grid(), last.Grid());
    EXPECT_TRUE(ShotAt(6).AttrRun(1, 5, 78, 0x21));
    EXPECT_EQ(ShotAt(6).Text(11, 21, 19), kLocal.name);
    EXPECT_TRUE(WholeScreenRestored());
}

TEST_F(AreaListTest, AFullBoardOpensInAFewReadsAndATypedPositionJumps) {
    std::vector<std::uint16_t> entries(65535);
    std::vector<TestArea> areas;
    for (std::uint32_t k = 0; k < 65535; ++k) {
        entries[k] = static_cast<std::uint16_t>(k + 1);
        areas.push_back({"Area " + std::to_string(k + 1), "C:\\JAM\\A" + std::to_string(k + 1), 2, 1});
    }
    Board(entries, areas);
    long reads = 0;
    faults.shouldFail = [&](const testing::FileOperation& op) {
        reads += op.op == testing::FileOp::kRead;
        return false;
    };
    Type("6553").Type("5").Type("9").Scan(scan::kHome).Type("0").Type("12").Type("\b").Scan(scan::kEnd).Esc();
    Open();
    // Reads of many records each, never one per line.
    EXPECT_LT(reads, 300);
    ASSERT_EQ(keys.shots.size(), 13u);
    EXPECT_EQ(ShotAt(0).Text(1, 2, 12), "     1     1");
    // Each digit goes to the number typed so far.
    EXPECT_EQ(ShotAt(1).Text(11, 21, 7), "Area 6 ");
    EXPECT_EQ(ShotAt(4).Text(11, 21, 10), "Area 6553 ");
    EXPECT_EQ(Prompt(ShotAt(4)),
              Padded("Go to position 6553 - Enter or a move ends it, Backspace takes a digit back.", 79));
    // The last position, at the foot of the last page.
    const Shot& full = ShotAt(5);
    EXPECT_EQ(full.Text(1, 19, 12), " 65535 65535");
    EXPECT_TRUE(full.AttrRun(1, 19, 78, 0x21));
    EXPECT_EQ(full.Text(1, 2, 12), " 65518 65518");
    // A digit that would go beyond the list is refused with a beep.
    EXPECT_EQ(ShotAt(6).Grid(), full.Grid());
    EXPECT_EQ(Beeps(), 2);  // the digit 9, and a leading 0
    // Home ends the number; a leading 0 makes none; Backspace takes 2 back.
    EXPECT_EQ(Prompt(ShotAt(7)), Padded(kHelp, 79));
    EXPECT_EQ(ShotAt(8).Grid(), ShotAt(7).Grid());
    EXPECT_EQ(ShotAt(10).Text(11, 21, 8), "Area 12 ");
    EXPECT_EQ(ShotAt(11).Text(11, 21, 7), "Area 1 ");
    EXPECT_TRUE(ShotAt(11).AttrRun(1, 2, 78, 0x21));
    EXPECT_TRUE(WholeScreenRestored());

    // The longest notes still fit their lines.
    keys.shots.clear();
    Esc();
    Open({PendingChange::Kind::kInsert, 65434, 100});
    EXPECT_EQ(Note(ShotAt(0), 20), " F10 puts 100 empty positions before 65434: 65434 to 65535 move down by 100 ");
    EXPECT_EQ(ShotAt(0).Char(79, 20), 0xB4);
}

// Memory too short for a full board's list: a box says so, the screen is
// given back, and the program goes on. The test runs again in a process of
// its own, whose heap holds nothing earlier tests freed, under a limit on
// its address space (which the sanitizers' shadow memory would not fit).
// A journal that a stopped change of records in place left: the records it
// names may be half written, and the list says so before it shows them.
TEST_F(AreaListTest, AStoppedChangeInPlaceIsSaidBeforeTheList) {
    Board({1, 2}, {kMoss, kLocal});
    WriteBoardFile("AREAFORG.JNL", {1, 2, 3, 4});
    AnyKey().Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 2u) << "the box, then the list";
    EXPECT_NE(BoxText(ShotAt(0)).find("AREAS.DAT has a stopped change; the next change finishes it."),
              std::string::npos)
        << BoxText(ShotAt(0));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_NE(Line(ShotAt(1), 2).find("Mossnet Sysop Chat"), std::string::npos) << Line(ShotAt(1), 2);
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(AreaListTest, MemoryTooShortForTheListIsABoxAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limited address space cannot hold the sanitizers' shadow memory";
#else
    constexpr const char* kLimitedRun = "AREAFORGE_TEST_LIMITED_MEMORY";
    if (std::getenv(kLimitedRun) == nullptr) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv(kLimitedRun, "1", 1);
            execl("/proc/self/exe", "unit_tests",
                  "--gtest_filter=AreaListTest.MemoryTooShortForTheListIsABoxAndTheProgramGoesOn", nullptr);
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the limited run died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the limited run failed: its output above tells how";
        return;
    }
    std::vector<std::uint16_t> entries(65535);
    std::vector<TestArea> areas;
    for (std::uint32_t k = 0; k < 65535; ++k) {
        entries[k] = static_cast<std::uint16_t>(k + 1);
        areas.push_back({"Area " + std::to_string(k + 1), "C:\\JAM\\A" + std::to_string(k + 1), 2, 1});
    }
    Board(entries, areas);
    AnyKey();
    // Room for what the process holds now and a little more, not for the
    // list: large blocks are mapped afresh, as the limit counts them.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0);
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20);
    const rlimit space{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &space), 0);
    Open();
    ASSERT_EQ(keys.shots.size(), 1u) << "the box, and no list after it";
    EXPECT_TRUE(AnyBoxSays("Not enough memory to list the board's areas."));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(tk.SavedDepth(), 0u);
#endif
}

TEST_F(AreaListTest, MissingFilesShowAnEmptyListAndAreNeverCreated) {
    RemoveBoardFile("AREAS.DAT");
    for (const bool index : {false, true}) {
        SCOPED_TRACE(index ? "AREAS.IDX alone" : "neither file");
        if (index) WriteIndex("AREAS.IDX", {3, 0});
        keys.shots.clear();
        Esc();
        Open();
        ASSERT_EQ(keys.shots.size(), 1u);
        const Shot& s = ShotAt(0);
        if (index) {
            EXPECT_EQ(Line(s, 2).substr(0, 13), "     1     3!");
            EXPECT_EQ(Note(s, 23), " Names record 3, but AREAS.DAT holds no records ");
        } else {
            EXPECT_EQ(s.Text(2, 2, 49), "AREAS.IDX is missing; the board has no positions.");
            EXPECT_EQ(Line(s, 3), std::string(78, ' '));
            EXPECT_NE(s.Text(0, 0, 80).find(" 0 positions in AREAS.IDX, 0 records in AREAS.DAT "), std::string::npos);
        }
        EXPECT_TRUE(WholeScreenRestored());
        EXPECT_FALSE(disk.Exists("AREAS.DAT"));
        EXPECT_EQ(disk.Exists("AREAS.IDX"), index);
    }
    // An empty list takes no digit.
    RemoveBoardFile("AREAS.IDX");
    keys.shots.clear();
    Type("1").Esc();
    Open();
    EXPECT_EQ(Beeps(), 1);
    EXPECT_FALSE(disk.Exists("AREAS.IDX"));
}

TEST_F(AreaListTest, ABoardItCannotShowIsToldInABox) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"AREAS.IDX that cannot be opened", [this] { disk.MakeDirectory("AREAS.IDX"); },
         "AREAS.IDX exists but cannot be opened; nothing was done."},
        {"AREAS.DAT that cannot be opened",
         [this] {
             WriteIndex("AREAS.IDX", {1});
             RemoveBoardFile("AREAS.DAT");
             disk.MakeDirectory("AREAS.DAT");
         },
         "AREAS.DAT exists but cannot be opened; nothing was done."},
        {"more positions than a count holds", [this] { WriteBoardFile("AREAS.IDX", Bytes(2 * 65536)); },
         "AREAS.IDX has more than 65535 positions; nothing was done."},
        {"more records than a count holds",
         [this] {
             WriteIndex("AREAS.IDX", {1});
             WriteBoardFile("AREAS.DAT", Bytes(224ull * 65536));
         },
         "AREAS.DAT has more than 65535 records; nothing was done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Restart({});
        WriteBoardFile("AREAS.DAT", {});
        c.make();
        keys.shots.clear();
        console.tones.clear();
        AnyKey();
        Open();
        ASSERT_EQ(keys.shots.size(), 1u) << "the box, and no list after it";
        EXPECT_EQ(BoxText(ShotAt(0)).find(c.box) != std::string::npos, true) << BoxText(ShotAt(0));
        EXPECT_EQ(Beeps(), 1);
        // As after every box, the prompt line is left blank.
        EXPECT_TRUE(ScreenRestored());
        EXPECT_EQ(Prompt(Now()), std::string(79, ' '));
        EXPECT_EQ(tk.SavedDepth(), 0u);
    }
}

// F2 in either dialog opens the list at the dialog's position, marking what
// its F10 would change; Esc comes back to the same field of the dialog.
TEST_F(AreaListTest, TheInsertDialogsMarksAndItsFieldAfterwards) {
    Board({1, 2, 3, 4, 5}, {kMoss, kLocal, kMossAgain, kMoss, kLocal});
    Type("2").Tab().Type("3");
    F2().Esc().Esc();
    InsertDialog(tk, files, lastKey, kTitle);
    ASSERT_EQ(keys.shots.size(), 6u);
    const Shot& list = ShotAt(4);
    EXPECT_TRUE(list.AttrRun(1, 4, 78, 0x21)) << "position 3 is current";
    EXPECT_EQ(list.Text(1, 2, 6), "     1");
    EXPECT_EQ(list.Text(1, 3, 6), "     2");
    for (int row = 5; row <= 6; ++row) {
        EXPECT_EQ(list.Char(1, row), 0x19) << row;
        EXPECT_EQ(list.Attr(1, row), 0x0E) << row;
    }
    EXPECT_EQ(list.Char(1, 3), ' ');
    const std::string note = " F10 puts 2 empty positions before 3: 3 to 5 move down by 2 ";
    EXPECT_EQ(Note(list, 20), note);
    EXPECT_TRUE(list.AttrRun(2, 20, static_cast<int>(note.size()), 0x0E));
    // Back in the dialog, on the position field.
    const Shot& back = ShotAt(5);
    EXPECT_EQ(back.Text(51, 6, 5), "3    ");
    EXPECT_TRUE(back.AttrRun(51, 6, 5, 0x21));
    EXPECT_EQ(back.cursorRow, 6);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{1, 2, 3, 4, 5}));
}

TEST_F(AreaListTest, TheRemoveDialogsMarks) {
    Board({1, 2, 3, 4, 5}, {kMoss, kLocal, kMossAgain, kMoss, kLocal});
    Type("2").Tab().Type("2");
    F2().Esc().Tab();
    F2().Esc().Esc();
    RemoveDialog(tk, files, lastKey, kTitle);
    ASSERT_EQ(keys.shots.size(), 9u);
    const Shot& list = ShotAt(4);
    EXPECT_TRUE(list.AttrRun(1, 3, 78, 0x21)) << "position 2 is current";
    EXPECT_EQ(list.Char(1, 3), 0xFE);
    EXPECT_EQ(list.Char(1, 4), 0xFE);
    EXPECT_TRUE(list.AttrRun(1, 4, 12, 0x0C)) << "a position that goes, in light red";
    for (int row = 5; row <= 6; ++row) {
        EXPECT_EQ(list.Char(1, row), 0x18) << row;
        EXPECT_EQ(list.Attr(1, row), 0x0E) << row;
        EXPECT_EQ(list.Attr(2, row), 0x03) << row;
    }
    EXPECT_EQ(list.Char(1, 2), ' ');
    EXPECT_EQ(Note(list, 20), " F10 removes positions 2 to 3: 4 to 5 move up by 2 ");
    // From the count field the same marks.
    EXPECT_EQ(ShotAt(7).Grid(), list.Grid());
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(AreaListTest, AppendingAndRemovingTheTailMoveNothing) {
    Board({1, 2, 3}, {kMoss, kLocal, kMossAgain});
    Type("4");
    F2().Esc().Esc();
    InsertDialog(tk, files, lastKey, kTitle);
    const Shot& append = ShotAt(2);
    EXPECT_TRUE(append.AttrRun(1, 4, 78, 0x21)) << "the last position is current";
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(append.Char(1, row), ' ') << row;
    EXPECT_EQ(Note(append, 20), " F10 puts 4 empty positions at the end: nothing moves ");

    keys.shots.clear();
    Type("2").Tab().Type("2");
    F2().Esc().Esc();
    RemoveDialog(tk, files, lastKey, kTitle);
    EXPECT_EQ(Note(ShotAt(4), 20), " F10 removes positions 2 to 3: nothing moves ");
}

}  // namespace
}  // namespace af::maint
