// The file system of the machine the program runs on, through plain POSIX
// calls: what the product uses.
#pragma once

#include "platform/file_system.h"

namespace af::platform {

class PosixFileSystem final : public FileSystem {
public:
    int Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) override;
    int Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) override;
    int ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& done) override;
    int WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& done) override;
    int Flush(FileHandle file) override;
    int Truncate(FileHandle file, std::uint64_t size) override;
    int Status(FileHandle file, FileStatus& out) override;
    int SetMode(FileHandle file, std::uint32_t mode) override;
    int SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) override;
    int Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) override;
    int Close(FileHandle file) override;

    int StatusOf(const std::string& path, bool followLinks, FileStatus& out) override;
    int ReadLink(const std::string& path, std::string& out) override;
    int List(const std::string& directory, std::vector<std::string>& out) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Exchange(const std::string& first, const std::string& second) override;
    int Erase(const std::string& path) override;
    int FlushDirectory(const std::string& directory) override;
    int LockDirectory(const std::string& directory, FileHandle& out) override;
    int NamesChangeableIn(const std::string& directory) override;
    int LockDirectoryShared(const std::string& directory, FileHandle& out) override;

    std::uint32_t EffectiveUser() override;
    int ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) override;
    // Looked up in /proc: the lock's process in /proc/locks, or, for a lock
    // of an open file (which /proc/locks shows without one), the process
    // whose open file holds it, from /proc/PID/fdinfo; its user from
    // /proc/PID/status. Processes of other users are visible to root alone.
    int LockHolder(FileHandle file, std::uint64_t start, std::uint64_t length, std::uint32_t& user) override;
    std::string UserName(std::uint32_t user) override;
};

}  // namespace af::platform
