// The appender alone, on the simulated disk: a batch's room in the index is
// on disk before its records, an area counts once the flush covering its
// entry succeeded, and what stops it is told as notices, never in a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "maint/area_appender.h"
#include "maint/area_files.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using testing::FileOp;
using Entries = std::vector<std::uint16_t>;

constexpr std::size_t kRecord = area::kAreaRecordSize;

area::AreaRecord Area(std::size_t k) {
    area::AreaRecord r;
    r.Raw().fill(static_cast<std::uint8_t>(0x40 + k));
    r.SetName("Area " + std::to_string(k));
    return r;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Both files open as creation opens them, over a board of `records` records
// and an index of `entries`; no key is scripted, so a box would fail the test.
class AreaAppenderTest : public testing::SimulatedMaintTest {
protected:
    void Board(std::size_t records, const Entries& entries) {
        WriteBoardFile("AREAS.DAT", Bytes(records * kRecord, 0x5A));
        WriteIndex("AREAS.IDX", entries);
        BindAreaFile(dat);
        OpenAreaFile(files, dat);
        dat.Seek(records);
        BindAreaIndex(idx);
        OpenAreaIndex(files, idx);
        idx.Seek(entries.size());
        appender.emplace(files, dat, idx, records, entries.size(), batch);
    }

    // Appends `count` areas while there is room; false when the appender stopped.
    bool Append(std::size_t count, std::size_t first = 0) {
        for (std::size_t k = first; k < first + count; ++k) {
            if (!appender->Room()) return false;
            appender->Append(Area(k));
            if (appender->Stopped()) return false;
        }
        return true;
    }

    std::size_t RecordsNow() const { return disk.ReadFile("AREAS.DAT").size() / kRecord; }
    // The index `before` followed by entries naming the records after `records`.
    static Entries Named(Entries before, std::size_t records, std::size_t made) {
        for (std::size_t k = 0; k < made; ++k) before.push_back(static_cast<std::uint16_t>(records + 1 + k));
        return before;
    }

    std::size_t batch = 4;
    board::RecordFile dat{fs};
    board::RecordFile idx{fs};
    std::optional<AreaAppender> appender;
};

// Ten areas in batches of four: each batch's room is in the index on disk
// before its first record is written, and an area counts only once its
// entry is flushed, which the next batch's room or the end does.
TEST_F(AreaAppenderTest, BatchesTakeTheirRoomFirstAndCountOnlyWhatIsFlushed) {
    std::vector<Entries> durableAtRecordWrites;
    faults.shouldFail = [&](const testing::FileOperation& o) {
        if (o.op == FileOp::kWrite && EndsWith(o.path, "AREAS.DAT")) {
            const testing::DiskState durable = disk.DurableState();
            durableAtRecordWrites.push_back(testing::IndexEntries(durable.files.at("AREAS.IDX").bytes));
        }
        return false;
    };
    Board(2, {2, 1});
    std::vector<std::uint64_t> counted;
    for (std::size_t k = 0; k < 10; ++k) {
        ASSERT_TRUE(Append(1, k));
        counted.push_back(appender->AreasIndexed());
    }
    // Entries of a batch become durable with the next batch's room.
    EXPECT_EQ(counted, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0, 0, 4, 4, 4}));
    appender->Finish();
    EXPECT_EQ(appender->AreasIndexed(), 10u);
    EXPECT_FALSE(appender->Stopped());
    EXPECT_TRUE(appender->Told().empty());

    ASSERT_EQ(durableAtRecordWrites.size(), 3u);
    EXPECT_EQ(durableAtRecordWrites[0], (Entries{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(durableAtRecordWrites[1], (Entries{2, 1, 3, 4, 5, 6, 0, 0, 0, 0}));
    EXPECT_EQ(durableAtRecordWrites[2], (Entries{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}));
    EXPECT_EQ(ReadIndex("AREAS.IDX"), Named({2, 1}, 2, 10));
    EXPECT_EQ(RecordsNow(), 12u);
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").at(11 * kRecord + 100), 0x40 + 9);
    EXPECT_EQ(disk.UnflushedChanges(), 0u);
    EXPECT_TRUE(keys.shots.empty());
}

// A flush that fails once loses what it covered; the appender writes that
// part again, counts it only once a second flush succeeds, and stops. Its
// first failure is its one notice, as the error box said it, with its cause.
TEST_F(AreaAppenderTest, AfterAFailedFlushTheRewrittenPartCountsAndTheRunStops) {
    struct Case {
        const char* what;
        const char* file;
        long nth;
        std::size_t made;
    } cases[] = {
        {"records of the first batch", "AREAS.DAT", 1, 4},
        {"records of the second batch", "AREAS.DAT", 2, 8},
        {"room of the second batch, with the first batch's entries", "AREAS.IDX", 2, 4},
        {"last entries", "AREAS.IDX", 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board(2, {2, 1});
        disk.FailFlush({EIO, c.nth, c.file});
        Append(10);
        appender->Finish();
        EXPECT_TRUE(appender->Stopped());
        EXPECT_TRUE(appender->Failed());
        EXPECT_EQ(appender->AreasIndexed(), c.made);
        // Nothing past the areas counted: the stopped run's room and records are cut off.
        EXPECT_EQ(ReadIndex("AREAS.IDX"), Named({2, 1}, 2, c.made));
        EXPECT_EQ(RecordsNow(), 2 + c.made);
        ASSERT_EQ(appender->Told().size(), 1u);
        const files::Notice& told = appender->Told().front();
        EXPECT_EQ(told.text, "Error Cannot write " + std::string(c.file));
        EXPECT_FALSE(told.beep);
        ASSERT_TRUE(told.cause.has_value());
        EXPECT_EQ(told.cause->message, "Cannot write " + std::string(c.file));
        EXPECT_TRUE(EndsWith(told.cause->path, c.file)) << told.cause->path;
        EXPECT_EQ(told.cause->error, EIO);
        // Appending after the stop changes nothing.
        appender->Append(Area(99));
        appender->Finish();
        EXPECT_EQ(RecordsNow(), 2 + c.made);
        dat.Close();
        idx.Close();
    }
    EXPECT_TRUE(keys.shots.empty());
}

// The disk fills up in the records of the second batch: the room was taken
// first, so the whole records that stay get their entries, the rest of the
// room is given back, and part of a record is cut off.
TEST_F(AreaAppenderTest, AFullDiskKeepsEveryWholeRecordIndexed) {
    Board(2, {2, 1});
    // The first batch and its room, the second's room, and two records and a half.
    disk.SetFreeSpace(4 * kRecord + 8 * kIndexEntrySize + 2 * kRecord + kRecord / 2);
    Append(10);
    appender->Finish();
    EXPECT_TRUE(appender->Failed());
    EXPECT_EQ(appender->AreasIndexed(), 6u);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), Named({2, 1}, 2, 6));
    EXPECT_EQ(SizeOf("AREAS.DAT"), 8 * kRecord);
    ASSERT_EQ(appender->Told().size(), 1u);
    EXPECT_EQ(appender->Told().front().text, "Error Cannot write AREAS.DAT");
    ASSERT_TRUE(appender->Told().front().cause.has_value());
    EXPECT_EQ(appender->Told().front().cause->error, ENOSPC);
    EXPECT_EQ(disk.UnflushedChanges(), 0u);
}

// A disk that refuses to cut the room off (a full copy-on-write one): the
// empty positions stay at the end of the index and are told among the run's
// failures with how many they are; the notice is still the first failure.
TEST_F(AreaAppenderTest, RoomACutRefusedIsToldAtTheEndOfTheIndex) {
    faults.fault = {ENOSPC, false};
    faults.shouldFail = [](const testing::FileOperation& o) {
        return o.op == FileOp::kTruncate || (o.op == FileOp::kWrite && EndsWith(o.path, "AREAS.DAT"));
    };
    Board(2, {2, 1});
    const std::size_t causesBefore = files.Causes().All().size();
    Append(3);
    appender->Finish();
    faults.shouldFail = nullptr;
    EXPECT_EQ(appender->AreasIndexed(), 0u);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{2, 1, 0, 0, 0}));
    EXPECT_EQ(RecordsNow(), 2u);
    std::vector<std::string> causes;
    for (std::size_t k = causesBefore; k < files.Causes().All().size(); ++k)
        causes.push_back(files.Causes().All()[k].message);
    EXPECT_NE(std::find(causes.begin(), causes.end(), "AREAS.IDX keeps 3 empty positions at its end"), causes.end());
    ASSERT_EQ(appender->Told().size(), 1u);
    EXPECT_EQ(appender->Told().front().text, "Error Cannot write AREAS.DAT");
}

// The index holds one position short of the most a 16-bit count takes: the
// area gathered then is put on disk before the appender says, with a beep,
// that the index is full. It is no failure.
TEST_F(AreaAppenderTest, AFullIndexStopsAfterPuttingTheGatheredAreaOnDisk) {
    Board(1, Entries(kMaxRecords - 1, 1));
    EXPECT_FALSE(Append(2));
    EXPECT_TRUE(appender->Stopped());
    EXPECT_FALSE(appender->Failed());
    EXPECT_EQ(appender->AreasIndexed(), 1u);
    EXPECT_EQ(ReadIndex("AREAS.IDX").size(), kMaxRecords);
    EXPECT_EQ(ReadIndex("AREAS.IDX").back(), 2);
    EXPECT_EQ(RecordsNow(), 2u);
    ASSERT_EQ(appender->Told().size(), 1u);
    EXPECT_EQ(appender->Told().front().text, "AREAS.IDX is full at 65535 positions; no more areas made.");
    EXPECT_TRUE(appender->Told().front().beep);
    EXPECT_FALSE(appender->Told().front().cause.has_value());
}

}  // namespace
}  // namespace af::maint
