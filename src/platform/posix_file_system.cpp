#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace af::platform {
namespace {

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::kRegular;
    if (S_ISDIR(mode)) return FileKind::kDirectory;
    if (S_ISLNK(mode)) return FileKind::kSymlink;
    return FileKind::kOther;
}

FileStatus StatusFrom(const struct stat& st) {
    FileStatus s;
    s.kind = KindOf(st.st_mode);
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    s.owner = static_cast<std::uint32_t>(st.st_uid);
    s.group = static_cast<std::uint32_t>(st.st_gid);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.links = static_cast<std::uint32_t>(st.st_nlink);
    return s;
}

// The last byte of [offset, offset + size) must lie within what off_t counts.
bool Addressable(std::uint64_t offset, std::size_t size) {
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= kMost && size <= kMost - offset;
}

// Opens with `flags`; a name that is no regular file is refused. The open
// never waits (a FIFO under the name) and never takes a terminal as the
// controlling one; once the file is known to be regular it blocks as usual.
int OpenRegular(const std::string& path, int flags, mode_t mode, FileHandle& out) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (S_ISDIR(st.st_mode)) error = EISDIR;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if (const int fl = ::fcntl(fd, F_GETFL); fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) error = errno;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    out = fd;
    return 0;
}

// One lock as /proc/locks and /proc/PID/fdinfo show it: "1: OFDLCK
// ADVISORY WRITE -1 fe:00:1234 0 EOF" (the pid -1 for a lock of an open
// file). Waiters ("1: -> POSIX ...") and flock locks are no holders.
struct ShownLock {
    long pid = 0;
    std::string file;  // "MAJOR:MINOR:INODE", as the kernel prints it
    std::uint64_t start = 0, end = 0;
};

bool ParseLock(const std::string& line, ShownLock& out) {
    std::istringstream in(line);
    std::string number, type, advisory, access, end;
    if (!(in >> number >> type) || type == "->" || (type != "POSIX" && type != "OFDLCK")) return false;
    if (!(in >> advisory >> access >> out.pid >> out.file >> out.start >> end)) return false;
    out.end = end == "EOF" ? std::numeric_limits<std::uint64_t>::max() : std::strtoull(end.c_str(), nullptr, 10);
    return true;
}

std::string ShownFile(const struct stat& st) {
    char text[64];
    std::snprintf(text, sizeof text, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return text;
}

bool Covers(const ShownLock& lock, const std::string& file, std::uint64_t start, std::uint64_t length) {
    const std::uint64_t last = length == 0 ? std::numeric_limits<std::uint64_t>::max() : start + length - 1;
    return lock.file == file && lock.start <= last && lock.end >= start;
}

// The effective user of process `pid`, from its status.
bool UserOfProcess(long pid, std::uint32_t& user) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream in(line.substr(4));
        unsigned long real = 0, effective = 0;
        if (!(in >> real >> effective)) return false;
        user = static_cast<std::uint32_t>(effective);
        return true;
    }
    return false;
}

// The first process with an open file whose fdinfo shows a lock on `file`
// covering the range: the holder of a lock of an open file.
bool ProcessWithLockedOpenFile(const std::string& file, std::uint64_t start, std::uint64_t length, long& pid) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(proc);
        if (entry == nullptr) break;
        char* end = nullptr;
        const long candidate = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        const std::string fdinfo = "/proc/" + std::string(entry->d_name) + "/fdinfo";
        DIR* fds = ::opendir(fdinfo.c_str());
        if (fds == nullptr) continue;  // gone, or another user's
        while (!found) {
            const dirent* fd = ::readdir(fds);
            if (fd == nullptr) break;
            std::ifstream info(fdinfo + "/" + fd->d_name);
            for (std::string line; !found && std::getline(info, line);) {
                ShownLock lock;
                found = line.rfind("lock:", 0) == 0 && ParseLock(line.substr(5), lock) && Covers(lock, file, start, length);
            }
        }
        ::closedir(fds);
        if (found) pid = candidate;
    }
    ::closedir(proc);
    return found;
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) {
    int flags = access == OpenAccess::kReadWrite ? O_RDWR : O_RDONLY;
    if (!followLinks) flags |= O_NOFOLLOW;
    return OpenRegular(path, flags, 0, out);
}

int PosixFileSystem::Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) {
    // O_EXCL with O_CREAT also refuses a symbolic link, dangling or not.
    const int flags = O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC | O_NOFOLLOW);
    return OpenRegular(path, flags, static_cast<mode_t>(mode & 07777), out);
}

int PosixFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                            std::size_t& done) {
    done = 0;
    if (!Addressable(offset, size)) return EOVERFLOW;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (done < size) {
        const ssize_t n = ::pread(file, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;  // the end of the file
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int PosixFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                             std::size_t& done) {
    done = 0;
    if (!Addressable(offset, size)) return EFBIG;
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (done < size) {
        const ssize_t n = ::pwrite(file, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // no progress and no reason given
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int PosixFileSystem::Flush(FileHandle file) {
    int rc;
    do rc = ::fsync(file);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int PosixFileSystem::Truncate(FileHandle file, std::uint64_t size) {
    if (!Addressable(size, 0)) return EFBIG;
    int rc;
    do rc = ::ftruncate(file, static_cast<off_t>(size));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int PosixFileSystem::Status(FileHandle file, FileStatus& out) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return errno;
    out = StatusFrom(st);
    return 0;
}

int PosixFileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    return ::fchmod(file, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int PosixFileSystem::SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) {
    const auto uid = owner < 0 ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
    const auto gid = group < 0 ? static_cast<gid_t>(-1) : static_cast<gid_t>(group);
    return ::fchown(file, uid, gid) == 0 ? 0 : errno;
}

int PosixFileSystem::Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) {
    if (!Addressable(start, 0) || !Addressable(length, 0)) return EINVAL;
    struct flock fl {};
    fl.l_type = kind == LockKind::kShared ? F_RDLCK : kind == LockKind::kExclusive ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
#ifdef F_OFD_SETLK
    // Locks of the open file, so two handles of one process conflict as
    // two programs would; kernels without them get the process's locks.
    if (::fcntl(file, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINVAL) return errno;
#endif
    return ::fcntl(file, F_SETLK, &fl) == 0 ? 0 : errno;
}

int PosixFileSystem::Close(FileHandle file) {
    // Not retried on EINTR: the descriptor is gone either way.
    return ::close(file) == 0 ? 0 : errno;
}

int PosixFileSystem::StatusOf(const std::string& path, bool followLinks, FileStatus& out) {
    struct stat st {};
    const int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return errno;
    out = StatusFrom(st);
    return 0;
}

int PosixFileSystem::ReadLink(const std::string& path, std::string& out) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            out = std::move(target);
            return 0;
        }
        target.resize(target.size() * 2);  // perhaps cut short: try with more room
    }
}

int PosixFileSystem::List(const std::string& directory, std::vector<std::string>& out) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return errno;
    std::vector<std::string> names;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    if (error != 0) return error;
    std::sort(names.begin(), names.end());
    out = std::move(names);
    return 0;
}

int PosixFileSystem::Link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::Exchange(const std::string& first, const std::string& second) {
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int PosixFileSystem::Erase(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixFileSystem::FlushDirectory(const std::string& directory) {
    int fd;
    do fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int error = 0;
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) error = errno;
    ::close(fd);
    return error;
}

// The kernel's own answer for the effective user, with ACLs, a read-only
// mount (EROFS) and a missing directory.
int PosixFileSystem::NamesChangeableIn(const std::string& directory) {
    return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

namespace {

// `operation`: LOCK_EX or LOCK_SH.
int FlockDirectory(const std::string& directory, int operation, FileHandle& out) {
    int fd;
    do fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // flock, not fcntl: it needs no write access, so it works on a
    // directory, and it belongs to this open, so a second open conflicts.
    int rc;
    do rc = ::flock(fd, operation | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
        ::close(fd);
        return error;
    }
    out = fd;
    return 0;
}

}  // namespace

int PosixFileSystem::LockDirectory(const std::string& directory, FileHandle& out) {
    return FlockDirectory(directory, LOCK_EX, out);
}

int PosixFileSystem::LockDirectoryShared(const std::string& directory, FileHandle& out) {
    return FlockDirectory(directory, LOCK_SH, out);
}

std::uint32_t PosixFileSystem::EffectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

int PosixFileSystem::ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) {
    // The link itself, opened without following it: its status and its text
    // are then read from this one link whatever happens to the name.
    int fd;
    do fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (error == 0 && !S_ISLNK(st.st_mode)) error = EINVAL;
    std::string text(256, '\0');
    while (error == 0) {
        const ssize_t n = ::readlinkat(fd, "", text.data(), text.size());
        if (n < 0) error = errno;
        else if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            break;
        } else text.resize(text.size() * 2);  // perhaps cut short: try with more room
    }
    ::close(fd);
    if (error != 0) return error;
    link = StatusFrom(st);
    target = std::move(text);
    return 0;
}

int PosixFileSystem::LockHolder(FileHandle file, std::uint64_t start, std::uint64_t length, std::uint32_t& user) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return errno;
    const std::string shown = ShownFile(st);
    std::ifstream locks("/proc/locks");
    bool ofdLock = false;
    for (std::string line; std::getline(locks, line);) {
        ShownLock lock;
        if (!ParseLock(line, lock) || !Covers(lock, shown, start, length)) continue;
        if (lock.pid > 0 && UserOfProcess(lock.pid, user)) return 0;
        ofdLock = ofdLock || lock.pid <= 0;
    }
    long pid = 0;
    if (ofdLock && ProcessWithLockedOpenFile(shown, start, length, pid) && UserOfProcess(pid, user)) return 0;
    return ENOENT;
}

std::string PosixFileSystem::UserName(std::uint32_t user) {
    std::vector<char> buffer(4096);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr && found->pw_name != nullptr ? std::string(found->pw_name) : std::string();
    }
}

}  // namespace af::platform
