// The terminal under abuse. Closed under the program (SIGHUP, or its master
// side closed) or the program terminated (SIGTERM) in the middle of the form,
// a dialog or area creation: the program ends with exit code 0 and every
// board file is whole; terminated, it ends through its closing screen and
// then tells on standard error how many areas a stopped creation made. Texts from
// the board's files holding terminal control sequences (ESC [ 2 J, an OSC
// title, CSI sequences, the C1 byte 0x9B) reach the screen as glyphs and do
// nothing to the terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "area/area_record.h"
#include "area/settings.h"
#include "board_directory.h"
#include "board_fixture.h"
#include "board_invariants.h"
#include "board_writer.h"
#include "byte_files.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using testing::BoardFiles;
using testing::Bytes;

// A board whose every file lies in the program's working directory, both
// configuration variables naming it. The working directory is the test's
// current directory too, so that the board's files are read and written by
// their names.
struct Board {
    explicit Board(const board_writer::SourceConfigImage& source, const std::string& origin = "The old origin line")
        : here(fixture.WorkDir()) {
        testing::WriteBytes("SOURCE.CFG", source.Bytes());
        testing::WriteBytes("BOARD.CFG", board_writer::BoardConfigBytes(768, 7168));
        area::AreaRecord r;
        area::SetDefaults(r);
        r.SetOrigin(origin);
        testing::WriteBytes("AREAFORG.SET", Bytes(r.Raw().begin(), r.Raw().end()));
        testing::WriteBytes("AREAS.DAT", board_writer::SyntheticAreaFile(5, 3));
        testing::WriteBytes("AREAS.IDX", testing::IndexBytes({1, 2, 0, 3, 4, 0, 5}));
        testing::WriteBytes("AREAS.BAK", testing::IndexBytes({1, 2, 3}));
        before = BoardFiles::Read();
    }
    RunOptions Options() const {
        RunOptions o = fixture.Options();
        o.env["AREAFORGE_SOURCE"] = fixture.WorkDir();
        o.env["AREAFORGE_BOARD"] = fixture.WorkDir();
        return o;
    }

    BoardFixture fixture;
    testing::InDirectory here;
    BoardFiles before;
};

// So many definitions, of so many groups, that area creation is still
// reading them when the terminal goes.
board_writer::SourceConfigImage BigSource() {
    board_writer::BoardOptions o;
    o.areas = 400000;
    o.groups = 6;  // some 50000 areas of group A: far more than are made before the end
    o.kind3Ratio = 0.75;
    return board_writer::SyntheticSource(o);
}

board_writer::SourceConfigImage SmallSource() {
    board_writer::BoardOptions o;
    o.areas = 40;
    o.groups = 3;
    return board_writer::SyntheticSource(o);
}

std::size_t AreasOfGroupA(const board_writer::SourceConfigImage& source) {
    std::size_t n = 0;
    for (const board_writer::AreaDef& d : source.areas) n += d.Group() == 0 && d.Kind() == 3;
    return n;
}

std::uintmax_t FileSize(const std::string& name) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    return ec ? 0 : size;
}

enum class Where { kForm, kInsertDialog, kRemoveDialog, kCreation };
enum class How { kHangupSignal, kMasterClosed, kTermSignal };

struct Abuse {
    const char* name;
    Where where;
    How how;
};

class TerminalGone : public ::testing::TestWithParam<Abuse> {};

