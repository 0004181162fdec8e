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

constexpr std::uint64_t kToEnd = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kDevice = 1;
constexpr std::uint64_t kRootInode = 1;
constexpr std::uint32_t kDirectoryMode = 0755;
constexpr std::uint32_t kOwnerRead = 0400;
constexpr std::uint32_t kOwnerWrite = 0200;
constexpr std::uint32_t kPermissionBits = 07777;
// As Linux: more links than this on one path is a loop.
constexpr int kMaxLinkHops = 40;
const std::string kRoot = ".";

std::string Join(const std::string& directory, const std::string& name) {
    if (name.empty()) return directory;
    return directory == kRoot ? name : directory + "/" + name;
}

std::string ParentOf(const std::string& directory) {
    const auto slash = directory.find_last_of('/');
    return slash == std::string::npos ? kRoot : directory.substr(0, slash);
}

std::string LastNameOf(const std::string& directory) {
    const auto slash = directory.find_last_of('/');
    return slash == std::string::npos ? directory : directory.substr(slash + 1);
}

std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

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

void SimulatedFileSystem::Reset() {
    names_.clear();
    durableNames_.clear();
    directoryModes_.clear();
    files_.clear();
    durableFiles_.clear();
    pendingNames_.clear();
    pendingData_.clear();
    handles_.clear();
    names_[kRoot];
    durableNames_[kRoot];
    directoryModes_[kRoot] = kDirectoryMode;
}

void SimulatedFileSystem::Restart(const DiskState& state) {
    Reset();
    for (const auto& [path, mode] : state.directories) MakeDirectory(path, mode);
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
        if (names_.count(directory) == 0) Misuse("no directory for", path);
        std::uint64_t inode = 0;
        const auto group = groupOf.find(path);
        if (group != groupOf.end() && inodeOfGroup.count(group->second) != 0) {
            inode = inodeOfGroup[group->second];
        } else {
            inode = NewFile(contents);
            if (group != groupOf.end()) inodeOfGroup[group->second] = inode;
        }
        const Entry entry{Entry::Kind::kFile, inode, {}};
        names_[directory][name] = entry;
        durableNames_[directory][name] = entry;
    }
    for (const auto& [path, target] : state.symlinks) MakeSymlink(target, path);
}

// --- paths ---

SimulatedFileSystem::Resolved SimulatedFileSystem::Resolve(const std::string& path, bool followLast) const {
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
            directory = ParentOf(directory);
            continue;
        }
        const auto& held = names_.at(directory);
        const auto found = held.find(part);
        if (found == held.end()) {
            if (!last) {
                result.error = ENOENT;
                return result;
            }
            result.directory = directory;
            result.name = part;
            return result;
        }
        const Entry& entry = found->second;
        if (entry.kind == Entry::Kind::kSymlink && (!last || followLast)) {
            if (++hops > kMaxLinkHops) {
                result.error = ELOOP;
                return result;
            }
            if (entry.target.empty()) {
                result.error = ENOENT;
                return result;
            }
            if (entry.target.front() == '/') directory = kRoot;
            const auto target = Components(entry.target);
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
        result.directory = kRoot;
        result.entry = Entry{Entry::Kind::kDirectory, kRootInode, {}};
    } else {
        result.directory = ParentOf(directory);
        result.name = LastNameOf(directory);
        result.entry = names_.at(result.directory).at(result.name);
    }
    return result;
}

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

bool SimulatedFileSystem::Writable(const std::string& directory) const {
    return (DirectoryMode(directory) & kOwnerWrite) != 0;
}

// --- open files ---

SimulatedFileSystem::Handle* SimulatedFileSystem::HandleOf(FileHandle file) {
    const auto found = handles_.find(file);
    return found == handles_.end() ? nullptr : &found->second;
}

FileHandle SimulatedFileSystem::NewHandle(std::uint64_t inode, OpenAccess access) {
    const FileHandle file = nextHandle_++;
    handles_[file] = Handle{inode, access, {}};
    return file;
}

