/*
 * Keeps a disk in memory twice: as programs see it now (names_, files_) and as it has surely
 * reached the disk (durableNames_, durableFiles_). Operations resolve a path, check refusals,
 * permissions and room, and return 0 or an errno value. Their changes go through ChangeNames and
 * ChangeData, which alter the present view and queue the change; Flush and FlushDirectory carry
 * queued changes over to the durable view. A crash state is the durable view with a selection of
 * the queued changes applied, and Restart starts again from such a state. One sequence counter
 * orders name and data changes alike.
 */
#include "simulated_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace af::testing {

using platform::FileHandle;
using platform::FileKind;
using platform::FileStatus;
using platform::kNoFile;
using platform::LockKind;
using platform::OpenAccess;

namespace {

// The largest offset also stands for an open-ended lock range and for the free space of a disk
// without a capacity.
constexpr std::uint64_t kToEnd = std::numeric_limits<std::uint64_t>::max();
// The root's device. Mount points take the numbers after it by their place in mountPoints_: the
// first is 2, the second 3.
constexpr std::uint64_t kDevice = 1;
// The unit in which a write reaches the disk.
constexpr std::uint64_t kPageSize = 4096;
// No directory lists the root, so Resolve makes up an entry for it with this inode.
constexpr std::uint64_t kRootInode = 1;
// For the root, and for a directory that has no mode recorded.
constexpr std::uint32_t kDirectoryMode = 0755;
constexpr std::uint32_t kOwnerRead = 0400;
constexpr std::uint32_t kOwnerWrite = 0200;
// Cuts a mode down to its permission, set-id and sticky bits, so that file type bits passed in are
// not stored.
constexpr std::uint32_t kPermissionBits = 07777;
// As Linux: more links than this on one path is a loop.
constexpr int kMaxLinkHops = 40;
// Directories are keyed by their path from the root, and the root itself by this name. Join leaves
// it out of longer keys: a file at the top is "a", not "./a".
const std::string kRoot = ".";

// An empty name gives the directory itself, which is how the root comes back out of a Resolved.
// Otherwise "." and "a" give "a", and "a" and "b" give "a/b".
std::string Join(const std::string& directory, const std::string& name) {
    if (name.empty()) return directory;
    return directory == kRoot ? name : directory + "/" + name;
}

// A key without a slash lies directly under the root. The root's parent is the root again, so ".."
// cannot climb out of the tree.
std::string ParentOf(const std::string& directory) {
    const auto slash = directory.find_last_of('/');
    return slash == std::string::npos ? kRoot : directory.substr(0, slash);
}

std::string LastNameOf(const std::string& directory) {
    const auto slash = directory.find_last_of('/');
    return slash == std::string::npos ? directory : directory.substr(slash + 1);
}

// Empty pieces are dropped: "/a//b/" gives "a" and "b". The leading slash is lost with them, so
// absolute and relative paths both start at the root. "." and ".." stay in for the caller to
// handle.
std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    // With <= the loop also runs for an empty tail; start then becomes size + 1, which ends it.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// For mistakes in a test's own set-up, which throw instead of returning an errno value as the
// simulated operations do.
[[noreturn]] void Misuse(const std::string& what, const std::string& path) {
    throw std::runtime_error("simulated file system: " + what + ": " + path);
}

[[noreturn]] void Failed(const std::string& what, const std::string& path, int error) {
    Misuse(what + " (" + std::strerror(error) + ")", path);
}

}  // namespace

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

SimulatedFileSystem::SimulatedFileSystem() { Reset(); }

SimulatedFileSystem::SimulatedFileSystem(const DiskState& state) { Restart(state); }

// The counters for inodes, handles and sequences go on counting, so a handle from before cannot
// match a file opened later. Mount points, capacity and space rules are kept as well.
void SimulatedFileSystem::Reset() {
    names_.clear();
    durableNames_.clear();
    directoryModes_.clear();
    files_.clear();
    durableFiles_.clear();
    devices_.clear();
    pendingNames_.clear();
    pendingData_.clear();
    handles_.clear();
    flushFailure_.reset();
    flushesSeen_ = 0;
    stop_ = DiskStop::kRunning;
    // The root's listing must exist, though empty, in both views: paths are resolved and states
    // gathered with at(), which throws on a missing key.
    names_[kRoot];
    durableNames_[kRoot];
    directoryModes_[kRoot] = kDirectoryMode;
}

// Fills both views alike, so nothing is pending afterwards. Directories come first because files
// and links need them. MakeDirectory gives missing parents the mode of the path it is making, so a
// parent keeps its own mode only when it is made before its children.
void SimulatedFileSystem::Restart(const DiskState& state) {
    Reset();
    for (const auto& [path, mode] : state.directories) MakeDirectory(path, mode);
    // Hard links are rebuilt in two steps: path to group number, then group to the inode made for
    // the first of its paths. With the group {"a", "b"}, "a" makes the file and "b" takes the same
    // inode.
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t group = 0; group < state.hardLinks.size(); ++group) {
        for (const auto& path : state.hardLinks[group]) groupOf[path] = group;
    }
    std::map<std::size_t, std::uint64_t> inodeOfGroup;
    for (const auto& [path, contents] : state.files) {
        auto parts = Components(path);
        if (parts.empty()) Misuse("no file name", path);
        const std::string name = parts.back();
        parts.pop_back();
        std::string directory = kRoot;
        for (const auto& part : parts) directory = Join(directory, part);
        // The directory is looked up as a key, not resolved, so a path that leads through a link
        // or ".." ends here too.
        if (names_.count(directory) == 0) Misuse("no directory for", path);
        std::uint64_t inode = 0;
        const auto group = groupOf.find(path);
        if (group != groupOf.end() && inodeOfGroup.count(group->second) != 0) {
            inode = inodeOfGroup[group->second];
        } else {
            inode = NewFile(contents, DeviceOf(directory));
            if (group != groupOf.end()) inodeOfGroup[group->second] = inode;
        }
        // Entered in both views directly; ChangeNames would leave the name pending.
        const Entry entry{Entry::Kind::kFile, inode, {}};
        names_[directory][name] = entry;
        durableNames_[directory][name] = entry;
    }
    for (const auto& [path, target] : state.symlinks) MakeSymlink(target, path);
}

// --- paths ---

SimulatedFileSystem::Resolved SimulatedFileSystem::Resolve(const std::string& path, bool followLast) const {
    // Walks the path one component at a time, with `parts` as a queue that link targets are pushed
    // onto. There are three outcomes: an error; an entry found; or neither, when only the last
    // name is missing. In that case directory and name tell where it would go, which is what
    // Create, Link and Rename build on.
    Resolved result;
    if (path.empty()) {
        result.error = ENOENT;
        return result;
    }
    std::deque<std::string> parts = Components(path);
    std::string directory = kRoot;
    int hops = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (part == ".") continue;
        if (part == "..") {
            // Links on the way have been replaced by their targets by now, so ".." leads to the
            // parent of the real directory, not of the link.
            directory = ParentOf(directory);
            continue;
        }
        const auto& held = names_.at(directory);
        const auto found = held.find(part);
        if (found == held.end()) {
            // A missing name is an error only in the middle of a path. As the last component it is
            // reported as a free place.
            if (!last) {
                result.error = ENOENT;
                return result;
            }
            result.directory = directory;
            result.name = part;
            return result;
        }
        const Entry& entry = found->second;
        // A link in the middle of a path is followed in any case; followLast decides only about
        // the last component.
        if (entry.kind == Entry::Kind::kSymlink && (!last || followLast)) {
            // Forty links on one path are followed; the forty-first gives ELOOP, so links that
            // point at each other cannot keep the loop running.
            if (++hops > kMaxLinkHops) {
                result.error = ELOOP;
                return result;
            }
            if (entry.target.empty()) {
                result.error = ENOENT;
                return result;
            }
            // A relative target goes on from the directory that holds the link; only an absolute
            // one starts over at the root.
            if (entry.target.front() == '/') directory = kRoot;
            const auto target = Components(entry.target);
            // The target goes in front of what is left of the path. For the link a/l with the
            // target "../b", the path a/l/c leaves "..", "b", "c" to walk from "a", which ends at
            // b/c.
            parts.insert(parts.begin(), target.begin(), target.end());
            continue;
        }
        if (last) {
            result.directory = directory;
            result.name = part;
            result.entry = entry;
            return result;
        }
        if (entry.kind != Entry::Kind::kDirectory) {
            result.error = ENOTDIR;
            return result;
        }
        directory = Join(directory, part);
    }
    // The path ends in a directory reached through ".", ".." or a link.
    if (directory == kRoot) {
        // The name stays empty, so joining directory and name gives the root's key back.
        result.directory = kRoot;
        result.entry = Entry{Entry::Kind::kDirectory, kRootInode, {}};
    } else {
        result.directory = ParentOf(directory);
        result.name = LastNameOf(directory);
        result.entry = names_.at(result.directory).at(result.name);
    }
    return result;
}

// Turns a path into the key under which names_ holds the directory, with links followed to the
// end. On failure `error` is set and the key is empty, so callers must look at `error` before they
// use the key.
std::string SimulatedFileSystem::DirectoryKey(const std::string& path, int& error) const {
    const Resolved resolved = Resolve(path, true);
    error = resolved.error;
    if (error == 0 && !resolved.entry) error = ENOENT;
    if (error == 0 && resolved.entry->kind != Entry::Kind::kDirectory) error = ENOTDIR;
    return error == 0 ? Join(resolved.directory, resolved.name) : std::string();
}

