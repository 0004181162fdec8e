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
// A directory may be made another device (MakeMountPoint): no Link, Rename
// or Exchange crosses it (EXDEV), and status tells the device.
// The program runs as the owner of every file: opening needs the owner's
// read bit, read-write opening and truncating Create its write bit, and a
// directory without its write bit refuses new and removed names (EACCES).
// Directories are made only by the tests; they are not renamed or erased.
// Handles are never reused, so a handle used after its Close fails (EBADF).
//
// A write reaches the disk page by page (4 KiB, counted from the start of
// the file), so a cut can keep part of it (see CrashModel). A kill keeps
// everything the calls before it did, flushed or not: CurrentState.
//
// Room (SetCapacity, SetSpaceRules): the files' bytes by default; with the
// kernels' rules also a name for each name and an inode for each file, and
// copy-on-write, under which a rewrite needs room for the pages it rewrites
// and a shrinking truncation a page of room.
//
// Faults the tests arm, each as a kernel behaves:
// - FailFlush: a chosen flush of a file fails. As Linux after a write-back
//   error, the file's unflushed writes are then lost for good: reads still
//   show them (they stay in the page cache), but no later flush makes them
//   durable and no crash state shows them. The size they gave the file is
//   kept as metadata and may survive, reading as zeros where they were. The
//   file's other unflushed changes (truncations, mode, owner) stay pending.
// - SetExchangeSupported(false): Exchange fails with EINVAL, as on a file
//   system without renameat2's RENAME_EXCHANGE.
// - Stop: the file system stops after an I/O error. kIoError (ext4 and xfs
//   shut down): every later operation fails with EIO, but Close, which lets
//   the file go, and unlocking. kReadOnly (an emergency read-only remount):
//   every change (a write, truncation, mode, owner, a new, linked, renamed,
//   exchanged or erased name, a read-write open) and every flush fails with
//   EROFS; reads, status, lists and locks still work. A flush that fails
//   this way loses the file's unflushed writes as FailFlush does; nothing
//   more becomes durable. A restart (a new run after the power cycle)
//   clears both.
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
// every model. A write is torn into its pages: those within the file as it
// was survive in any subset, those that made the file longer as a prefix (a
// size never covers a page that did not land, but under kReordering). A
// page that writes what the disk holds there, with no unflushed change of
// its file touching it before, is no change at all.
enum class CrashModel {
    // As ext4 with data=ordered, a little harsher: the name changes land in
    // the order they were made, so a prefix of those not yet durable survives
    // (counted over all directories). For each file a prefix of its unflushed
    // data changes (writes, truncations, mode and owner) survives, the next
    // one torn as above, chosen independently of the names and of the other
    // files: a file's size never covers data that did not reach it, but data
    // written before a rename may be missing after it. (ext4 often carries
    // such data along with a replacing rename; a program must not count on
    // it, so neither do we.)
    kOrdered,
    // Any subset of the unflushed changes may survive, each write torn as
    // above, except that a name change survives only with the earlier ones
    // it stands on (see above). A write that made its file longer may also
    // leave the longer size with the pages after its surviving prefix
    // reading as zeros (writeback, delayed allocation).
    kReordering,
    // As ext4 with data=writeback: the name changes land as a prefix, as
    // under kOrdered, and for each file a prefix of the pages it was written
    // (in the order written) lands on its blocks, while a prefix of its
    // metadata changes (sizes set by truncations and by writes that made it
    // longer, mode, owner) lands on its inode, each apart from the other.
    // The file is its blocks cut to the size: a file truncated and written
    // anew can show the new bytes at the old length, or its old bytes where
    // the new ones should be. A truncation that landed frees what it cut.
    kWriteback,
};

// A flush made to fail: the `nth` flush (from 1, counted from when it is
// armed) of a file opened under a name ending in `nameEnd` (any name when
// empty) fails with `error`, losing that file's unflushed writes.
struct FlushFailure {
    int error = EIO;
    long nth = 1;
    std::string nameEnd;
};

// What takes room on the disk besides the files' bytes, and how. The
// default counts bytes only; Kernels() as the kernels do near full.
struct SpaceRules {
    std::uint64_t nameBytes = 0;   // each name (file, link, directory)
    std::uint64_t inodeBytes = 0;  // each file
    // btrfs: pages rewritten in place need room for their new copy first,
    // and a truncation that shrinks a file needs a page of room.
    bool copyOnWrite = false;
    static SpaceRules Kernels() { return {64, 256, true}; }
};

