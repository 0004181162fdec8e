/*
 * Keeps changes to files in memory on top of another file system, which the code here only
 * queries, opens, reads and locks. names_ decides what a path means: a content is the file in
 * memory, a null entry is an erased name, and no entry leaves the path to below_. A handle in
 * open_ carries a content, an open beneath, or both; with a content, reads and writes use that,
 * while locks still go to the open beneath. Materialise copies a file into memory before its first
 * change.
 */
#include "platform/scratch_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace af::platform {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

// Null both for a name without an entry and for an erased one, so callers test Erased next before
// they turn to the file beneath.
std::shared_ptr<ScratchFileSystem::Content> ScratchFileSystem::InMemory(const std::string& path) const {
    const auto it = names_.find(path);
    return it == names_.end() ? nullptr : it->second;
}

bool ScratchFileSystem::Erased(const std::string& path) const {
    const auto it = names_.find(path);
    return it != names_.end() && it->second == nullptr;
}

bool ScratchFileSystem::Exists(const std::string& path) {
    if (InMemory(path)) return true;
    if (Erased(path)) return false;
    FileStatus status;
    // Only ENOENT counts as absent. A path that cannot be examined, for lack of permission say, is
    // taken as existing, so Link and an exclusive Create refuse it.
    return below_.StatusOf(path, false, status) != ENOENT;
}

// Makes sure the path has a content in memory, and copies the file in from beneath when it has
// none. names_ changes only once the whole file has been read, so a failure leaves the path as it
// was.
int ScratchFileSystem::Materialise(const std::string& path, std::shared_ptr<Content>& out) {
    if ((out = InMemory(path))) return 0;
    if (Erased(path)) return ENOENT;
    // Read through an open of it beneath where there is one: the very file
    // that handle has, and no second open, whose close would take a
    // process-wide lock of the file with it.
    FileHandle file = kNoFile;
    for (const auto& [handle, open] : open_)
        if (open.path == path && !open.content && open.below != kNoFile) {
            file = open.below;
            break;
        }
    const bool ownOpen = file == kNoFile;
    if (ownOpen)
        if (const int error = below_.Open(path, OpenAccess::kReadOnly, true, file)) return error;
    auto content = std::make_shared<Content>();
    int error = below_.Status(file, content->status);
    // Reads until a read brings nothing, without relying on the reported size. A file of 70000
    // bytes arrives as 65536, then 4464, then 0, and the second resize trims the unused part of
    // the chunk each time.
    for (std::uint64_t offset = 0; error == 0;) {
        content->bytes.resize(offset + kReadChunk);
        std::size_t got = 0;
        error = below_.ReadAt(file, content->bytes.data() + offset, kReadChunk, offset, got);
        content->bytes.resize(offset + got);
        if (got == 0) break;
        offset += got;
    }
    if (ownOpen) below_.Close(file);
    if (error != 0) return error;
    content->status.size = content->bytes.size();
    content->status.links = 1;
    names_[path] = content;
    // Every handle still reading the file beneath now reads what changes;
    // its open beneath stays, with the locks it holds.
    for (auto& [handle, open] : open_)
        if (open.path == path && !open.content) open.content = content;
    out = content;
    return 0;
}

// When the overload for paths copies a file in, it attaches the copy to every handle of that path
// that had none, this one included, so the local pointer is not needed afterwards.
int ScratchFileSystem::Materialise(OpenFile& file) {
    if (file.content) return 0;
    std::shared_ptr<Content> content;
    return Materialise(file.path, content);
}

// Numbers come from a counter and are not handed out again after Close, so a stale handle finds no
// entry and gives EBADF.
FileHandle ScratchFileSystem::Keep(OpenFile file) {
    const FileHandle handle = nextHandle_++;
    open_.emplace(handle, std::move(file));
    return handle;
}

int ScratchFileSystem::DeviceOf(const std::string& path, std::uint64_t& device) {
    FileStatus status;
    if (const std::shared_ptr<Content> content = InMemory(path)) status = content->status;
    else if (const int error = StatusOf(path, false, status)) return error;
    device = status.device;
    return 0;
}

// Checks whether a file may get a name in the directory of `to`: that directory must allow
// changes, and both must lie on one device, else EXDEV as for link and rename. Nothing is changed,
// so callers run it before they copy a file in or alter a name.
int ScratchFileSystem::MayName(const std::string& path, const std::string& to) {
    if (const int error = below_.NamesChangeableIn(DirectoryOf(to))) return error;
    std::uint64_t device = 0, there = 0;
    if (const int error = DeviceOf(path, device)) return error;
    FileStatus directory;
    if (const int error = below_.StatusOf(DirectoryOf(to), true, directory)) return error;
    there = directory.device;
    return device == there ? 0 : EXDEV;
}