std::uint32_t SimulatedFileSystem::DirectoryMode(const std::string& directory) const {
    const auto found = directoryModes_.find(directory);
    return found == directoryModes_.end() ? kDirectoryMode : found->second;
}

// Only the owner's write bit counts, and only for changing names. The read and search bits of a
// directory are not looked at when a path is resolved or a directory listed.
bool SimulatedFileSystem::Writable(const std::string& directory) const {
    return (DirectoryMode(directory) & kOwnerWrite) != 0;
}

// --- open files ---

SimulatedFileSystem::Handle* SimulatedFileSystem::HandleOf(FileHandle file) {
    // Null for a handle that is unknown or closed already; the callers turn that into EBADF.
    const auto found = handles_.find(file);
    return found == handles_.end() ? nullptr : &found->second;
}

// The path is kept as the caller gave it, because Flush compares its end with the name that
// FailFlush was told.
FileHandle SimulatedFileSystem::NewHandle(std::uint64_t inode, OpenAccess access, const std::string& path) {
    const FileHandle file = nextHandle_++;
    handles_[file] = Handle{inode, path, access, {}};
    return file;
}

// An I/O error stops reading and changing alike, a read-only disk only what changes something.
// Each caller says through `changes` which of the two it is about to do.
int SimulatedFileSystem::Refusal(bool changes) const {
    switch (stop_) {
    case DiskStop::kRunning: return 0;
    case DiskStop::kIoError: return EIO;
    case DiskStop::kReadOnly: return changes ? EROFS : 0;
    }
    return 0;
}

// Replaces a failure set earlier and starts counting anew: the nth flush is counted from this
// call.
void SimulatedFileSystem::FailFlush(const FlushFailure& failure) {
    flushFailure_ = failure;
    flushesSeen_ = 0;
}

// Goes up from the directory to the nearest mount point. With the mount points "m" and "n/x", the
// directory "n/x/y" is on the second one and gets device 3; "n" reaches the root and gets 1.
std::uint64_t SimulatedFileSystem::DeviceOf(const std::string& directory) const {
    for (std::string at = directory;; at = ParentOf(at)) {
        const auto mount = std::find(mountPoints_.begin(), mountPoints_.end(), at);
        if (mount != mountPoints_.end()) return kDevice + 1 + static_cast<std::uint64_t>(mount - mountPoints_.begin());
        if (at == kRoot) return kDevice;
    }
}

// The contents count as durable from the start, though no name leads to them yet. So when a crash
// keeps the name of a new file but none of its later writes, the file is there and empty, and a
// lookup in durableFiles_ finds it.
std::uint64_t SimulatedFileSystem::NewFile(const DiskFile& contents, std::uint64_t device) {
    const std::uint64_t inode = nextInode_++;
    devices_[inode] = device;
    files_[inode] = contents;
    durableFiles_[inode] = contents;
    return inode;
}

// Counted from the present names on each call, so there is no stored count to keep in step with
// renames and erasures.
std::uint32_t SimulatedFileSystem::LinksOf(std::uint64_t inode) const {
    std::uint32_t links = 0;
    for (const auto& [directory, held] : names_) {
        for (const auto& [name, entry] : held) {
            if (entry.kind == Entry::Kind::kFile && entry.inode == inode) ++links;
        }
    }
    return links;
}

// Call this after the name or the handle has gone, as it looks at what is left. An open file
// outlives its last name. Only the present contents are dropped: the durable copy has to stay
// while a crash could still bring an old name back.
void SimulatedFileSystem::ReleaseIfUnused(std::uint64_t inode) {
    if (LinksOf(inode) != 0) return;
    for (const auto& [file, handle] : handles_) {
        if (handle.inode == inode) return;
    }
    files_.erase(inode);
}

// A file with several names counts its bytes once but each name by itself. A file erased while
// open is still in files_ and so still takes room.
std::uint64_t SimulatedFileSystem::UsedSpace() const {
    std::uint64_t used = 0;
    for (const auto& [inode, file] : files_) used += file.bytes.size() + spaceRules_.inodeBytes;
    for (const auto& [directory, held] : names_) used += held.size() * spaceRules_.nameBytes;
    return used;
}

// Without a capacity nothing runs out. The capacity may be set below what is in use already; the
// free space is then 0 instead of wrapping round.
std::uint64_t SimulatedFileSystem::FreeSpace() const {
    if (!capacity_) return kToEnd;
    const std::uint64_t used = UsedSpace();
    return *capacity_ > used ? *capacity_ - used : 0;
}

// A second name for a file or a rename needs room for the name alone; a new file needs its inode
// as well.
int SimulatedFileSystem::RoomForName(bool newFile) const {
    const std::uint64_t needed = spaceRules_.nameBytes + (newFile ? spaceRules_.inodeBytes : 0);
    return needed > FreeSpace() ? ENOSPC : 0;
}

// Opening for reading and writing counts as a change, so a read-only disk refuses it with EROFS
// before the path is looked at. Permissions are checked only here: a later SetMode does not affect
// handles already open.
int SimulatedFileSystem::Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) {
    out = kNoFile;
    if (const int refused = Refusal(access == OpenAccess::kReadWrite)) return refused;
    const Resolved resolved = Resolve(path, followLinks);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    // A link can arrive here only when followLinks is false; Resolve has replaced it otherwise.
    if (resolved.entry->kind == Entry::Kind::kSymlink) return ELOOP;
    if (resolved.entry->kind == Entry::Kind::kDirectory) return EISDIR;
    const std::uint64_t inode = resolved.entry->inode;
    // Reading and writing needs both owner bits, 0600 together, so a file of mode 0444 can be
    // opened only for reading.
    const std::uint32_t needed = access == OpenAccess::kReadWrite ? kOwnerRead | kOwnerWrite : kOwnerRead;
    if ((files_.at(inode).mode & needed) != needed) return EACCES;
    out = NewHandle(inode, access, path);
    return 0;
}

// Makes a new file, or empties an existing one unless `exclusive` is set. An existing file keeps
// its inode, its mode and its other names; `mode` is used only for a new one.
int SimulatedFileSystem::Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) {
    out = kNoFile;
    if (const int refused = Refusal(true)) return refused;
    // A link as the last component is never followed: O_NOFOLLOW's ELOOP.
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) return resolved.error;
    if (resolved.entry) {
        if (exclusive) return EEXIST;
        if (resolved.entry->kind == Entry::Kind::kSymlink) return ELOOP;
        if (resolved.entry->kind != Entry::Kind::kFile) return EISDIR;
        const std::uint64_t inode = resolved.entry->inode;
        if ((files_.at(inode).mode & kOwnerWrite) == 0) return EACCES;
        if (!files_.at(inode).bytes.empty() && capacity_ && spaceRules_.copyOnWrite && FreeSpace() < kPageSize)
            return ENOSPC;
        // An empty file is left alone, so that no cut without effect is queued to multiply the
        // crash states.
        if (!files_.at(inode).bytes.empty()) {
            DataChange cut;
            cut.kind = DataChange::Kind::kTruncate;
            cut.inode = inode;
            cut.size = 0;
            ChangeData(std::move(cut));
        }
        out = NewHandle(inode, OpenAccess::kReadWrite, path);
        return 0;
    }
    if (!Writable(resolved.directory)) return EACCES;
    // Checked before the file is made, so a refusal leaves nothing behind.
    if (const int full = RoomForName(true)) return full;
    DiskFile contents;
    contents.mode = mode & kPermissionBits;
    const std::uint64_t inode = NewFile(contents, DeviceOf(resolved.directory));
    // The file itself is durable through NewFile, but its name stays pending until the directory
    // is flushed: a crash before that may leave no file at all.
    ChangeNames({EntryChange{resolved.directory, resolved.name, Entry{Entry::Kind::kFile, inode, {}}}});
    out = NewHandle(inode, OpenAccess::kReadWrite, path);
    return 0;
}

// Reading at or past the end succeeds with nothing read, and the buffer is left as it was. The
// access rights were settled when the file was opened.
int SimulatedFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                                std::size_t& done) {
    done = 0;
    if (const int refused = Refusal(false)) return refused;
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    const Bytes& bytes = files_.at(handle->inode).bytes;
    if (offset >= bytes.size() || size == 0) return 0;
    // Cut off at the end of the file: 5 bytes asked for at offset 8 of a 10-byte file give 2.
    done = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, done);
    return 0;
}