// A file system that stopped after an I/O error, from the moment it did.
enum class DiskStop { kRunning, kIoError, kReadOnly };

// How a test-written file is made: durable at once, or by the program's own
// operations, waiting for flushes like theirs.
enum class Durability { kDurable, kVolatile };

class SimulatedFileSystem final : public platform::FileSystem {
public:
    // CrashStates' bound unless told: at most this many states, and every
    // combination of the unflushed changes while there are no more. The
    // count stays small where a program flushes what it writes: only the
    // changes pending at the moment combine, a write's pages that lengthen
    // its file count as a prefix, and pages that change nothing not at all.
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
    int NamesChangeableIn(const std::string& directory) override;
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
    // The directory, empty, becomes the root of another device (a mount
    // point): what is made in it is on that device, a Link, Rename or
    // Exchange between it and elsewhere fails with EXDEV, and status tells
    // its device. Kept across Restart, as the mount table is no part of a
    // disk's state.
    void MakeMountPoint(const std::string& path);
    // False: Exchange fails with EINVAL, as on a file system without
    // RENAME_EXCHANGE. Kept across Restart.
    void SetExchangeSupported(bool supported) { exchangeSupported_ = supported; }
    // The disk holds at most `bytes` (the files' sizes, of those named or
    // open, and what the space rules count); a write beyond writes what fits
    // and fails with ENOSPC, a truncation beyond fails. std::nullopt: no limit.
    void SetCapacity(std::optional<std::uint64_t> bytes);
    // As SetCapacity, counted from the data held now.
    void SetFreeSpace(std::uint64_t bytes);
    // Room used: the files' bytes, and what the space rules count besides.
    std::uint64_t UsedSpace() const;
    // How room is counted (kept across Restart). Near full: a Create needs
    // room for a name and a file, a Link or a Rename to a new name room for
    // a name (under copy-on-write every Rename and Exchange does), else ENOSPC.
    void SetSpaceRules(const SpaceRules& rules) { spaceRules_ = rules; }
    std::size_t OpenFiles() const { return handles_.size(); }
    std::size_t UnflushedChanges() const { return pendingNames_.size() + pendingData_.size(); }

    // Arms one flush failure (see the top); a later call replaces it.
    void FailFlush(const FlushFailure& failure);
    // From the next operation on, the file system is stopped as `stop` says.
    void Stop(DiskStop stop) { stop_ = stop; }
    DiskStop Stopped() const { return stop_; }

    // Only what was flushed.
    DiskState DurableState() const;
    // Everything the calls did, as reads see it: what a kill leaves (writes
    // a failed flush lost too, as they stay in the page cache).
    DiskState CurrentState() const;
    // Every state a power cut now could leave under `model`, each once, in a
    // fixed order, DurableState first. While the model allows at most
    // `limit` combinations of the unflushed changes, all of them are tried,
    // so the list is complete. Beyond that a fixed cover, cut to `limit`
    // states, each write kept or lost whole, in this order: DurableState;
    // all pending changes kept (CurrentState unless a failed flush lost
    // writes); for kWriteback then each file's data alone lost, and its
    // sizes alone; for the others each cut of the changes in the order they
    // were made (all before it kept, all after lost); then for kOrdered each
    // prefix of the name changes with all and with no data, and each prefix
    // of each file's data changes with all else kept; for kReordering each
    // change lost alone (with those standing on it) and kept alone (with
    // those it stands on), and each lengthening write left as zeros, alone
    // and all together.
    std::vector<DiskState> CrashStates(CrashModel model, std::size_t limit = kDefaultStateLimit) const;
    // True when CrashStates with this model and limit lists every state the
    // model allows now, false when it lists the fixed cover.
    bool CrashStatesComplete(CrashModel model, std::size_t limit = kDefaultStateLimit) const;

