#include "platform/file_replacement.h"

#include <cerrno>

namespace af::platform {
namespace {

// As many links as Linux follows before it gives ELOOP.
constexpr int kMostLinks = 40;
// Names tried for a temporary file before giving up: another taken name
// each time means someone is planting them.
constexpr int kMostNameTries = 64;
// Until it has the old file's owner and mode, the new file is ours alone.
constexpr std::uint32_t kOwnerOnlyMode = 0600;
constexpr std::uint32_t kNewFileMode = 0666;  // as narrowed by the umask

// The errors of a create that the directory refuses (no write permission
// in it), where the files in it may still be written.
bool DirectoryRefuses(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::string PathIn(const std::string& directory, const std::string& name) {
    if (directory == ".") return name;
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

int LinkTarget(FileSystem& fs, const std::string& name, std::string& target) {
    target = name;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        FileStatus status;
        if (const int error = fs.StatusOf(target, false, status)) return error == ENOENT ? 0 : error;
        if (status.kind != FileKind::kSymlink) return 0;
        std::string next;
        if (const int error = fs.ReadLink(target, next)) return error;
        if (next.empty()) return ENOENT;
        target = next.front() == '/' ? next : PathIn(DirectoryOf(target), next);
    }
    return ELOOP;
}

FileReplacement::FileReplacement(FileServices& services, std::string name) : services_(services) {
    std::string onDisk;
    lookupError_ = services_.Locate(name, onDisk);  // whatever the case of its name
    if (lookupError_ == 0) lookupError_ = LinkTarget(services.System(), onDisk, target_);
    if (lookupError_ != 0) {
        target_ = onDisk;
        return;
    }
    const int error = services_.System().StatusOf(target_, true, old_);
    if (error != 0 && error != ENOENT) lookupError_ = error;
    oldExists_ = error == 0 && old_.kind == FileKind::kRegular;
}

void FileReplacement::Begin(RecordFile& file, std::size_t recordSize, const std::string& stem) {
    if (lookupError_ != 0) return services_.Note(lookupError_, target_);
    const std::string directory = DirectoryOf(target_);
    for (int tries = 0;; ++tries) {
        file.Bind(PathIn(directory, services_.UniqueName(stem)));
        file.CreateNew(recordSize, oldExists_ ? kOwnerOnlyMode : kNewFileMode);
        if (services_.IOSucceeded()) break;
        const int error = services_.LastError();
        if (error == EEXIST && tries + 1 < kMostNameTries) continue;
        if (DirectoryRefuses(error) && oldExists_ && OpenTarget(file, recordSize)) return;
        services_.Note(error, file.Name());
        return;
    }
    made_ = file.Name();
    if (oldExists_) file.TakeOwnerAndMode(old_);
}

bool FileReplacement::OpenTarget(RecordFile& file, std::size_t recordSize) {
    file.Bind(target_);
    file.OpenExisting(recordSize);
    inPlace_ = services_.IOSucceeded();
    return inPlace_;
}

void FileReplacement::PutInPlace(const RecordFile& file) {
    if (inPlace_) return;
    const int error = services_.System().Rename(file.Name(), target_);
    services_.Note(error, target_);
    if (error == 0) made_.clear();  // it is the target now
}

void FileReplacement::Abandon(RecordFile& file) {
    if (file.IsOpen()) file.Close();
    if (!made_.empty()) services_.System().Erase(made_);
    made_.clear();
    services_.IOSucceeded();  // nothing more can be done about a temporary file that stays
}

void FileReplacement::FlushPlace() {
    if (!inPlace_) services_.SyncDirectoryOf(target_);
}

}  // namespace af::platform