// A full disk can end a write halfway: the part that fits is written and counted in `done`, and
// ENOSPC is returned with it. Callers have to look at both.
int SimulatedFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                                 std::size_t& done) {
    done = 0;
    const Handle* handle = HandleOf(file);
    if (handle == nullptr || handle->access == OpenAccess::kReadOnly) return EBADF;
    if (const int refused = Refusal(true)) return refused;
    if (size == 0) return 0;
    // Keeps offset + size from wrapping round in the sums below.
    if (offset > kToEnd - size) return EFBIG;
    const std::uint64_t inode = handle->inode;
    const std::uint64_t oldSize = files_.at(inode).bytes.size();
    std::uint64_t fits = size;
    int error = 0;
    if (capacity_ && spaceRules_.copyOnWrite && offset < oldSize) {
        // The pages rewritten are written anew before the old ones go.
        const std::uint64_t first = offset / kPageSize * kPageSize;
        // Rounded out to whole pages, but no further than the old end needs. For 100 bytes at
        // offset 5000 of a 10000-byte file, first is 4096 and end 8192, so 4096 bytes must be
        // free. If they are not, nothing is written, unlike the partial write below.
        const std::uint64_t end = (std::min(offset + size, oldSize) + kPageSize - 1) / kPageSize * kPageSize;
        if (end - first > FreeSpace()) return ENOSPC;
    }
    if (capacity_ && offset + size > oldSize) {
        const std::uint64_t free = FreeSpace();
        // Growth counts from the old end, so a gap before the offset takes room too. With 100
        // bytes in the file and 50 free, a write of 100 at offset 120 can reach up to 150, so 30
        // bytes fit. At offset 200 none do, and nothing is queued.
        if (offset + size - oldSize > free) {
            error = ENOSPC;
            const std::uint64_t reachable = oldSize + free;
            fits = reachable > offset ? std::min<std::uint64_t>(size, reachable - offset) : 0;
        }
    }
    // One change per page the write touches, so that a cut can keep any of them.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The sequence number the first piece will get serves as the number of the whole write.
    // StepsByFile puts the pages of one write together again by it.
    const std::uint64_t write = nextSequence_;
    for (std::uint64_t at = offset; at < offset + fits;) {
        // Pieces end at page boundaries of the file, not of the write: 5000 bytes at offset 4000
        // become 4000 to 4096, 4096 to 8192 and 8192 to 9000.
        const std::uint64_t end = std::min(offset + fits, (at / kPageSize + 1) * kPageSize);
        DataChange piece;
        piece.kind = DataChange::Kind::kWrite;
        piece.inode = inode;
        piece.write = write;
        piece.offset = at;
        piece.bytes.assign(bytes + (at - offset), bytes + (end - offset));
        // Measured against the size before the whole write, so a page that straddles the old end
        // counts as lengthening. In a file of 5000 bytes, the piece up to 4096 does not lengthen
        // it, and the one up to 8192 does.
        piece.lengthened = end > oldSize;
        ChangeData(std::move(piece));
        at = end;
    }
    done = static_cast<std::size_t>(fits);
    return error;
}

// On success the file's pending changes become durable, mode and owner included, but not its name:
// that takes FlushDirectory. On failure the unflushed writes are lost for good. The file still
// reads as written, yet flushing again does not bring the data to the disk.
int SimulatedFileSystem::Flush(FileHandle file) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    if (const int refused = Refusal(true)) {
        LoseUnflushedWrites(handle->inode);
        return refused;
    }
    if (flushFailure_) {
        const std::string& end = flushFailure_->nameEnd;
        const std::string& path = handle->path;
        const bool matches =
            path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
        // Only flushes of matching files are counted, because ++flushesSeen_ is reached only after
        // a match. With nth at 2 the first matching flush passes and the second fails.
        if (matches && ++flushesSeen_ == flushFailure_->nth) {
            // Copied out before reset() destroys the failure. It strikes once; later flushes go
            // through.
            const int error = flushFailure_->error;
            flushFailure_.reset();
            LoseUnflushedWrites(handle->inode);
            return error;
        }
    }
    MakeDataDurable(handle->inode);
    return 0;
}

// Sets the size either way: growing adds zeros and needs room for the added bytes, as a write
// would. A size that stays the same queues nothing.
int SimulatedFileSystem::Truncate(FileHandle file, std::uint64_t size) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    if (handle->access == OpenAccess::kReadOnly) return EINVAL;
    if (const int refused = Refusal(true)) return refused;
    const std::uint64_t oldSize = files_.at(handle->inode).bytes.size();
    if (size == oldSize) return 0;
    if (capacity_ && size > oldSize && size - oldSize > FreeSpace()) return ENOSPC;
    // Copy-on-write: even cutting a file down writes its metadata anew.
    if (capacity_ && size < oldSize && spaceRules_.copyOnWrite && FreeSpace() < kPageSize) return ENOSPC;
    DataChange cut;
    cut.kind = DataChange::Kind::kTruncate;
    cut.inode = handle->inode;
    cut.size = size;
    ChangeData(std::move(cut));
    return 0;
}

FileStatus SimulatedFileSystem::StatusOfEntry(const Entry& entry, const std::string& path) const {
    FileStatus status;
    // A file keeps the device it was made on, found by inode, so no path is needed for it. A
    // directory's device comes from its own path, so a mount point reports the new device; a
    // link's comes from the directory it is in.
    status.device = entry.kind == Entry::Kind::kFile ? devices_.at(entry.inode)
                    : entry.kind == Entry::Kind::kDirectory ? DeviceOf(path.empty() ? kRoot : path)
                                                            : DeviceOf(ParentOf(path));
    status.inode = entry.inode;
    switch (entry.kind) {
    case Entry::Kind::kFile: {
        const DiskFile& file = files_.at(entry.inode);
        status.kind = FileKind::kRegular;
        status.mode = file.mode;
        status.owner = file.owner;
        status.group = file.group;
        status.size = file.bytes.size();
        status.links = LinksOf(entry.inode);
        break;
    }
    case Entry::Kind::kDirectory:
        status.kind = FileKind::kDirectory;
        status.mode = DirectoryMode(path);
        // A fixed count: subdirectories do not add to it.
        status.links = 2;
        break;
    case Entry::Kind::kSymlink:
        status.kind = FileKind::kSymlink;
        status.mode = 0777;
        if (const auto owner = linkOwners_.find(entry.inode); owner != linkOwners_.end()) status.owner = owner->second;
        status.size = entry.target.size();
        status.links = 1;
        break;
    }
    return status;
}

// Works by inode, so it still answers for an open file whose last name has been erased, with 0
// links.
int SimulatedFileSystem::Status(FileHandle file, FileStatus& out) {
    if (const int refused = Refusal(false)) return refused;
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    out = StatusOfEntry(Entry{Entry::Kind::kFile, handle->inode, {}}, {});
    return 0;
}

// The mode changes at once for later opens, but it is a pending change: until the file is flushed
// a crash can bring the old mode back.
int SimulatedFileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    if (const int refused = Refusal(true)) return refused;
    DataChange change;
    change.kind = DataChange::Kind::kMode;
    change.inode = handle->inode;
    change.mode = mode & kPermissionBits;
    ChangeData(std::move(change));
    return 0;
}

// A negative id leaves that one as it is, as -1 does for chown.
int SimulatedFileSystem::SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    if (const int refused = Refusal(true)) return refused;
    const DiskFile& now = files_.at(handle->inode);
    DataChange change;
    change.kind = DataChange::Kind::kOwner;
    change.inode = handle->inode;
    // The present value is written into the change where none was given, since applying the change
    // sets both ids.
    change.owner = owner < 0 ? now.owner : static_cast<std::uint32_t>(owner);
    change.group = group < 0 ? now.group : static_cast<std::uint32_t>(group);
    ChangeData(std::move(change));
    return 0;
}

namespace {

// Cuts start to end out of the given ranges, where each end is the first byte no longer locked. A
// range with the hole in its middle leaves two pieces: 0 to 100 without 40 to 60 gives 0 to 40 and
// 60 to 100, both of the same kind.
template <typename Range>
std::vector<Range> WithoutRange(const std::vector<Range>& locks, std::uint64_t start, std::uint64_t end) {
    std::vector<Range> kept;
    for (const Range& lock : locks) {
        if (lock.end <= start || end <= lock.start) {
            kept.push_back(lock);
            continue;
        }
        if (lock.start < start) kept.push_back(Range{lock.start, start, lock.kind});
        if (lock.end > end) kept.push_back(Range{end, lock.end, lock.kind});
    }
    return kept;
}

}  // namespace

// Locks belong to the handle, so two handles of one file can block each other even within one
// program. A conflict is found before anything is altered, so a refused lock leaves the handle's
// earlier ranges as they were.
int SimulatedFileSystem::Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) {
    Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    // Unlocking is let through on a failed disk too.
    if (kind != LockKind::kUnlock) {
        if (const int refused = Refusal(false)) return refused;
    }
    // Length 0 locks to any length, as fcntl does.
    const std::uint64_t end = length == 0 || start > kToEnd - length ? kToEnd : start + length;
    if (kind != LockKind::kUnlock) {
        if (kind == LockKind::kExclusive && handle->access == OpenAccess::kReadOnly) return EBADF;
        for (const auto& [other, held] : handles_) {
            if (other == file || held.inode != handle->inode) continue;
            for (const LockRange& lock : held.locks) {
                // Ranges that only touch do not overlap: 0 to 10 and 10 to 20 can be held by two
                // handles.
                const bool overlaps = lock.start < end && start < lock.end;
                // Two shared locks go together; any other pair conflicts.
                const bool conflicts = kind == LockKind::kExclusive || lock.kind == LockKind::kExclusive;
                if (overlaps && conflicts) return EAGAIN;
            }
        }
    }
    // The handle's own locks do not block it. What it holds in the range is cut out first, so the
    // new lock replaces it, even when only a part changes from shared to exclusive.
    handle->locks = WithoutRange(handle->locks, start, end);
    if (kind != LockKind::kUnlock) handle->locks.push_back(LockRange{start, end, kind});
    return 0;
}

// Closing works whatever state the disk is in and flushes nothing: pending writes stay pending.
// The handle's locks go with it, and the contents too if the file has no name left.
int SimulatedFileSystem::Close(FileHandle file) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    // Copied first, as erase() destroys the handle it is read from.
    const std::uint64_t inode = handle->inode;
    handles_.erase(file);
    ReleaseIfUnused(inode);
    return 0;
}

// --- names ---

