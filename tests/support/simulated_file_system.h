// A file system held in memory that knows what a power cut would keep: every
// change stays volatile until the flush that makes it durable, and
// CrashStates lists every state the disk could be left in by a cut now.
//
// What makes a change durable:
// - a file's data, size, mode and owner: Flush of any handle of that file;
// - a name (Create of a new file, Link, Rename, Erase): FlushDirectory of the
//   directory holding it; a rename between two directories once both are
//   flushed. A name made durable brings along every earlier change of the
//   same names (a name cannot be reused before it was freed).
// What the tests set up (WriteFile, MakeDirectory, MakeSymlink, a DiskState
// handed to the constructor) is durable at once.
//
// The simulation has one root, which is also the current directory: "/A",
// "A" and "./A" name the same file. Names are kept as given (case matters).
// Permission bits are kept but not enforced; SetReadOnly makes a directory
// refuse new and removed names. Directories are not renamed or erased.
// Handles are never reused, so a handle used after its Close fails (EBADF).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace af::testing {

using Bytes = std::vector<std::uint8_t>;
Bytes BytesOf(std::string_view text);

// One regular file as the disk holds it.
struct DiskFile {
    Bytes bytes;
    std::uint32_t mode = 0644;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    auto operator<=>(const DiskFile&) const = default;
};

// What the disk holds, as a plain value. Paths are relative to the root
// without "./" ("AREAS.DAT", "sub/AREAS.DAT"); the root itself is not listed.
struct DiskState {
    std::set<std::string> directories;
    std::map<std::string, DiskFile> files;
    std::map<std::string, std::string> symlinks;  // path -> target text
    // The names of each file that has more than one (each sorted, then all).
    std::vector<std::vector<std::string>> hardLinks;
    auto operator<=>(const DiskState&) const = default;
};

// Which unflushed changes a power cut may keep. Flushed changes survive in
// both models.
enum class CrashModel {
    // As ext4 with data=ordered: the name changes land in the order they were
    // made (a prefix of the unflushed ones survives, counted over all
    // directories); for each file a prefix of its unflushed data changes
    // survives, each write whole or not at all. Names and data are independent.
    kOrdered,
    // Any subset of the unflushed changes may survive, except that the changes
    // of one name keep their order (a later change of a name survives only
    // with the earlier ones). A lost write that had made its file longer may
    // still leave the longer size, reading as zeros (writeback, delayed
    // allocation); a surviving write beyond lost data leaves zeros before it.
    kReordering,
};

class SimulatedFileSystem final : public platform::FileSystem {
public:
    // CrashStates lists every combination while there are at most this many
    // (twelve unflushed changes, each kept or lost).
    static constexpr std::size_t kExhaustiveCombinations = 4096;

    SimulatedFileSystem();
    // A new, undisturbed run on what a power cut left: everything durable.
    explicit SimulatedFileSystem(const DiskState& state);

    int Open(const std::string& path, platform::OpenAccess access, bool followLinks,
             platform::FileHandle& out) override;
    int Create(const std::string& path, std::uint32_t mode, bool exclusive, platform::FileHandle& out) override;
    int ReadAt(platform::FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
               std::size_t& done) override;
    int WriteAt(platform::FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& done) override;
    int Flush(platform::FileHandle file) override;
    int Truncate(platform::FileHandle file, std::uint64_t size) override;
    int Status(platform::FileHandle file, platform::FileStatus& out) override;
    int SetMode(platform::FileHandle file, std::uint32_t mode) override;
    int SetOwner(platform::FileHandle file, std::int64_t owner, std::int64_t group) override;
    int Lock(platform::FileHandle file, std::uint64_t start, std::uint64_t length, platform::LockKind kind) override;
    int Close(platform::FileHandle file) override;
    int StatusOf(const std::string& path, bool followLinks, platform::FileStatus& out) override;
    int ReadLink(const std::string& path, std::string& out) override;
    int List(const std::string& directory, std::vector<std::string>& out) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Erase(const std::string& path) override;
    int FlushDirectory(const std::string& directory) override;

    // Test set-up, durable at once; misuse (a missing parent directory, a
    // name taken by something else) throws std::runtime_error.
    // WriteFile replaces the contents of an existing file (keeping its mode
    // and its other names) or creates the file with `mode`.
    void WriteFile(const std::string& path, const Bytes& bytes, std::uint32_t mode = 0644);
    // The file's contents now (links followed); throws when it is no file.
    Bytes ReadFile(const std::string& path) const;
    // True when the name exists in any form (a dangling symbolic link too).
    bool Exists(const std::string& path) const;
    // Makes the directory and any missing parents.
    void MakeDirectory(const std::string& path);
    void MakeSymlink(const std::string& target, const std::string& path);
    // From now on at most `bytes` more bytes of file data fit (the files'
    // sizes are counted); a write beyond writes what fits and fails with
    // ENOSPC. std::nullopt lifts the limit.
    void SetFreeSpace(std::optional<std::uint64_t> bytes);
    // A read-only directory refuses Create of a new name, Link, Rename and
    // Erase in it with EACCES.
    void SetReadOnly(const std::string& directory, bool readOnly = true);
    std::size_t OpenFiles() const { return handles_.size(); }
    std::size_t UnflushedChanges() const { return pendingNames_.size() + pendingData_.size(); }

