// Two copies of the program on one board, each in a terminal of its own, as
// a sysop with two windows open would run them: every area and every index
// position either copy reports is on the board, or that copy's box says that
// nothing was done. A copy is stopped (SIGSTOP) in the middle of its work to
// hold the other at exactly that moment.
#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "field_keys.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using Entries = std::vector<std::uint16_t>;
constexpr std::size_t kRecord = 224;
constexpr int kAreas = 30000;  // enough for a creation to be caught in the middle
constexpr std::string_view kBusy = "Another copy is changing the board's files; nothing was done.";
constexpr std::string_view kIndexChanged = "AREAS.IDX was changed by another copy; nothing was done.";
// The completion box, with the number of areas made.
std::string Created(long areas) { return "The message areas have been created: " + std::to_string(areas) + "."; }

struct TwoCopies {
    explicit TwoCopies(const Makeboard& makeboard = {{"--areas", std::to_string(kAreas), "--groups", "1",
                                                      "--kind3-ratio", "1"}})
        : board(makeboard) {}

    void Start() {
        a = std::make_unique<PtyHarness>(board.Options());
        b = std::make_unique<PtyHarness>(board.Options());
        a->WaitForKeyWait();
        b->WaitForKeyWait();
    }
    std::uintmax_t Size(const std::string& name) const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(board.WorkDir() + "/" + name, ec);
        return ec ? 0 : size;
    }
    Entries Index() const { return IndexEntries(board.ReadWorkFile("AREAS.IDX")); }
    // F10 on the main menu in `copy`; once its area file has grown, the copy
    // is stopped in the middle of the creation. True when it was stopped
    // holding the board; false when it had finished before the stop came.
    bool CreateAndStop(PtyHarness& copy, std::uintmax_t sizeBefore) {
        copy.Press(PtyHarness::FunctionKey(10));
        copy.WaitUntil([&] { return Size("AREAS.DAT") > sizeBefore; }, "the area file grows");
        copy.Signal(SIGSTOP);
        return BoardHeld();
    }
    // True when some copy holds the board's lock: the write lock on one byte
    // of the area file far past its records (or the directory's own, while
    // there is no area file).
    bool BoardHeld() const {
        const int file = ::open((board.WorkDir() + "/AREAS.DAT").c_str(), O_RDWR | O_CLOEXEC);
        if (file >= 0) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = off_t{1} << 62;
            fl.l_len = 1;
            const bool held = ::fcntl(file, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
            ::close(file);
            return held;
        }
        const int fd = ::open(board.WorkDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    BoardFixture board;
    std::unique_ptr<PtyHarness> a, b;
};

// The box on the screen and its key; the text it showed.
std::string TakeBox(PtyHarness& term) {
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    EXPECT_TRUE(box.Shown()) << term.Dump();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    return box.text;
}

Entries Numbered(std::uint16_t from, std::uint16_t to) {
    Entries e;
    for (std::uint32_t k = from; k <= to; ++k) e.push_back(static_cast<std::uint16_t>(k));
    return e;
}

// Tries up to a few times to catch a creation in the middle (a loaded
// machine may let it finish before the stop).
constexpr int kAttempts = 5;

// A new board: neither area file exists until the first copy makes both.
TEST(TwoCopies, CreateAgainstCreate) {
    std::unique_ptr<TwoCopies> board;
    for (int attempt = 0; attempt < kAttempts && !board; ++attempt) {
        board = std::make_unique<TwoCopies>();
        board->Start();
        if (!board->CreateAndStop(*board->a, 0)) board.reset();
    }
    ASSERT_TRUE(board) << "no creation could be caught in the middle";
    TwoCopies& t = *board;

    t.b->Press(PtyHarness::FunctionKey(10));
    EXPECT_EQ(TakeBox(*t.b), kBusy);
    t.a->Signal(SIGCONT);
    EXPECT_EQ(TakeBox(*t.a), Created(kAreas));
    EXPECT_EQ(t.Size("AREAS.DAT"), kAreas * kRecord);
    EXPECT_EQ(t.Index(), Numbered(1, kAreas));

    // Once the first has finished, the second makes its areas after them.
    t.b->Press(PtyHarness::FunctionKey(10));
    EXPECT_EQ(TakeBox(*t.b), Created(kAreas));
    EXPECT_EQ(t.Size("AREAS.DAT"), 2 * kAreas * kRecord);
    EXPECT_EQ(t.Index(), Numbered(1, 2 * kAreas));
}

// The insert dialog of one copy stays open while the other makes areas: its
// insertion waits for the board, and then for a count that is true again.
TEST(TwoCopies, CreateAgainstInsert) {
    std::unique_ptr<TwoCopies> board;
    for (int attempt = 0; attempt < kAttempts && !board; ++attempt) {
        board = std::make_unique<TwoCopies>();
        TwoCopies& t = *board;
        t.board.WriteWorkFile("AREAS.DAT", std::vector<std::uint8_t>(3 * kRecord, 0x5A));
        t.board.WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3}));
        t.Start();
        for (int n = 1; n < 4; ++n) t.b->Press(VTERM_KEY_DOWN);
        t.b->Press(VTERM_KEY_ENTER);
        ReplaceFieldText(*t.b, 1, "2");  // two empty positions
        t.b->Press(VTERM_KEY_TAB);
        ReplaceFieldText(*t.b, 1, "2");  // before position 2
        t.b->WaitForKeyWait();
        if (!t.CreateAndStop(*t.a, 3 * kRecord)) board.reset();
    }
    ASSERT_TRUE(board) << "no creation could be caught in the middle";
    TwoCopies& t = *board;
    t.b->Press(PtyHarness::FunctionKey(10));
    EXPECT_EQ(TakeBox(*t.b), kBusy);
    // A command refused meanwhile says on standard error whose copy holds the board.
    const PlainRun command = RunWithoutTerminal({"insert", "1", "1"}, t.board.Env(), t.board.WorkDir());
    EXPECT_EQ(command.exitCode, 75) << "busy: try again later";
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(command.err.find(std::string(kBusy)), std::string::npos) << command.err;
    EXPECT_NE(command.err.find("Cannot lock the board: " + t.board.WorkDir() +
                               "/AREAS.DAT: the board lock is held by a process of user " + user->pw_name),
              std::string::npos)
        << command.err;
    t.a->Signal(SIGCONT);
    EXPECT_EQ(TakeBox(*t.a), Created(kAreas));

    t.b->Press(PtyHarness::FunctionKey(10));
    EXPECT_EQ(TakeBox(*t.b), kIndexChanged);
    t.b->Press(PtyHarness::FunctionKey(10));
    EXPECT_EQ(TakeBox(*t.b).rfind("The empty positions are in", 0), 0u);

    Entries expected{1, 0, 0, 2, 3};
    for (std::uint16_t e : Numbered(4, 3 + kAreas)) expected.push_back(e);
    EXPECT_EQ(t.Index(), expected);
    EXPECT_EQ(t.Size("AREAS.DAT"), (3 + kAreas) * kRecord);
    EXPECT_EQ(IndexEntries(t.board.ReadWorkFile("AREAS.BAK")).size(), 3u + kAreas);
}

