// The rule for links, on the simulated disk where each link's owner and the
// user are set at will: a link is followed when it is the user's own or its
// directory's owner's (here root, 0, who owns every directory), and every
// link on the way is judged, those in the directories of a link's text too.
#include "board/link_rule.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "simulated_file_system.h"

namespace af::testing {
namespace {

using platform::FileHandle;
using platform::FileKind;
using platform::FileStatus;
using platform::OpenAccess;
using board::RefusedLink;

constexpr std::uint32_t kSysop = 1000, kOther = 1234, kRoot = 0;

class LinkRuleTest : public ::testing::Test {
protected:
    LinkRuleTest() {
        fs.user = kSysop;
        fs.WriteFile("FILE", BytesOf("file"));
        fs.MakeDirectory("elsewhere");
        fs.WriteFile("elsewhere/PRIVATE", BytesOf("private"));
    }
    void Link(const std::string& target, const std::string& path, std::uint32_t owner) {
        fs.MakeSymlink(target, path);
        fs.SetLinkOwner(path, owner);
    }
    SimulatedFileSystem fs;
};

TEST_F(LinkRuleTest, EachLinkOnTheWayIsJudgedByItsOwner) {
    const struct {
        const char* what;
        std::vector<std::tuple<std::string, std::string, std::uint32_t>> links;  // target, path, owner
        int error;
        std::string target;   // where the name leads, when followed
        std::string refused;  // the link refused, when not
    } cases[] = {
        {"no link", {}, 0, "NAME", ""},
        {"the user's own link", {{"FILE", "NAME", kSysop}}, 0, "FILE", ""},
        {"the directory owner's link", {{"FILE", "NAME", kRoot}}, 0, "FILE", ""},
        {"another user's link", {{"elsewhere/PRIVATE", "NAME", kOther}}, EACCES, "", "NAME"},
        {"another user's dangling link", {{"elsewhere/NEW", "NAME", kOther}}, EACCES, "", "NAME"},
        {"the user's link to another's link",
         {{"HOP", "NAME", kSysop}, {"elsewhere/PRIVATE", "HOP", kOther}}, EACCES, "", "HOP"},
        {"a link through another's link to a directory",
         {{"sub/PRIVATE", "NAME", kSysop}, {"elsewhere", "sub", kOther}}, EACCES, "", "sub"},
        {"a link through the user's own link to a directory",
         {{"sub/PRIVATE", "NAME", kSysop}, {"elsewhere", "sub", kSysop}}, 0, "elsewhere/PRIVATE", ""},
        {"a loop", {{"AGAIN", "NAME", kSysop}, {"NAME", "AGAIN", kSysop}}, ELOOP, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedFileSystem before = fs;
        for (const auto& [target, path, owner] : c.links) Link(target, path, owner);
        std::string target;
        FileStatus found;
        RefusedLink refused;
        EXPECT_EQ(board::FollowLinks(fs, "NAME", target, found, refused), c.error);
        if (c.error == 0) {
            EXPECT_EQ(target, c.target);
        }
        EXPECT_EQ(refused.path, c.refused);
        if (!c.refused.empty()) {
            EXPECT_EQ(refused.owner, kOther);
        }

        // An open and a create by the rule go nowhere else.
        FileHandle file = platform::kNoFile;
        const int opened = board::OpenFollowingLinks(fs, "NAME", OpenAccess::kReadWrite, file, refused);
        if (c.error != 0) {
            EXPECT_EQ(opened, c.error);
        }
        if (opened == 0) fs.Close(file);
        if (c.error != 0) {
            EXPECT_EQ(board::CreateFollowingLinks(fs, "NAME", 0644, false, file, refused), c.error);
            EXPECT_EQ(fs.ReadFile("elsewhere/PRIVATE"), BytesOf("private"));
            EXPECT_FALSE(fs.Exists("elsewhere/NEW"));
        }
        fs = before;
    }
}

}  // namespace
}  // namespace af::testing
