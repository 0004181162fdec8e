// The command shell leaves the program's directory and the program returns
// to the very directory it left: also one that may be entered but not
// listed, never one that its name no longer leads to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "other_user.h"
#include "platform/directories.h"

namespace af::testing {
namespace {

class HeldDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/af-held-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // A directory of the test's own user with the given mode.
    std::string Directory(const std::string& name, mode_t mode) {
        const std::string path = root_ + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    std::string root_;
};

TEST_F(HeldDirectoryTest, ReturnsToADirectoryThatMayBeEnteredButNotListed) {
    for (const mode_t mode : {mode_t{0755}, mode_t{0711}, mode_t{0311}, mode_t{0111}}) {
        const std::string directory = Directory("mode" + std::to_string(mode), mode);
        const std::string answer = InAnotherUsersProcess([&]() -> std::string {
            if (chdir(directory.c_str()) != 0) return "cannot enter";
            const platform::HeldDirectory home;
            if (chdir("/") != 0) return "cannot leave";
            if (!home.Return()) return "cannot return";
            const std::optional<std::string> now = platform::CurrentDirectory();
            return now && *now == directory ? "" : "returned elsewhere";
        });
        EXPECT_EQ(answer, "") << std::oct << mode;
    }
}

TEST_F(HeldDirectoryTest, ADirectoryItsNameNoLongerLeadsToIsNotReturnedTo) {
    const std::string directory = Directory("board", 0755);
    const std::string answer = InAnotherUsersProcess([&]() -> std::string {
        if (chdir(directory.c_str()) != 0) return "cannot enter";
        const platform::HeldDirectory home;
        if (chdir("/") != 0) return "cannot leave";
        return home.Return() ? "" : "cannot return";
    });
    EXPECT_EQ(answer, "");
    ASSERT_EQ(chdir(directory.c_str()), 0);
    {
        const platform::HeldDirectory home;
        ASSERT_EQ(chdir(root_.c_str()), 0);
        ASSERT_EQ(rename(directory.c_str(), (root_ + "/moved").c_str()), 0);
        ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
        EXPECT_FALSE(home.Return());
    }
    ASSERT_EQ(chdir("/"), 0);
}

}  // namespace
}  // namespace af::testing
