#include "files/file_conventions.h"

#include "screen/stored_text.h"

namespace af::files {
namespace texts {
using screen::StoredText;
inline constexpr StoredText kOpenFailure{"Cannot open"};
inline constexpr StoredText kCreateFailure{"Cannot create"};
inline constexpr StoredText kReadFailure{"Cannot read"};
inline constexpr StoredText kWriteFailure{"Cannot write"};
inline constexpr StoredText kSeekFailure{"Cannot position in"};
inline constexpr StoredText kCloseFailure{"Cannot close"};
}  // namespace texts

std::string OpenFailureText() { return texts::kOpenFailure(); }
std::string CreateFailureText() { return texts::kCreateFailure(); }
std::string ReadFailureText() { return texts::kReadFailure(); }
std::string WriteFailureText() { return texts::kWriteFailure(); }
std::string SeekFailureText() { return texts::kSeekFailure(); }
std::string CloseFailureText() { return texts::kCloseFailure(); }

std::string FailureMessage(std::string_view failureText, std::string_view fileName) {
    std::string message(failureText);
    message += ' ';
    message += fileName;
    return message;
}

void FileConventions::FatalError(std::string_view message) {
    std::string shown = "Error: ";
    shown += message;
    if (shown.size() > 255) shown.resize(255);
    tk_.MessageBox(shown);
    throw FatalExit(shown);
}

void FileConventions::Check(std::string_view failureText, std::string_view fileName) {
    if (!IOSucceeded()) FatalError(FailureMessage(failureText, fileName));
}

bool FileConventions::FileExists(const std::string& name) {
    if (name.empty()) return false;
    platform::RecordFile probe(fs_, name);
    probe.OpenExisting(128);
    if (!IOSucceeded()) return false;
    probe.Close();
    return IOSucceeded();
}

}  // namespace af::files
