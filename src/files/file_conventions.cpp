#include "files/file_conventions.h"

#include <cerrno>

#include "platform/file_system.h"
#include "screen/stored_text.h"

namespace af::files {
namespace texts {
using screen::StoredText;
inline constexpr StoredText OpenFailure{"Cannot open"};
inline constexpr StoredText CreateFailure{"Cannot create"};
inline constexpr StoredText ReadFailure{"Cannot read"};
inline constexpr StoredText WriteFailure{"Cannot write"};
inline constexpr StoredText SeekFailure{"Cannot position in"};
inline constexpr StoredText CloseFailure{"Cannot close"};
inline constexpr StoredText NameClash1{"Two files differ only in case:"};
inline constexpr StoredText NameClash2{"and"};
inline constexpr StoredText LinkRefused1{"a symbolic link of user"};
inline constexpr StoredText LinkRefused2{
    "not followed: it belongs neither to this user nor to the owner of its directory"};
// A read that the end of the file cut short: "the file ends at byte N" and,
// where the caller knows it, ", inside " what was being read.
inline constexpr StoredText EndsAt{"the file ends at byte"};
inline constexpr StoredText EndsInside{", inside"};
}  // namespace texts

std::string OpenFailureText() { return texts::OpenFailure(); }
std::string CreateFailureText() { return texts::CreateFailure(); }
std::string ReadFailureText() { return texts::ReadFailure(); }
std::string WriteFailureText() { return texts::WriteFailure(); }
std::string SeekFailureText() { return texts::SeekFailure(); }
std::string CloseFailureText() { return texts::CloseFailure(); }

std::string FailureMessage(std::string_view failureText, std::string_view fileName) {
    std::string message(failureText);
    message += ' ';
    message += fileName;
    return message;
}

// The two names side by side: in the box their last parts, which the box
// has room for however long the directory's path; for the cause, kept for
// the closing lines, the paths whole.
std::string NameClashMessage(const board::NameClash& clash, bool wholePaths) {
    const auto shown = [&](const std::string& path) { return wholePaths ? path : platform::NameOf(path); };
    return texts::NameClash1() + " " + shown(clash.first) + " " + texts::NameClash2() + " " + shown(clash.second);
}

std::string FileConventions::UserShown(std::uint32_t user) {
    const std::string name = fs_.System().UserName(user);
    return name.empty() ? std::to_string(user) : name;
}

std::string FileConventions::RefusalReason(const board::RefusedLink& link) {
    return texts::LinkRefused1() + ' ' + UserShown(link.owner) + ", " + texts::LinkRefused2();
}

std::string FileConventions::ShortFileReason(const std::string& path, std::string_view endedInside) {
    // The system has no words for it (a record file's short read is ENODATA).
    platform::FileStatus status;
    if (path.empty() || fs_.System().StatusOf(path, true, status) != 0) return {};
    std::string reason = texts::EndsAt() + ' ' + std::to_string(status.size);
    if (!endedInside.empty()) reason += texts::EndsInside() + ' ' + std::string(endedInside);
    return reason;
}

void FileConventions::AddCause(FailureCause cause) {
    if (!causes_.Empty()) {
        const FailureCause& last = causes_.All().back();
        if (last.message == cause.message && last.path == cause.path && last.error == cause.error &&
            last.reason == cause.reason)
            return;
    }
    causes_.Add(std::move(cause));
}

void FileConventions::NoteFileFailure(std::string_view message, std::string_view endedInside) {
    FailureCause cause{std::string(message), fs_.LastFailedPath(), fs_.LastError()};
    if (const std::optional<board::RefusedLink>& refused = fs_.LastRefusedLink())
        cause.reason = RefusalReason(*refused);
    else if (cause.error == ENODATA)
        cause.reason = ShortFileReason(cause.path, endedInside);
    lastNoted_ = message;
    // The same failure met again at once (a file probed twice) is one.
    AddCause(std::move(cause));
}

void FileConventions::FatalError(std::string_view message) {
    // A name that matched two files is the cause, whatever the operation
    // that then failed.
    if (const std::optional<board::NameClash> clash = fs_.TakeNameClash()) FatalClash(*clash);
    if (message != lastNoted_) causes_.Add({std::string(message), {}, 0});
    EndWith(message);
}

void FileConventions::FatalClash(const board::NameClash& clash) {
    // It replaces the cause kept for the operation it made fail. The box
    // names both files, so the sysop can keep one.
    if (!lastNoted_.empty() && !causes_.Empty()) causes_.DropLast();
    causes_.Add({NameClashMessage(clash, true), {}, 0});
    EndWith(NameClashMessage(clash, false));
}

void FileConventions::EndWith(std::string_view message) {
    std::string shown = "Error: ";
    shown += message;
    lastNoted_.clear();
    if (shown.size() > 255) shown.resize(255);
    teller_.TellFatal(shown);
    throw FatalExit(shown);
}

void FileConventions::Check(std::string_view failureText, std::string_view fileName) {
    if (IOSucceeded()) return;
    const std::string message = FailureMessage(failureText, fileName);
    NoteFileFailure(message);
    FatalError(message);
}

bool FileConventions::FileExists(const std::string& name) { return CanOpen(name, false); }

bool FileConventions::FileReadable(const std::string& name) { return CanOpen(name, true); }

bool FileConventions::CanOpen(const std::string& name, bool forReadingOnly) {
    if (name.empty()) return false;
    board::RecordFile probe(fs_, name);
    if (forReadingOnly) probe.OpenForReading(128);
    else probe.OpenExisting(128);
    if (!IOSucceeded()) {
        if (const std::optional<board::NameClash> clash = fs_.TakeNameClash())
            FatalClash(*clash);
        // Another user's link is refused, not taken for a missing file: the
        // sysop learns of it whatever the caller then does.
        if (fs_.LastRefusedLink()) NoteFileFailure(FailureMessage(OpenFailureText(), name));
        return false;
    }
    probe.Close();
    return IOSucceeded();
}

}  // namespace af::files
