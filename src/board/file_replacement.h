// Replacing a file whole, so that its name holds the old file or the new one
// and nothing between: the new contents go to a temporary file beside the
// file replaced, which is flushed and then renamed over it in one step.
//
// The name may be a symbolic link (a settings file kept in a shared folder):
// the file it leads to is replaced, beside itself, and the link stays; a
// link of another user is refused (see link_rule.h) and nothing is made. The
// temporary file gets a name no other file has and is created exclusively,
// so a file or link left or planted under any name is never followed or
// written; it takes the old file's mode, group and owner (as far as the
// process may set them) before it holds anything.
#pragma once

#include <cstddef>
#include <string>

#include "board/file_services.h"
#include "board/link_rule.h"
#include "board/record_files.h"
#include "platform/file_system.h"

namespace af::board {

class FileReplacement {
public:
    // Follows `name` through its symbolic links to the file they lead to,
    // by the rule for links.
    FileReplacement(FileServices& services, std::string name);

    // The file that is replaced: `name`, or where its links lead.
    const std::string& Target() const { return target_; }
    // False when the name, its links or the file they lead to could not be
    // looked up (a missing file is no failure: the replacement makes it).
    // Begin then fails with that error.
    bool Resolved() const { return lookupError_ == 0; }
    // True when there is a file to replace (it is the target).
    bool TargetExists() const { return oldExists_; }

    // Creates the temporary file beside the target, named after `stem`, and
    // opens `file` on it. The result is kept for IOSucceeded.
    //
    // Where the directory takes no new file but the target can be written,
    // `file` is opened on the target itself instead, and InPlace() is true:
    // the caller then writes the new contents over the old ones by its own
    // protocol (the old ones gone only once they are safe elsewhere, or
    // written so that each moment leaves a whole file), and flushes them.
    void Begin(RecordFile& file, std::size_t recordSize, const std::string& stem);
    bool InPlace() const { return inPlace_; }
    // Where in place: another file beside the target that must be written
    // where it stands too (a backup) is not there, so the directory's
    // refusal of a new name (EACCES, EPERM) is why `name` cannot be made;
    // kept as its failure, for IOSucceeded.
    void NoteNameRefused(const std::string& name);
    // Renames the temporary file (closed by now) over the target; nothing
    // when in place. For IOSucceeded.
    void PutInPlace(const RecordFile& file);
    // Makes the rename durable: flushes the target's directory (no name has
    // changed when in place). For IOSucceeded.
    void FlushPlace();
    // After a failed step: `file` is closed and the temporary file this
    // replacement made is erased; the target stays as it was. Reports
    // nothing: the step's own failure is what counts.
    void Abandon(RecordFile& file);

private:
    FileServices& services_;
    std::string target_;
    int lookupError_ = 0;
    RefusedLink refused_;  // the link that made the look-up fail, if one did
    platform::FileStatus old_;
    bool oldExists_ = false;
    std::string made_;  // the temporary file, once created and until renamed
    bool inPlace_ = false;
    int directoryRefusal_ = 0;

    // Opens `file` on the target for reading and writing; true when it is,
    // else the open's failure is kept for IOSucceeded.
    bool OpenTarget(RecordFile& file, std::size_t recordSize);
};

// `name` in `directory` ("." leaves it bare).
std::string PathIn(const std::string& directory, const std::string& name);

}  // namespace af::board
