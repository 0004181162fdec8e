// Where the board's directory takes no new name, an index is rebuilt in
// place over the backup file that stands beside it. Without one there is
// nothing to write the backup into: the cause told is the directory's
// refusal of a new name, not the missing backup that nobody asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "maint/index_rebuild.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

class FixedNamesCauseTest : public testing::SimulatedMaintTest {};

TEST_F(FixedNamesCauseTest, AMissingBackupIsToldAsTheDirectorysRefusal) {
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insertion" : "removal");
        disk.SetDirectoryMode(".", 0755);
        if (disk.Exists("AREAS.BAK")) disk.Erase("AREAS.BAK");
        WriteIndex("AREAS.IDX", {7, 8, 9});
        disk.SetDirectoryMode(".", 0555);
        CountedIndex counted = CountIndex(files);
        Keys(1);
        try {
            if (insert) InsertIndexEntries(files, 2, 1, counted);
            else RemoveIndexEntries(files, 2, 1, counted);
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), "Error: Cannot rename AREAS.IDX to AREAS.BAK");
        }
        ASSERT_FALSE(files.Causes().Empty());
        const files::FailureCause& cause = files.Causes().All().back();
        EXPECT_EQ(cause.error, EACCES) << std::strerror(cause.error);
        EXPECT_EQ(cause.path, "AREAS.BAK");
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{7, 8, 9}));
        EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    }
    disk.SetDirectoryMode(".", 0755);
}

}  // namespace
}  // namespace af::maint