    // A power cut now: the disk is left as CrashStates(model)[which modulo
    // their number] and a new run starts on it (see Restart). Returns it.
    DiskState PowerCut(CrashModel model, std::size_t which);
    // A kill now: a new run starts on all that the calls did, flushed or
    // not (CurrentState, which it returns); nothing is lost but the handles.
    DiskState Kill();
    // A new run on `state`: every handle closed (they stay invalid), every
    // pending change gone, an armed flush failure and a stop cleared; the
    // capacity, the space rules, the mount points and the exchange switch
    // kept.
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
        // kExtend: the size a write lost for good had given the file.
        enum class Kind { kWrite, kTruncate, kExtend, kMode, kOwner };
        Kind kind = Kind::kWrite;
        std::uint64_t sequence = 0;
        std::uint64_t inode = 0;
        std::uint64_t write = 0;    // kWrite: the write this page of it belongs to
        std::uint64_t offset = 0;   // kWrite
        Bytes bytes;                // kWrite
        bool lengthened = false;    // kWrite: the file grew by this page of it
        std::uint64_t size = 0;     // kTruncate, kExtend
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
        std::string path;  // as opened or created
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
        // kWriteback only (empty otherwise): whether each data change's
        // size (its metadata) landed, apart from its data.
        std::vector<bool> sizes;
    };

    Resolved Resolve(const std::string& path, bool followLast) const;
    // The directory a path names (links followed); empty when it names none.
    std::string DirectoryKey(const std::string& path, int& error) const;
    std::uint32_t DirectoryMode(const std::string& directory) const;
    bool Writable(const std::string& directory) const;
    Handle* HandleOf(platform::FileHandle file);
    std::uint32_t LinksOf(std::uint64_t inode) const;
    void ReleaseIfUnused(std::uint64_t inode);
    platform::FileHandle NewHandle(std::uint64_t inode, platform::OpenAccess access, const std::string& path);
    // What a stopped file system says to an operation, or 0; `changes`: it
    // would change the disk.
    int Refusal(bool changes) const;
    std::uint64_t FreeSpace() const;
    // ENOSPC when there is no room for a name (and a file), else 0.
    int RoomForName(bool newFile) const;
    // The file's unflushed writes are lost for good (a failed flush).
    void LoseUnflushedWrites(std::uint64_t inode);
    std::uint64_t NewFile(const DiskFile& contents, std::uint64_t device);
    // The device a directory's names are on.
    std::uint64_t DeviceOf(const std::string& directory) const;
    void ChangeNames(std::vector<EntryChange> entries, const std::optional<EntryChange>& source = {});
    void ChangeData(DataChange change);
    bool Unchanging(const DataChange& write) const;
    // A change that reaches the inode: all but a write within the file.
    static bool HasMetadata(const DataChange& change);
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
    // One write (its pages) or one other data change, as indices into
    // pendingData_: `inside` the pages within the file as it was, `beyond`
    // those that made it longer, in order; other changes count as inside.
    struct Step {
        std::vector<std::size_t> pieces;
        std::vector<std::size_t> inside;
        std::vector<std::size_t> beyond;
    };
    // Each file's steps, in the order they were made.
    std::vector<std::vector<Step>> StepsByFile() const;
    // How many fates a step has under the model; which of them keeps it whole.
    static std::size_t FatesOf(const Step& step, CrashModel model);
    static std::size_t AllKept(const Step& step);
    // Sets the fates of the step's changes to its fate `which`.
    static void SetFates(const Step& step, CrashModel model, std::size_t which, std::vector<Fate>& data);
    // Every change of the step lost, kept, or (its pages beyond) zeros.
    void SetAll(const Step& step, Fate fate, std::vector<Fate>& data) const;
    // For each pending name change, the indices of those it stands on.
    std::vector<std::vector<std::size_t>> StandsOnIndices() const;
    DiskState StateOf(const Names& names, const std::function<DiskFile(std::uint64_t)>& contentsOf) const;
    DiskState StateAfter(const Selection& selection) const;

    Names names_;
    Names durableNames_;
    std::map<std::string, std::uint32_t> directoryModes_;  // durable at once
    std::map<std::uint64_t, DiskFile> files_;         // files alive now, by inode
    std::map<std::uint64_t, DiskFile> durableFiles_;  // files any crash could name, as flushed
    std::map<std::uint64_t, std::uint64_t> devices_;  // inode -> the device it is on
    std::vector<std::string> mountPoints_;            // directories; the devices after the root's
    bool exchangeSupported_ = true;
    std::vector<NameChange> pendingNames_;
    std::vector<DataChange> pendingData_;
    std::map<platform::FileHandle, Handle> handles_;
    std::optional<std::uint64_t> capacity_;
    SpaceRules spaceRules_;
    std::optional<FlushFailure> flushFailure_;
    long flushesSeen_ = 0;  // matching flushes since it was armed
    DiskStop stop_ = DiskStop::kRunning;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t nextInode_ = 2;
    platform::FileHandle nextHandle_ = 3;
};

}  // namespace af::testing
