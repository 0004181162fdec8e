// The area editor opened from the area list, on the simulated disk: a busy
// board keeps the form open with its edits until a later Esc writes them;
// a form left unchanged writes nothing, however the record changed
// meanwhile; a record gone since the list was read opens nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "area_records.h"
#include "files/board_change.h"
#include "maint/area_list.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using testing::Shot;

constexpr std::size_t kRecord = 224;

// Positions 1 to 3 name records 3, 1 and 2.
class AreaEditorTest : public testing::SimulatedDialogTest {
protected:
    void SetUp() override {
        testing::SimulatedDialogTest::SetUp();
        WriteIndex("AREAS.IDX", {3, 1, 2});
        dat = testing::AreaRecordBytes({{"Harbour Talk", "C:\\JAM\\HARBOUR", 2, 1, "Harbour origin"},
                                        {"Garden Club", "C:\\JAM\\GARDEN", 0, 2, "Garden origin"},
                                        {"Rail Fans", "C:\\JAM\\RAIL", 2, 3, "Rail origin"}});
        WriteBoardFile("AREAS.DAT", dat);
    }
    // Down to position 2 (record 1), Enter: the form on its origin line.
    AreaEditorTest& OpenSecond() {
        Scan(platform::scan::kDown);
        Type("\r");
        return *this;
    }
    Bytes RecordOf(const Bytes& file, std::size_t record) const {
        return Bytes(file.begin() + static_cast<long>((record - 1) * kRecord),
                     file.begin() + static_cast<long>(record * kRecord));
    }

    Bytes dat;
    long writes = 0;
};

TEST_F(AreaEditorTest, ABusyBoardKeepsTheFormWithItsEditsUntilALaterEsc) {
    board::FileServices otherCopy{disk};
    ASSERT_EQ(otherCopy.LockBoard("AREAS.DAT"), 0);
    fs.SetBoardLockPatience(std::chrono::milliseconds(0));
    OpenSecond();
    for (int i = 0; i < 14; ++i) Scan(platform::scan::kDel);
    Type("Quay side");
    Esc().AnyKey();
    // The other copy lets go while the busy box stands.
    bool letGo = false;
    faults.shouldFail = [&](const testing::FileOperation&) {
        if (!letGo && keys.shots.size() >= 2 + 14 + 9 + 1 + 1) {
            otherCopy.UnlockBoard();
            letGo = true;
        }
        return false;
    };
    Esc().Esc();
    AreaList(tk, files);
    ASSERT_TRUE(letGo);
    const Shot& busy = ShotAt(2 + 14 + 9 + 1);
    EXPECT_NE(BoxText(busy).find(files::BoardBusyText()), std::string::npos) << BoxText(busy);
    const Shot& again = ShotAt(2 + 14 + 9 + 2);
    EXPECT_EQ(again.Text(9, 3, 9), "Quay side") << "the form with its edits";
    EXPECT_EQ(again.Text(61, 0, 18), "Area 2 (record 1) ");

    const Bytes now = disk.ReadFile("AREAS.DAT");
    area::AreaRecord expected;
    std::copy(dat.begin(), dat.begin() + kRecord, expected.Raw().begin());
    expected.SetOrigin("Quay side");
    EXPECT_EQ(RecordOf(now, 1), Bytes(expected.Raw().begin(), expected.Raw().end()));
    EXPECT_EQ(RecordOf(now, 2), RecordOf(dat, 2));
    EXPECT_EQ(RecordOf(now, 3), RecordOf(dat, 3));
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(AreaEditorTest, LeftUnchangedNothingIsWrittenEvenOverAChangedRecord) {
    struct Case {
        const char* what;
        bool changedMeanwhile;
    };
    for (const Case& c : {Case{"the record as read", false}, Case{"the record changed on disk meanwhile", true}}) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", dat);
        keys.shots.clear();
        console.tones.clear();
        writes = 0;
        Bytes behind = dat;
        behind[4 + 1] = 'e';  // another program renames the first record "Hebrour Talk"
        behind[4 + 3] = 'r';
        // Once the form has read its record (as the file is closed after Enter).
        bool changed = false;
        faults.shouldFail = [&](const testing::FileOperation& op) {
            if (c.changedMeanwhile && !changed && keys.shots.size() == 2 && op.op == testing::FileOp::kClose) {
                disk.WriteFile("AREAS.DAT", behind);
                changed = true;
            }
            writes += op.op == testing::FileOp::kWrite && op.path.find("AREAS.DAT") != std::string::npos;
            return false;
        };
        OpenSecond();
        Esc().Esc();
        AreaList(tk, files);
        EXPECT_EQ(changed, c.changedMeanwhile);
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), c.changedMeanwhile ? behind : dat);
        EXPECT_EQ(Beeps(), 0) << "no box";
        EXPECT_TRUE(ScreenRestored());
    }
}

TEST_F(AreaEditorTest, ARecordGoneSinceTheListWasReadOpensNothing) {
    Scan(platform::scan::kEnd);
    Type("\r").AnyKey().Esc();
    // AREAS.DAT loses its last two records once the list stands.
    bool cut = false;
    faults.shouldFail = [&](const testing::FileOperation& op) {
        if (!cut && keys.shots.size() == 2) {
            disk.WriteFile("AREAS.DAT", Bytes(dat.begin(), dat.begin() + kRecord));
            cut = true;
        }
        writes += op.op == testing::FileOp::kWrite && op.path.find("AREAS.DAT") != std::string::npos;
        return false;
    };
    AreaList(tk, files);
    ASSERT_EQ(keys.shots.size(), 4u);
    EXPECT_NE(BoxText(ShotAt(2)).find("AREAS.DAT no longer has record 2; nothing was opened."), std::string::npos)
        << BoxText(ShotAt(2));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(ShotAt(3).Text(3, 0, 10), "Area list ") << "the list again";
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").size(), kRecord);
    EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace af::maint