// Both dialogs open on the same index, F10 in both at once: one insertion is
// made, the other copy says nothing was done, whichever came first.
TEST(TwoCopies, InsertAgainstInsert) {
    TwoCopies t({{"--areas", "10"}});
    t.board.WriteWorkFile("AREAS.DAT", std::vector<std::uint8_t>(7 * kRecord, 0x5A));
    const Entries old{1, 2, 3, 4, 5, 6, 7};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        t.board.WriteWorkFile("AREAS.IDX", IndexBytes(old));
        t.Start();
        for (PtyHarness* copy : {t.a.get(), t.b.get()}) {
            for (int n = 1; n < 4; ++n) copy->Press(VTERM_KEY_DOWN);
            copy->Press(VTERM_KEY_ENTER);
            ReplaceFieldText(*copy, 1, "2");
            copy->Press(VTERM_KEY_TAB);
            ReplaceFieldText(*copy, 1, "3");
            copy->WaitForKeyWait();
        }
        t.a->Press(PtyHarness::FunctionKey(10));
        t.b->Press(PtyHarness::FunctionKey(10));
        const std::string boxes[] = {TakeBox(*t.a), TakeBox(*t.b)};
        int done = 0;
        for (const std::string& box : boxes) {
            if (box.rfind("The empty positions are in", 0) == 0) ++done;
            else EXPECT_TRUE(box == kIndexChanged || box == kBusy) << box;
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(t.Index(), (Entries{1, 2, 0, 0, 3, 4, 5, 6, 7}));
        EXPECT_EQ(IndexEntries(t.board.ReadWorkFile("AREAS.BAK")), old);
        for (PtyHarness* copy : {t.a.get(), t.b.get()}) {
            copy->Press(VTERM_KEY_ESCAPE);
            copy->Press(VTERM_KEY_ESCAPE);
            copy->WaitForExit();
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// Both forms left at once: the settings file holds one of the two records,
// whole; a copy that says nothing was done left the other's in place.
TEST(TwoCopies, SaveAgainstSave) {
    TwoCopies t({{"--areas", "10"}});
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        t.Start();
        const char32_t letters[] = {U'A', U'B'};
        for (int i = 0; i < 2; ++i) {
            PtyHarness& copy = i == 0 ? *t.a : *t.b;
            for (int n = 1; n < 3; ++n) copy.Press(VTERM_KEY_DOWN);
            copy.Press(VTERM_KEY_ENTER);
            copy.Type(letters[i]);  // the origin line now begins with it
            copy.WaitForKeyWait();
        }
        t.a->Press(VTERM_KEY_ESCAPE);
        t.b->Press(VTERM_KEY_ESCAPE);
        bool refused[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            PtyHarness& copy = i == 0 ? *t.a : *t.b;
            copy.WaitForKeyWait();
            const MessageBoxReading box = ReadMessageBox(copy);
            if (box.Shown()) {
                EXPECT_EQ(box.text, kBusy);
                refused[i] = true;
                copy.Press(VTERM_KEY_ENTER);
            }
        }
        const std::vector<std::uint8_t> settings = t.board.ReadWorkFile("AREAFORG.SET");
        ASSERT_EQ(settings.size(), kRecord);
        const char saved = static_cast<char>(settings[83]);
        EXPECT_TRUE(saved == 'A' || saved == 'B') << saved;
        if (refused[0]) {
            EXPECT_EQ(saved, 'B');
        }
        if (refused[1]) {
            EXPECT_EQ(saved, 'A');
        }
        EXPECT_FALSE(refused[0] && refused[1]);
        // A copy that was refused still has its form with its edit: its next
        // Esc, the other copy done, saves it.
        for (int i = 0; i < 2; ++i) {
            if (!refused[i]) continue;
            PtyHarness& copy = i == 0 ? *t.a : *t.b;
            EXPECT_NE(copy.RowText(0).find("Global Record"), std::string::npos) << copy.Dump();
            copy.Press(VTERM_KEY_ESCAPE);
            copy.WaitForKeyWait();
            EXPECT_FALSE(ReadMessageBox(copy).Shown()) << copy.Dump();
            EXPECT_EQ(static_cast<char>(t.board.ReadWorkFile("AREAFORG.SET")[83]), static_cast<char>(letters[i]));
        }
        for (const auto& entry : std::filesystem::directory_iterator(t.board.WorkDir()))
            EXPECT_EQ(entry.path().filename().string().find("$$$"), std::string::npos) << entry.path();
        for (PtyHarness* copy : {t.a.get(), t.b.get()}) {
            copy->Press(VTERM_KEY_ESCAPE);
            copy->WaitForExit();
        }
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace af::e2e