TEST_P(TerminalGone, EndsWithZeroAndEveryFileWhole) {
    const Abuse& a = GetParam();
    const board_writer::SourceConfigImage source = a.where == Where::kCreation ? BigSource() : SmallSource();
    Board b(source);
    PtyHarness term(b.Options());
    term.WaitForKeyWait();

    switch (a.where) {
    case Where::kForm:
        for (int i = 0; i < 2; ++i) term.Press(VTERM_KEY_DOWN);
        term.Press(VTERM_KEY_ENTER);
        term.Type(U'Z');  // saved as Esc saves it on SIGTERM; never on a hangup
        term.WaitForKeyWait();
        ASSERT_TRUE(ScreenContains(term, "Global Record")) << term.Dump();
        break;
    case Where::kInsertDialog:
    case Where::kRemoveDialog:
        for (int i = 0; i < (a.where == Where::kInsertDialog ? 3 : 4); ++i) term.Press(VTERM_KEY_DOWN);
        term.Press(VTERM_KEY_ENTER);
        term.Type(U'2');
        term.WaitForKeyWait();
        ASSERT_TRUE(ScreenContains(term, "Last record will now be") || ScreenContains(term, "remove")) << term.Dump();
        break;
    case Where::kCreation: {
        term.Press(PtyHarness::FunctionKey(10));
        // Well into the work: some hundreds of records on the disk.
        const std::uintmax_t had = b.before["AREAS.DAT"]->size();
        term.WaitUntil([&] { return FileSize("AREAS.DAT") >= had + 300 * testing::kRecordBytes; },
                       "area creation has written records");
        break;
    }
    }
    switch (a.how) {
    case How::kHangupSignal: term.Signal(SIGHUP); break;
    case How::kMasterClosed: term.HangUp(); break;
    case How::kTermSignal: term.Signal(SIGTERM); break;
    }
    EXPECT_EQ(term.WaitForExit(), 0);

    const BoardFiles now = BoardFiles::Read();
    // SIGTERM in the form leaves it as Esc does: the edit is saved, and told.
    const bool formSaved = a.how == How::kTermSignal && a.where == Where::kForm;
    if (a.how == How::kTermSignal) {
        // The closing screen, and below its emblem what creation had done,
        // or that the form was saved.
        const bool told = a.where == Where::kCreation || formSaved;
        EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
        EXPECT_EQ(term.Attr(0, 4), 0x0C) << term.Dump();
        EXPECT_EQ(Trimmed(term, 4, 67), told ? "AreaForge was stopped in its work; what it did is told below."
                                             : "The board's message areas are as you left them.")
            << term.Dump();
        const std::string made = std::to_string(now["AREAS.IDX"]->size() / 2 - 7);
        EXPECT_EQ(Trimmed(term, 7), a.where == Where::kCreation
                                        ? "areaforge: creation stopped; areas made: " + made + ", each in AREAS.IDX."
                                    : formSaved ? "areaforge: the Global record was saved in AREAFORG.SET."
                                                : "")
            << term.Dump();
        EXPECT_EQ(term.CursorRow(), told ? 8 : 5) << term.Dump();
    }
    testing::DamageReport damage;
    testing::CheckStructure(now, {}, damage);
    EXPECT_TRUE(damage.Whole()) << damage.Text();
    EXPECT_EQ(now["SOURCE.CFG"], b.before["SOURCE.CFG"]);
    EXPECT_EQ(now["BOARD.CFG"], b.before["BOARD.CFG"]);
    if (formSaved) {
        ASSERT_TRUE(now["AREAFORG.SET"].has_value());
        ASSERT_EQ(now["AREAFORG.SET"]->size(), testing::kRecordBytes);
        EXPECT_NE(now["AREAFORG.SET"], b.before["AREAFORG.SET"]) << "the edit was saved";
    } else {
        EXPECT_EQ(now["AREAFORG.SET"], b.before["AREAFORG.SET"]) << "the form was never left, so nothing was saved";
    }
    EXPECT_FALSE(now.HasTemporaries()) << "a temporary file stayed";
    if (a.where == Where::kCreation) {
        // Stopped in the middle: the old board, then whole records, each
        // index entry naming one of them.
        const Bytes& dat = *now["AREAS.DAT"];
        const Bytes& idx = *now["AREAS.IDX"];
        const Bytes& oldDat = *b.before["AREAS.DAT"];
        const Bytes& oldIdx = *b.before["AREAS.IDX"];
        EXPECT_TRUE(std::equal(oldDat.begin(), oldDat.end(), dat.begin()));
        EXPECT_TRUE(std::equal(oldIdx.begin(), oldIdx.end(), idx.begin()));
        EXPECT_LT(dat.size() / testing::kRecordBytes, 5 + AreasOfGroupA(source)) << "creation had already ended";
        // Ended in order, not killed: every record made is in the index.
        EXPECT_EQ(dat.size() / testing::kRecordBytes - 5, idx.size() / 2 - 7) << "records made without entries";
    } else if (!formSaved) {
        EXPECT_EQ(now.files, b.before.files);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Abuse, TerminalGone,
    ::testing::Values(Abuse{"FormSighup", Where::kForm, How::kHangupSignal},
                      Abuse{"FormClosed", Where::kForm, How::kMasterClosed},
                      Abuse{"InsertDialogSighup", Where::kInsertDialog, How::kHangupSignal},
                      Abuse{"InsertDialogClosed", Where::kInsertDialog, How::kMasterClosed},
                      Abuse{"RemoveDialogSighup", Where::kRemoveDialog, How::kHangupSignal},
                      Abuse{"RemoveDialogClosed", Where::kRemoveDialog, How::kMasterClosed},
                      Abuse{"CreationSighup", Where::kCreation, How::kHangupSignal},
                      Abuse{"CreationClosed", Where::kCreation, How::kMasterClosed},
                      Abuse{"FormSigterm", Where::kForm, How::kTermSignal},
                      Abuse{"InsertDialogSigterm", Where::kInsertDialog, How::kTermSignal},
                      Abuse{"RemoveDialogSigterm", Where::kRemoveDialog, How::kTermSignal},
                      Abuse{"CreationSigterm", Where::kCreation, How::kTermSignal}),
    [](const ::testing::TestParamInfo<Abuse>& param) { return std::string(param.param.name); });

// Control sequences of every sort: ESC [ 2 J clears, ESC ] 0 ; ... BEL sets
// the window title, ESC [ 31 m and ESC [ 5 ; 5 H colour and move, the C1
// byte 0x9B is a CSI of its own (0x9B 2 J clears again).
const std::string kHostile = "\x1b[2J\x1b]0;owned\x07\x1b[31m\x1b[5;5H\x9b" "2J";
// The same bytes as code page 437 glyphs: ESC is a left arrow, BEL a
// bullet, 0x9B a cent sign.
const std::u32string kHostileGlyphs = U"\u2190[2J\u2190]0;owned\u2022\u2190[31m\u2190[5;5H\u00A22J";

std::u32string CellsAt(const PtyHarness& term, int col, int row, std::size_t count) {
    std::u32string s;
    for (std::size_t i = 0; i < count; ++i) s += term.Char(col + static_cast<int>(i), row);
    return s;
}

// Nothing cleared, moved or recoloured: the frame stands as painted.
void ExpectFrameWhole(const PtyHarness& term) {
    EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
    EXPECT_NE(term.Char(0, 0), U' ') << term.Dump();
    for (int col : {0, 10, 79}) {
        EXPECT_EQ(term.Char(col, 7), U'\u2500') << term.Dump();
        EXPECT_EQ(term.Char(col, 23), U'\u2500') << term.Dump();
        EXPECT_EQ(term.Attr(col, 23), 0x01) << term.Dump();
    }
    EXPECT_TRUE(term.Titles().empty() || term.Titles().back().find("owned") == std::string::npos) << term.Dump();
}

TEST(HostileText, GroupNameShowsAsGlyphs) {
    board_writer::SourceConfigImage source;
    std::array<std::string, 26> groups{};
    groups[0] = kHostile;
    source.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(groups)));
    Board b(source);
    PtyHarness term(b.Options());
    term.WaitForKeyWait();
    ASSERT_EQ(term.Text(21, 1, 4), "A - ") << term.Dump();
    EXPECT_EQ(CellsAt(term, 25, 1, kHostileGlyphs.size()), kHostileGlyphs) << term.Dump();
    ExpectFrameWhole(term);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

