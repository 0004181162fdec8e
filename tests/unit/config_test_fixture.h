// The fixtures of the start-up tests: the program rig (tests/support/board_rig.h)
// on a board of its own, on the simulated disk or in a directory on the real
// one, and probes that ask another process which byte-range locks it sees.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_rig.h"
#include "board_writer.h"
#include "byte_files.h"
#include "files/file_conventions.h"
#include "simulated_file_system.h"

namespace af::testing {

// Runs `step` with one key scripted for a message box. Gives the fatal
// error's text, or nothing when the step returned normally.
inline std::optional<std::string> FatalMessageOf(testing::ScriptedKeys& keys, const std::function<void()>& step) {
    keys.Char(' ');
    try {
        step();
    } catch (const files::FatalExit& e) {
        EXPECT_TRUE(keys.Empty()) << "the box must wait for exactly one key";
        return std::string(e.what());
    }
    EXPECT_FALSE(keys.Empty()) << "no box may wait for a key on success";
    keys = testing::ScriptedKeys{};
    return std::nullopt;
}

// On the real disk, for what only the kernel shows: locks seen by other
// processes, open descriptors.
class ProgramTest : public ::testing::Test, protected BasicProgramRig<OwnBoardDirectory> {
protected:
    ProgramTest() { tk.ScreenInit(); }

    std::string PathOf(const std::string& name) const { return board.PathOf(name); }
    void Write(const std::string& name, const Bytes& bytes) const { WriteBytes(PathOf(name), bytes); }
    void MakeBoardDirectory(const std::string& name) const { std::filesystem::create_directory(PathOf(name)); }
    std::optional<std::string> FatalMessage(const std::function<void()>& step) { return FatalMessageOf(keys, step); }

    const std::string dir = board.Path();
};

// On the simulated disk, the board's files in a directory of their own.
class SimulatedProgramTest : public ::testing::Test, protected BasicProgramRig<SimulatedFileSystem> {
protected:
    SimulatedProgramTest() {
        disk.MakeDirectory(dir);
        tk.ScreenInit();
    }

    std::string PathOf(const std::string& name) const { return dir + '/' + name; }
    void Write(const std::string& name, const Bytes& bytes) { disk.WriteFile(PathOf(name), bytes); }
    void MakeBoardDirectory(const std::string& name) { disk.MakeDirectory(PathOf(name)); }
    std::optional<std::string> FatalMessage(const std::function<void()>& step) { return FatalMessageOf(keys, step); }

    const std::string dir = "/bbs";
};

// A lock another process sees: where it starts and how long it is.
struct SeenLock {
    long start;
    long length;
    friend bool operator==(const SeenLock&, const SeenLock&) = default;
};

// Asks a child process, with a file description of its own, whether any
// lock conflicts with writing [start, start + length) of the file.
inline std::optional<SeenLock> LockSeenByOtherProcess(const std::string& path, long start, long length) {
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        long answer[3] = {0, 0, 0};
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = length;
#ifdef F_OFD_GETLK
        const int rc = fd < 0 ? -1 : ::fcntl(fd, F_OFD_GETLK, &fl);
#else
        const int rc = fd < 0 ? -1 : ::fcntl(fd, F_GETLK, &fl);
#endif
        answer[0] = rc != 0 ? 2 : (fl.l_type == F_UNLCK ? 0 : 1);
        answer[1] = fl.l_start;
        answer[2] = fl.l_len;
        const bool sent = ::write(channel[1], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    long answer[3] = {2, 0, 0};
    const bool got = ::read(channel[0], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || answer[0] == 2) throw std::runtime_error("lock probe failed for " + path);
    if (answer[0] == 0) return std::nullopt;
    return SeenLock{answer[1], answer[2]};
}

// Another process holding a write lock on a range until it is destroyed.
class LockHolder {
public:
    LockHolder(const std::string& path, long start, long length) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = start;
            fl.l_len = length;
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0) ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            char c;
            while (::read(release[0], &c, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 'n';
        if (::read(ready[0], &ok, 1) != 1 || ok != 'y') held_ = false;
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(release_);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return held_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = true;
};

// Number of file descriptors the process has open (to see that none leak).
inline std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace af::testing
