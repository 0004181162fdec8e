#include <gtest/gtest.h>

#include "area/area_texts.h"
#include "area/settings.h"
#include "board_invariants.h"
#include "maint_test_support.h"

namespace af::area {
namespace {

using testing::Bytes;
using testing::Pattern;

class Settings : public testing::SimulatedAreaTest {
protected:
    // Expects a fatal end with the failure text and the settings file's name.
    template <typename F>
    void ExpectFatal(F&& run, const std::string& failureText) {
        keys.Char(' ');  // for the error box
        try {
            run();
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), "Error: " + failureText + " AREAFORG.SET");
        }
    }
};

class SettingsOnDisk : public testing::BasicAreaTest<testing::OwnBoardDirectory> {};

TEST_F(Settings, FileNameIsFixed) { EXPECT_EQ(SettingsFileName(), "AREAFORG.SET"); }

TEST_F(Settings, Defaults) {
    AreaRecord r;
    r.Raw().fill(0x5A);
    SetDefaults(r);
    AreaRecord::Bytes expected{};
    expected[47] = 0x80;
    const std::string origin = texts::DefaultOrigin().substr(0, 60);
    expected[82] = static_cast<std::uint8_t>(origin.size());
    for (std::size_t i = 0; i < origin.size(); ++i) expected[83 + i] = static_cast<std::uint8_t>(origin[i]);
    EXPECT_EQ(r.Raw(), expected);
    EXPECT_FALSE(origin.empty());
}

TEST_F(Settings, MissingFileGivesDefaultsAndCreatesNothing) {
    AreaRecord r;
    r.Raw().fill(1);
    LoadSettings(files, r);
    AreaRecord d;
    SetDefaults(d);
    EXPECT_EQ(r, d);
    EXPECT_FALSE(fs.Exists("AREAFORG.SET"));
    EXPECT_EQ(console.tones.size(), 0u);
}

TEST_F(Settings, RoundTripIsByteExact) {
    const Bytes stored = Pattern(224, 3);
    WriteBoardFile("AREAFORG.SET", stored);
    AreaRecord r;
    LoadSettings(files, r);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), r.Raw().begin()));
    SaveSettings(files, r);
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), stored);
    EXPECT_TRUE(af::testing::Temporaries(disk).empty());
}

TEST_F(Settings, LongFileLoadsFirstRecordAndIsSavedAsOne) {
    const Bytes stored = Pattern(300, 9);
    WriteBoardFile("AREAFORG.SET", stored);
    AreaRecord r;
    LoadSettings(files, r);
    SaveSettings(files, r);
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), Bytes(stored.begin(), stored.begin() + 224));
}

TEST_F(Settings, ShortFileIsFatalAndKept) {
    const Bytes stored = Pattern(100);
    WriteBoardFile("AREAFORG.SET", stored);
    AreaRecord r;
    r.Raw().fill(0x42);
    const AreaRecord before = r;
    ExpectFatal([&] { LoadSettings(files, r); }, files::ReadFailureText());
    EXPECT_EQ(r, before);  // nothing half-read reaches the template
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), stored);
}

TEST_F(Settings, ExistingFileThatCannotBeOpenedIsFatalNotDefaulted) {
    const Bytes stored = Pattern(224);
    WriteBoardFile("AREAFORG.SET", stored);
    faults.shouldFail = [](const af::testing::FileOperation& o) { return o.op == af::testing::FileOp::kOpen; };
    AreaRecord r;
    ExpectFatal([&] { LoadSettings(files, r); }, files::OpenFailureText());
    EXPECT_EQ(disk.ReadFile("AREAFORG.SET"), stored);
}

TEST_F(Settings, DirectoryInPlaceOfTheFileIsFatal) {
    disk.MakeDirectory("AREAFORG.SET");
    AreaRecord r;
    ExpectFatal([&] { LoadSettings(files, r); }, files::OpenFailureText());
}

TEST_F(Settings, FailedCloseAfterReadIsFatal) {
    WriteBoardFile("AREAFORG.SET", Pattern(224));
    faults.shouldFail = [](const af::testing::FileOperation& o) { return o.op == af::testing::FileOp::kClose; };
    AreaRecord r;
    ExpectFatal([&] { LoadSettings(files, r); }, files::CloseFailureText());
}