    // Only what was flushed.
    DiskState DurableState() const;
    // Everything, as if all were flushed.
    DiskState CurrentState() const;
    // Every state a power cut now could leave, each once, in a fixed order.
    // While the model allows at most `combinationLimit` combinations of the
    // unflushed changes, every one is listed. Beyond that a fixed cover:
    // every prefix of the changes in the order they were made (the empty and
    // the full set among them), every change lost alone (with the name
    // changes that depend on it), every change surviving alone (with those
    // it depends on), every prefix of each file's data changes with all else
    // kept, and all names with no data; kOrdered also every prefix of the
    // name changes with all or no data; kReordering also each lengthening
    // write and then all of them left as zeros. DurableState and CurrentState
    // are always among the states.
    std::vector<DiskState> CrashStates(CrashModel model,
                                       std::size_t combinationLimit = kExhaustiveCombinations) const;

    // What a directory holds under one name.
    struct Entry {
        enum class Kind { kFile, kDirectory, kSymlink };
        Kind kind = Kind::kFile;
        std::uint64_t inode = 0;
        std::string target;  // of a symbolic link
        bool operator==(const Entry&) const = default;
    };
    // Directory path ("." for the root) -> name -> entry.
    using Names = std::map<std::string, std::map<std::string, Entry>>;

private:
    // One name set (or removed, without an entry) by a name change.
    struct EntryChange {
        std::string directory;
        std::string name;
        std::optional<Entry> entry;
    };
    struct NameChange {
        std::uint64_t sequence = 0;
        std::vector<EntryChange> entries;
        std::set<std::string> unflushedDirectories;
    };
    struct DataChange {
        enum class Kind { kWrite, kTruncate, kMode, kOwner };
        Kind kind = Kind::kWrite;
        std::uint64_t sequence = 0;
        std::uint64_t inode = 0;
        std::uint64_t offset = 0;   // kWrite
        Bytes bytes;                // kWrite
        bool lengthened = false;    // kWrite: the file grew by it
        std::uint64_t size = 0;     // kTruncate
        std::uint32_t mode = 0;     // kMode
        std::uint32_t owner = 0;    // kOwner
        std::uint32_t group = 0;    // kOwner
    };
    struct LockRange {
        std::uint64_t start = 0;
        std::uint64_t end = 0;  // exclusive; the largest value: to any length
        platform::LockKind kind = platform::LockKind::kShared;
    };
    struct Handle {
        std::uint64_t inode = 0;
        platform::OpenAccess access = platform::OpenAccess::kReadWrite;
        std::vector<LockRange> locks;
    };
    // Where a path leads: the directory holding the last name and the entry
    // there (none when the name is free).
    struct Resolved {
        int error = 0;
        std::string directory;
        std::string name;
        std::optional<Entry> entry;
        bool trailingSlash = false;
        std::string Path() const;
    };
    enum class Fate : std::uint8_t { kLost, kKept, kZeroed };
    // Which unflushed changes one crash state keeps.
    struct Selection {
        std::vector<bool> names;
        std::vector<Fate> data;
    };

    Resolved Resolve(const std::string& path, bool followLast) const;
    Handle* HandleOf(platform::FileHandle file);
    std::uint32_t LinksOf(std::uint64_t inode) const;
    void ReleaseIfUnused(std::uint64_t inode);
    bool ReadOnly(const std::string& directory) const;
    std::uint64_t UsedSpace() const;
    platform::FileHandle NewHandle(std::uint64_t inode, platform::OpenAccess access);
    void ChangeNames(std::vector<EntryChange> entries);
    void ChangeData(DataChange change);
    void MakeDataDurable(std::uint64_t inode);
    // Makes the chosen name changes durable, with every earlier change of
    // the same names.
    void MakeNamesDurable(std::vector<bool> chosen);
    void SetDurableEntry(const std::string& directory, const std::string& name, const Entry& entry);
    std::uint64_t NewFile(DiskFile contents);

    std::vector<Selection> EveryCombination(CrashModel model) const;
    std::vector<Selection> Cover(CrashModel model) const;
    std::size_t Combinations(CrashModel model, std::size_t cap) const;
    std::vector<std::vector<std::size_t>> DataChangesByFile() const;
    DiskState StateAfter(const Selection& selection) const;

    Names names_;
    Names durableNames_;
    std::map<std::uint64_t, DiskFile> files_;         // files alive now, by inode
    std::map<std::uint64_t, DiskFile> durableFiles_;  // every file ever made, as flushed
    std::vector<NameChange> pendingNames_;
    std::vector<DataChange> pendingData_;
    std::map<platform::FileHandle, Handle> handles_;
    std::set<std::string> readOnly_;
    std::optional<std::uint64_t> capacity_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t nextInode_ = 2;
    platform::FileHandle nextHandle_ = 3;
};

}  // namespace af::testing
