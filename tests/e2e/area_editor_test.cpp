// One area edited from the area list: Enter on its line opens its record on
// the form, a number, a flag, the origin and the group are changed, and Esc
// writes that record back into AREAS.DAT in place, every other byte of the
// file as it was; a record changed on disk behind the form's back is not
// written over, a box says so, and the list shows the record as it is now.
#include <gtest/gtest.h>

#include <dirent.h>

#include <csignal>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "board_fixture.h"
#include "board_writer.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using testing::Bytes;
namespace offset = area::offset;

// Four records whose every byte is random but for the fields the test
// reads: the read flags of letter A clear, an origin of its own, a name and
// a path; positions 1 to 5 name records 1, 3, none, 2 and 4.
struct EditorBoard {
    EditorBoard() {
        board_writer::Rng rng(22);
        for (int r = 1; r <= 4; ++r) {
            area::AreaRecord record;
            for (auto& byte : record.Raw()) byte = rng.Byte();
            record.SetName("Area number " + std::to_string(r));
            record.SetJAMbase("C:\\JAM\\AREA" + std::to_string(r));
            record.SetOrigin("Origin of area " + std::to_string(r));
            record.SetByte(offset::kReadFlagsX, 0);
            record.SetByte(offset::kReadFlagsO, 0);
            record.SetByte(offset::kType, 2);
            records.push_back(record);
            dat.insert(dat.end(), record.Raw().begin(), record.Raw().end());
        }
        board.WriteWorkFile("AREAS.DAT", dat);
        board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 3, 0, 2, 4}));
    }
    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        if (DIR* dir = opendir(board.WorkDir().c_str())) {
            while (const dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }

    BoardFixture board;
    std::vector<area::AreaRecord> records;
    Bytes dat;
};

// From the main menu: F2, down to position 4 (record 2), Enter.
void OpenPositionFour(PtyHarness& term) {
    term.WaitForKeyWait();
    term.Press(PtyHarness::FunctionKey(2));
    for (int i = 0; i < 3; ++i) term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
}

Bytes RecordBytes(const Bytes& dat, int record) {
    return Bytes(dat.begin() + (record - 1) * 224, dat.begin() + record * 224);
}

TEST(AreaEditor, ANumberAFlagTheOriginAndTheGroupWrittenInPlace) {
    EditorBoard fixture;
    const std::set<std::string> filesBefore = fixture.WorkFiles();
    PtyHarness term(fixture.board.Options());
    OpenPositionFour(term);

    // The form's frame and fields, its title naming the position and the record.
    EXPECT_EQ(term.Text(60, 0, 19), " Area 4 (record 2) ") << term.Dump();
    EXPECT_EQ(term.Attr(60, 0), 0x1B);
    EXPECT_EQ(term.Attr(61, 0), 0x1E);
    EXPECT_EQ(term.Char(59, 0), U'\u2550');
    EXPECT_EQ(term.Text(2, 2, 4), "Name");
    EXPECT_EQ(term.Text(9, 2, 18), "Area number 2     ");
    EXPECT_EQ(term.Text(35, 20, 18), "C:\\JAM\\AREA2      ");
    EXPECT_EQ(term.Text(9, 3, 16), "Origin of area 2");
    EXPECT_EQ(term.Attr(9, 3), 0x21) << "the origin line is current";
    EXPECT_EQ(term.Text(35, 5, 9), "Echomail ");

    // The origin, read security, the read A flag; then Up round to Group.
    ReplaceFieldText(term, 16, "Harbour Net, far out at sea");
    term.Press(VTERM_KEY_TAB);
    ReplaceFieldText(term, 5, "250");
    term.Press(VTERM_KEY_TAB);
    term.Type(U'X');
    for (int i = 0; i < 8; ++i) term.Press(VTERM_KEY_UP);
    term.WaitForKeyWait();
    ASSERT_EQ(term.CursorRow(), 18) << "on Group\n" << term.Dump();
    ReplaceFieldText(term, 5, "42");
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();

    // Back in the list, its line with the new group.
    EXPECT_NE(term.RowText(5).find("Area number 2"), std::string::npos) << term.Dump();
    EXPECT_EQ(term.Text(73, 5, 5), "   42") << term.Dump();

    // Record 2 as it was but for the four fields, field by field; every
    // other byte of AREAS.DAT, and AREAS.IDX, as they were.
    const Bytes dat = fixture.board.ReadWorkFile("AREAS.DAT");
    ASSERT_EQ(dat.size(), fixture.dat.size());
    area::AreaRecord expected = fixture.records[1];
    expected.SetOrigin("Harbour Net, far out at sea");
    expected.SetWord(offset::kReadSecurity, 250);
    expected.SetByte(offset::kReadFlagsX, 0x01);
    expected.SetWord(offset::kGroup, 42);
    const Bytes written = RecordBytes(dat, 2);
    for (std::size_t at = 0; at < 224; ++at) EXPECT_EQ(written[at], expected.Raw()[at]) << "record 2, offset " << at;
    for (const int r : {1, 3, 4}) EXPECT_EQ(RecordBytes(dat, r), RecordBytes(fixture.dat, r)) << "record " << r;
    EXPECT_EQ(fixture.board.ReadWorkFile("AREAS.IDX"), IndexBytes({1, 3, 0, 2, 4}));
    EXPECT_EQ(fixture.WorkFiles(), filesBefore) << "no file made or left";

    // Opened again: the record as written; left at once, nothing written.
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(9, 3, 27), "Harbour Net, far out at sea");
    EXPECT_EQ(term.Text(16, 5, 5), "250  ");
    EXPECT_EQ(term.Text(9, 6, 8), "X-------");
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(fixture.board.ReadWorkFile("AREAS.DAT"), dat);
}