std::uint64_t SimulatedFileSystem::NewFile(const DiskFile& contents) {
    const std::uint64_t inode = nextInode_++;
    files_[inode] = contents;
    durableFiles_[inode] = contents;
    return inode;
}

std::uint32_t SimulatedFileSystem::LinksOf(std::uint64_t inode) const {
    std::uint32_t links = 0;
    for (const auto& [directory, held] : names_) {
        for (const auto& [name, entry] : held) {
            if (entry.kind == Entry::Kind::kFile && entry.inode == inode) ++links;
        }
    }
    return links;
}

void SimulatedFileSystem::ReleaseIfUnused(std::uint64_t inode) {
    if (LinksOf(inode) != 0) return;
    for (const auto& [file, handle] : handles_) {
        if (handle.inode == inode) return;
    }
    files_.erase(inode);
}

std::uint64_t SimulatedFileSystem::UsedSpace() const {
    std::uint64_t used = 0;
    for (const auto& [inode, file] : files_) used += file.bytes.size();
    return used;
}

int SimulatedFileSystem::Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) {
    out = kNoFile;
    const Resolved resolved = Resolve(path, followLinks);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    if (resolved.entry->kind == Entry::Kind::kSymlink) return ELOOP;
    if (resolved.entry->kind == Entry::Kind::kDirectory) return EISDIR;
    const std::uint64_t inode = resolved.entry->inode;
    const std::uint32_t needed = access == OpenAccess::kReadWrite ? kOwnerRead | kOwnerWrite : kOwnerRead;
    if ((files_.at(inode).mode & needed) != needed) return EACCES;
    out = NewHandle(inode, access);
    return 0;
}

int SimulatedFileSystem::Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) {
    out = kNoFile;
    // A link as the last component is never followed: O_NOFOLLOW's ELOOP.
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) return resolved.error;
    if (resolved.entry) {
        if (exclusive) return EEXIST;
        if (resolved.entry->kind == Entry::Kind::kSymlink) return ELOOP;
        if (resolved.entry->kind != Entry::Kind::kFile) return EISDIR;
        const std::uint64_t inode = resolved.entry->inode;
        if ((files_.at(inode).mode & kOwnerWrite) == 0) return EACCES;
        if (!files_.at(inode).bytes.empty()) {
            DataChange cut;
            cut.kind = DataChange::Kind::kTruncate;
            cut.inode = inode;
            cut.size = 0;
            ChangeData(std::move(cut));
        }
        out = NewHandle(inode, OpenAccess::kReadWrite);
        return 0;
    }
    if (!Writable(resolved.directory)) return EACCES;
    DiskFile contents;
    contents.mode = mode & kPermissionBits;
    const std::uint64_t inode = NewFile(contents);
    ChangeNames({EntryChange{resolved.directory, resolved.name, Entry{Entry::Kind::kFile, inode, {}}}});
    out = NewHandle(inode, OpenAccess::kReadWrite);
    return 0;
}

int SimulatedFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                                std::size_t& done) {
    done = 0;
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    const Bytes& bytes = files_.at(handle->inode).bytes;
    if (offset >= bytes.size() || size == 0) return 0;
    done = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, done);
    return 0;
}

int SimulatedFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                                 std::size_t& done) {
    done = 0;
    const Handle* handle = HandleOf(file);
    if (handle == nullptr || handle->access == OpenAccess::kReadOnly) return EBADF;
    if (size == 0) return 0;
    if (offset > kToEnd - size) return EFBIG;
    const std::uint64_t inode = handle->inode;
    const std::uint64_t oldSize = files_.at(inode).bytes.size();
    std::uint64_t fits = size;
    int error = 0;
    if (capacity_ && offset + size > oldSize) {
        const std::uint64_t used = UsedSpace();
        const std::uint64_t free = *capacity_ > used ? *capacity_ - used : 0;
        if (offset + size - oldSize > free) {
            error = ENOSPC;
            const std::uint64_t reachable = oldSize + free;
            fits = reachable > offset ? std::min<std::uint64_t>(size, reachable - offset) : 0;
        }
    }
    if (fits > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        DataChange write;
        write.kind = DataChange::Kind::kWrite;
        write.inode = inode;
        write.offset = offset;
        write.bytes.assign(bytes, bytes + fits);
        write.lengthened = offset + fits > oldSize;
        ChangeData(std::move(write));
    }
    done = static_cast<std::size_t>(fits);
    return error;
}

