// A killed run's temporary files are found by their names alone: the names
// the board's changes make are known as such, and no name of the board's own
// files, nor one a user might give a file of theirs, is taken for one.
#include <gtest/gtest.h>

#include <string>

#include "board/file_services.h"
#include "board/temporary_names.h"
#include "simulated_file_system.h"

namespace af::testing {
namespace {

TEST(TemporaryNames, TheNamesTheChangesMakeAreKnown) {
    SimulatedFileSystem disk;
    board::FileServices services(disk);
    for (const char* stem : {"AREAS.$$$", "AREAFORG.$$$", "AREAS.BAK.$$$"}) {
        const std::string name = services.UniqueName(stem);
        EXPECT_TRUE(board::IsTemporaryName(name)) << name;
        EXPECT_EQ(name.substr(0, std::string(stem).size() + 1), std::string(stem) + '.');
    }
    EXPECT_EQ(board::TemporaryName("AREAS.$$$", 0x12ABCDEF), "AREAS.$$$.FEDCBA21");
}

TEST(TemporaryNames, OtherNamesAreNot) {
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAS.BAK", "AREAFORG.SET", "AREAS.$$$", "AREAS.$$$.",
                             "AREAS.$$$.0F3A9C2", "AREAS.$$$.0f3a9c21", "AREAS.$$$.0F3A9C21X", "AREAS.$$.0F3A9C21",
                             "AREAS.$$$X0F3A9C21", "$$$.0F3A9C2", "NOTES.TXT.0F3A9C21", ""})
        EXPECT_FALSE(board::IsTemporaryName(name)) << name;
    EXPECT_TRUE(board::IsTemporaryName(".$$$.0F3A9C21"));
}

}  // namespace
}  // namespace af::testing
