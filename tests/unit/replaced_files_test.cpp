// The files the settings save and the index rebuild replace, in a board
// directory shared with the board program and other users: a link or file
// planted under a temporary name is never followed or written and never
// blocks the run; the replaced file keeps its mode, owner and group, and
// where it is a symbolic link the file it leads to is replaced and the link
// stays; an old backup that cannot be opened is not erased.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "area/settings.h"
#include "board/temporary_names.h"
#include "board_invariants.h"
#include "maint/index_rebuild.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::ReadBytes;
using testing::ReadIndex;
using testing::WriteBytes;
using testing::WriteIndex;
using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::uint16_t>;

const Bytes kVictim{'v', 'i', 'c', 't', 'i', 'm'};

Bytes Record(std::uint8_t fill) { return Bytes(area::kAreaRecordSize, fill); }

struct stat StatOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::lstat(name.c_str(), &st), 0) << name;
    return st;
}

std::string LinkText(const std::string& name) {
    std::error_code ec;
    return std::filesystem::read_symlink(name, ec).string();
}

class ReplacedFilesTest : public testing::MaintTest {
protected:
    void SetUp() override {
        testing::MaintTest::SetUp();
        WriteBytes("AREAFORG.SET", Record(1));
        WriteIndex("AREAS.IDX", {7, 8, 9});
    }
    // The two replacements of the program: a save of a record of 2s, and one
    // empty position inserted at the start of the index.
    bool Save() {
        area::AreaRecord r;
        r.Raw().fill(2);
        return area::SaveSettings(files, r).Done();
    }
    bool Insert() {
        CountedIndex counted = CountIndex(files);
        return InsertIndexEntries(files, 1, 1, counted).Done();
    }
    // Where AREAFORG.SET and AREAS.IDX lead, for the checks of their contents.
    std::string settingsFile = "AREAFORG.SET", indexFile = "AREAS.IDX";
    void ExpectSavedAndInserted() {
        EXPECT_EQ(ReadBytes(settingsFile), Record(2));
        EXPECT_EQ(ReadIndex(indexFile), (Entries{0, 7, 8, 9}));
        EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 8, 9}));
    }
};

enum class Planted { kLinkToVictim, kDanglingLink, kLeftoverFile };

void Plant(Planted what, const std::string& name) {
    switch (what) {
    case Planted::kLinkToVictim: ASSERT_EQ(::symlink("VICTIM", name.c_str()), 0); break;
    case Planted::kDanglingLink: ASSERT_EQ(::symlink("GONE", name.c_str()), 0); break;
    case Planted::kLeftoverFile: WriteBytes(name, kVictim); break;
    }
}