int ScratchFileSystem::Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) {
    if (std::shared_ptr<Content> content = InMemory(path)) {
        out = Keep({path, std::move(content), kNoFile});
        return 0;
    }
    if (Erased(path)) return ENOENT;
    // Opened beneath as asked, so that a file the real run could not write
    // is refused here too; beneath, it is only ever read.
    FileHandle below = kNoFile;
    if (const int error = below_.Open(path, access, followLinks, below)) return error;
    out = Keep({path, nullptr, below});
    return 0;
}

int ScratchFileSystem::Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) {
    const bool exists = Exists(path);
    if (exists && exclusive) return EEXIST;
    // A link beneath as the last component is never followed, as O_NOFOLLOW.
    if (FileStatus below; exists && !InMemory(path) && below_.StatusOf(path, false, below) == 0 &&
                          below.kind == FileKind::kSymlink)
        return ELOOP;
    std::shared_ptr<Content> content;
    FileHandle below = kNoFile;
    if (exists) {
        // Truncating a file beneath needs write access to it.
        if (!InMemory(path))
            if (const int error = below_.Open(path, OpenAccess::kReadWrite, false, below)) return error;
        // Copied in first even though the bytes are dropped next: the content keeps the file's
        // owner, mode and device, and handles already sharing it see it become empty.
        if (const int error = Materialise(path, content)) {
            if (below != kNoFile) below_.Close(below);
            return error;
        }
        content->bytes.clear();
        content->status.size = 0;
    } else {
        const std::string directory = DirectoryOf(path);
        // A new file needs a directory beneath that exists and allows new names. Its device is
        // taken over so that later links and renames compare as they would for a real file.
        if (const int error = below_.NamesChangeableIn(directory)) return error;
        FileStatus there;
        if (const int error = below_.StatusOf(directory, true, there)) return error;
        content = std::make_shared<Content>();
        content->status.kind = FileKind::kRegular;
        content->status.mode = mode & 07777;
        content->status.device = there.device;
        content->status.inode = nextInode_++;
        content->status.links = 1;
        content->status.owner = below_.EffectiveUser();
        names_[path] = content;
    }
    out = Keep({path, std::move(content), below});
    return 0;
}

int ScratchFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                              std::size_t& done) {
    done = 0;
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    const OpenFile& open = it->second;
    if (!open.content) return below_.ReadAt(open.below, buffer, size, offset, done);
    const std::vector<std::uint8_t>& bytes = open.content->bytes;
    // Reading at or past the end is a success with done at 0. Of 10 bytes, a read of 8 at offset 6
    // gets 4.
    if (offset >= bytes.size()) return 0;
    done = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, done);
    return 0;
}

int ScratchFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                               std::size_t& done) {
    done = 0;
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (const int error = Materialise(it->second)) return error;
    Content& content = *it->second.content;
    // Writing past the end fills the gap with zeros, as in a real file: 4 bytes at offset 20 of a
    // 10-byte file give 24 bytes, with 10 to 19 zero.
    if (content.bytes.size() < offset + size) content.bytes.resize(offset + size);
    std::memcpy(content.bytes.data() + offset, data, size);
    content.status.size = content.bytes.size();
    done = size;
    return 0;
}

// Contents live in memory, so there is nothing to force out; only the handle is checked.
int ScratchFileSystem::Flush(FileHandle file) { return open_.count(file) ? 0 : EBADF; }

int ScratchFileSystem::Truncate(FileHandle file, std::uint64_t size) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (const int error = Materialise(it->second)) return error;
    it->second.content->bytes.resize(size);
    it->second.content->status.size = size;
    return 0;
}

int ScratchFileSystem::Status(FileHandle file, FileStatus& out) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (!it->second.content) return below_.Status(it->second.below, out);
    out = it->second.content->status;
    return 0;
}

int ScratchFileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (const int error = Materialise(it->second)) return error;
    // As fchmod: only the owner (or the superuser) sets the mode.
    const std::uint32_t user = below_.EffectiveUser();
    if (user != 0 && it->second.content->status.owner != user) return EPERM;
    it->second.content->status.mode = mode & 07777;
    return 0;
}

int ScratchFileSystem::SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (const int error = Materialise(it->second)) return error;
    // As fchown: only the superuser gives a file to another user.
    const std::uint32_t user = below_.EffectiveUser();
    // A negative id means no change, like -1 for fchown. An ordinary user may name 1000 as the
    // owner of a file already owned by 1000, but any other owner gives EPERM.
    if (user != 0 && owner >= 0 && static_cast<std::uint32_t>(owner) != it->second.content->status.owner)
        return EPERM;
    if (owner >= 0) it->second.content->status.owner = static_cast<std::uint32_t>(owner);
    if (group >= 0) it->second.content->status.group = static_cast<std::uint32_t>(group);
    return 0;
}

// Taken beneath, where another copy may hold it; a file only in memory is
// nobody else's.
int ScratchFileSystem::Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (it->second.below == kNoFile) return 0;
    return below_.Lock(it->second.below, start, length, kind);
}

