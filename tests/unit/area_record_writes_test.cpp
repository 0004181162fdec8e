#include "maint/area_record_writes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maint/maint_texts.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;

// A board of `count` records, each of bytes that tell it apart from every
// other, with an index naming them in order.
Bytes AreaFileOf(std::uint16_t count) {
    Bytes bytes(count * area::kAreaRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 224);
    return bytes;
}

area::AreaRecord RecordIn(const Bytes& file, std::uint16_t record) {
    area::AreaRecord r;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>((record - 1u) * area::kAreaRecordSize),
                area::kAreaRecordSize, r.Raw().begin());
    return r;
}

// The edit of `record` in `file` that gives it a new origin.
AreaRecordEdit OriginEdit(const Bytes& file, std::uint16_t record, const std::string& origin) {
    AreaRecordEdit edit{record, RecordIn(file, record), RecordIn(file, record)};
    edit.after.SetOrigin(origin);
    return edit;
}

// The file with `edits` written into it.
Bytes WithEdits(Bytes file, const std::vector<AreaRecordEdit>& edits) {
    for (const AreaRecordEdit& edit : edits)
        std::copy(edit.after.Raw().begin(), edit.after.Raw().end(),
                  file.begin() + static_cast<std::ptrdiff_t>((edit.record - 1u) * area::kAreaRecordSize));
    return file;
}

class AreaRecordWritesTest : public testing::SimulatedMaintTest {
protected:
    void SetUp() override {
        testing::SimulatedMaintTest::SetUp();
        board = AreaFileOf(40);
        WriteBoardFile("AREAS.DAT", board);
        WriteIndex("AREAS.IDX", {1, 2, 3});
    }
    Bytes board;
};

TEST_F(AreaRecordWritesTest, WritesEachRecordInPlaceAndNothingElse) {
    // Record 19 straddles the first page boundary of the file.
    const std::vector<AreaRecordEdit> edits{OriginEdit(board, 19, "Nowhere Point"), OriginEdit(board, 2, "Far Shore")};
    const files::Outcome outcome = WriteAreaRecords(files, edits);
    EXPECT_TRUE(outcome.Done());
    EXPECT_TRUE(outcome.notices.empty());
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), WithEdits(board, edits));
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST_F(AreaRecordWritesTest, RefusalsWriteNothing) {
    const area::AreaRecord other = OriginEdit(board, 5, "Elsewhere").after;
    struct Case {
        const char* what;
        std::vector<AreaRecordEdit> edits;
        files::Ending ending;
        std::string notice;
    } cases[] = {
        {"a record changed behind the edit",
         {OriginEdit(board, 3, "A"), {5, other, OriginEdit(board, 5, "B").after}},
         files::Ending::kRefused,
         "AREAS.DAT record 5 was changed by another copy; nothing was done."},
        {"a record past the end", {OriginEdit(board, 3, "A"), {41, other, RecordIn(board, 5)}}, files::Ending::kOutOfRange,
         "AREAS.DAT has no record 41; nothing was done."},
        {"record 0", {{0, other, OriginEdit(board, 5, "B").after}}, files::Ending::kOutOfRange,
         "AREAS.DAT has no record 0; nothing was done."},
        {"a record twice", {OriginEdit(board, 3, "A"), OriginEdit(board, 3, "B")}, files::Ending::kOutOfRange,
         "AREAS.DAT record 3 is named twice; nothing was done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const files::Outcome outcome = WriteAreaRecords(files, c.edits);
        EXPECT_EQ(outcome.ending, c.ending);
        ASSERT_EQ(outcome.notices.size(), 1u);
        EXPECT_EQ(outcome.notices[0].text, c.notice);
        EXPECT_TRUE(outcome.notices[0].beep);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), board);
    }
}

TEST_F(AreaRecordWritesTest, AnEditThatChangesNothingWritesNothing) {
    faults.logging = true;
    const std::vector<AreaRecordEdit> edits{{4, RecordIn(board, 4), RecordIn(board, 4)}};
    EXPECT_TRUE(WriteAreaRecords(files, edits).Done());
    EXPECT_TRUE(faults.log.empty());
}

}  // namespace
}  // namespace af::maint
