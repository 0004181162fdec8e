// A file system held in memory that knows what a power cut would keep: every
// change stays volatile until the flush that makes it durable, and
// CrashStates lists every state the disk could be left in by a cut now.
//
// What makes a change durable:
// - a file's data, size, mode and owner: Flush of any handle of that file;
// - a name (Create of a new file, Link, Rename, Erase): FlushDirectory of the
//   directory holding it; a rename between two directories once both were
//   flushed after it. A name change made durable brings along the earlier
//   changes it stands on: those of the same names, and for a link the one
//   that made its source name.
// What the tests set up (WriteFile unless kVolatile, MakeDirectory,
// MakeSymlink, a DiskState handed to the constructor or to Restart) is
// durable at once, and so is SetDirectoryMode.
//
// The simulation has one root, which is also the current directory: "/A",
// "A" and "./A" name the same file. Names are kept as given (case matters).
// The program runs as the owner of every file: opening needs the owner's
// read bit, read-write opening and truncating Create its write bit, and a
// directory without its write bit refuses new and removed names (EACCES).
// Directories are made only by the tests; they are not renamed or erased.
// Handles are never reused, so a handle used after its Close fails (EBADF).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "byte_files.h"
#include "platform/file_system.h"

namespace af::testing {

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
    std::map<std::string, std::uint32_t> directories;  // path -> permission bits
    std::map<std::string, DiskFile> files;
    std::map<std::string, std::string> symlinks;  // path -> target text
    // The names of each file that has more than one (each sorted, then all).
    std::vector<std::vector<std::string>> hardLinks;
    auto operator<=>(const DiskState&) const = default;
};

// Which unflushed changes a power cut may keep. Flushed changes survive in
// both models; a write survives whole or not at all (no torn writes).
enum class CrashModel {
    // As ext4 with data=ordered, a little harsher: the name changes land in
    // the order they were made, so a prefix of those not yet durable survives
    // (counted over all directories). For each file a prefix of its unflushed
    // data changes (writes, truncations, mode and owner) survives, chosen
    // independently of the names and of the other files: a file's size never
    // covers data that did not reach it, but data written before a rename may
    // be missing after it. (ext4 often carries such data along with a
    // replacing rename; a program must not count on it, so neither do we.)
    kOrdered,
    // Any subset of the unflushed changes may survive, except that a name
    // change survives only with the earlier ones it stands on (see above).
    // A lost write that had made its file longer may still leave the longer
    // size, reading as zeros (writeback, delayed allocation).
    kReordering,
};

// How a test-written file is made: durable at once, or by the program's own
// operations, waiting for flushes like theirs.
enum class Durability { kDurable, kVolatile };

class SimulatedFileSystem final : public platform::FileSystem {
public:
    // CrashStates' bound unless told: at most this many states, and every
    // combination of the unflushed changes while there are no more.
    static constexpr std::size_t kDefaultStateLimit = 4096;

    SimulatedFileSystem();
    // A new, undisturbed run on what the disk holds: everything durable.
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
    int Exchange(const std::string& first, const std::string& second) override;
    int Erase(const std::string& path) override;
    int FlushDirectory(const std::string& directory) override;

    // Test set-up and inspection; misuse (a missing parent directory, a name
    // taken by something else, no such file) throws std::runtime_error.
    // WriteFile replaces the contents of an existing file (keeping its mode
    // and its other names; links followed) or creates it with `mode`.
    void WriteFile(const std::string& path, const Bytes& bytes, Durability durability = Durability::kDurable,
                   std::uint32_t mode = 0644);
    // The file's contents now (links followed).
    Bytes ReadFile(const std::string& path) const;
    // True when the name exists in any form (a dangling symbolic link too).
    bool Exists(const std::string& path) const;
    // The names in a directory now, sorted.
    std::vector<std::string> NamesIn(const std::string& directory) const;
    // Makes the directory and any missing parents.
    void MakeDirectory(const std::string& path, std::uint32_t mode = 0755);
    // A directory's permission bits (0555: no new or removed names in it).
    void SetDirectoryMode(const std::string& path, std::uint32_t mode);
    void MakeSymlink(const std::string& target, const std::string& path);
    // The owner of a symbolic link MakeSymlink made (0 unless set), and the
    // user the program runs as (0): links are followed by their owners' rule.
    void SetLinkOwner(const std::string& path, std::uint32_t owner);
    std::uint32_t user = 0;
    std::uint32_t EffectiveUser() override { return user; }
    // The disk holds at most `bytes` of file data (the files' sizes, of those
    // named or open); a write beyond writes what fits and fails with ENOSPC,
    // a truncation beyond fails. std::nullopt: no limit.
    void SetCapacity(std::optional<std::uint64_t> bytes);
    // As SetCapacity, counted from the data held now.
    void SetFreeSpace(std::uint64_t bytes);
    std::uint64_t UsedSpace() const;
    std::size_t OpenFiles() const { return handles_.size(); }
    std::size_t UnflushedChanges() const { return pendingNames_.size() + pendingData_.size(); }