int ScratchFileSystem::LockDirectory(const std::string& directory, FileHandle& out) {
    out = kNoFile;
    FileHandle below = kNoFile;
    if (const int error = below_.LockDirectory(directory, below)) return error;
    if (below != kNoFile) out = Keep({directory, nullptr, below});
    return 0;
}

int ScratchFileSystem::LockDirectoryShared(const std::string& directory, FileHandle& out) {
    out = kNoFile;
    FileHandle below = kNoFile;
    if (const int error = below_.LockDirectoryShared(directory, below)) return error;
    if (below != kNoFile) out = Keep({directory, nullptr, below});
    return 0;
}

int ScratchFileSystem::Close(FileHandle file) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    // Closing beneath also gives up the locks taken through this handle. The content lives on
    // while a name or another handle refers to it.
    if (it->second.below != kNoFile) below_.Close(it->second.below);
    open_.erase(it);
    return 0;
}

int ScratchFileSystem::StatusOf(const std::string& path, bool followLinks, FileStatus& out) {
    if (const std::shared_ptr<Content> content = InMemory(path)) {
        out = content->status;
        return 0;
    }
    if (Erased(path)) return ENOENT;
    return below_.StatusOf(path, followLinks, out);
}

int ScratchFileSystem::ReadLink(const std::string& path, std::string& out) {
    if (InMemory(path)) return EINVAL;
    if (Erased(path)) return ENOENT;
    return below_.ReadLink(path, out);
}

int ScratchFileSystem::ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) {
    if (InMemory(path)) return EINVAL;
    if (Erased(path)) return ENOENT;
    return below_.ReadLinkWithStatus(path, target, link);
}

int ScratchFileSystem::LockHolder(FileHandle file, std::uint64_t start, std::uint64_t length, std::uint32_t& user) {
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    if (it->second.below == kNoFile) return ENOENT;
    return below_.LockHolder(it->second.below, start, length, user);
}

int ScratchFileSystem::List(const std::string& directory, std::vector<std::string>& out) {
    std::vector<std::string> beneath;
    if (const int error = below_.List(directory, beneath)) return error;
    // Starts from the names beneath, then adds those in memory and takes out the erased ones. The
    // set keeps a file present in both places from appearing twice and gives the result in sorted
    // order.
    std::set<std::string> names(beneath.begin(), beneath.end());
    for (const auto& [path, content] : names_) {
        if (DirectoryOf(path) != directory) continue;
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (content) names.insert(name);
        else names.erase(name);
    }
    out.assign(names.begin(), names.end());
    return 0;
}

int ScratchFileSystem::Link(const std::string& from, const std::string& to) {
    if (Exists(to)) return EEXIST;
    if (const int error = MayName(from, to)) return error;
    std::shared_ptr<Content> content;
    if (const int error = Materialise(from, content)) return error;
    // Both names share one content, so a write through either is seen through the other.
    ++content->status.links;
    names_[to] = content;
    return 0;
}

int ScratchFileSystem::Rename(const std::string& from, const std::string& to) {
    if (!Exists(from)) return ENOENT;
    if (const int error = below_.NamesChangeableIn(DirectoryOf(from))) return error;
    if (const int error = MayName(from, to)) return error;
    std::shared_ptr<Content> content;
    if (const int error = Materialise(from, content)) return error;
    // Without this return, the steps below would leave the name erased.
    if (from == to) return 0;
    if (const std::shared_ptr<Content> replaced = InMemory(to)) --replaced->status.links;
    names_[to] = content;
    names_[from] = nullptr;
    return 0;
}

// Both files are copied in before either name changes, so an error leaves both names in place.
// Handles follow the content, not the name: one opened on `first` goes on with the same bytes, now
// found under `second`.
int ScratchFileSystem::Exchange(const std::string& first, const std::string& second) {
    if (!Exists(first) || !Exists(second)) return ENOENT;
    if (const int error = MayName(first, second)) return error;
    if (const int error = MayName(second, first)) return error;
    std::shared_ptr<Content> one, other;
    if (const int error = Materialise(first, one)) return error;
    if (const int error = Materialise(second, other)) return error;
    names_[first] = other;
    names_[second] = one;
    return 0;
}

int ScratchFileSystem::Erase(const std::string& path) {
    if (!Exists(path)) return ENOENT;
    if (const int error = below_.NamesChangeableIn(DirectoryOf(path))) return error;
    if (const std::shared_ptr<Content> content = InMemory(path)) --content->status.links;
    // The entry stays with null instead of being removed, since without it the file beneath would
    // show again.
    names_[path] = nullptr;
    return 0;
}

// Name changes exist only in names_, so no directory has to be written.
int ScratchFileSystem::FlushDirectory(const std::string&) { return 0; }

}  // namespace af::platform