int SimulatedFileSystem::Flush(FileHandle file) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    MakeDataDurable(handle->inode);
    return 0;
}

int SimulatedFileSystem::Truncate(FileHandle file, std::uint64_t size) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    if (handle->access == OpenAccess::kReadOnly) return EINVAL;
    const std::uint64_t oldSize = files_.at(handle->inode).bytes.size();
    if (size == oldSize) return 0;
    if (capacity_ && size > oldSize) {
        const std::uint64_t used = UsedSpace();
        if (used > *capacity_ || size - oldSize > *capacity_ - used) return ENOSPC;
    }
    DataChange cut;
    cut.kind = DataChange::Kind::kTruncate;
    cut.inode = handle->inode;
    cut.size = size;
    ChangeData(std::move(cut));
    return 0;
}

FileStatus SimulatedFileSystem::StatusOfEntry(const Entry& entry, const std::string& path) const {
    FileStatus status;
    status.device = kDevice;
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

int SimulatedFileSystem::Status(FileHandle file, FileStatus& out) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    out = StatusOfEntry(Entry{Entry::Kind::kFile, handle->inode, {}}, {});
    return 0;
}

int SimulatedFileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    DataChange change;
    change.kind = DataChange::Kind::kMode;
    change.inode = handle->inode;
    change.mode = mode & kPermissionBits;
    ChangeData(std::move(change));
    return 0;
}

int SimulatedFileSystem::SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    const DiskFile& now = files_.at(handle->inode);
    DataChange change;
    change.kind = DataChange::Kind::kOwner;
    change.inode = handle->inode;
    change.owner = owner < 0 ? now.owner : static_cast<std::uint32_t>(owner);
    change.group = group < 0 ? now.group : static_cast<std::uint32_t>(group);
    ChangeData(std::move(change));
    return 0;
}

namespace {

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

int SimulatedFileSystem::Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) {
    Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    // Length 0 locks to any length, as fcntl does.
    const std::uint64_t end = length == 0 || start > kToEnd - length ? kToEnd : start + length;
    if (kind != LockKind::kUnlock) {
        if (kind == LockKind::kExclusive && handle->access == OpenAccess::kReadOnly) return EBADF;
        for (const auto& [other, held] : handles_) {
            if (other == file || held.inode != handle->inode) continue;
            for (const LockRange& lock : held.locks) {
                const bool overlaps = lock.start < end && start < lock.end;
                const bool conflicts = kind == LockKind::kExclusive || lock.kind == LockKind::kExclusive;
                if (overlaps && conflicts) return EAGAIN;
            }
        }
    }
    handle->locks = WithoutRange(handle->locks, start, end);
    if (kind != LockKind::kUnlock) handle->locks.push_back(LockRange{start, end, kind});
    return 0;
}

int SimulatedFileSystem::Close(FileHandle file) {
    const Handle* handle = HandleOf(file);
    if (handle == nullptr) return EBADF;
    const std::uint64_t inode = handle->inode;
    handles_.erase(file);
    ReleaseIfUnused(inode);
    return 0;
}

// --- names ---

int SimulatedFileSystem::StatusOf(const std::string& path, bool followLinks, FileStatus& out) {
    out = FileStatus{};
    const Resolved resolved = Resolve(path, followLinks);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    out = StatusOfEntry(*resolved.entry, Join(resolved.directory, resolved.name));
    return 0;
}