int SimulatedFileSystem::StatusOf(const std::string& path, bool followLinks, FileStatus& out) {
    out = FileStatus{};
    if (const int refused = Refusal(false)) return refused;
    const Resolved resolved = Resolve(path, followLinks);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    // Passes on the resolved key instead of the path as given, so that the device and the
    // directory mode are found when the path led through links.
    out = StatusOfEntry(*resolved.entry, Join(resolved.directory, resolved.name));
    return 0;
}

int SimulatedFileSystem::ReadLink(const std::string& path, std::string& out) {
    if (const int refused = Refusal(false)) return refused;
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    if (resolved.entry->kind != Entry::Kind::kSymlink) return EINVAL;
    out = resolved.entry->target;
    return 0;
}

int SimulatedFileSystem::List(const std::string& directory, std::vector<std::string>& out) {
    out.clear();
    if (const int refused = Refusal(false)) return refused;
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) return error;
    for (const auto& [name, entry] : names_.at(key)) out.push_back(name);
    return 0;
}

// Adds a second name for the same inode, on the same device only. A symbolic link as the source
// gets a second name itself.
int SimulatedFileSystem::Link(const std::string& from, const std::string& to) {
    if (const int refused = Refusal(true)) return refused;
    // link() does not follow a symbolic link given as its source.
    const Resolved source = Resolve(from, false);
    if (source.error != 0) return source.error;
    if (!source.entry) return ENOENT;
    if (source.entry->kind == Entry::Kind::kDirectory) return EPERM;
    const Resolved target = Resolve(to, false);
    if (target.error != 0) return target.error;
    if (target.entry) return EEXIST;
    if (!Writable(target.directory)) return EACCES;
    if (DeviceOf(source.directory) != DeviceOf(target.directory)) return EXDEV;
    if (const int full = RoomForName(false)) return full;
    // The source is handed over only as something the new name stands on: a crash must not keep
    // the link and lose the change that made its source. The source name does not change, so its
    // directory need not be flushed for the link to become durable.
    ChangeNames({EntryChange{target.directory, target.name, *source.entry}},
                EntryChange{source.directory, source.name, source.entry});
    return 0;
}

// Removing the old name and setting the new one form a single change, so a crash shows both or
// neither. The change becomes durable by itself only once the directories of both names are
// flushed.
int SimulatedFileSystem::Rename(const std::string& from, const std::string& to) {
    if (const int refused = Refusal(true)) return refused;
    const Resolved source = Resolve(from, false);
    if (source.error != 0) return source.error;
    if (!source.entry) return ENOENT;
    if (source.entry->kind == Entry::Kind::kDirectory) return EPERM;  // not simulated
    const Resolved target = Resolve(to, false);
    if (target.error != 0) return target.error;
    if (target.entry) {
        if (target.entry->kind == Entry::Kind::kDirectory) return EISDIR;
        // Two names of one file: rename() does nothing.
        if (*target.entry == *source.entry) return 0;
    }
    if (!Writable(source.directory) || !Writable(target.directory)) return EACCES;
    if (DeviceOf(source.directory) != DeviceOf(target.directory)) return EXDEV;
    // A new name needs room; under copy-on-write a replaced one does too.
    if (!target.entry || spaceRules_.copyOnWrite) {
        if (const int full = RoomForName(false)) return full;
    }
    const std::optional<Entry> replaced = target.entry;
    ChangeNames({EntryChange{source.directory, source.name, std::nullopt},
                 EntryChange{target.directory, target.name, *source.entry}});
    // Done after the names have changed, because the link count is taken from them. A replaced
    // file stays alive through another name or an open handle.
    if (replaced && replaced->kind == Entry::Kind::kFile) ReleaseIfUnused(replaced->inode);
    return 0;
}

// Both names change in one step, so no crash state has just one of them switched. Each file still
// has a name afterwards, so there is nothing to release.
int SimulatedFileSystem::Exchange(const std::string& first, const std::string& second) {
    if (const int refused = Refusal(true)) return refused;
    if (!exchangeSupported_) return EINVAL;
    const Resolved one = Resolve(first, false);
    if (one.error != 0) return one.error;
    const Resolved other = Resolve(second, false);
    if (other.error != 0) return other.error;
    if (!one.entry || !other.entry) return ENOENT;
    if (one.entry->kind == Entry::Kind::kDirectory || other.entry->kind == Entry::Kind::kDirectory)
        return EPERM;  // not simulated
    if (!Writable(one.directory) || !Writable(other.directory)) return EACCES;
    if (DeviceOf(one.directory) != DeviceOf(other.directory)) return EXDEV;
    if (*one.entry == *other.entry) return 0;
    if (spaceRules_.copyOnWrite) {
        if (const int full = RoomForName(false)) return full;
    }
    ChangeNames({EntryChange{one.directory, one.name, *other.entry},
                 EntryChange{other.directory, other.name, *one.entry}});
    return 0;
}

// Resolves a made-up name inside the directory, so that a bad path gives the error that making a
// file there would give. Nothing is created, and the name need not be free.
int SimulatedFileSystem::NamesChangeableIn(const std::string& directory) {
    if (const int refused = Refusal(true)) return refused;
    const Resolved resolved = Resolve(directory + "/.probe", false);
    if (resolved.error != 0) return resolved.error;
    return Writable(resolved.directory) ? 0 : EACCES;
}

// Removes the name itself, a link and not its target. The contents last while another name or an
// open handle leads to them.
int SimulatedFileSystem::Erase(const std::string& path) {
    if (const int refused = Refusal(true)) return refused;
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    if (resolved.entry->kind == Entry::Kind::kDirectory) return EISDIR;
    if (!Writable(resolved.directory)) return EACCES;
    const Entry erased = *resolved.entry;
    ChangeNames({EntryChange{resolved.directory, resolved.name, std::nullopt}});
    if (erased.kind == Entry::Kind::kFile) ReleaseIfUnused(erased.inode);
    return 0;
}

// Touches only names, not the data of the files. A change waits for each directory it altered:
// after a rename from a to b, flushing a leaves it waiting for b, and flushing b makes it durable.
int SimulatedFileSystem::FlushDirectory(const std::string& directory) {
    if (const int refused = Refusal(true)) return refused;
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) return error;
    std::vector<bool> chosen(pendingNames_.size(), false);
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        pendingNames_[i].unflushedDirectories.erase(key);
        chosen[i] = pendingNames_[i].unflushedDirectories.empty();
    }
    // Takes along the earlier changes that the chosen ones stand on, even where a directory of
    // theirs is still unflushed.
    MakeNamesDurable(std::move(chosen));
    return 0;
}


// --- pending changes ---

void SimulatedFileSystem::ChangeNames(std::vector<EntryChange> entries, const std::optional<EntryChange>& source) {
    // Alters the present names at once and queues the change as one unit, with its ties to earlier
    // pending changes worked out first.
    NameChange change;
    change.sequence = nextSequence_++;
    const auto touches = [](const NameChange& earlier, const EntryChange& name) {
        return std::any_of(earlier.entries.begin(), earlier.entries.end(), [&](const EntryChange& e) {
            return e.directory == name.directory && e.name == name.name;
        });
    };
    for (const NameChange& earlier : pendingNames_) {
        // A change stands on each pending one that touched a name of its own, or the source of a
        // link. If "t" is created and then renamed to "f", the rename touches "t" and so stands on
        // the creation: no crash state keeps the rename alone.
        bool standsOn = source && touches(earlier, *source);
        for (const EntryChange& entry : entries) standsOn = standsOn || touches(earlier, entry);
        if (standsOn) change.standsOn.insert(earlier.sequence);
    }
    for (const EntryChange& entry : entries) {
        // Only directories whose entries change are listed; `source` is left out.
        change.unflushedDirectories.insert(entry.directory);
        if (entry.entry) {
            names_[entry.directory][entry.name] = *entry.entry;
        } else {
            names_[entry.directory].erase(entry.name);
        }
    }
    change.entries = std::move(entries);
    pendingNames_.push_back(std::move(change));
}

// Works on the names it is given, so that one routine serves the durable names and the trial
// copies made for crash states.
void SimulatedFileSystem::Apply(Names& names, const NameChange& change) {
    for (const EntryChange& entry : change.entries) {
        if (entry.entry) {
            names[entry.directory][entry.name] = *entry.entry;
        } else {
            names[entry.directory].erase(entry.name);
        }
    }
}

// Replays one change on a copy of a file. Fates other than kLost differ only for writes; a cut, a
// mode or an owner either happened or did not.
void SimulatedFileSystem::Apply(DiskFile& file, const DataChange& change, Fate fate) {
    if (fate == Fate::kLost) return;
    switch (change.kind) {
    case DataChange::Kind::kWrite: {
        const std::uint64_t end = change.offset + change.bytes.size();
        // Growing fills with zeros, also in a gap between the old end and the start of the write.
        if (file.bytes.size() < end) file.bytes.resize(end);
        // Left as zeros: the size reached the disk, the data did not.
        if (fate == Fate::kKept) std::copy(change.bytes.begin(), change.bytes.end(), file.bytes.begin() + change.offset);
        break;
    }
    case DataChange::Kind::kTruncate:
        file.bytes.resize(change.size);
        break;
    // What is left of a lengthening write whose data a failed flush has lost: it can make the file
    // longer, but does not cut it.
    case DataChange::Kind::kExtend:
        if (file.bytes.size() < change.size) file.bytes.resize(change.size);
        break;
    case DataChange::Kind::kMode:
        file.mode = change.mode;
        break;
    case DataChange::Kind::kOwner:
        file.owner = change.owner;
        file.group = change.group;
        break;
    }
}

