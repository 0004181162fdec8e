/*
 * Gives the file benchmarks a directory of their own and small POSIX helpers that push bytes to
 * the disk instead of leaving them in the page cache. ScratchDir changes the working directory of
 * the whole process, which is why the helpers take bare file names and why nested objects must end
 * in reverse order.
 */
#include "bench_dir.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace af::bench {

void Die(const std::string& message) {
    std::fprintf(stderr, "bench: %s\n", message.c_str());
    std::exit(2);
}

ScratchDir::ScratchDir(std::string parent) {
    if (parent.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        parent = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = parent + "/areaforge-bench-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real name only after the call.
    if (!::mkdtemp(pattern.data())) Die("cannot make a directory under " + parent + ": " + std::strerror(errno));
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Steps out before deleting; the error_code overloads keep a failure from throwing out of the
    // destructor.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::FileSystemKind() const {
    struct statfs st {};
    if (::statfs(path_.c_str(), &st) != 0) return "unknown";
    switch (static_cast<unsigned long>(st.f_type)) {
        case EXT4_SUPER_MAGIC: return "ext4";
        case XFS_SUPER_MAGIC: return "xfs";
        case BTRFS_SUPER_MAGIC: return "btrfs";
        case TMPFS_MAGIC: return "tmpfs (flushes to disk cost nothing here)";
        case OVERLAYFS_SUPER_MAGIC: return "overlayfs";
        default: {
            char hex[32];
            std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(st.f_type));
            return hex;
        }
    }
}

void WriteDurably(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    RemoveIfThere(name);  // a new file: the old name may be linked to a backup
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Die("cannot create " + name);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) Die("cannot write " + name);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Die("cannot flush " + name);
}

void TruncateDurably(const std::string& name, std::uint64_t size) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        Die("cannot truncate " + name);
}

std::uint64_t FileSize(const std::string& name) {
    struct stat st {};
    // A file that cannot be examined counts as 0 bytes and does not end the run.
    if (::stat(name.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void RemoveIfThere(const std::string& name) {
    // An absent file is a success, so resets also work before the first round.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) Die("cannot remove " + name);
}

void Settle() { ::sync(); }

}  // namespace af::bench