TEST(AreaEditor, ARecordChangedBehindTheFormIsNotWrittenOver) {
    EditorBoard fixture;
    PtyHarness term(fixture.board.Options());
    OpenPositionFour(term);
    ReplaceFieldText(term, 16, "An origin that is never written");
    term.WaitForKeyWait();

    // Another program renames the area while the form is open.
    Bytes behind = fixture.dat;
    area::AreaRecord changed = fixture.records[1];
    changed.SetName("Renamed meanwhile");
    std::copy(changed.Raw().begin(), changed.Raw().end(), behind.begin() + 224);
    fixture.board.WriteWorkFile("AREAS.DAT", behind);

    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    const std::string box = term.RowText(11);
    EXPECT_NE(box.find("AREAS.DAT record 2 was changed by another copy; nothing was done."), std::string::npos)
        << term.Dump();
    EXPECT_EQ(fixture.board.ReadWorkFile("AREAS.DAT"), behind);

    // The list shows the record as it is on disk now.
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    EXPECT_NE(term.RowText(5).find("Renamed meanwhile"), std::string::npos) << term.Dump();
    EXPECT_NE(term.RowText(21).find("Renamed meanwhile"), std::string::npos) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(fixture.board.ReadWorkFile("AREAS.DAT"), behind);
}

// A termination signal in the form: the record is written as Esc would
// write it, and the closing lines say so.
TEST(AreaEditor, ASignalInTheFormSavesTheRecordAndSaysSo) {
    EditorBoard fixture;
    RunOptions options = fixture.board.Options();
    PtyHarness term(options);
    OpenPositionFour(term);
    ReplaceFieldText(term, 16, "Typed before the signal");
    term.WaitForKeyWait();
    term.Signal(SIGTERM);
    EXPECT_EQ(term.WaitForExit(), 0);
    const Bytes dat = fixture.board.ReadWorkFile("AREAS.DAT");
    area::AreaRecord expected = fixture.records[1];
    expected.SetOrigin("Typed before the signal");
    EXPECT_EQ(RecordBytes(dat, 2), Bytes(expected.Raw().begin(), expected.Raw().end()));
    for (const int r : {1, 3, 4}) EXPECT_EQ(RecordBytes(dat, r), RecordBytes(fixture.dat, r)) << "record " << r;
    std::string screen;
    for (int row = 0; row < term.Rows(); ++row) screen += term.RowText(row) + "\n";
    EXPECT_NE(screen.find("the area at position 4 (record 2) was saved in AREAS.DAT."), std::string::npos) << screen;
}

}  // namespace
}  // namespace af::e2e
