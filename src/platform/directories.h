// The process's current directory, held across the command processor.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace af::platform {

inline std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(4096);
    if (!::getcwd(buffer.data(), buffer.size())) return std::nullopt;
    return std::string(buffer.data());
}

// The current directory, held open so the program can return to the very
// directory it left, and tell when its name now leads somewhere else (the
// directory renamed, removed, or replaced by another of the same name).
class HeldDirectory {
public:
    HeldDirectory() : path_(CurrentDirectory()), fd_(OpenForReturn()) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }
    ~HeldDirectory() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldDirectory(const HeldDirectory&) = delete;
    HeldDirectory& operator=(const HeldDirectory&) = delete;

    // Makes the held directory current again. False when it cannot be
    // entered or when its path no longer names it.
    bool Return() const {
        if (fd_ < 0 || !path_ || ::fchdir(fd_) != 0) return false;
        struct stat st {};
        return ::stat(path_->c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
    }

private:
    // A handle to return through: one that only names the directory, so a
    // directory that may be entered but not listed (mode 0311) is held too.
    static int OpenForReturn() {
#ifdef O_PATH
        const int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) return fd;
#endif
        return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

    std::optional<std::string> path_;
    int fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace af::platform