    // Only what was flushed.
    DiskState DurableState() const;
    // Everything, as if all were flushed.
    DiskState CurrentState() const;
    // Every state a power cut now could leave under `model`, each once, in a
    // fixed order, DurableState first. While the model allows at most
    // `limit` combinations of the unflushed changes, all of them are tried,
    // so the list is complete. Beyond that a fixed cover, cut to `limit`
    // states, in this order: DurableState; CurrentState; each cut of the
    // changes in the order they were made (all before it kept, all after
    // lost); then for kOrdered each prefix of the name changes with all and
    // with no data, and each prefix of each file's data changes with all
    // else kept; for kReordering each change lost alone (with those standing
    // on it) and kept alone (with those it stands on), and each lengthening
    // write left as zeros, alone and all together.
    std::vector<DiskState> CrashStates(CrashModel model, std::size_t limit = kDefaultStateLimit) const;
    // True when CrashStates with this model and limit lists every state the
    // model allows now, false when it lists the fixed cover.
    bool CrashStatesComplete(CrashModel model, std::size_t limit = kDefaultStateLimit) const;

    // A power cut now: the disk is left as CrashStates(model)[which modulo
    // their number] and a new run starts on it (see Restart). Returns it.
    DiskState PowerCut(CrashModel model, std::size_t which);
    // A new run on `state`: every handle closed (they stay invalid), every
    // pending change gone, the capacity kept.
    void Restart(const DiskState& state);

private:
    std::map<std::uint64_t, std::uint32_t> linkOwners_;  // inode of a symbolic link -> its owner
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
        std::set<std::uint64_t> standsOn;  // sequences of earlier name changes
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
    // there (none when the name is free). The root has an empty name.
    struct Resolved {
        int error = 0;
        std::string directory;
        std::string name;
        std::optional<Entry> entry;
    };
    enum class Fate : std::uint8_t { kLost, kKept, kZeroed };
    // Which unflushed changes one crash state keeps.
    struct Selection {
        std::vector<bool> names;
        std::vector<Fate> data;
    };

    Resolved Resolve(const std::string& path, bool followLast) const;
    // The directory a path names (links followed); empty when it names none.
    std::string DirectoryKey(const std::string& path, int& error) const;
    std::uint32_t DirectoryMode(const std::string& directory) const;
    bool Writable(const std::string& directory) const;
    Handle* HandleOf(platform::FileHandle file);
    std::uint32_t LinksOf(std::uint64_t inode) const;
    void ReleaseIfUnused(std::uint64_t inode);
    platform::FileHandle NewHandle(std::uint64_t inode, platform::OpenAccess access);
    std::uint64_t NewFile(const DiskFile& contents);
    void ChangeNames(std::vector<EntryChange> entries, const std::optional<EntryChange>& source = {});
    void ChangeData(DataChange change);
    static void Apply(Names& names, const NameChange& change);
    static void Apply(DiskFile& file, const DataChange& change, Fate fate);
    void MakeDataDurable(std::uint64_t inode);
    // Makes the chosen pending name changes durable, with those they stand on.
    void MakeNamesDurable(std::vector<bool> chosen);
    void ForgetUnreachable();
    // `path`: where a directory is (its mode is kept by path).
    platform::FileStatus StatusOfEntry(const Entry& entry, const std::string& path) const;
    void Reset();

    // Takes one selection; false: enough.
    using Visit = std::function<bool(const Selection&)>;
    // Visits every selection the model allows, unless there are more than
    // `limit`: then visits none and returns false.
    bool EveryCombination(CrashModel model, std::size_t limit, const Visit& visit) const;
    // Visits the fixed cover CrashStates tells of.
    void Cover(CrashModel model, const Visit& visit) const;
    std::vector<std::vector<std::size_t>> DataChangesByFile() const;
    // For each pending name change, the indices of those it stands on.
    std::vector<std::vector<std::size_t>> StandsOnIndices() const;
    DiskState StateOf(const Names& names, const std::function<DiskFile(std::uint64_t)>& contentsOf) const;
    DiskState StateAfter(const Selection& selection) const;

    Names names_;
    Names durableNames_;
    std::map<std::string, std::uint32_t> directoryModes_;  // durable at once
    std::map<std::uint64_t, DiskFile> files_;         // files alive now, by inode
    std::map<std::uint64_t, DiskFile> durableFiles_;  // files any crash could name, as flushed
    std::vector<NameChange> pendingNames_;
    std::vector<DataChange> pendingData_;
    std::map<platform::FileHandle, Handle> handles_;
    std::optional<std::uint64_t> capacity_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t nextInode_ = 2;
    platform::FileHandle nextHandle_ = 3;
};

}  // namespace af::testing