int SimulatedFileSystem::ReadLink(const std::string& path, std::string& out) {
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) return resolved.error;
    if (!resolved.entry) return ENOENT;
    if (resolved.entry->kind != Entry::Kind::kSymlink) return EINVAL;
    out = resolved.entry->target;
    return 0;
}

int SimulatedFileSystem::List(const std::string& directory, std::vector<std::string>& out) {
    out.clear();
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) return error;
    for (const auto& [name, entry] : names_.at(key)) out.push_back(name);
    return 0;
}

int SimulatedFileSystem::Link(const std::string& from, const std::string& to) {
    // link() does not follow a symbolic link given as its source.
    const Resolved source = Resolve(from, false);
    if (source.error != 0) return source.error;
    if (!source.entry) return ENOENT;
    if (source.entry->kind == Entry::Kind::kDirectory) return EPERM;
    const Resolved target = Resolve(to, false);
    if (target.error != 0) return target.error;
    if (target.entry) return EEXIST;
    if (!Writable(target.directory)) return EACCES;
    ChangeNames({EntryChange{target.directory, target.name, *source.entry}},
                EntryChange{source.directory, source.name, source.entry});
    return 0;
}

int SimulatedFileSystem::Rename(const std::string& from, const std::string& to) {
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
    const std::optional<Entry> replaced = target.entry;
    ChangeNames({EntryChange{source.directory, source.name, std::nullopt},
                 EntryChange{target.directory, target.name, *source.entry}});
    if (replaced && replaced->kind == Entry::Kind::kFile) ReleaseIfUnused(replaced->inode);
    return 0;
}

int SimulatedFileSystem::Exchange(const std::string& first, const std::string& second) {
    const Resolved one = Resolve(first, false);
    if (one.error != 0) return one.error;
    const Resolved other = Resolve(second, false);
    if (other.error != 0) return other.error;
    if (!one.entry || !other.entry) return ENOENT;
    if (one.entry->kind == Entry::Kind::kDirectory || other.entry->kind == Entry::Kind::kDirectory)
        return EPERM;  // not simulated
    if (!Writable(one.directory) || !Writable(other.directory)) return EACCES;
    if (*one.entry == *other.entry) return 0;
    ChangeNames({EntryChange{one.directory, one.name, *other.entry},
                 EntryChange{other.directory, other.name, *one.entry}});
    return 0;
}

int SimulatedFileSystem::Erase(const std::string& path) {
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

int SimulatedFileSystem::FlushDirectory(const std::string& directory) {
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) return error;
    std::vector<bool> chosen(pendingNames_.size(), false);
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        pendingNames_[i].unflushedDirectories.erase(key);
        chosen[i] = pendingNames_[i].unflushedDirectories.empty();
    }
    MakeNamesDurable(std::move(chosen));
    return 0;
}


// --- pending changes ---

