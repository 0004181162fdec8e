// Record files on the simulated disk, with a power cut after every step:
// what the record files flush survives it, and the replacement of a file
// under a temporary name leaves the whole old or the whole new file, never
// anything else, in every state each crash model allows; and what a failed
// flush costs, as the kernels fail it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/file_services.h"
#include "board/record_files.h"
#include "simulated_file_system.h"

namespace af::testing {
namespace {

using board::FileServices;
using board::RecordFile;

constexpr std::size_t kRecordSize = 4;
const Bytes kOld = BytesOf("old1old2");
const Bytes kNew = BytesOf("new1new2new3");

class RecordFilePowerCutTest : public ::testing::Test {
protected:
    RecordFilePowerCutTest() { disk.WriteFile("AREAS.IDX", kOld); }

    // True when every state a power cut now could leave, in each model,
    // passes `check`; the first state that does not is reported.
    ::testing::AssertionResult EveryCrashState(const std::function<bool(const DiskState&)>& check) const {
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering, CrashModel::kWriteback}) {
            for (const DiskState& state : disk.CrashStates(model)) {
                if (!check(state)) {
                    std::string names;
                    for (const auto& [path, file] : state.files) {
                        names += " " + path + "=" + std::string(file.bytes.begin(), file.bytes.end());
                    }
                    return ::testing::AssertionFailure()
                           << (model == CrashModel::kOrdered      ? "ordered"
                               : model == CrashModel::kReordering ? "reordering"
                                                                  : "writeback")
                           << " state:" << names;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    static bool IndexIs(const DiskState& state, const Bytes& bytes) {
        const auto index = state.files.find("AREAS.IDX");
        return index != state.files.end() && index->second.bytes == bytes;
    }

    // Writes the new index under a temporary name and puts it in place;
    // `afterStep` runs after each step. With `flushData` false the data is
    // not forced to the disk before the rename.
    void ReplaceIndex(bool flushData, const std::function<void(const char*)>& afterStep) {
        RecordFile temporary(services, "AREAS.$$$");
        temporary.Create(kRecordSize);
        temporary.Write(kNew.data(), kNew.size() / kRecordSize);
        ASSERT_TRUE(services.IOSucceeded());
        afterStep("written");
        if (flushData) {
            temporary.Sync();
            ASSERT_TRUE(services.IOSucceeded());
            afterStep("flushed");
        }
        temporary.Close();
        ASSERT_TRUE(services.IOSucceeded());
        afterStep("closed");
        services.Replace("AREAS.$$$", "AREAS.IDX");
        ASSERT_TRUE(services.IOSucceeded());
        afterStep("renamed");
        services.SyncDirectoryOf("AREAS.IDX");
        ASSERT_TRUE(services.IOSucceeded());
        afterStep("directory flushed");
    }

    SimulatedFileSystem disk;
    FileServices services{disk};
};

TEST_F(RecordFilePowerCutTest, WhatASyncFlushedSurvivesAndWhatCameAfterMayNot) {
    RecordFile index(services, "AREAS.IDX");
    index.OpenExisting(kRecordSize);
    index.Seek(1);
    index.Write("NEW2");
    index.Sync();
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_TRUE(EveryCrashState([](const DiskState& state) { return IndexIs(state, BytesOf("old1NEW2")); }));

    index.Write("NEW3");
    index.Close();
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), BytesOf("old1NEW2NEW3"));
    EXPECT_FALSE(EveryCrashState([](const DiskState& state) { return IndexIs(state, BytesOf("old1NEW2NEW3")); }));
    // The synced records stay whole; the third is there, missing, or (when
    // sizes and data may land apart) as long as it should be but zeros.
    EXPECT_TRUE(EveryCrashState([](const DiskState& state) {
        const Bytes zeros = {'o', 'l', 'd', '1', 'N', 'E', 'W', '2', 0, 0, 0, 0};
        return IndexIs(state, BytesOf("old1NEW2")) || IndexIs(state, BytesOf("old1NEW2NEW3")) ||
               IndexIs(state, zeros);
    }));
}

TEST_F(RecordFilePowerCutTest, AFlushedReplacementLeavesTheWholeOldOrTheWholeNewIndexAtEveryStep) {
    ReplaceIndex(true, [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(EveryCrashState(
            [](const DiskState& state) { return IndexIs(state, kOld) || IndexIs(state, kNew); }));
    });
    EXPECT_TRUE(EveryCrashState([](const DiskState& state) { return IndexIs(state, kNew); }));
    EXPECT_EQ(disk.UnflushedChanges(), 0u);
}

TEST_F(RecordFilePowerCutTest, AReplacementWithoutTheDataFlushCanLeaveAnEmptyIndex) {
    bool damaged = false;
    ReplaceIndex(false, [&](const char*) {
        damaged = damaged || !EveryCrashState([](const DiskState& state) {
            return IndexIs(state, kOld) || IndexIs(state, kNew);
        });
    });
    EXPECT_TRUE(damaged);
}

TEST_F(RecordFilePowerCutTest, AFailedSyncLosesTheRecordsItCoveredEvenAfterTheNextSyncSucceeds) {
    RecordFile index(services, "AREAS.IDX");
    index.OpenExisting(kRecordSize);
    index.Seek(1);
    index.Write("NEW2");
    disk.FailFlush({EIO, 1, "AREAS.IDX"});
    index.Sync();
    EXPECT_FALSE(services.IOSucceeded());
    index.Write("NEW3");
    index.Sync();
    ASSERT_TRUE(services.IOSucceeded());
    index.Close();
    // Read back the file shows both records; the disk holds only the one
    // written after the failure, and the size the first one gave.
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), BytesOf("old1NEW2NEW3"));
    EXPECT_TRUE(EveryCrashState([](const DiskState& state) { return IndexIs(state, BytesOf("old1old2NEW3")); }));
}

TEST_F(RecordFilePowerCutTest, AReplacementThatFailsItsSyncMustNotBePutInPlace) {
    // What a program that went on after the failed sync would leave.
    disk.FailFlush({EIO, 1, "AREAS.$$$"});
    bool failed = false;
    RecordFile temporary(services, "AREAS.$$$");
    temporary.Create(kRecordSize);
    temporary.Write(kNew.data(), kNew.size() / kRecordSize);
    temporary.Sync();
    failed = !services.IOSucceeded();
    temporary.Sync();  // succeeds, without the records
    temporary.Close();
    services.Replace("AREAS.$$$", "AREAS.IDX");
    services.SyncDirectoryOf("AREAS.IDX");
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_TRUE(failed);
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), kNew);
    EXPECT_FALSE(EveryCrashState([](const DiskState& state) { return IndexIs(state, kNew); }));
}

}  // namespace
}  // namespace af::testing