// The program sees the change at once; the queue holds what a crash could still undo. Data changes
// must come through here, or a flush would not carry them to the disk.
void SimulatedFileSystem::ChangeData(DataChange change) {
    change.sequence = nextSequence_++;
    Apply(files_.at(change.inode), change, Fate::kKept);
    if (change.kind == DataChange::Kind::kWrite && Unchanging(change)) return;
    pendingData_.push_back(std::move(change));
}

// A write of the bytes the disk holds there already, with no unflushed
// change of the file before it that touches them, leaves every crash state
// as it would be without it, kept or lost: it need not be counted.
bool SimulatedFileSystem::Unchanging(const DataChange& write) const {
    // Compares with the durable bytes, which must cover the whole range of the write; the present
    // contents say nothing about what a crash would leave.
    const std::uint64_t end = write.offset + write.bytes.size();
    const Bytes& durable = durableFiles_.at(write.inode).bytes;
    if (durable.size() < end || !std::equal(write.bytes.begin(), write.bytes.end(), durable.begin() + write.offset))
        return false;
    // Earlier pending changes in the range rule the shortcut out. If the disk holds 100 bytes and
    // a cut to 0 is pending, writing the same 100 bytes again must be queued: a flush would
    // otherwise apply the cut alone and leave the durable file empty.
    return std::none_of(pendingData_.begin(), pendingData_.end(), [&](const DataChange& earlier) {
        if (earlier.inode != write.inode) return false;
        switch (earlier.kind) {
        case DataChange::Kind::kWrite:
            return earlier.offset < end && write.offset < earlier.offset + earlier.bytes.size();
        case DataChange::Kind::kTruncate:
            return earlier.size < end;
        default:
            return false;
        }
    });
}

// What reaches the disk is the pending changes, not the file as read: a
// write lost for good by a failed flush is no longer among them.
void SimulatedFileSystem::MakeDataDurable(std::uint64_t inode) {
    // Applied in the order they were made, so that a cut followed by a write ends as the program
    // saw it. Changes of other files stay pending.
    DiskFile& durable = durableFiles_.at(inode);
    for (const DataChange& change : pendingData_) {
        if (change.inode == inode) Apply(durable, change, Fate::kKept);
    }
    std::erase_if(pendingData_, [&](const DataChange& change) { return change.inode == inode; });
}

// Drops the data of pending writes but keeps the length they gave the file. Cuts, modes and owners
// stay pending. After 5000 bytes written to an empty file and a failed flush, extensions to 4096
// and to 5000 remain, so the next successful flush leaves 5000 zeros on the disk.
void SimulatedFileSystem::LoseUnflushedWrites(std::uint64_t inode) {
    for (DataChange& change : pendingData_) {
        if (change.inode != inode || change.kind != DataChange::Kind::kWrite) continue;
        if (change.lengthened) {
            change.kind = DataChange::Kind::kExtend;
            // Has to be worked out before the bytes are cleared below, since it needs their count.
            change.size = change.offset + change.bytes.size();
        }
        change.bytes.clear();
    }
    std::erase_if(pendingData_, [&](const DataChange& change) {
        return change.inode == inode && change.kind == DataChange::Kind::kWrite;
    });
}

void SimulatedFileSystem::MakeNamesDurable(std::vector<bool> chosen) {
    const auto standsOn = StandsOnIndices();
    // What a chosen change stands on is earlier, so one pass backwards
    // reaches all of it.
    for (std::size_t i = pendingNames_.size(); i-- > 0;) {
        if (!chosen[i]) continue;
        for (const std::size_t earlier : standsOn[i]) chosen[earlier] = true;
    }
    // The chosen changes are applied in the order they were made, so that the later of two changes
    // to one name wins. The rest keep their order for the next flush.
    std::vector<NameChange> still;
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        if (chosen[i]) {
            Apply(durableNames_, pendingNames_[i]);
        } else {
            still.push_back(std::move(pendingNames_[i]));
        }
    }
    pendingNames_ = std::move(still);
    // An erasure that has just become durable may have removed the last name a file could come
    // back under.
    ForgetUnreachable();
}

// Drops the flushed and unflushed data of files no state can name any more
// (erased for good and closed), so they cost nothing in CrashStates.
void SimulatedFileSystem::ForgetUnreachable() {
    // A file is still needed if it is in files_ (named or open), if a durable name leads to it, or
    // if a pending change would give it a name.
    std::set<std::uint64_t> reachable;
    for (const auto& [inode, file] : files_) reachable.insert(inode);
    for (const auto& [directory, held] : durableNames_) {
        for (const auto& [name, entry] : held) reachable.insert(entry.inode);
    }
    for (const NameChange& change : pendingNames_) {
        for (const EntryChange& entry : change.entries) {
            if (entry.entry) reachable.insert(entry.entry->inode);
        }
    }
    std::erase_if(pendingData_, [&](const DataChange& change) { return reachable.count(change.inode) == 0; });
    std::erase_if(durableFiles_, [&](const auto& file) { return reachable.count(file.first) == 0; });
}

// Turns the sequence numbers that changes stand on into places in pendingNames_. The places shift
// whenever changes become durable, so the result holds only until then.
std::vector<std::vector<std::size_t>> SimulatedFileSystem::StandsOnIndices() const {
    std::map<std::uint64_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) indexOf[pendingNames_[i].sequence] = i;
    std::vector<std::vector<std::size_t>> standsOn(pendingNames_.size());
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        for (const std::uint64_t sequence : pendingNames_[i].standsOn) {
            // A number not found belongs to a change that is durable already, so there is nothing
            // left to wait for.
            const auto found = indexOf.find(sequence);
            if (found != indexOf.end()) standsOn[i].push_back(found->second);
        }
    }
    return standsOn;
}

// --- test set-up ---

void SimulatedFileSystem::WriteFile(const std::string& path, const Bytes& bytes, Durability durability,
                                    std::uint32_t mode) {
    // A volatile file goes through Create and WriteAt as a program's would: it is pending and
    // subject to permissions, room and a stopped disk. A durable one is put into both views
    // directly and passes none of those checks.
    if (durability == Durability::kVolatile) {
        FileHandle file = kNoFile;
        int error = Create(path, mode, false, file);
        if (error != 0) Failed("cannot create", path, error);
        std::size_t done = 0;
        error = WriteAt(file, bytes.data(), bytes.size(), 0, done);
        // Closed before the error is looked at, so that a throw leaves no handle open.
        Close(file);
        if (error != 0) Failed("cannot write", path, error);
        return;
    }
    const Resolved resolved = Resolve(path, true);
    if (resolved.error != 0) Failed("no directory for", path, resolved.error);
    if (resolved.entry) {
        if (resolved.entry->kind != Entry::Kind::kFile) Misuse("not a file", path);
        const std::uint64_t inode = resolved.entry->inode;
        files_.at(inode).bytes = bytes;
        // The whole file becomes durable, mode and owner too, and its pending changes are dropped,
        // as they would otherwise be replayed over the new bytes. If its name is still pending, it
        // stays so.
        durableFiles_.at(inode) = files_.at(inode);
        std::erase_if(pendingData_, [&](const DataChange& change) { return change.inode == inode; });
        return;
    }
    // The new name goes straight into the durable view, where older pending changes would later be
    // applied on top. A pending erasure of the same name, for one, would remove the new file at
    // the next directory flush.
    for (const NameChange& change : pendingNames_) {
        for (const EntryChange& entry : change.entries) {
            if (entry.directory == resolved.directory && entry.name == resolved.name) {
                Misuse("the name has unflushed changes", path);
            }
        }
    }
    DiskFile contents;
    contents.bytes = bytes;
    contents.mode = mode & kPermissionBits;
    const Entry entry{Entry::Kind::kFile, NewFile(contents, DeviceOf(resolved.directory)), {}};
    names_[resolved.directory][resolved.name] = entry;
    durableNames_[resolved.directory][resolved.name] = entry;
}

// Gives the contents as programs see them now, unflushed writes included, whatever the file's mode
// and even when the disk has stopped.
Bytes SimulatedFileSystem::ReadFile(const std::string& path) const {
    const Resolved resolved = Resolve(path, true);
    if (resolved.error != 0) Failed("cannot read", path, resolved.error);
    if (!resolved.entry) Misuse("no such file", path);
    if (resolved.entry->kind != Entry::Kind::kFile) Misuse("not a file", path);
    return files_.at(resolved.entry->inode).bytes;
}

// The last link is not followed, so a link that leads nowhere exists too.
bool SimulatedFileSystem::Exists(const std::string& path) const {
    const Resolved resolved = Resolve(path, false);
    return resolved.error == 0 && resolved.entry.has_value();
}

// As List, but it also works on a stopped disk and throws when the directory cannot be found.
std::vector<std::string> SimulatedFileSystem::NamesIn(const std::string& directory) const {
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) Failed("cannot list", directory, error);
    std::vector<std::string> names;
    for (const auto& [name, entry] : names_.at(key)) names.push_back(name);
    return names;
}

// Makes the missing directories along the path, each with `mode`; those already there keep theirs.
// They are durable at once.
void SimulatedFileSystem::MakeDirectory(const std::string& path, std::uint32_t mode) {
    std::string directory = kRoot;
    for (const auto& part : Components(path)) {
        // The key is put together from the components without resolving them, so neither these nor
        // links may be on the way.
        if (part == "." || part == "..") Misuse("a plain path is needed", path);
        const auto& held = names_.at(directory);
        const auto found = held.find(part);
        const std::string inside = Join(directory, part);
        if (found == held.end()) {
            const Entry entry{Entry::Kind::kDirectory, nextInode_++, {}};
            names_[directory][part] = entry;
            durableNames_[directory][part] = entry;
            // An entry of kind kDirectory needs a listing of its own in both views, since Resolve
            // and StateOf look it up with at().
            names_[inside];
            durableNames_[inside];
            directoryModes_[inside] = mode & kPermissionBits;
        } else if (found->second.kind != Entry::Kind::kDirectory) {
            Misuse("a name on the way is no directory", path);
        }
        directory = inside;
    }
}

