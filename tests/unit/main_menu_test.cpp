/*
 * Runs the whole program against scripted keys and checks the cells, the cursor and the files it
 * leaves. A rig writes the two configuration files when it is built, so a test changes names,
 * areas or files before the run, queues its keys, and then starts the program once. Where the
 * script runs out, the wait for the next key throws, which leaves the menu on the screen to be
 * read; a run that reaches its own end leaves the closing screen instead. The shell tests use the
 * real disk, as they change the process's current directory, while the others stay on the
 * simulated one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

#include "board_directory.h"
#include "board_rig.h"
#include "board_writer.h"
#include "byte_files.h"
#include "frame/frame_texts.h"
#include "frame/run_program.h"
#include "maint/maint_texts.h"
#include "screen_cells.h"
#include "simulated_file_system.h"

namespace af::frame {
namespace {

using platform::scan::kDown;
using platform::scan::kF1;
using platform::scan::kUp;
using testing::Cells;

// The program on a board of its own, whose start-up finds both
// configuration files there: on the simulated disk unless told.
template <class Disk = testing::SimulatedFileSystem>
struct BasicMenuRig : testing::BasicProgramRig<Disk> {
    // The fields below are already initialised when this body runs, so the first SOURCE.CFG holds
    // 26 empty group names and no areas.
    explicit BasicMenuRig(const std::string& directory = ".") {
        this->ConfigIn(directory);
        WriteSource();
        Write("BOARD.CFG", board_writer::BoardConfigBytes(512));
    }

    // On the real disk the name is relative, so the file lands in the current directory, which
    // must be the board's by then.
    void Write(const std::string& name, const testing::Bytes& bytes) {
        if constexpr (std::is_same_v<Disk, platform::PosixFileSystem>) testing::WriteBytes(name, bytes);
        else this->disk.WriteFile(name, bytes);
    }
    // Builds the file anew from both fields. A change to either reaches the program only if this
    // is called again before the run, since start-up reads the file.
    void WriteSource() {
        board_writer::SourceConfigImage image;
        image.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(groupNames)));
        image.areas = areas;
        Write("SOURCE.CFG", image.Bytes());
    }
    // The index counts from 0, so 0 is group A and 25 is group Z, while the program's
    // selectedGroup counts from 1. It must stay below 26, as the array access is unchecked.
    void SetGroupName(int index, const std::string& name) {
        groupNames[static_cast<std::size_t>(index)] = name;
        WriteSource();
    }

    // The cells are taken from the console at each call, so a check inside a callback sees the
    // screen of that moment.
    std::string Text(int col, int row, int count) const { return Cells(this->console).Text(col, row, count); }
    std::uint8_t Attr(int col, int row) const { return Cells(this->console).Attr(col, row); }

    // One name for each letter A to Z; an empty one is shown as the unnamed group.
    std::array<std::string, 26> groupNames;
    std::vector<board_writer::AreaDef> areas;
};

using MenuRig = BasicMenuRig<>;

// On the real disk, in a board directory made current, for the shell that
// comes back to the real current directory.
struct DiskMenuRig : testing::BoardDirectory, BasicMenuRig<platform::PosixFileSystem> {
    // The order of the bases matters: the board directory is made first, so its path exists and it
    // is current when the menu rig writes its files.
    DiskMenuRig() : BasicMenuRig(Path()) {}
};

// The scan codes of F1 to F10 are consecutive: F1 is 59, so F3 is 61 and F10 is 68.
constexpr std::uint8_t kF3 = kF1 + 2;
constexpr std::uint8_t kF10 = kF1 + 9;
constexpr std::uint8_t kShiftTab = platform::scan::kShiftTab;

// Runs the program until the script runs out, leaving the screen as it was
// while the program waited for the next key.
template <class Rig>
void RunUntilIdle(Rig& rig) {
    // The exception leaves RunProgram before any closing screen is drawn. A program that ends by
    // itself throws nothing and fails here.
    EXPECT_THROW(RunProgram(rig.program), testing::ScriptExhausted);
}

TEST(MainMenu, FrameAndFirstItemAfterStartUp) {
    MenuRig rig;
    rig.SetGroupName(0, "Local areas");
    RunUntilIdle(rig);
    EXPECT_EQ(rig.Text(0, 0, 10), maint::texts::ProgramName() + " ");
    EXPECT_EQ(rig.Attr(0, 0), 0x0E);
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(rig.Attr(0, row), 0x04) << row;
    EXPECT_EQ(rig.Text(0, 3, 20), texts::MenuLabel3());
    // The title with its two spaces fills columns 24 to 55, so 23 and 56 are the line's cells
    // right beside it, and 0 and 79 its ends.
    for (int col : {0, 23, 56, 79}) {
        EXPECT_EQ(Cells(rig.console).Char(col, 7), 0xC4) << col;
        EXPECT_EQ(rig.Attr(col, 7), 0x01) << col;
        EXPECT_EQ(Cells(rig.console).Char(col, 23), 0xC4) << col;
    }
    EXPECT_EQ(rig.Text(24, 7, 32), " " + texts::WorkAreaTitle() + " ");
    EXPECT_EQ(rig.Attr(24, 7), 0x03);
    // Item 1 selected, item 2 in its normal form, page 1 in the work area.
    EXPECT_EQ(rig.Text(21, 1, 15), "A - Local areas");
    // 0x21 marks the selected item and 0x03 one in its normal form; later tests tell the selection
    // by this colour.
    EXPECT_EQ(rig.Attr(21, 1), 0x21);
    EXPECT_EQ(rig.Text(21, 2, 7), "Name   ");
    EXPECT_EQ(rig.Attr(21, 2), 0x03);
    EXPECT_EQ(rig.Text(0, 9, 20), texts::Info1Row9().substr(0, 20));
    // The padding shows that the help line is cleared to column 78, with no rest of a longer text
    // behind it.
    EXPECT_EQ(rig.Text(0, 24, 79), texts::MenuHelp1() + std::string(79 - texts::MenuHelp1().size(), ' '));
    // The cursor waits at the start of the selected field, and an item's row is its number, so
    // CursorRow tells which item is selected.
    EXPECT_EQ(rig.console.CursorCol(), 21);
    EXPECT_EQ(rig.console.CursorRow(), 1);
}

// Selection starts at item 1 of six: one Up goes to 6, and six Downs pass 2, 3, 4, 5 and 6 and
// come back to 1.
TEST(MainMenu, SelectionWrapsBothWays) {
    struct Case {
        std::vector<std::uint8_t> scans;  // extended keys; 9 stands for Tab
        int selectedRow;
    } cases[] = {
        {{kUp}, 6}, {{kShiftTab}, 6}, {{kUp, kDown}, 1}, {{kDown, kDown, kDown, kDown, kDown, kDown}, 1},
        {{9, 9, 9}, 4}, {{kDown, kDown, kUp}, 2},
    };
    for (const auto& c : cases) {
        MenuRig rig;
        for (auto s : c.scans) {
            // Tab arrives as a plain character, not as an extended key. The 9 is free to stand for
            // it because no scan code in the cases has that value.
            if (s == 9) rig.keys.Char(9);
            else rig.keys.Extended(s);
        }
        RunUntilIdle(rig);
        EXPECT_EQ(rig.console.CursorRow(), c.selectedRow);
        EXPECT_EQ(rig.Attr(21, c.selectedRow), 0x21);
        // Items 3 to 6 show their marker only while selected. Rows 1 and 2 are left out because
        // they keep a value on show.
        for (int row = 3; row <= 6; ++row)
            if (row != c.selectedRow) {
                EXPECT_EQ(rig.Text(21, row, 7), "       ") << row;
            }
    }
}

TEST(MainMenu, EnterChangesGroupAndNameSourceInPlace) {
    MenuRig rig;
    rig.SetGroupName(25, "Zone Z");
    // Each Enter on item 1 moves one group on, so 25 of them lead from group 1 to 26, the last.
    for (int i = 0; i < 25; ++i) rig.keys.Char('\r');
    RunUntilIdle(rig);
    EXPECT_EQ(rig.program.selectedGroup, 26);
    EXPECT_EQ(rig.Text(21, 1, 10), "Z - Zone Z");
    EXPECT_EQ(rig.console.CursorRow(), 1);

    // One Enter more wraps from group 26 to 1. The Down then leaves item 1, which redraws it in
    // its normal form, and the last Enter switches item 2 from Name to Comment.
    MenuRig wrap;
    for (int i = 0; i < 26; ++i) wrap.keys.Char('\r');
    wrap.keys.Extended(kDown).Char('\r');
    RunUntilIdle(wrap);
    EXPECT_EQ(wrap.program.selectedGroup, 1);
    // The normal form of item 1 is padded to 40 columns.
    EXPECT_EQ(wrap.Text(21, 1, 40), "A - " + maint::texts::UnnamedGroup() + std::string(25, ' '));
    EXPECT_EQ(wrap.Attr(21, 1), 0x03);
    EXPECT_EQ(wrap.program.nameSource, 1);
    EXPECT_EQ(wrap.Text(21, 2, 7), "Comment");
    EXPECT_EQ(wrap.console.CursorRow(), 2);
}

TEST(MainMenu, FunctionKeysShowPagesFromAnyItem) {
    MenuRig rig;
    // F3 is pressed on item 2, to show that a page key works away from item 1 and leaves the
    // selection where it was.
    rig.keys.Extended(kDown).Extended(kF3);
    RunUntilIdle(rig);
    EXPECT_EQ(rig.Text(0, 9, 16), texts::Info2Row9().substr(0, 16));
    EXPECT_EQ(rig.Attr(51, 17), 0x0F);
    EXPECT_EQ(rig.console.CursorRow(), 2);  // still on item 2
}

// The second page names the keypad keys that stand in for keys the
// terminal lacks, as many as its two rows hold; a terminal that lacks none
// gets the rows blank.
TEST(MainMenu, TheSecondPageNamesTheKeypadStandIns) {
    namespace scan = platform::scan;
    const struct {
        const char* name;
        std::vector<platform::KeypadStandIn> standIns;
        std::string row18, row19;
    } cases[] = {
        {"none", {}, "", ""},
        {"a VT100's",
         {{{0, 63}, '4'}, {{0, 64}, '5'}, {{0, 65}, '6'}, {{0, 66}, ','}, {{0, 67}, '7'}, {{0, 68}, '8'},
          {{0, scan::kHome}, '1'}, {{0, scan::kPgUp}, '3'}, {{0, scan::kEnd}, '0'}, {{0, scan::kPgDn}, '.'}},
         "Keypad: 4=F5 5=F6 6=F7 ,=F8 7=F9 8=F10 1=Home", "        3=PgUp 0=End .=PgDn"},
        {"more than two rows hold",
         {{{0, 59}, '1'}, {{0, 60}, '2'}, {{0, 61}, '3'}, {{0, 62}, '4'}, {{0, 63}, '5'}, {{0, 64}, '6'},
          {{0, 65}, '7'}, {{0, 66}, '8'}, {{0, 67}, '9'}, {{0, 68}, '0'}, {{0, scan::kHome}, ','},
          {{0, scan::kEnd}, '-'}, {{0, scan::kIns}, '.'}, {{0, scan::kDel}, '0'}, {{0, scan::kPgUp}, '1'},
          {{0, scan::kPgDn}, '2'}, {{0, scan::kUp}, '3'}},
         "Keypad: 1=F1 2=F2 3=F3 4=F4 5=F5 6=F6 7=F7 8=F8", "        9=F9 0=F10 ,=Home -=End .=Ins 0=Del 1=PgUp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig rig;
        rig.keys.keypadStandIns = c.standIns;
        rig.keys.Extended(kF3);
        RunUntilIdle(rig);
        // Comparing the full 51 columns, blanks included, also shows that an unused row is empty.
        EXPECT_EQ(rig.Text(0, 18, 51), c.row18 + std::string(51 - c.row18.size(), ' '));
        EXPECT_EQ(rig.Text(0, 19, 51), c.row19 + std::string(51 - c.row19.size(), ' '));
        EXPECT_EQ(rig.Text(51, 18, 4), "Home") << "the field keys stay";
    }
}

// A request to end (a termination signal) where the program waits inside
// the Global Record form: the form is left as Esc leaves it, its edits
// saved, and the closing screen tells that below it.
TEST(MainMenu, EndRequestInTheFormSavesItThenEndsThroughTheClosingScreen) {
    MenuRig rig;
    // Two Downs reach item 3, Enter opens the form, and the text is typed there before the request
    // arrives in place of a key.
    rig.keys.Extended(kDown).Extended(kDown).Char(13).Text("Kept").EndRequest();
    // The run ends by itself here, so it is called directly; the text it returns reports what was
    // saved on the way out.
    EXPECT_EQ(RunProgram(rig.program), "the Global record was saved in AREAFORG.SET.");
    EXPECT_EQ(rig.Text(0, 2, 30), texts::ClosingText() + " " + maint::texts::ProgramName() + " ");
    EXPECT_EQ(rig.Text(0, 4, static_cast<int>(texts::ClosingLineAfterStop().size())), texts::ClosingLineAfterStop());
    EXPECT_EQ(rig.console.CursorCol(), 0);
    EXPECT_EQ(rig.console.CursorRow(), 5);
    EXPECT_TRUE(rig.keys.Empty());
    const testing::Bytes saved = rig.disk.ReadFile("AREAFORG.SET");
    // The size must be right before the bytes are copied, as the copy below would otherwise run
    // past the record or leave it part filled.
    ASSERT_EQ(saved.size(), area::kAreaRecordSize);
    area::AreaRecord record;
    std::copy(saved.begin(), saved.end(), record.Raw().begin());
    EXPECT_NE(record.Origin().find("Kept"), std::string::npos) << record.Origin();
}

TEST(MainMenu, EscEndsThroughTheClosingScreen) {
    MenuRig rig;
    // Esc is pressed on item 3, so leaving does not depend on being at the first item.
    rig.keys.Extended(kDown).Extended(kDown).Char(27);
    RunProgram(rig.program);
    EXPECT_EQ(rig.Text(0, 0, 9), maint::texts::ProgramName());
    EXPECT_EQ(rig.Text(0, 2, 30), texts::ClosingText() + " " + maint::texts::ProgramName() + " ");
    EXPECT_EQ(rig.Attr(0, 2), 0x03);
    EXPECT_EQ(rig.Attr(0, 4), 0x0C);
    EXPECT_EQ(rig.Text(0, 4, static_cast<int>(texts::ClosingLine().size())), texts::ClosingLine());
    EXPECT_EQ(rig.console.CursorCol(), 0);
    EXPECT_EQ(rig.console.CursorRow(), 5);
    // The emblem: a stem and a badge at column 67.
    EXPECT_EQ(Cells(rig.console).Char(67, 0), 0xDB);
    EXPECT_EQ(rig.Attr(67, 0), 0x08);
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(Cells(rig.console).Char(67, row), 0xBA);
    // The badge is 12 cells wide, columns 68 to 79, up to the screen's right edge. Its two outer
    // cells on each side are 0x0F and the eight between them 0x01.
    const std::uint8_t badgeAttrs[12] = {0x0F, 0x0F, 1, 1, 1, 1, 1, 1, 1, 1, 0x0F, 0x0F};
    for (int c = 0; c < 12; ++c) {
        // Lower half blocks on row 0 and upper half blocks on row 3 close the badge around its two
        // full rows.
        EXPECT_EQ(Cells(rig.console).Char(68 + c, 0), 0xDC);
        EXPECT_EQ(Cells(rig.console).Char(68 + c, 3), 0xDF);
        EXPECT_EQ(rig.Attr(68 + c, 0), badgeAttrs[c]);
        EXPECT_EQ(rig.Attr(68 + c, 3), badgeAttrs[c]);
        EXPECT_EQ(rig.Attr(68 + c, 1), 0x1F);
        EXPECT_EQ(rig.Attr(68 + c, 2), 0x1F);
    }
}

TEST(MainMenu, F4F7F9DoNotEndTheField) {
    MenuRig rig;
    // Counted from F1 these are F4, F7 and F9. If one of them moved the selection or ended the
    // run, the single Down would not end on item 2.
    rig.keys.Extended(kF1 + 3).Extended(kF1 + 6).Extended(kF1 + 8).Extended(kDown);
    RunUntilIdle(rig);
    EXPECT_EQ(rig.console.CursorRow(), 2);
}

TEST(DosShell, RoundTripRestoresScreenDirectoryAndSelection) {
    DiskMenuRig rig;
    rig.env.values["COMSPEC"] = "/bin/true";
    std::filesystem::create_directory("elsewhere");
    const auto home = std::filesystem::current_path();
    // The callback runs while the shell has the screen, the only time its prompt screen can be
    // checked.
    rig.shell.during = [&] {
        EXPECT_EQ(rig.Text(0, 0, 9), maint::texts::ProgramName());
        EXPECT_EQ(rig.Attr(0, 0), 0x0E);
        EXPECT_EQ(rig.Text(0, 2, 34), "Type 'EXIT' to return to " + maint::texts::ProgramName());
        EXPECT_EQ(rig.Attr(0, 2), 0x03);
        EXPECT_EQ(rig.console.CursorCol(), 0);
        EXPECT_EQ(rig.console.CursorRow(), 3);
        // Stands for a shell that leaves the process in another directory, so that the return to
        // the old one is really put to the test.
        std::filesystem::current_path("elsewhere");
    };
    // Five Downs lead from item 1 to item 6, the shell.
    for (int i = 0; i < 5; ++i) rig.keys.Extended(kDown);
    rig.keys.Char('\r');
    RunUntilIdle(rig);
    ASSERT_EQ(rig.shell.runs.size(), 1u);
    EXPECT_EQ(rig.shell.runs[0], "/bin/true");
    EXPECT_EQ(std::filesystem::current_path(), home);
    EXPECT_EQ(rig.console.CursorRow(), 6);
    EXPECT_EQ(rig.Text(21, 6, 7), texts::ShellMarker());
    EXPECT_EQ(rig.Attr(21, 6), 0x21);
    EXPECT_EQ(rig.Text(0, 0, 9), maint::texts::ProgramName());
    EXPECT_EQ(rig.Attr(0, 1), 0x04);
    // Each screen saved for the shell's sake has been taken off the stack again.
    EXPECT_EQ(rig.tk.SavedDepth(), 0u);
}

TEST(DosShell, FallsBackToShellThenBinSh) {
    DiskMenuRig rig;
    // COMSPEC is not set here, so the choice falls to SHELL; the second rig sets neither and gets
    // /bin/sh.
    rig.env.values["SHELL"] = "/bin/bash";
    for (int i = 0; i < 5; ++i) rig.keys.Extended(kDown);
    rig.keys.Char('\r');
    RunUntilIdle(rig);
    ASSERT_EQ(rig.shell.runs.size(), 1u);
    EXPECT_EQ(rig.shell.runs[0], "/bin/bash");

    DiskMenuRig bare;
    // Up from item 1 wraps straight to item 6, the short way to the shell.
    bare.keys.Extended(kUp).Char('\r');
    RunUntilIdle(bare);
    ASSERT_EQ(bare.shell.runs.size(), 1u);
    EXPECT_EQ(bare.shell.runs[0], "/bin/sh");
}

TEST(DosShell, VanishedDirectoryIsToldAndEndsTheRun) {
    DiskMenuRig rig;
    std::filesystem::create_directory("doomed");
    // Entered only after the rig is built, so the configuration files lie in the parent, whose
    // path the rig was given, and the program starts in the directory about to vanish.
    std::filesystem::current_path("doomed");
    // The step up comes first because the name to remove is relative to the parent.
    rig.shell.during = [] {
        std::filesystem::current_path("..");
        std::filesystem::remove("doomed");
    };
    rig.keys.Extended(kUp).Char('\r').Char(' ');
    RunProgram(rig.program);
    // The box was answered with the space; then the closing screen.
    EXPECT_EQ(rig.Text(0, 2, 19), texts::ClosingText());
    // Up, Enter and the space for the box make three: the program asked for no further key after
    // the box, so it did not go back to the menu.
    EXPECT_EQ(rig.keys.keysRead, 3);
}

TEST(MainMenu, F10CreatesTheSelectedGroupsAreasFromAnyItem) {
    MenuRig rig;
    rig.areas = {
        board_writer::AreaDef::Make("Sysop chat", "C:\\JAM\\SYSOP", "SYSOP", 1, 3),
        board_writer::AreaDef::Make("Other group", "C:\\JAM\\OTHER", "OTHER", 0, 3),
        board_writer::AreaDef::Make("Netmail", "C:\\JAM\\NET", "NET", 1, 3),
        board_writer::AreaDef::Make("Not kind 3", "C:\\JAM\\K4", "K4", 1, 4),
    };
    // The rig's constructor wrote the file with no areas, so it has to be written again.
    rig.WriteSource();
    // Group B, second names, then F10 from item 3; one key closes the completion box.
    rig.keys.Char('\r').Extended(kDown).Char('\r').Extended(kDown).Extended(kF10).Char(' ');
    RunUntilIdle(rig);
    EXPECT_EQ(rig.console.CursorRow(), 3);
    // Of the four areas only "Sysop chat" and "Netmail" have both group 1, which is B counted from
    // 0, and kind 3. That gives two records of 224 bytes and an index of two bytes for each.
    EXPECT_EQ(rig.disk.ReadFile("AREAS.DAT").size(), 2u * 224);
    EXPECT_EQ(rig.disk.ReadFile("AREAS.IDX").size(), 4u);
    // The global record is left holding the last area created, under its second name, since Enter
    // on item 2 had switched the name source.
    EXPECT_EQ(rig.program.startup.globalRecord.Name(), "NET");
    EXPECT_EQ(rig.program.startup.globalRecord.JAMbase(), "C:\\JAM\\NET");
}

}  // namespace
}  // namespace af::frame

namespace af::frame {
namespace {

TEST(StartUp, FatalErrorIsShownOverTheFrameThenTheClosingScreen) {
    MenuRig waiting;
    // The rig has already written the file, so it is erased before the run to make start-up fail.
    waiting.disk.Erase("BOARD.CFG");
    EXPECT_THROW(RunProgram(waiting.program), testing::ScriptExhausted);
    const std::string message = "Error: Cannot open " + maint::texts::BoardFileName();
    // The box is the message plus 6 columns, centred on column 40, with its text 3 columns in. A
    // message of 28 characters gives a width of 34, a left edge at 23 and text from column 26.
    const int left = 40 - (static_cast<int>(message.size()) + 6) / 2;
    EXPECT_EQ(waiting.Text(left + 3, 11, static_cast<int>(message.size())), message);
    EXPECT_EQ(waiting.Attr(left, 10), 0x70);
    // The menu's frame is still there around the box, so it was drawn before the error was told.
    EXPECT_EQ(waiting.Text(0, 0, 9), maint::texts::ProgramName());
    EXPECT_EQ(waiting.Text(0, 1, 20), texts::MenuLabel1());

    MenuRig answered;
    answered.disk.Erase("BOARD.CFG");
    answered.keys.Char(' ');
    RunProgram(answered.program);
    EXPECT_EQ(answered.Text(0, 2, 19), texts::ClosingText());
    // After a fatal error the closing line does not say the board is as it was left.
    const std::string afterError = texts::ClosingLineAfterError();
    // One cell more than the text is compared, so a longer line that merely begins the same would
    // fail.
    EXPECT_EQ(answered.Text(0, 4, static_cast<int>(afterError.size()) + 1), afterError + " ");
    EXPECT_EQ(answered.console.CursorRow(), 5);
}

// However the box of a fatal error ends, a key or a request to end (a
// termination signal, Ctrl-C behind the too-small notice), the closing line
// is the one after an error.
TEST(StartUp, AFatalErrorsBoxEndedByARequestToEndClosesAsAfterTheError) {
    MenuRig rig;
    rig.disk.Erase("BOARD.CFG");
    rig.keys.EndRequest();
    // The result is empty, unlike after the request in the Global Record form, where it names the
    // saved file.
    EXPECT_EQ(RunProgram(rig.program), "");
    EXPECT_EQ(rig.Text(0, 2, 19), texts::ClosingText());
    const std::string afterError = texts::ClosingLineAfterError();
    EXPECT_EQ(rig.Text(0, 4, static_cast<int>(afterError.size()) + 1), afterError + " ");
    EXPECT_EQ(rig.console.CursorRow(), 5);
}

}  // namespace
}  // namespace af::frame
