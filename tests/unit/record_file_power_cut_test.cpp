// Record files on the simulated disk, with a power cut after every step:
// what the record files flush survives it, and the replacement of a file
// under a temporary name leaves the whole old or the whole new file, never
// anything else, in every state either crash model allows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/file_services.h"
#include "platform/record_files.h"
#include "simulated_file_system.h"

namespace af::testing {
namespace {

using platform::FileServices;
using platform::RecordFile;

constexpr std::size_t kRecordSize = 4;
const Bytes kOld = BytesOf("old1old2");
const Bytes kNew = BytesOf("new1new2new3");

class RecordFilePowerCutTest : public ::testing::Test {
protected:
    RecordFilePowerCutTest() { disk.WriteFile("AREAS.IDX", kOld); }

    // True when every state a power cut now could leave, in both models,
    // passes `check`; the first state that does not is reported.
    ::testing::AssertionResult EveryCrashState(const std::function<bool(const DiskState&)>& check) const {
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
            for (const DiskState& state : disk.CrashStates(model)) {
                if (!check(state)) {
                    std::string names;
                    for (const auto& [path, file] : state.files) {
                        names += " " + path + "=" + std::string(file.bytes.begin(), file.bytes.end());
                    }
                    return ::testing::AssertionFailure()
                           << (model == CrashModel::kOrdered ? "ordered" : "reordering") << " state:" << names;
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
    // writes may be reordered) as long as it should be but zeros.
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

}  // namespace
}  // namespace af::testing