TEST_F(Settings, FirstSaveCreatesOneRecord) {
    AreaRecord r;
    SetDefaults(r);
    SaveSettings(files, r);
    const Bytes written = disk.ReadFile("AREAFORG.SET");
    EXPECT_EQ(written, Bytes(r.Raw().begin(), r.Raw().end()));
}

// Fails each operation of a save in turn: the settings file is always either
// the old record or the new one, whole, and no temporary file stays behind.
// Only what the save can pass over fails without a fatal error. On the real
// disk: there the board lock is a descriptor of its own, whose close can fail.
TEST_F(SettingsOnDisk, FailedSaveLeavesTheOldFileWhole) {
    const Bytes oldBytes = Pattern(224, 1);
    const Bytes newBytes = Pattern(224, 2);
    AreaRecord updated;
    std::copy(newBytes.begin(), newBytes.end(), updated.Raw().begin());

    testing::WriteBytes("AREAFORG.SET", oldBytes);
    faults.logging = true;
    ASSERT_TRUE(SaveSettings(files, updated).Done());
    const std::vector<af::testing::FileOperation> operations = faults.log;
    // The lock, create, write, flush, close, rename and the directory's flush at least.
    EXPECT_GE(operations.size(), 7u);
    // The board lock's own operations come first: the area file that carries
    // it looked up and opened, or the directory's lock where there is none.
    std::size_t lockOps = 0;
    while (lockOps < operations.size() &&
           (operations[lockOps].path == "." || operations[lockOps].path == "AREAS.DAT"))
        ++lockOps;
    ASSERT_GT(lockOps, 0u);
    for (std::size_t n = 1; n <= operations.size(); ++n) {
        const af::testing::FileOperation& failing = operations[n - 1];
        SCOPED_TRACE("operation " + std::to_string(n) + " (" + af::testing::OpName(failing.op) + ")");
        testing::WriteBytes("AREAFORG.SET", oldBytes);
        bool replaced = false;
        faults.Disarm();
        faults.FailAt(static_cast<long>(n));
        faults.afterOp = [&](const af::testing::FileOperation& o) {
            if (o.op == af::testing::FileOp::kRename) replaced = true;
        };
        keys.Char(' ');  // for the box
        bool saved = false, fatal = false;
        files::Outcome outcome;
        try {
            outcome = SaveSettings(files, updated);
            saved = outcome.Done();
        } catch (const files::FatalExit& e) {
            fatal = true;
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Error: ", 0), 0u) << what;
            EXPECT_NE(what.find(" AREAFORG.SET"), std::string::npos) << what;
        }
        faults.Disarm();
        if (!fatal) {
            // The board lock that cannot be had or let go, an owner that cannot
            // be given, a directory that cannot be listed for the case of a name.
            const bool lockRefused = n <= lockOps && failing.op != af::testing::FileOp::kList;
            const bool lock = lockRefused || (failing.op == af::testing::FileOp::kClose &&
                                              (failing.path == "." || failing.path == "AREAS.DAT"));
            EXPECT_TRUE(lock || failing.op == af::testing::FileOp::kSetOwner || failing.op == af::testing::FileOp::kList)
                << "no fatal error";
            EXPECT_EQ(!outcome.notices.empty(), lockRefused) << "a notice only for the lock";
            EXPECT_EQ(outcome.ending != files::Ending::kDone, lockRefused);
            keys = testing::ScriptedKeys{};
        }
        EXPECT_EQ(testing::ReadBytes("AREAFORG.SET"), replaced || saved ? newBytes : oldBytes);
        EXPECT_TRUE(af::testing::Temporaries().empty());
    }
}


TEST_F(Settings, SaveFailureTexts) {
    struct Case {
        af::testing::FileOp op;
        std::string text;
    } cases[] = {
        {af::testing::FileOp::kCreate, files::CreateFailureText()},
        {af::testing::FileOp::kWrite, files::WriteFailureText()},
        {af::testing::FileOp::kFlush, files::WriteFailureText()},
        {af::testing::FileOp::kClose, files::CloseFailureText()},
    };
    AreaRecord r;
    SetDefaults(r);
    for (const auto& c : cases) {
        faults.shouldFail = [&](const af::testing::FileOperation& o) { return o.op == c.op; };
        ExpectFatal([&] { SaveSettings(files, r); }, c.text);
        faults.Disarm();
        EXPECT_FALSE(fs.Exists("AREAFORG.SET"));
        EXPECT_TRUE(af::testing::Temporaries(disk).empty());
    }
}

}  // namespace
}  // namespace af::area
