#include "board/file_replacement.h"

#include <cerrno>

#include "board/link_rule.h"

namespace af::board {
namespace {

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

FileReplacement::FileReplacement(FileServices& services, std::string name) : services_(services) {
    std::string onDisk;
    lookupError_ = services_.Locate(name, onDisk);  // whatever the case of its name
    if (lookupError_ == 0) lookupError_ = FollowLinks(services.System(), onDisk, target_, old_, refused_);
    if (lookupError_ != 0) {
        target_ = refused_.path.empty() ? onDisk : refused_.path;
        return;
    }
    oldExists_ = old_.kind == platform::FileKind::kRegular;
}

void FileReplacement::Begin(RecordFile& file, std::size_t recordSize, const std::string& stem) {
    if (lookupError_ != 0) {
        if (!refused_.path.empty()) return services_.Refuse(refused_);
        return services_.Note(lookupError_, target_);
    }
    const std::string directory = platform::DirectoryOf(target_);
    for (int tries = 0;; ++tries) {
        file.Bind(PathIn(directory, services_.UniqueName(stem)));
        file.CreateNew(recordSize, oldExists_ ? kOwnerOnlyMode : kNewFileMode);
        if (services_.IOSucceeded()) break;
        const int error = services_.LastError();
        if (error == EEXIST && tries + 1 < kMostNameTries) continue;
        if (DirectoryRefuses(error) && oldExists_) {
            directoryRefusal_ = error;
            // Written where it stands, or not at all: then what the open
            // met (a limit of open files, a file the user may not write)
            // is the cause, kept as it is.
            OpenTarget(file, recordSize);
            return;
        }
        services_.Note(error, file.Name());
        return;
    }
    made_ = file.Name();
    if (oldExists_) file.TakeOwnerAndMode(old_);
}

bool FileReplacement::OpenTarget(RecordFile& file, std::size_t recordSize) {
    file.Bind(target_);
    file.OpenExisting(recordSize);
    inPlace_ = file.IsOpen();
    return inPlace_;
}

void FileReplacement::NoteNameRefused(const std::string& name) { services_.Note(directoryRefusal_, name); }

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

}  // namespace af::board