// Planted under the names of the old program's temporary files, and under
// the very name each temporary file is about to be created with (another
// user quick enough, or a leftover of a crash that drew the same name).
TEST_F(ReplacedFilesTest, NothingPlantedUnderATemporaryNameIsFollowedOrBlocksTheRun) {
    struct Case {
        const char* what;
        Planted planted;
        bool underTheNextName;  // else under the old fixed names
        bool backupCopied;      // links impossible: AREAS.BAK is a copy made under a name of its own
    } cases[] = {
        {"link to a victim, old names", Planted::kLinkToVictim, false, false},
        {"dangling link, old names", Planted::kDanglingLink, false, false},
        {"leftover, old names", Planted::kLeftoverFile, false, false},
        {"link to a victim, next name", Planted::kLinkToVictim, true, false},
        {"dangling link, next name", Planted::kDanglingLink, true, false},
        {"leftover, next name", Planted::kLeftoverFile, true, false},
        {"link to a victim, next name, backup copied", Planted::kLinkToVictim, true, true},
        {"leftover, next name, backup copied", Planted::kLeftoverFile, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : testing::Temporaries()) std::filesystem::remove(name);
        std::filesystem::remove("AREAS.BAK");
        WriteBytes("AREAFORG.SET", Record(1));
        WriteIndex("AREAS.IDX", {7, 8, 9});
        WriteBytes("VICTIM", kVictim);
        std::vector<std::string> planted;
        if (!c.underTheNextName)
            for (const char* name : {"AREAFORG.$$$", "AREAS.$$$", "AREAS.BAK.$$$"}) {
                Plant(c.planted, name);
                planted.push_back(name);
            }
        faults.Disarm();
        faults.shouldFail = [&](const testing::FileOperation& o) {
            if (c.backupCopied && o.op == testing::FileOp::kLink) return true;  // with EPERM, below
            if (c.underTheNextName && o.op == testing::FileOp::kCreate && testing::IsTemporaryName(o.path) &&
                std::find(planted.begin(), planted.end(), o.path) == planted.end() && planted.size() < 3) {
                Plant(c.planted, o.path);
                planted.push_back(o.path);
            }
            return false;
        };
        faults.fault.error = EPERM;
        // What was planted is passed over and stays as it was to the end of the change.
        const auto expectPlantedAsItWas = [&](const std::vector<std::string>& names) {
            std::vector<std::string> left = testing::Temporaries();
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, names) << "what was planted stays; nothing else";
            for (const std::string& name : names) {
                if (c.planted == Planted::kLeftoverFile) {
                    EXPECT_EQ(ReadBytes(name), kVictim) << name;
                } else {
                    EXPECT_EQ(LinkText(name), c.planted == Planted::kLinkToVictim ? "VICTIM" : "GONE") << name;
                }
            }
        };
        EXPECT_TRUE(Save());
        std::sort(planted.begin(), planted.end());
        expectPlantedAsItWas(planted);
        // The next change takes what stands under a name of the board's
        // temporary files for a killed run's leftover and removes the name
        // (never what a link leads to); other names stay.
        std::erase_if(planted, [](const std::string& name) { return board::IsTemporaryName(name); });
        EXPECT_TRUE(Insert());
        faults.Disarm();

        ExpectSavedAndInserted();
        EXPECT_EQ(ReadBytes("VICTIM"), kVictim);
        EXPECT_EQ(std::filesystem::hard_link_count("AREAS.IDX"), 1u);
        if (c.backupCopied) {
            EXPECT_EQ(std::filesystem::hard_link_count("AREAS.BAK"), 1u) << "a copy";
        }
        std::sort(planted.begin(), planted.end());
        expectPlantedAsItWas(planted);
        EXPECT_FALSE(std::filesystem::exists("GONE")) << "a dangling link was followed";
    }
}

TEST_F(ReplacedFilesTest, ModeOwnerAndGroupAreKept) {
    const bool privileged = ::geteuid() == 0;
    struct Case {
        mode_t mode;
        bool otherOwner;  // owned by another user and group (only a privileged run can give them)
    } cases[] = {{0600, false}, {0660, false}, {0644, false}, {0640, true}, {0600, true}};
    for (const Case& c : cases) {
        if (c.otherOwner && !privileged) continue;
        SCOPED_TRACE(std::to_string(c.mode) + (c.otherOwner ? ", another owner" : ""));
        WriteBytes("AREAFORG.SET", Record(1));
        WriteIndex("AREAS.IDX", {7, 8, 9});
        for (const char* name : {"AREAFORG.SET", "AREAS.IDX"}) {
            ASSERT_EQ(::chmod(name, c.mode), 0);
            if (c.otherOwner) {
                ASSERT_EQ(::chown(name, 4321, 8765), 0);
            }
        }
        const struct stat settingsBefore = StatOf("AREAFORG.SET"), indexBefore = StatOf("AREAS.IDX");
        ASSERT_TRUE(Save());
        ASSERT_TRUE(Insert());
        ExpectSavedAndInserted();
        for (const auto& [name, before] : {std::pair{"AREAFORG.SET", settingsBefore}, {"AREAS.IDX", indexBefore}}) {
            const struct stat now = StatOf(name);
            EXPECT_NE(now.st_ino, before.st_ino) << name << ": replaced, not written over";
            EXPECT_EQ(now.st_mode & 07777, c.mode) << name;
            EXPECT_EQ(now.st_uid, before.st_uid) << name;
            EXPECT_EQ(now.st_gid, before.st_gid) << name;
        }
    }
}

