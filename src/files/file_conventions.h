// The conventions every file operation of the program follows: each result is
// tested at once, and a failure is fatal with "Error: ", the failure text of
// the operation, a blank and the file's name.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "board/record_files.h"
#include "files/failure_causes.h"

namespace af::files {

// Ends the run after a fatal error was told. Only the top level of the
// program and of each command (and tests) catch it; the program's then
// paints the closing screen.
struct FatalExit : std::runtime_error {
    explicit FatalExit(const std::string& message) : std::runtime_error(message) {}
};

// The six failure texts, named by the operation that failed.
std::string OpenFailureText();
std::string CreateFailureText();
std::string ReadFailureText();
std::string WriteFailureText();
std::string SeekFailureText();
std::string CloseFailureText();

// Where a fatal error is told before the run ends: the interactive program
// shows it in a box and waits for a key; a command has its cause already.
class FatalTeller {
public:
    virtual ~FatalTeller() = default;
    virtual void TellFatal(std::string_view shown) = 0;
};

class FileConventions {
public:
    FileConventions(FatalTeller& teller, board::FileServices& fs) : teller_(teller), fs_(fs) {}

    board::FileServices& Fs() { return fs_; }

    bool IOSucceeded() { return fs_.IOSucceeded(); }
    // Tells "Error: " and the message, and ends the run.
    [[noreturn]] void FatalError(std::string_view message);
    // After an operation: on failure, fatal with the failure text and the name.
    void Check(std::string_view failureText, std::string_view fileName);
    // Keeps the cause of the file operation that just failed (its path and
    // the system's reason) under the message its box shows. A FatalError
    // with the same message then adds no second cause. A read the end of the
    // file cut short says where the file ends and, given `endedInside`, in
    // what ("a definition").
    void NoteFileFailure(std::string_view message, std::string_view endedInside = {});
    // Keeps a failure that is no failed file operation's, for standard error.
    // The same failure met again at once (a file probed, then locked) is one.
    void AddCause(FailureCause cause);
    // The user as shown: the login name, else the number.
    std::string UserShown(std::uint32_t user);
    // Why the rule for links refused `link`: whose it is, and that it is not followed.
    std::string RefusalReason(const board::RefusedLink& link);
    // Every failure the run met, with its cause, in the order met.
    const FailureCauses& Causes() const { return causes_; }
    // True when the file can be opened and closed again and the name is not empty.
    bool FileExists(const std::string& name);
    // As FileExists, for a file that is only read: one the user may read but
    // not write counts.
    bool FileReadable(const std::string& name);

private:
    // The fatal error of a name that matched two files.
    [[noreturn]] void FatalClash(const board::NameClash& clash);
    // Tells the fatal box's text and ends the run.
    [[noreturn]] void EndWith(std::string_view message);
    // Why a read of `path` was cut short: where the file ends; empty when
    // that cannot be learnt (the system's reason stands then).
    std::string ShortFileReason(const std::string& path, std::string_view endedInside);
    // Whether the file can be opened (for reading alone, or for reading and
    // writing) and closed again; a name matching two files is fatal.
    bool CanOpen(const std::string& name, bool forReadingOnly);

    FatalTeller& teller_;
    board::FileServices& fs_;
    FailureCauses causes_;
    std::string lastNoted_;  // the message of the cause kept last by NoteFileFailure
};

// "text name": the failure text, a blank and the file's name.
std::string FailureMessage(std::string_view failureText, std::string_view fileName);

}  // namespace af::files