void SimulatedFileSystem::ChangeNames(std::vector<EntryChange> entries, const std::optional<EntryChange>& source) {
    NameChange change;
    change.sequence = nextSequence_++;
    const auto touches = [](const NameChange& earlier, const EntryChange& name) {
        return std::any_of(earlier.entries.begin(), earlier.entries.end(), [&](const EntryChange& e) {
            return e.directory == name.directory && e.name == name.name;
        });
    };
    for (const NameChange& earlier : pendingNames_) {
        bool standsOn = source && touches(earlier, *source);
        for (const EntryChange& entry : entries) standsOn = standsOn || touches(earlier, entry);
        if (standsOn) change.standsOn.insert(earlier.sequence);
    }
    for (const EntryChange& entry : entries) {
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

void SimulatedFileSystem::Apply(Names& names, const NameChange& change) {
    for (const EntryChange& entry : change.entries) {
        if (entry.entry) {
            names[entry.directory][entry.name] = *entry.entry;
        } else {
            names[entry.directory].erase(entry.name);
        }
    }
}

void SimulatedFileSystem::Apply(DiskFile& file, const DataChange& change, Fate fate) {
    if (fate == Fate::kLost) return;
    switch (change.kind) {
    case DataChange::Kind::kWrite: {
        const std::uint64_t end = change.offset + change.bytes.size();
        if (file.bytes.size() < end) file.bytes.resize(end);
        // Left as zeros: the size reached the disk, the data did not.
        if (fate == Fate::kKept) std::copy(change.bytes.begin(), change.bytes.end(), file.bytes.begin() + change.offset);
        break;
    }
    case DataChange::Kind::kTruncate:
        file.bytes.resize(change.size);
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

void SimulatedFileSystem::ChangeData(DataChange change) {
    change.sequence = nextSequence_++;
    Apply(files_.at(change.inode), change, Fate::kKept);
    pendingData_.push_back(std::move(change));
}

void SimulatedFileSystem::MakeDataDurable(std::uint64_t inode) {
    durableFiles_[inode] = files_.at(inode);
    std::erase_if(pendingData_, [&](const DataChange& change) { return change.inode == inode; });
}

void SimulatedFileSystem::MakeNamesDurable(std::vector<bool> chosen) {
    const auto standsOn = StandsOnIndices();
    // What a chosen change stands on is earlier, so one pass backwards
    // reaches all of it.
    for (std::size_t i = pendingNames_.size(); i-- > 0;) {
        if (!chosen[i]) continue;
        for (const std::size_t earlier : standsOn[i]) chosen[earlier] = true;
    }
    std::vector<NameChange> still;
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        if (chosen[i]) {
            Apply(durableNames_, pendingNames_[i]);
        } else {
            still.push_back(std::move(pendingNames_[i]));
        }
    }
    pendingNames_ = std::move(still);
    ForgetUnreachable();
}

// Drops the flushed and unflushed data of files no state can name any more
// (erased for good and closed), so they cost nothing in CrashStates.
void SimulatedFileSystem::ForgetUnreachable() {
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

std::vector<std::vector<std::size_t>> SimulatedFileSystem::StandsOnIndices() const {
    std::map<std::uint64_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) indexOf[pendingNames_[i].sequence] = i;
    std::vector<std::vector<std::size_t>> standsOn(pendingNames_.size());
    for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
        for (const std::uint64_t sequence : pendingNames_[i].standsOn) {
            const auto found = indexOf.find(sequence);
            if (found != indexOf.end()) standsOn[i].push_back(found->second);
        }
    }
    return standsOn;
}

std::vector<std::vector<std::size_t>> SimulatedFileSystem::DataChangesByFile() const {
    std::vector<std::vector<std::size_t>> byFile;
    std::map<std::uint64_t, std::size_t> fileOf;
    for (std::size_t i = 0; i < pendingData_.size(); ++i) {
        const auto [found, added] = fileOf.try_emplace(pendingData_[i].inode, byFile.size());
        if (added) byFile.emplace_back();
        byFile[found->second].push_back(i);
    }
    return byFile;
}

// --- test set-up ---

void SimulatedFileSystem::WriteFile(const std::string& path, const Bytes& bytes, Durability durability,
                                    std::uint32_t mode) {
    if (durability == Durability::kVolatile) {
        FileHandle file = kNoFile;
        int error = Create(path, mode, false, file);
        if (error != 0) Failed("cannot create", path, error);
        std::size_t done = 0;
        error = WriteAt(file, bytes.data(), bytes.size(), 0, done);
        Close(file);
        if (error != 0) Failed("cannot write", path, error);
        return;
    }
    const Resolved resolved = Resolve(path, true);
    if (resolved.error != 0) Failed("no directory for", path, resolved.error);
    if (resolved.entry) {
        if (resolved.entry->kind != Entry::Kind::kFile) Misuse("not a file", path);
        files_.at(resolved.entry->inode).bytes = bytes;
        MakeDataDurable(resolved.entry->inode);
        return;
    }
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
    const Entry entry{Entry::Kind::kFile, NewFile(contents), {}};
    names_[resolved.directory][resolved.name] = entry;
    durableNames_[resolved.directory][resolved.name] = entry;
}

Bytes SimulatedFileSystem::ReadFile(const std::string& path) const {
    const Resolved resolved = Resolve(path, true);
    if (resolved.error != 0) Failed("cannot read", path, resolved.error);
    if (!resolved.entry) Misuse("no such file", path);
    if (resolved.entry->kind != Entry::Kind::kFile) Misuse("not a file", path);
    return files_.at(resolved.entry->inode).bytes;
}

bool SimulatedFileSystem::Exists(const std::string& path) const {
    const Resolved resolved = Resolve(path, false);
    return resolved.error == 0 && resolved.entry.has_value();
}

std::vector<std::string> SimulatedFileSystem::NamesIn(const std::string& directory) const {
    int error = 0;
    const std::string key = DirectoryKey(directory, error);
    if (error != 0) Failed("cannot list", directory, error);
    std::vector<std::string> names;
    for (const auto& [name, entry] : names_.at(key)) names.push_back(name);
    return names;
}

void SimulatedFileSystem::MakeDirectory(const std::string& path, std::uint32_t mode) {
    std::string directory = kRoot;
    for (const auto& part : Components(path)) {
        if (part == "." || part == "..") Misuse("a plain path is needed", path);
        const auto& held = names_.at(directory);
        const auto found = held.find(part);
        const std::string inside = Join(directory, part);
        if (found == held.end()) {
            const Entry entry{Entry::Kind::kDirectory, nextInode_++, {}};
            names_[directory][part] = entry;
            durableNames_[directory][part] = entry;
            names_[inside];
            durableNames_[inside];
            directoryModes_[inside] = mode & kPermissionBits;
        } else if (found->second.kind != Entry::Kind::kDirectory) {
            Misuse("a name on the way is no directory", path);
        }
        directory = inside;
    }
}

void SimulatedFileSystem::SetDirectoryMode(const std::string& path, std::uint32_t mode) {
    int error = 0;
    const std::string key = DirectoryKey(path, error);
    if (error != 0) Failed("no directory", path, error);
    directoryModes_[key] = mode & kPermissionBits;
}

void SimulatedFileSystem::MakeSymlink(const std::string& target, const std::string& path) {
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0) Failed("no directory for", path, resolved.error);
    if (resolved.entry) Misuse("the name is taken", path);
    const Entry entry{Entry::Kind::kSymlink, nextInode_++, target};
    names_[resolved.directory][resolved.name] = entry;
    durableNames_[resolved.directory][resolved.name] = entry;
}

void SimulatedFileSystem::SetLinkOwner(const std::string& path, std::uint32_t owner) {
    const Resolved resolved = Resolve(path, false);
    if (resolved.error != 0 || !resolved.entry || resolved.entry->kind != Entry::Kind::kSymlink)
        Misuse("no symbolic link", path);
    linkOwners_[resolved.entry->inode] = owner;
}

void SimulatedFileSystem::SetCapacity(std::optional<std::uint64_t> bytes) { capacity_ = bytes; }

void SimulatedFileSystem::SetFreeSpace(std::uint64_t bytes) { capacity_ = UsedSpace() + bytes; }

// --- what the disk holds ---

DiskState SimulatedFileSystem::StateOf(const Names& names,
                                       const std::function<DiskFile(std::uint64_t)>& contentsOf) const {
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
        if (paths.size() < 2) continue;
        std::sort(paths.begin(), paths.end());
        state.hardLinks.push_back(paths);
    }
    std::sort(state.hardLinks.begin(), state.hardLinks.end());
    return state;
}

