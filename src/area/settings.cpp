#include "area/settings.h"

#include "area/area_texts.h"
#include "board/file_replacement.h"
#include "board/record_files.h"
#include "files/board_change.h"

namespace af::area {
namespace {

// After a failed step of a save: the temporary file goes, the old settings
// file stays, and the run ends with the step's failure text.
[[noreturn]] void AbandonSave(files::FileConventions& files, board::FileReplacement& replacement,
                              board::RecordFile& temp, const std::string& failureText) {
    const std::string message = files::FailureMessage(failureText, SettingsFileName());
    files.NoteFileFailure(message);
    replacement.Abandon(temp);
    files.FatalError(message);
}

}  // namespace

std::string SettingsFileName() { return texts::SettingsFileName(); }

void SetDefaults(AreaRecord& globalRecord) {
    globalRecord = AreaRecord{};
    globalRecord.SetByte(offset::kAttribute, 0x80);
    globalRecord.SetOrigin(texts::DefaultOrigin());
}

void LoadSettings(files::FileConventions& files, AreaRecord& globalRecord) {
    const std::string name = SettingsFileName();
    board::FileServices& fs = files.Fs();
    // Only a missing file means "no template yet". One that is there but
    // cannot be opened must not be replaced by defaults, which the next save
    // would write over it.
    if (!fs.Exists(name)) {
        SetDefaults(globalRecord);
        return;
    }
    board::RecordFile file(fs, name);
    file.OpenForReading(kAreaRecordSize);
    files.Check(files::OpenFailureText(), name);
    AreaRecord stored;
    file.Read(stored.Raw().data());
    files.Check(files::ReadFailureText(), name);
    file.Close();
    files.Check(files::CloseFailureText(), name);
    globalRecord = stored;
}

files::Outcome SaveSettings(files::FileConventions& files, const AreaRecord& globalRecord) {
    files::BoardChange change(files);
    // The template stays in memory for the next save.
    if (!change.Begin()) return change.Refusal();
    const std::string name = SettingsFileName();
    // Where AREAFORG.SET is a link, the file it leads to is replaced.
    board::FileReplacement replacement(files.Fs(), name);
    board::RecordFile temp(files.Fs());
    const auto abandon = [&](const std::string& failureText) {
        AbandonSave(files, replacement, temp, failureText);
    };

    // A settings file the user may not write (one the sysop write-protected)
    // is refused, as a protected index is: a rename would replace it anyway.
    if (replacement.TargetExists()) {
        board::RecordFile old(files.Fs(), replacement.Target());
        old.OpenExisting(kAreaRecordSize);
        files.Check(files::OpenFailureText(), name);
        old.Close();
        files.Check(files::CloseFailureText(), name);
    }
    replacement.Begin(temp, kAreaRecordSize, texts::SettingsTempName());
    if (!files.IOSucceeded()) abandon(files::CreateFailureText());
    temp.Write(globalRecord.Raw().data());
    if (!files.IOSucceeded()) abandon(files::WriteFailureText());
    // Written over the old record where the directory takes no new file:
    // the file is never shorter than one record, and only then cut to it.
    if (replacement.InPlace()) {
        temp.Truncate(1);
        if (!files.IOSucceeded()) abandon(files::WriteFailureText());
    }
    // The record must be on the disk before it takes the old file's place.
    temp.Sync();
    if (!files.IOSucceeded()) abandon(files::WriteFailureText());
    temp.Close();
    if (!files.IOSucceeded()) abandon(files::CloseFailureText());
    replacement.PutInPlace(temp);
    if (!files.IOSucceeded()) abandon(files::WriteFailureText());
    // The new file is in place; a crash before the directory reaches the
    // disk could still bring back the old one, so that failure is reported.
    replacement.FlushPlace();
    files.Check(files::WriteFailureText(), name);
    return change.WithRecovered({});
}

}  // namespace af::area