// Takes effect in both views at once: directory modes are held once and not queued, so no crash
// state shows the old one.
void SimulatedFileSystem::SetDirectoryMode(const std::string& path, std::uint32_t mode) {
    int error = 0;
    const std::string key = DirectoryKey(path, error);
    if (error != 0) Failed("no directory", path, error);
    directoryModes_[key] = mode & kPermissionBits;
}

// The target is stored as given and need not exist. The link is durable at once.
void SimulatedFileSystem::MakeSymlink(const std::string& target, const std::string& path) {
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) Failed("no directory for", path, resolved.error);
    if (resolved.entry) Misuse("the name is taken", path);
    const Entry entry{Entry::Kind::kSymlink, nextInode_++, target};
    names_[resolved.directory][resolved.name] = entry;
    durableNames_[resolved.directory][resolved.name] = entry;
}

// Kept by the link's inode, so it follows the link through a rename.
void SimulatedFileSystem::SetLinkOwner(const std::string& path, std::uint32_t owner) {
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0 || !resolved.entry || resolved.entry->kind != Entry::Kind::kSymlink)
        Misuse("no symbolic link", path);
    linkOwners_[resolved.entry->inode] = owner;
}

// A file's device is settled when it is made, so files already inside would keep the old number;
// hence only an empty directory will do. A second call for the same directory changes nothing, and
// its number stays.
void SimulatedFileSystem::MakeMountPoint(const std::string& path) {
    int error = 0;
    const std::string key = DirectoryKey(path, error);
    if (error != 0) Failed("no directory", path, error);
    if (key == kRoot) Misuse("the root is mounted already", path);
    if (!names_.at(key).empty()) Misuse("a mount point must be empty", path);
    if (std::find(mountPoints_.begin(), mountPoints_.end(), key) == mountPoints_.end()) mountPoints_.push_back(key);
}

// No value means no limit.
void SimulatedFileSystem::SetCapacity(std::optional<std::uint64_t> bytes) { capacity_ = bytes; }

// Sets the capacity from what is in use at this moment; later writes use the room up, and erased
// files give theirs back.
void SimulatedFileSystem::SetFreeSpace(std::uint64_t bytes) { capacity_ = UsedSpace() + bytes; }

// --- what the disk holds ---

DiskState SimulatedFileSystem::StateOf(const Names& names,
                                       const std::function<DiskFile(std::uint64_t)>& contentsOf) const {
    // Walks the tree from the root, with a stack of directories still to visit. The contents come
    // through contentsOf, so the same walk serves the durable view, the present one and any crash
    // state. Directory modes are the present ones in each case.
    DiskState state;
    std::map<std::uint64_t, std::vector<std::string>> pathsOf;
    std::vector<std::string> directories{kRoot};
    while (!directories.empty()) {
        const std::string directory = directories.back();
        directories.pop_back();
        for (const auto& [name, entry] : names.at(directory)) {
            const std::string path = Join(directory, name);
            switch (entry.kind) {
            case Entry::Kind::kDirectory:
                state.directories[path] = DirectoryMode(path);
                directories.push_back(path);
                break;
            case Entry::Kind::kFile:
                state.files[path] = contentsOf(entry.inode);
                pathsOf[entry.inode].push_back(path);
                break;
            case Entry::Kind::kSymlink:
                state.symlinks[path] = entry.target;
                break;
            }
        }
    }
    for (auto& [inode, paths] : pathsOf) {
        // A file with one name is no group. Only the paths are recorded, not the inode, whose
        // number means nothing after a restart.
        if (paths.size() < 2) continue;
        std::sort(paths.begin(), paths.end());
        state.hardLinks.push_back(paths);
    }
    // Sorted by path, so that equal disks compare equal whatever their inode numbers; CrashStates
    // relies on this to drop duplicates.
    std::sort(state.hardLinks.begin(), state.hardLinks.end());
    return state;
}

// The disk if every pending change were lost.
DiskState SimulatedFileSystem::DurableState() const {
    return StateOf(durableNames_, [&](std::uint64_t inode) { return durableFiles_.at(inode); });
}

// The disk with every pending change kept.
DiskState SimulatedFileSystem::CurrentState() const {
    return StateOf(names_, [&](std::uint64_t inode) { return files_.at(inode); });
}

// Starts from the durable view and applies what the selection keeps. selection.names runs parallel
// to pendingNames_, data and sizes to pendingData_, so a selection is valid only until the queues
// change.
DiskState SimulatedFileSystem::StateAfter(const Selection& selection) const {
    Names names = durableNames_;
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        if (selection.names[i]) Apply(names, pendingNames_[i]);
    }
    std::map<std::uint64_t, std::vector<std::size_t>> changesOf;
    for (std::size_t i = 0; i < pendingData_.size(); ++i) changesOf[pendingData_[i].inode].push_back(i);
    return StateOf(names, [&](std::uint64_t inode) {
        DiskFile file = durableFiles_.at(inode);
        const auto changes = changesOf.find(inode);
        if (changes == changesOf.end()) return file;
        // Only kWriteback fills in the sizes; the other models give each change a single fate that
        // covers data and size together.
        if (selection.sizes.empty()) {
            for (const std::size_t i : changes->second) Apply(file, pendingData_[i], selection.data[i]);
            return file;
        }
        // kWriteback: the blocks take the data kept, the inode the sizes
        // (and mode, owner) kept; the file is the blocks cut to the size.
        Bytes blocks = file.bytes;
        // The size is tracked apart from the blocks. For 5000 bytes written to an empty file, data
        // kept without the size ends as an empty file, and the size kept without the data as 5000
        // zeros.
        std::uint64_t size = blocks.size();
        for (const std::size_t i : changes->second) {
            const DataChange& change = pendingData_[i];
            const bool sized = selection.sizes[i];
            switch (change.kind) {
            case DataChange::Kind::kWrite: {
                const std::uint64_t end = change.offset + change.bytes.size();
                if (selection.data[i] == Fate::kKept) {
                    if (blocks.size() < end) blocks.resize(end);
                    std::copy(change.bytes.begin(), change.bytes.end(), blocks.begin() + change.offset);
                }
                // A write inside the old file carries no new size, so only a lengthening one can
                // move the end.
                if (sized && change.lengthened) size = std::max(size, end);
                break;
            }
            case DataChange::Kind::kTruncate:
                if (sized) {
                    size = change.size;
                    if (blocks.size() > size) blocks.resize(size);  // its blocks are freed
                }
                break;
            case DataChange::Kind::kExtend:
                if (sized) size = std::max(size, change.size);
                break;
            case DataChange::Kind::kMode:
            case DataChange::Kind::kOwner:
                if (sized) Apply(file, change, Fate::kKept);
                break;
            }
        }
        // Cuts off blocks that no kept size covers, or fills up with zeros where the size landed
        // without the data.
        blocks.resize(size);
        file.bytes = std::move(blocks);
        return file;
    });
}

// True for what the inode would record: a new length, mode or owner. A lengthening write therefore
// counts twice under kWriteback, once as a page and once as metadata.
bool SimulatedFileSystem::HasMetadata(const DataChange& change) {
    return change.kind != DataChange::Kind::kWrite || change.lengthened;
}

namespace {

// a * b, saturating.
std::size_t Times(std::size_t a, std::size_t b) {
    // Stops at the largest value, so that a huge number of combinations still compares as above
    // the limit instead of wrapping to a small one.
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) return std::numeric_limits<std::size_t>::max();
    return a * b;
}

}  // namespace

// --- steps: the unit of the crash models ---
//
// A step is one write (each of its pages a change of its own) or one other
// data change. Its pages inside the file as it was may each be kept or
// lost; those it added to the file land as a prefix (the size never covers
// a page that did not reach the disk), and under kReordering the rest of
// them may also be left as zeros (the size landed, the data did not).

std::vector<std::vector<SimulatedFileSystem::Step>> SimulatedFileSystem::StepsByFile() const {
    // Gives one list per file, the files in the order of their first pending change and the steps
    // in the order they were made. The pieces are indices into pendingData_.
    std::vector<std::vector<Step>> byFile;
    std::map<std::uint64_t, std::size_t> fileOf;
    for (std::size_t i = 0; i < pendingData_.size(); ++i) {
        const DataChange& change = pendingData_[i];
        const auto [found, added] = fileOf.try_emplace(change.inode, byFile.size());
        if (added) byFile.emplace_back();
        std::vector<Step>& steps = byFile[found->second];
        // A step receives its first piece as soon as it is added, so back() on its pieces is valid
        // here. Pages that ChangeData left out do not split a write, as the rest still share its
        // number.
        const bool samePage = change.kind == DataChange::Kind::kWrite && !steps.empty() &&
                              pendingData_[steps.back().pieces.back()].kind == DataChange::Kind::kWrite &&
                              pendingData_[steps.back().pieces.back()].write == change.write;
        if (!samePage) steps.emplace_back();
        steps.back().pieces.push_back(i);
        (change.kind == DataChange::Kind::kWrite && change.lengthened ? steps.back().beyond : steps.back().inside)
            .push_back(i);
    }
    return byFile;
}