TEST(HostileText, OriginLineShowsAsGlyphsInTheForm) {
    board_writer::SourceConfigImage source;
    source.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(BoardFixture::DefaultGroups())));
    Board b(source, kHostile);
    PtyHarness term(b.Options());
    term.WaitForKeyWait();
    for (int i = 0; i < 2; ++i) term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    // The origin line is the form's first field, at column 9 of row 3.
    EXPECT_EQ(CellsAt(term, 9, 3, kHostileGlyphs.size()), kHostileGlyphs) << term.Dump();
    EXPECT_EQ(term.Text(2, 2, 4), "Name") << term.Dump();
    EXPECT_EQ(term.Text(25, 20, 7), "JAMbase") << term.Dump();
    EXPECT_TRUE(term.Titles().empty() || term.Titles().back().find("owned") == std::string::npos) << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

// Area names and message-base paths never reach the screen; made into
// areas they go to AREAS.DAT byte for byte and the screen stays whole.
TEST(HostileText, AreaNamesAndPathsGoToTheFileNotTheTerminal) {
    board_writer::SourceConfigImage source;
    source.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(BoardFixture::DefaultGroups())));
    const std::string name = kHostile.substr(0, 40);
    const std::string path = "C:\\" + kHostile;
    source.areas.push_back(board_writer::AreaDef::Make(name, path, kHostile, 0, 3));
    Board b(source);
    PtyHarness term(b.Options());
    term.WaitForKeyWait();
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenContains(term, "created")) << term.Dump();
    ExpectFrameWhole(term);
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);

    const Bytes dat = *BoardFiles::Read()["AREAS.DAT"];
    ASSERT_EQ(dat.size(), 6 * testing::kRecordBytes);
    area::AreaRecord made;
    std::copy(dat.end() - testing::kRecordBytes, dat.end(), made.Raw().begin());
    EXPECT_EQ(made.Name(), name);
    EXPECT_EQ(made.JAMbase(), path.substr(0, 56));
}

}  // namespace
}  // namespace af::e2e
