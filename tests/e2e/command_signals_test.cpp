// The commands for scripts as the real binary meets what scripts and their
// schedulers do to it: a signal in the middle of a creation, standard output
// that is a full disk or a closed pipe, a kill that leaves files behind, and
// another copy that holds the board while a command waits for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "program_image.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Entries = std::vector<std::uint16_t>;
constexpr std::size_t kRecord = 224;
constexpr int kAreas = 65535;  // a full board: enough for a creation to be caught in the middle

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A command started without a terminal, for a test to act on while it runs:
// standard input from /dev/null, standard error to a file, standard output
// to a file or to the descriptor given.
class StartedCommand {
public:
    StartedCommand(const BoardFixture& board, const std::vector<std::string>& args, int output = -1)
        : outPath_(board.Root() + "/command.out"), errPath_(board.Root() + "/command.err") {
        std::map<std::string, std::string> env = testing::BaseEnvironment("/tmp");
        for (const auto& [name, value] : board.Env()) env[name] = value;
        const testing::ProgramImage image(ProgramBinary(), args, env);
        const int out = output >= 0 ? output : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string& dir = board.WorkDir();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devnull = ::open("/dev/null", O_RDONLY);
            ::dup2(devnull, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::setsid();
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            image.Exec();
        }
        if (output < 0) ::close(out);
        ::close(err);
    }
    ~StartedCommand() {
        if (!waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    StartedCommand(const StartedCommand&) = delete;
    StartedCommand& operator=(const StartedCommand&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // True once the program has its handler for `signal` (it is ready to be
    // asked to stop, rather than killed by it).
    bool Catches(int signal) const {
        std::istringstream status(ReadText("/proc/" + std::to_string(pid_) + "/status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }
    // Its exit code, or -signal.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    std::string Out() const { return ReadText(outPath_); }
    std::string Err() const { return ReadText(errPath_); }

private:
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

std::uintmax_t SizeOf(const BoardFixture& board, const std::string& name) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(board.WorkDir() + "/" + name, ec);
    return ec ? 0 : size;
}

// Waits (the program running) until `condition` holds; false when the
// program ended first.
template <class Condition>
bool WhileRunning(const StartedCommand& command, Condition condition) {
    for (;;) {
        if (condition()) return true;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(command.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            return condition();
    }
}

Makeboard FullSource() { return {{"--areas", std::to_string(kAreas), "--groups", "1", "--kind3-ratio", "1"}}; }

struct Stop {
    const char* name;
    int signal;
};

class CreationSignal : public ::testing::TestWithParam<Stop> {};

// A signal in the middle of a creation ends it at the next definition: the
// batch it is in goes through its whole protocol, every area made is in
// AREAS.IDX, and both standard output and standard error say how many; the
// exit code is 128 + the signal.
TEST_P(CreationSignal, EndsItWithEveryAreaMadeIndexedAndCounted) {
    const Stop& stop = GetParam();
    for (int attempt = 0; attempt < 3; ++attempt) {
        BoardFixture board(FullSource());
        StartedCommand command(board, {"create", "A", "--new-board"});
        // Held the moment the area file has grown, so that the signal comes
        // in the middle; it is taken when the program goes on.
        if (!WhileRunning(command, [&] { return SizeOf(board, "AREAS.DAT") > 0; })) continue;
        command.Signal(SIGSTOP);
        command.Signal(stop.signal);
        command.Signal(SIGCONT);
        const int code = command.Wait();
        if (code == 0) continue;  // it had made every area before it was held
        EXPECT_EQ(code, 128 + stop.signal) << command.Err();
        const Entries index = IndexEntries(board.ReadWorkFile("AREAS.IDX"));
        const std::size_t made = index.size();
        EXPECT_LT(made, std::size_t{kAreas});
        EXPECT_EQ(SizeOf(board, "AREAS.DAT"), made * kRecord) << "no record without its entry";
        for (std::size_t k = 0; k < made; ++k) ASSERT_EQ(index[k], k + 1) << "position " << k + 1;
        EXPECT_EQ(command.Out(), std::to_string(made) + " areas made\n");
        EXPECT_TRUE(Has(command.Err(), "areaforge: creation stopped; areas made: " + std::to_string(made) +
                                           ", each in AREAS.IDX.\n"))
            << command.Err();
        return;
    }
    GTEST_SKIP() << "no creation could be caught in the middle";
}

INSTANTIATE_TEST_SUITE_P(Commands, CreationSignal,
                         ::testing::Values(Stop{"Interrupt", SIGINT}, Stop{"Term", SIGTERM}, Stop{"Hangup", SIGHUP}),
                         [](const ::testing::TestParamInfo<Stop>& param) { return std::string(param.param.name); });

// Output that cannot be written is said on standard error with the
// system's reason; a closed pipe kills no command. A change that was made
// exits 0 (a retry must not make it twice); a command that only reads fails.
TEST(CommandOutput, LostOutputIsToldAndAChangeMadeStillExitsZero) {
    struct Case {
        std::vector<std::string> args;
        bool closedPipe;  // else /dev/full
        int code;
        bool changes;
    } cases[] = {
        {{"insert", "1", "1"}, false, 0, true},     {{"insert", "1", "1"}, true, 0, true},
        {{"remove", "1", "1"}, true, 0, true},      {{"undo"}, false, 0, true},
        {{"list"}, false, 1, false},                {{"list", "--json"}, true, 1, false},
        {{"check"}, true, 1, false},                {{"create", "A", "--dry-run"}, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.closedPipe ? " | closed pipe" : " > /dev/full"));
        BoardFixture board(Makeboard{{"--area-file", "5", "--index", "5"}});
        // undo needs a backup: the one an insertion leaves.
        if (c.args.front() == "undo") {
            ASSERT_EQ(RunWithoutTerminal({"insert", "2", "1"}, board.Env(), board.WorkDir()).exitCode, 0);
        }
        const std::vector<std::uint8_t> before = board.ReadWorkFile("AREAS.IDX");
        int output = -1;
        if (c.closedPipe) {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ::close(ends[0]);  // no reader
            output = ends[1];
        } else {
            output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        }
        StartedCommand command(board, c.args, output);
        ::close(output);
        EXPECT_EQ(command.Wait(), c.code) << command.Err();
        const std::string reason = c.closedPipe ? "Broken pipe" : "No space left on device";
        EXPECT_TRUE(Has(command.Err(), "areaforge: standard output: " + reason + "\n")) << command.Err();
        EXPECT_EQ(board.ReadWorkFile("AREAS.IDX") != before, c.changes);
    }
}

// A killed run leaves its temporary files; the next change, which holds the
// board lock, removes those in the board's directory and nothing else.
TEST(CommandLeftovers, TheNextChangeRemovesWhatAKilledRunLeft) {
    BoardFixture board(FullSource());
    {
        StartedCommand creation(board, {"create", "A", "--new-board"});
        WhileRunning(creation, [&] { return SizeOf(board, "AREAS.DAT") > 0; });
        creation.Signal(SIGKILL);
        EXPECT_EQ(creation.Wait(), -SIGKILL);
    }
    // As a killed insertion leaves them: the new index half written, the
    // second name of the old one that was to become the backup.
    const std::string dir = board.WorkDir() + "/";
    board.WriteWorkFile("AREAS.$$$.3C0FFEE1", {1, 0, 2});
    std::filesystem::create_hard_link(dir + "AREAS.IDX", dir + "AREAS.BAK.$$$.0D15EA5E");
    board.WriteWorkFile("AREAFORG.$$$.12345678", std::vector<std::uint8_t>(100, 0));
    board.WriteWorkFile("KEEP.$$$", {7});
    std::filesystem::create_directory(dir + "NOTES");
    board.WriteWorkFile("NOTES/AREAS.$$$.3C0FFEE1", {8});

    EXPECT_EQ(RunWithoutTerminal({"list"}, board.Env(), board.WorkDir()).exitCode, 0);
    EXPECT_TRUE(board.WorkFileExists("AREAS.$$$.3C0FFEE1")) << "a command that only reads leaves them";

    const std::size_t positions = IndexEntries(board.ReadWorkFile("AREAS.IDX")).size();
    const PlainRun insert = RunWithoutTerminal({"insert", "1", "1"}, board.Env(), board.WorkDir());
    EXPECT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(IndexEntries(board.ReadWorkFile("AREAS.IDX")).size(), positions + 1);
    for (const char* name : {"AREAS.$$$.3C0FFEE1", "AREAS.BAK.$$$.0D15EA5E", "AREAFORG.$$$.12345678"})
        EXPECT_FALSE(board.WorkFileExists(name)) << name;
    EXPECT_TRUE(board.WorkFileExists("KEEP.$$$"));
    EXPECT_TRUE(board.WorkFileExists("NOTES/AREAS.$$$.3C0FFEE1"));
    std::size_t temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(board.WorkDir()))
        temporaries += Has(entry.path().filename().string(), "$$$.");
    EXPECT_EQ(temporaries, 0u) << "nor does the insertion leave one of its own";
}

// The interactive program's changes take the same lock, and remove them too.
TEST(CommandLeftovers, TheProgramsF10RemovesThemToo) {
    BoardFixture board(Makeboard{{"--area-file", "5", "--index", "5"}});
    board.WriteWorkFile("AREAS.$$$.3C0FFEE1", {1, 0, 2});
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    EXPECT_TRUE(board.WorkFileExists("AREAS.$$$.3C0FFEE1")) << "start-up only reads";
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();  // the box that tells how many areas were made
    EXPECT_FALSE(board.WorkFileExists("AREAS.$$$.3C0FFEE1")) << term.Dump();
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

// Another copy holds the board: with --wait 0 the command is refused at
// once as busy (75: try again later); a signal while it waits ends the wait,
// nothing done.
TEST(CommandLockWait, BusyHasItsOwnExitCodeAndASignalEndsTheWait) {
    BoardFixture board(Makeboard{{"--area-file", "5", "--index", "5"}});
    const int held = ::open((board.WorkDir() + "/AREAS.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t{1} << 62;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
    const std::vector<std::uint8_t> before = board.ReadWorkFile("AREAS.IDX");

    const PlainRun busy = RunWithoutTerminal({"insert", "1", "1", "--wait", "0"}, board.Env(), board.WorkDir());
    EXPECT_EQ(busy.exitCode, 75) << busy.err;
    EXPECT_TRUE(Has(busy.err, "Another copy is changing the board's files; nothing was done.")) << busy.err;

    StartedCommand waiting(board, {"remove", "1", "1", "--wait=600"});
    WhileRunning(waiting, [&] { return waiting.Catches(SIGTERM); });
    waiting.Signal(SIGTERM);
    EXPECT_EQ(waiting.Wait(), 143) << waiting.Err();
    EXPECT_TRUE(Has(waiting.Err(), "nothing was done")) << waiting.Err();
    EXPECT_EQ(board.ReadWorkFile("AREAS.IDX"), before);
    EXPECT_FALSE(board.WorkFileExists("AREAS.BAK"));
    ::close(held);
}

}  // namespace
}  // namespace af::e2e