namespace {

// 2 to the `power`, saturating.
std::size_t PowerOfTwo(std::size_t power) {
    // Shifting by the width of the type or more is undefined, so such powers become the largest
    // value.
    return power >= std::numeric_limits<std::size_t>::digits ? std::numeric_limits<std::size_t>::max()
                                                             : std::size_t{1} << power;
}

}  // namespace

// Each inside page doubles the count. The pages beyond give a prefix of 0 to all of them, and
// under kReordering as many again with a zeroed tail. With 2 inside and 3 beyond that makes 4 * 4
// = 16 fates under kOrdered and 4 * 7 = 28 under kReordering.
std::size_t SimulatedFileSystem::FatesOf(const Step& step, CrashModel model) {
    const std::size_t beyond = step.beyond.size();
    return Times(PowerOfTwo(step.inside.size()), model == CrashModel::kOrdered ? beyond + 1 : 2 * beyond + 1);
}

// The number under which SetFates keeps the whole step. With 2 pages inside and 3 beyond it is 3 +
// 4 * 3 = 15, which decodes to mask 3 and a prefix of 3.
std::size_t SimulatedFileSystem::AllKept(const Step& step) {
    // The inside pages all kept, and all of the prefix.
    const std::size_t insideFates = PowerOfTwo(step.inside.size());
    return insideFates - 1 + insideFates * step.beyond.size();
}

void SimulatedFileSystem::SetFates(const Step& step, CrashModel model, std::size_t which, std::vector<Fate>& data) {
    (void)model;
    // `which` holds two digits: the remainder is a bit mask for the inside pages, the quotient the
    // case for the pages beyond. It must be below FatesOf for the model.
    const std::size_t insideFates = PowerOfTwo(step.inside.size());
    std::size_t mask = which % insideFates;
    for (const std::size_t i : step.inside) {
        data[i] = (mask & 1) != 0 ? Fate::kKept : Fate::kLost;
        mask >>= 1;
    }
    const std::size_t beyond = step.beyond.size();
    std::size_t rest = which / insideFates;
    // 0..beyond: so many pages kept, the others lost; beyond+1..2*beyond
    // (kReordering only): rest-beyond-1 pages kept, the others zeros.
    const Fate after = rest > beyond ? Fate::kZeroed : Fate::kLost;
    // With 2 pages inside and 3 beyond, 22 gives mask 2 (first page lost, second kept) and rest 5.
    // That is above 3, so it becomes 1: one page beyond is kept and two are zeros. All kept with
    // no zeros has its number among the lower cases already, so it does not come up twice.
    if (rest > beyond) rest -= beyond + 1;
    for (std::size_t j = 0; j < beyond; ++j) data[step.beyond[j]] = j < rest ? Fate::kKept : after;
}

// Zeros are possible only for pages that made the file longer; the other pieces of the step are
// kept instead.
void SimulatedFileSystem::SetAll(const Step& step, Fate fate, std::vector<Fate>& data) const {
    for (const std::size_t i : step.pieces) {
        const DataChange& change = pendingData_[i];
        const bool zeroable = change.kind == DataChange::Kind::kWrite && change.lengthened;
        data[i] = fate == Fate::kZeroed && !zeroable ? Fate::kKept : fate;
    }
}

// --- crash states ---
//
// Every combination is tried, and the count stays small, because a state
// is made only of the changes pending at that moment (the protocols flush
// often, so there are few), each file's pages of one write are counted as
// a prefix where they made it longer, and a page that writes what the disk
// holds already is no change at all (see Unchanging). Equal states made by
// different combinations are listed once.

bool SimulatedFileSystem::EveryCombination(CrashModel model, std::size_t limit, const Visit& visit) const {
    // False means there are more combinations than the limit, and it comes before the first visit,
    // so Cover can start afresh. True means each combination was visited or the visitor asked to
    // stop by returning false.
    const std::size_t nameCount = pendingNames_.size();
    const std::size_t dataCount = pendingData_.size();
    const auto byFile = StepsByFile();

    if (model == CrashModel::kWriteback) {
        // For each file a prefix of its pages and, apart, a prefix of its
        // metadata changes; the names a prefix, as under kOrdered.
        std::vector<std::vector<std::size_t>> pages(byFile.size()), metadata(byFile.size());
        // Names are kept as a prefix in the order they were made, from none to all.
        std::size_t count = nameCount + 1;
        for (std::size_t f = 0; f < byFile.size(); ++f) {
            for (const Step& step : byFile[f]) {
                for (const std::size_t i : step.pieces) {
                    // A lengthening write goes into both lists, so that its data and its size can
                    // survive separately.
                    if (pendingData_[i].kind == DataChange::Kind::kWrite) pages[f].push_back(i);
                    if (HasMetadata(pendingData_[i])) metadata[f].push_back(i);
                }
            }
            // One file with two lengthening pages and no pending names gives 1 * (3 * 3) = 9
            // combinations.
            count = Times(count, Times(pages[f].size() + 1, metadata[f].size() + 1));
        }
        if (count > limit) return false;
        for (std::size_t kept = 0; kept <= nameCount; ++kept) {
            // Two prefix lengths per file, counted like an odometer.
            std::vector<std::size_t> pick(2 * byFile.size(), 0);
            // pick[2 * f] is the number of pages kept of file f, pick[2 * f + 1] the number of its
            // metadata changes.
            for (;;) {
                Selection selection{std::vector<bool>(nameCount, false), std::vector<Fate>(dataCount, Fate::kLost),
                                    std::vector<bool>(dataCount, false)};
                for (std::size_t i = 0; i < kept; ++i) selection.names[i] = true;
                for (std::size_t f = 0; f < byFile.size(); ++f) {
                    for (std::size_t j = 0; j < pick[2 * f]; ++j) selection.data[pages[f][j]] = Fate::kKept;
                    for (std::size_t j = 0; j < pick[2 * f + 1]; ++j) selection.sizes[metadata[f][j]] = true;
                }
                if (!visit(selection)) return true;
                // To count on, digits at their highest value go back to 0 and the next one is
                // raised; when all have gone back, each combination has come up. Without pending
                // data there are no digits, and each name prefix is visited once.
                std::size_t k = 0;
                const auto most = [&](std::size_t at) { return (at % 2 == 0 ? pages : metadata)[at / 2].size(); };
                while (k < pick.size() && pick[k] == most(k)) pick[k++] = 0;
                if (k == pick.size()) break;
                ++pick[k];
            }
        }
        return true;
    }

    if (model == CrashModel::kOrdered) {
        // For each file: every step before one kept whole, that one in any
        // of its fates but whole, every later one lost; or all kept.
        std::vector<std::size_t> fileFates;
        std::size_t count = nameCount + 1;
        for (const auto& steps : byFile) {
            std::size_t fates = 1;
            // The last fate of each step, kept whole, is the start of the next step's cases, so it
            // is left out and the file's final state added once. Two steps with 2 fates each give
            // 1 + 1 + 1 = 3: neither, the first, both.
            for (const Step& step : steps) fates += FatesOf(step, model) - 1;
            fileFates.push_back(fates);
            count = Times(count, fates);
        }
        if (count > limit) return false;
        // Finds the step that `which` falls into by taking off the partial fates of those before
        // it. With 1 and 3 partial fates, 2 becomes 1 in the second step: the first step is kept
        // whole, and the second takes its fate number 1.
        const auto setFile = [&](const std::vector<Step>& steps, std::size_t which, std::vector<Fate>& data) {
            std::size_t b = 0;
            for (; b < steps.size(); ++b) {
                const std::size_t partial = FatesOf(steps[b], model) - 1;
                if (which < partial) break;
                which -= partial;
            }
            for (std::size_t k = 0; k < steps.size(); ++k) {
                if (k < b) SetAll(steps[k], Fate::kKept, data);
                if (k > b) SetAll(steps[k], Fate::kLost, data);
            }
            // Past the last step: the whole file is kept, and there is no partial step to set.
            if (b == steps.size()) return;
            // The step's fates but its whole one, in order.
            SetFates(steps[b], model, which >= AllKept(steps[b]) ? which + 1 : which, data);
        };
        for (std::size_t kept = 0; kept <= nameCount; ++kept) {
            // One fate per file, counted like an odometer.
            std::vector<std::size_t> pick(byFile.size(), 0);
            // Each digit runs from 0 to fileFates[f] - 1 and carries over as in the kWriteback
            // loop.
            for (;;) {
                Selection selection{std::vector<bool>(nameCount, false), std::vector<Fate>(dataCount, Fate::kLost), {}};
                for (std::size_t i = 0; i < kept; ++i) selection.names[i] = true;
                for (std::size_t f = 0; f < byFile.size(); ++f) setFile(byFile[f], pick[f], selection.data);
                if (!visit(selection)) return true;
                std::size_t f = 0;
                while (f < byFile.size() && pick[f] + 1 == fileFates[f]) pick[f++] = 0;
                if (f == byFile.size()) break;
                ++pick[f];
            }
        }
        return true;
    }

    // kReordering: every fate of every step, with every set of name
    // changes that holds what each kept one stands on.
    std::vector<const Step*> steps;
    // The files no longer matter here: any step may have any fate whatever happened to the ones
    // before it.
    for (const auto& fileSteps : byFile)
        for (const Step& step : fileSteps) steps.push_back(&step);
    std::size_t dataCombinations = 1;
    for (const Step* step : steps) dataCombinations = Times(dataCombinations, FatesOf(*step, model));
    if (dataCombinations > limit) return false;
    // The number of name sets that may go with the data without passing the limit: with a limit of
    // 1000 and 28 data combinations, 35.
    const std::size_t nameLimit = limit / dataCombinations;
    // Each change kept alone with what it stands on is a set of its own, so
    // this many changes have too many sets (and the search below stays shallow).
    if (nameCount >= nameLimit) return false;
    const auto standsOn = StandsOnIndices();
    std::vector<std::vector<bool>> nameSets;
    std::vector<bool> chosen(nameCount, false);
    bool tooMany = false;
    // Decides the changes one after another, first without change i and then with it. What a
    // change stands on is earlier and so decided already. If the second of two stands on the
    // first, the sets are none, the first, and both.
    const std::function<void(std::size_t)> choose = [&](std::size_t i) {
        if (tooMany) return;
        if (i == nameCount) {
            // One set more than allowed has turned up; the flag ends the rest of the search.
            if (nameSets.size() == nameLimit) {
                tooMany = true;
                return;
            }
            nameSets.push_back(chosen);
            return;
        }
        chosen[i] = false;
        choose(i + 1);
        const bool allowed = std::all_of(standsOn[i].begin(), standsOn[i].end(),
                                         [&](std::size_t earlier) { return chosen[earlier]; });
        if (!allowed) return;
        chosen[i] = true;
        choose(i + 1);
        chosen[i] = false;
    };
    choose(0);
    if (tooMany) return false;
    for (const auto& names : nameSets) {
        std::vector<std::size_t> pick(steps.size(), 0);
        // Each valid set of names is combined with each choice of fates, one digit per step.
        for (;;) {
            Selection selection{names, std::vector<Fate>(dataCount, Fate::kLost), {}};
            for (std::size_t k = 0; k < steps.size(); ++k) SetFates(*steps[k], model, pick[k], selection.data);
            if (!visit(selection)) return true;
            std::size_t k = 0;
            while (k < steps.size() && pick[k] + 1 == FatesOf(*steps[k], model)) pick[k++] = 0;
            if (k == steps.size()) break;
            ++pick[k];
        }
    }
    return true;
}

