#include "platform/file_services.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/name_case.h"

namespace af::platform {
namespace {

constexpr std::size_t kCopyBytes = 64 * 1024;

// The errors by which a file system says it cannot link at all (FAT, some
// network shares) or not this file any more; any other failure is real.
bool LinksImpossible(int error) {
    return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

}  // namespace

int FileServices::Locate(const std::string& name, std::string& onDisk) {
    CaseMatch match = MatchNameCase(fs_, name);
    onDisk = std::move(match.path);
    if (match.clash.empty()) return 0;
    clash_ = NameClash{onDisk, std::move(match.clash)};
    return ENOTUNIQ;
}

void FileServices::Erase(const std::string& name) {
    std::string path;
    int error = Locate(name, path);
    if (error == 0) error = fs_.Erase(path);
    Note(error, path);
}

void FileServices::LinkOrCopy(const std::string& fromName, const std::string& toName) {
    std::string from, to;
    if (const int error = Locate(fromName, from) ? ENOTUNIQ : Locate(toName, to)) return Note(error, fromName);
    int error = fs_.Link(from, to);
    if (LinksImpossible(error) && !Exists(to)) {
        // Where links are not possible: a flushed copy under a name of its
        // own first, so `to` only ever names a whole file.
        const std::string copy = to + ".$$$";
        fs_.Erase(copy);  // a copy left by an earlier run, if any
        error = CopyFile(from, copy);
        if (error == 0) error = fs_.Rename(copy, to);
        if (error != 0) fs_.Erase(copy);
    }
    Note(error, from);
}

void FileServices::Replace(const std::string& fromName, const std::string& toName) {
    std::string from, to;
    if (const int error = Locate(fromName, from) ? ENOTUNIQ : Locate(toName, to)) return Note(error, fromName);
    Note(fs_.Rename(from, to), to);
}

void FileServices::SyncDirectoryOf(const std::string& name) {
    const std::string directory = DirectoryOf(name);
    Note(fs_.FlushDirectory(directory), directory);
}

bool FileServices::Exists(const std::string& name) {
    CaseMatch match = MatchNameCase(fs_, name);
    if (!match.clash.empty()) return true;
    FileStatus status;
    const int error = fs_.StatusOf(match.path, false, status);
    // Only a name that is not there is missing; one that cannot be looked
    // up may well be there, and must not be taken for absent.
    return error != ENOENT && error != ENOTDIR;
}

int FileServices::CopyFile(const std::string& from, const std::string& to) {
    FileHandle in = kNoFile;
    if (const int error = fs_.Open(from, OpenAccess::kReadOnly, true, in)) return error;
    FileHandle out = kNoFile;
    if (const int error = fs_.Create(to, 0666, true, out)) {
        fs_.Close(in);
        return error;
    }
    std::vector<std::uint8_t> buffer(kCopyBytes);
    int error = 0;
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        error = fs_.ReadAt(in, buffer.data(), buffer.size(), offset, got);
        if (error != 0 || got == 0) break;
        std::size_t written = 0;
        error = fs_.WriteAt(out, buffer.data(), got, offset, written);
        if (error != 0) break;
        offset += got;
    }
    if (error == 0) error = fs_.Flush(out);
    const int closeError = fs_.Close(out);
    if (error == 0) error = closeError;
    fs_.Close(in);
    return error;
}

}  // namespace af::platform
