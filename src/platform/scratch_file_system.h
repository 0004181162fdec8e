// A file system for trying an operation without changing anything: reads
// come from the file system beneath, and every change (a write, a new file,
// a rename, an erase) stays in memory and goes with the object. The
// operation runs unchanged, on the program's own protocols, and what it
// would have left can be read back afterwards.
//
// It stops where the real run would: a file is opened beneath with the
// access the operation asks for (a read-write open changes nothing), a file
// made or truncated, a name made, moved or taken away needs what it needs
// there (write access to the file, the directory's permission to change its
// names, one file system for a link or rename), and the board's locks are
// taken beneath and held until the handle is closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace af::platform {

class ScratchFileSystem final : public FileSystem {
public:
    explicit ScratchFileSystem(FileSystem& below) : below_(below) {}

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
    int ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) override;
    std::uint32_t EffectiveUser() override { return below_.EffectiveUser(); }
    int LockHolder(FileHandle file, std::uint64_t start, std::uint64_t length, std::uint32_t& user) override;
    std::string UserName(std::uint32_t user) override { return below_.UserName(user); }
    int LockDirectory(const std::string& directory, FileHandle& out) override;
    int LockDirectoryShared(const std::string& directory, FileHandle& out) override;
    int NamesChangeableIn(const std::string& directory) override { return below_.NamesChangeableIn(directory); }

private:
    // A file's bytes once something changed it or made it.
    struct Content {
        std::vector<std::uint8_t> bytes;
        FileStatus status;
    };
    struct OpenFile {
        std::string path;
        std::shared_ptr<Content> content;  // null while the file beneath is read as it is
        // The open beneath, kept for its locks once the file is in memory.
        FileHandle below = kNoFile;
    };

    // The name's file in memory: null when the name has no file in memory
    // (see Erased for one that was taken away).
    std::shared_ptr<Content> InMemory(const std::string& path) const;
    bool Erased(const std::string& path) const;
    // Whether the name has a file, in memory or beneath.
    bool Exists(const std::string& path);
    // The name's file brought into memory (read whole from beneath), so it can change.
    int Materialise(const std::string& path, std::shared_ptr<Content>& out);
    int Materialise(OpenFile& file);
    FileHandle Keep(OpenFile file);
    // Whether `path`'s file may get a second name, or a new one, at `to`: its
    // directory's names may change there, and it is on that file system.
    int MayName(const std::string& path, const std::string& to);
    // The device of `path`'s file, in memory or beneath.
    int DeviceOf(const std::string& path, std::uint64_t& device);

    FileSystem& below_;
    // Names changed here: to their file in memory, or to null when erased.
    std::map<std::string, std::shared_ptr<Content>> names_;
    std::map<FileHandle, OpenFile> open_;
    FileHandle nextHandle_ = 1;
    std::uint64_t nextInode_ = 1;
};

}  // namespace af::platform