void SimulatedFileSystem::Cover(CrashModel model, const Visit& visit) const {
    const std::size_t nameCount = pendingNames_.size();
    const std::size_t dataCount = pendingData_.size();
    // The two extremes are visited first, so that even a small limit includes them. The list is a
    // selection of telling states, used when there are too many for EveryCombination; it ends
    // early once the visitor returns false.
    const Selection none{std::vector<bool>(nameCount, false), std::vector<Fate>(dataCount, Fate::kLost), {}};
    const Selection all{std::vector<bool>(nameCount, true), std::vector<Fate>(dataCount, Fate::kKept), {}};
    if (model == CrashModel::kWriteback) {
        // Everything, and nothing, with each file's data or sizes alone lost.
        Selection allSized = all;
        // The sizes must be filled in even where none is kept: StateAfter takes an empty list to
        // mean one of the other models.
        allSized.sizes.assign(dataCount, true);
        Selection noneSized = none;
        noneSized.sizes.assign(dataCount, false);
        if (!visit(noneSized) || !visit(allSized)) return;
        std::map<std::uint64_t, std::vector<std::size_t>> changesOf;
        for (std::size_t i = 0; i < dataCount; ++i) changesOf[pendingData_[i].inode].push_back(i);
        for (const auto& [inode, changes] : changesOf) {
            // For one file at a time: noData leaves the new length without the new bytes, noSizes
            // the new bytes without the metadata. The rest of the disk is complete in both.
            Selection noData = allSized;
            Selection noSizes = allSized;
            for (const std::size_t i : changes) {
                noData.data[i] = Fate::kLost;
                noSizes.sizes[i] = false;
            }
            if (!visit(noData) || !visit(noSizes)) return;
        }
        return;
    }
    if (!visit(none) || !visit(all)) return;
    const auto byFile = StepsByFile();

    // Each cut in the order the changes were made, a step kept whole.
    std::vector<std::pair<std::uint64_t, std::size_t>> timeline;  // sequence, index (steps after names)
    std::vector<const Step*> steps;
    for (std::size_t i = 0; i < nameCount; ++i) timeline.emplace_back(pendingNames_[i].sequence, i);
    for (const auto& fileSteps : byFile) {
        for (const Step& step : fileSteps) {
            // A step stands in the timeline where its first page was made. Name and data changes
            // draw on the same counter, so their numbers can be compared. Indices from nameCount
            // on mean steps.
            timeline.emplace_back(pendingData_[step.pieces.front()].sequence, nameCount + steps.size());
            steps.push_back(&step);
        }
    }
    std::sort(timeline.begin(), timeline.end());
    Selection cut = none;
    // `cut` grows by one change each round. It stops before the last, because the full set is
    // `all`, visited above.
    for (std::size_t t = 0; t + 1 < timeline.size(); ++t) {
        const std::size_t index = timeline[t].second;
        if (index < nameCount) {
            cut.names[index] = true;
        } else {
            SetAll(*steps[index - nameCount], Fate::kKept, cut.data);
        }
        if (!visit(cut)) return;
    }

    if (model == CrashModel::kOrdered) {
        // Pairs each part of the name changes with all the data and with none, so that names get
        // ahead of the data and data ahead of the names: a rename on disk before the contents of
        // the file, for instance.
        for (std::size_t kept = 1; kept < nameCount; ++kept) {
            Selection withData = all;
            Selection withoutData = none;
            for (std::size_t i = kept; i < nameCount; ++i) withData.names[i] = false;
            for (std::size_t i = 0; i < kept; ++i) withoutData.names[i] = true;
            if (!visit(withData) || !visit(withoutData)) return;
        }
        for (const auto& fileSteps : byFile) {
            // One file is cut short after each number of its steps while everything else is kept.
            // Keeping all its steps would be `all` again.
            for (std::size_t kept = 0; kept < fileSteps.size(); ++kept) {
                Selection selection = all;
                for (std::size_t j = kept; j < fileSteps.size(); ++j) SetAll(fileSteps[j], Fate::kLost, selection.data);
                if (!visit(selection)) return;
            }
        }
        return;
    }

    const auto standsOn = StandsOnIndices();
    for (std::size_t i = 0; i < nameCount; ++i) {
        Selection lost = all;
        lost.names[i] = false;
        // Without change i, whatever stands on it has to go as well. Dependents come later, so one
        // pass forward also finds those that depend on it through others.
        for (std::size_t later = i + 1; later < nameCount; ++later) {
            for (const std::size_t earlier : standsOn[later]) {
                if (!lost.names[earlier]) lost.names[later] = false;
            }
        }
        Selection kept = none;
        kept.names[i] = true;
        // Keeping change i alone brings in what it stands on; going backwards from i also reaches
        // what those stand on.
        for (std::size_t earlier = i + 1; earlier-- > 0;) {
            if (!kept.names[earlier]) continue;
            for (const std::size_t below : standsOn[earlier]) kept.names[below] = true;
        }
        if (!visit(lost) || !visit(kept)) return;
    }
    for (const Step* step : steps) {
        // Each step is once the only one missing and once the only data kept, which shows up code
        // that relies on the order of two writes.
        Selection lost = all;
        SetAll(*step, Fate::kLost, lost.data);
        Selection kept = none;
        SetAll(*step, Fate::kKept, kept.data);
        if (!visit(lost) || !visit(kept)) return;
    }
    Selection allZeroed = all;
    for (const Step* step : steps) {
        // A step without pages beyond the old end cannot be zeroed, and SetAll would only give
        // `all` again.
        if (step->beyond.empty()) continue;
        Selection zeroed = all;
        SetAll(*step, Fate::kZeroed, zeroed.data);
        if (!visit(zeroed)) return;
        SetAll(*step, Fate::kZeroed, allZeroed.data);
    }
    // The lengthening pages of all the files zeroed together. It is the last visit, so the answer
    // no longer matters.
    visit(allZeroed);
}

std::vector<DiskState> SimulatedFileSystem::CrashStates(CrashModel model, std::size_t limit) const {
    std::vector<DiskState> states;
    // `keep` checks the limit only after it has added a state, so a limit of 0 has to be caught
    // here.
    if (limit == 0) return states;
    std::set<DiskState> seen;
    const Visit keep = [&](const Selection& selection) {
        DiskState state = StateAfter(selection);
        // Different selections can leave the same disk; only the first is listed. The limit
        // therefore counts distinct states here, but combinations in EveryCombination.
        if (seen.insert(state).second) states.push_back(std::move(state));
        return states.size() < limit;
    };
    if (!EveryCombination(model, limit, keep)) Cover(model, keep);
    return states;
}

// Goes through the combinations without building states. False means that CrashStates with the
// same model and limit returns a selection from Cover.
bool SimulatedFileSystem::CrashStatesComplete(CrashModel model, std::size_t limit) const {
    return limit > 0 && EveryCombination(model, limit, [](const Selection&) { return true; });
}

// The program ends but the machine runs on, so unflushed changes survive. After the restart they
// count as durable, and a power cut that follows cannot lose them. Open handles, locks, a set
// flush failure and a stopped disk are gone.
DiskState SimulatedFileSystem::Kill() {
    DiskState state = CurrentState();
    Restart(state);
    return state;
}

// Goes on from one crash state, with nothing pending. `which` wraps round, so a test can count
// upwards without knowing how many there are: with 5 states, 7 picks the one at index 2.
DiskState SimulatedFileSystem::PowerCut(CrashModel model, std::size_t which) {
    const std::vector<DiskState> states = CrashStates(model);
    DiskState state = states.at(which % states.size());
    Restart(state);
    return state;
}

}  // namespace af::testing
