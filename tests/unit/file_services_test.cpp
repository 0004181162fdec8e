// The file services over a file system: the result flag and its error
// number, and the operations on names where the file system says no.
#include "board/file_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "board/record_files.h"
#include "board_directory.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "platform/posix_file_system.h"

namespace af::board {
namespace {

using testing::Bytes;

class FileServicesTest : public ::testing::Test {
protected:
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::BoardDirectory dir;
    platform::PosixFileSystem disk;
    testing::FaultyFileSystem faults{disk};
    FileServices fs{faults};
};

TEST_F(FileServicesTest, TheFlagKeepsTheLastFailureUntilRead) {
    RecordFile file(fs, "MISSING");
    file.OpenExisting(1);
    EXPECT_EQ(fs.LastError(), ENOENT);
    testing::WriteBytes("FILE", {1});
    RecordFile other(fs, "FILE");
    other.OpenExisting(1);  // succeeds; the failure before it still stands
    EXPECT_FALSE(fs.IOSucceeded());
    EXPECT_TRUE(fs.IOSucceeded()) << "reading the flag clears it";
    other.Close();
    EXPECT_TRUE(fs.IOSucceeded());
}

// Where the file system cannot link, the second name gets a flushed copy,
// made under a name of its own first; any other failure is a failure.
TEST_F(FileServicesTest, LinkOrCopyCopiesOnlyWhereLinksAreImpossible) {
    struct Case {
        int linkError;
        bool copied;
    } cases[] = {{EPERM, true}, {EMLINK, true}, {EOPNOTSUPP, true}, {EIO, false}, {ENOSPC, false}};
    const Bytes bytes(100000, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.linkError));
        std::filesystem::remove("AREAS.BAK");
        testing::WriteBytes("AREAS.IDX", bytes);
        faults.fault.error = c.linkError;
        faults.FailNth(testing::FileOp::kLink, 1);
        fs.LinkOrCopy("AREAS.IDX", "AREAS.BAK");
        EXPECT_EQ(fs.IOSucceeded(), c.copied);
        if (c.copied) {
            EXPECT_EQ(testing::ReadBytes("AREAS.BAK"), bytes);
            EXPECT_EQ(std::filesystem::hard_link_count("AREAS.IDX"), 1u) << "a copy, not a link";
            EXPECT_EQ(Names(), (std::vector<std::string>{"AREAS.BAK", "AREAS.IDX"}));
        } else {
            EXPECT_EQ(fs.LastError(), c.linkError);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AREAS.IDX"}));
        }
    }
    // A copy that fails half-way leaves nothing under either new name.
    std::filesystem::remove("AREAS.BAK");
    faults.fault = {ENOSPC, true};
    faults.shouldFail = [](const testing::FileOperation& o) {
        return o.op == testing::FileOp::kLink || o.op == testing::FileOp::kWrite;
    };
    fs.LinkOrCopy("AREAS.IDX", "AREAS.BAK");
    EXPECT_FALSE(fs.IOSucceeded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"AREAS.IDX"}));
}

// Only a name known to be absent is missing: one that cannot be looked up
// may be there and must not be taken for gone.
// A read of many records at once, which goes from the file straight into
// the caller's buffer: whole, or failed with what did arrive in the buffer
// and the position where it was.
TEST_F(FileServicesTest, LargeReadsComeWholeOrFailWithWhatArrived) {
    Bytes content(200000);
    for (std::size_t k = 0; k < content.size(); ++k) content[k] = static_cast<std::uint8_t>(k * 7 % 251);
    testing::WriteBytes("BIG.DAT", content);
    RecordFile file(fs, "BIG.DAT");
    file.OpenExisting(1);
    ASSERT_TRUE(fs.IOSucceeded());

    Bytes got(150000);
    file.Read(got.data(), 3);  // through the read-ahead
    file.Read(got.data() + 3, got.size() - 3);
    ASSERT_TRUE(fs.IOSucceeded());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin()));
    EXPECT_EQ(file.Position(), got.size());

    // Past the end: the read fails and the position stays.
    Bytes rest(100000);
    file.Read(rest.data(), rest.size());
    EXPECT_FALSE(fs.IOSucceeded());
    EXPECT_EQ(file.Position(), got.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 50000, content.begin() + 150000));

    file.Close();

    // A read that fails half-way leaves its first half in the buffer.
    RecordFile again(fs, "BIG.DAT");
    again.OpenExisting(1);
    faults.fault.partial = true;
    faults.FailNth(testing::FileOp::kRead, 1);
    Bytes half(100000, 0);
    again.Read(half.data(), half.size());
    EXPECT_FALSE(fs.IOSucceeded());
    EXPECT_EQ(again.Position(), 0u);
    EXPECT_TRUE(std::equal(half.begin(), half.begin() + 50000, content.begin()));
    EXPECT_TRUE(std::all_of(half.begin() + 50000, half.end(), [](std::uint8_t b) { return b == 0; }));
    again.Close();
}

TEST_F(FileServicesTest, ExistsIsFalseOnlyForANameThatIsNotThere) {
    testing::WriteBytes("FILE", {});
    ASSERT_EQ(::symlink("NOWHERE", "DANGLING"), 0);
    struct Case {
        const char* name;
        int lookupError;  // 0: the look-up goes through
        bool exists;
    } cases[] = {
        {"FILE", 0, true},     {"DANGLING", 0, true}, {"MISSING", 0, false},
        {"FILE/X", 0, false},  {"FILE", EIO, true},   {"FILE", EACCES, true},
    };
    for (const Case& c : cases) {
        faults.Disarm();
        if (c.lookupError != 0) {
            faults.fault.error = c.lookupError;
            faults.FailNth(testing::FileOp::kStatusOf, 1);
        }
        EXPECT_EQ(fs.Exists(c.name), c.exists) << c.name << ", " << c.lookupError;
        EXPECT_TRUE(fs.IOSucceeded()) << "a look-up reports nothing";
    }
}

}  // namespace
}  // namespace af::board