// A settings file and an index kept elsewhere through links, relative and
// absolute, one through two links, one not made yet.
TEST_F(ReplacedFilesTest, LinksStayAndTheFilesTheyLeadToAreReplaced) {
    std::filesystem::create_directory("shared");
    std::filesystem::create_directory("other");
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* what;
        std::string settingsLink;     // the text of AREAFORG.SET as a link
        std::string indexLinks[2];    // AREAS.IDX -> [0] (-> [1], where given)
        std::string settingsTarget, indexTarget;
        bool settingsThere = true;
    } cases[] = {
        {"relative links", "shared/settings.rec", {"shared/index.idx", ""}, "shared/settings.rec", "shared/index.idx"},
        {"absolute links", here + "/shared/s.rec", {here + "/shared/i.idx", ""}, "shared/s.rec", "shared/i.idx"},
        {"a link to a link", "shared/settings.rec", {"other/step", "../shared/index.idx"}, "shared/settings.rec",
         "shared/index.idx"},
        {"a settings file not made yet", "shared/first.rec", {"shared/index.idx", ""}, "shared/first.rec",
         "shared/index.idx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"AREAFORG.SET", "AREAS.IDX", "AREAS.BAK", "other/step"}) std::filesystem::remove(name);
        if (c.settingsThere) WriteBytes(c.settingsTarget, Record(1));
        else std::filesystem::remove(c.settingsTarget);
        WriteIndex(c.indexTarget, {7, 8, 9});
        ASSERT_EQ(::symlink(c.settingsLink.c_str(), "AREAFORG.SET"), 0);
        ASSERT_EQ(::symlink(c.indexLinks[0].c_str(), "AREAS.IDX"), 0);
        if (!c.indexLinks[1].empty()) {
            ASSERT_EQ(::symlink(c.indexLinks[1].c_str(), "other/step"), 0);
        }
        settingsFile = c.settingsTarget;
        indexFile = c.indexTarget;

        ASSERT_TRUE(Save());
        ASSERT_TRUE(Insert());
        ExpectSavedAndInserted();
        EXPECT_EQ(LinkText("AREAFORG.SET"), c.settingsLink);
        EXPECT_EQ(LinkText("AREAS.IDX"), c.indexLinks[0]);
        if (!c.indexLinks[1].empty()) {
            EXPECT_EQ(LinkText("other/step"), c.indexLinks[1]);
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("AREAS.BAK")));
        for (const char* dir : {".", "shared", "other"}) EXPECT_TRUE(testing::Temporaries(dir).empty()) << dir;
    }
}

// Step 1 of the rebuild erases the old backup only when it can be opened:
// one that is there but cannot be is left, the index cannot take its name,
// and AREAS.IDX stays as it was.
TEST_F(ReplacedFilesTest, AnOldBackupThatCannotBeOpenedIsNotErased) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool openRefused = false;  // the file is there; its open fails as access denied would
    } cases[] = {
        {"a directory", [] { std::filesystem::create_directory("AREAS.BAK"); }},
        {"a dangling link", [] { ASSERT_EQ(::symlink("GONE", "AREAS.BAK"), 0); }},
        {"a file that cannot be opened", [] { WriteIndex("AREAS.BAK", {1}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("AREAS.BAK");
        WriteIndex("AREAS.IDX", {7, 8, 9});
        c.make();
        const auto kind = std::filesystem::symlink_status("AREAS.BAK").type();
        faults.Disarm();
        if (c.openRefused) {
            faults.fault.error = EACCES;
            faults.shouldFail = [](const testing::FileOperation& o) {
                return o.op == testing::FileOp::kOpen && o.path == "AREAS.BAK";
            };
        }
        Keys(1);
        try {
            Insert();
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), "Error: Cannot rename AREAS.IDX to AREAS.BAK");
        }
        faults.Disarm();
        EXPECT_EQ(std::filesystem::symlink_status("AREAS.BAK").type(), kind) << "the old backup stays";
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{7, 8, 9}));
        if (c.openRefused) {
            EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1}));
        }
        EXPECT_TRUE(testing::Temporaries().empty());
    }
}

}  // namespace
}  // namespace af::maint