DiskState SimulatedFileSystem::DurableState() const {
    return StateOf(durableNames_, [&](std::uint64_t inode) { return durableFiles_.at(inode); });
}

DiskState SimulatedFileSystem::CurrentState() const {
    return StateOf(names_, [&](std::uint64_t inode) { return files_.at(inode); });
}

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
        for (const std::size_t i : changes->second) Apply(file, pendingData_[i], selection.data[i]);
        return file;
    });
}

// --- crash states ---

namespace {

// a * b, saturating.
std::size_t Times(std::size_t a, std::size_t b) {
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) return std::numeric_limits<std::size_t>::max();
    return a * b;
}

}  // namespace

bool SimulatedFileSystem::EveryCombination(CrashModel model, std::size_t limit, const Visit& visit) const {
    const std::size_t nameCount = pendingNames_.size();
    const std::size_t dataCount = pendingData_.size();

    if (model == CrashModel::kOrdered) {
        const auto byFile = DataChangesByFile();
        std::size_t count = nameCount + 1;
        for (const auto& changes : byFile) count = Times(count, changes.size() + 1);
        if (count > limit) return false;
        for (std::size_t kept = 0; kept <= nameCount; ++kept) {
            // One prefix length per file, counted like an odometer.
            std::vector<std::size_t> prefix(byFile.size(), 0);
            for (;;) {
                Selection selection{std::vector<bool>(nameCount, false), std::vector<Fate>(dataCount, Fate::kLost)};
                for (std::size_t i = 0; i < kept; ++i) selection.names[i] = true;
                for (std::size_t f = 0; f < byFile.size(); ++f) {
                    for (std::size_t j = 0; j < prefix[f]; ++j) selection.data[byFile[f][j]] = Fate::kKept;
                }
                if (!visit(selection)) return true;
                std::size_t f = 0;
                while (f < byFile.size() && prefix[f] == byFile[f].size()) prefix[f++] = 0;
                if (f == byFile.size()) break;
                ++prefix[f];
            }
        }
        return true;
    }

    // kReordering: every fate of every data change, with every set of name
    // changes that holds what each kept one stands on.
    std::vector<std::vector<Fate>> fates(dataCount);
    std::size_t dataCombinations = 1;
    for (std::size_t i = 0; i < dataCount; ++i) {
        fates[i] = {Fate::kLost, Fate::kKept};
        if (pendingData_[i].kind == DataChange::Kind::kWrite && pendingData_[i].lengthened) {
            fates[i].push_back(Fate::kZeroed);
        }
        dataCombinations = Times(dataCombinations, fates[i].size());
    }
    if (dataCombinations > limit) return false;
    const std::size_t nameLimit = limit / dataCombinations;
    // Each change kept alone with what it stands on is a set of its own, so
    // this many changes have too many sets (and the search below stays shallow).
    if (nameCount >= nameLimit) return false;
    const auto standsOn = StandsOnIndices();
    std::vector<std::vector<bool>> nameSets;
    std::vector<bool> chosen(nameCount, false);
    bool tooMany = false;
    const std::function<void(std::size_t)> choose = [&](std::size_t i) {
        if (tooMany) return;
        if (i == nameCount) {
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
        std::vector<std::size_t> pick(dataCount, 0);
        for (;;) {
            Selection selection{names, std::vector<Fate>(dataCount, Fate::kLost)};
            for (std::size_t i = 0; i < dataCount; ++i) selection.data[i] = fates[i][pick[i]];
            if (!visit(selection)) return true;
            std::size_t i = 0;
            while (i < dataCount && pick[i] + 1 == fates[i].size()) pick[i++] = 0;
            if (i == dataCount) break;
            ++pick[i];
        }
    }
    return true;
}

void SimulatedFileSystem::Cover(CrashModel model, const Visit& visit) const {
    const std::size_t nameCount = pendingNames_.size();
    const std::size_t dataCount = pendingData_.size();
    const Selection none{std::vector<bool>(nameCount, false), std::vector<Fate>(dataCount, Fate::kLost)};
    const Selection all{std::vector<bool>(nameCount, true), std::vector<Fate>(dataCount, Fate::kKept)};
    if (!visit(none) || !visit(all)) return;

    // Each cut in the order the changes were made.
    std::vector<std::pair<std::uint64_t, std::size_t>> timeline;  // sequence, index (data after names)
    for (std::size_t i = 0; i < nameCount; ++i) timeline.emplace_back(pendingNames_[i].sequence, i);
    for (std::size_t i = 0; i < dataCount; ++i) timeline.emplace_back(pendingData_[i].sequence, nameCount + i);
    std::sort(timeline.begin(), timeline.end());
    Selection cut = none;
    for (std::size_t t = 0; t + 1 < timeline.size(); ++t) {
        const std::size_t index = timeline[t].second;
        if (index < nameCount) {
            cut.names[index] = true;
        } else {
            cut.data[index - nameCount] = Fate::kKept;
        }
        if (!visit(cut)) return;
    }

    if (model == CrashModel::kOrdered) {
        for (std::size_t kept = 1; kept < nameCount; ++kept) {
            Selection withData = all;
            Selection withoutData = none;
            for (std::size_t i = kept; i < nameCount; ++i) withData.names[i] = false;
            for (std::size_t i = 0; i < kept; ++i) withoutData.names[i] = true;
            if (!visit(withData) || !visit(withoutData)) return;
        }
        for (const auto& changes : DataChangesByFile()) {
            for (std::size_t kept = 0; kept < changes.size(); ++kept) {
                Selection selection = all;
                for (std::size_t j = kept; j < changes.size(); ++j) selection.data[changes[j]] = Fate::kLost;
                if (!visit(selection)) return;
            }
        }
        return;
    }

    const auto standsOn = StandsOnIndices();
    for (std::size_t i = 0; i < nameCount; ++i) {
        Selection lost = all;
        lost.names[i] = false;
        for (std::size_t later = i + 1; later < nameCount; ++later) {
            for (const std::size_t earlier : standsOn[later]) {
                if (!lost.names[earlier]) lost.names[later] = false;
            }
        }
        Selection kept = none;
        kept.names[i] = true;
        for (std::size_t earlier = i + 1; earlier-- > 0;) {
            if (!kept.names[earlier]) continue;
            for (const std::size_t below : standsOn[earlier]) kept.names[below] = true;
        }
        if (!visit(lost) || !visit(kept)) return;
    }
    for (std::size_t i = 0; i < dataCount; ++i) {
        Selection lost = all;
        lost.data[i] = Fate::kLost;
        Selection kept = none;
        kept.data[i] = Fate::kKept;
        if (!visit(lost) || !visit(kept)) return;
    }
    Selection allZeroed = all;
    for (std::size_t i = 0; i < dataCount; ++i) {
        if (pendingData_[i].kind != DataChange::Kind::kWrite || !pendingData_[i].lengthened) continue;
        Selection zeroed = all;
        zeroed.data[i] = Fate::kZeroed;
        if (!visit(zeroed)) return;
        allZeroed.data[i] = Fate::kZeroed;
    }
    visit(allZeroed);
}

std::vector<DiskState> SimulatedFileSystem::CrashStates(CrashModel model, std::size_t limit) const {
    std::vector<DiskState> states;
    if (limit == 0) return states;
    std::set<DiskState> seen;
    const Visit keep = [&](const Selection& selection) {
        DiskState state = StateAfter(selection);
        if (seen.insert(state).second) states.push_back(std::move(state));
        return states.size() < limit;
    };
    if (!EveryCombination(model, limit, keep)) Cover(model, keep);
    return states;
}

bool SimulatedFileSystem::CrashStatesComplete(CrashModel model, std::size_t limit) const {
    return limit > 0 && EveryCombination(model, limit, [](const Selection&) { return true; });
}

DiskState SimulatedFileSystem::PowerCut(CrashModel model, std::size_t which) {
    const std::vector<DiskState> states = CrashStates(model);
    DiskState state = states.at(which % states.size());
    Restart(state);
    return state;
}

}  // namespace af::testing
