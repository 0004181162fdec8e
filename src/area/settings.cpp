#include "area/settings.h"

#include "area/area_texts.h"
#include "platform/record_files.h"

namespace af::area {
namespace {

// After a failed step of a save: the temporary file goes, the old settings
// file stays, and the run ends with the step's failure text.
[[noreturn]] void AbandonSave(files::FileConventions& files, platform::RecordFile& temp,
                              const std::string& failureText) {
    platform::FileServices& fs = files.Fs();
    const std::string message = files::FailureMessage(failureText, SettingsFileName());
    files.NoteFileFailure(message);
    if (temp.IsOpen()) {
        temp.Close();
        fs.IOSucceeded();  // the file is abandoned; only the erase below matters
    }
    if (fs.Exists(temp.Name())) {
        fs.Erase(temp.Name());
        fs.IOSucceeded();  // nothing more can be done about a temporary file that stays
    }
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
    platform::FileServices& fs = files.Fs();
    // Only a missing file means "no template yet". One that is there but
    // cannot be opened must not be replaced by defaults, which the next save
    // would write over it.
    if (!fs.Exists(name)) {
        SetDefaults(globalRecord);
        return;
    }
    platform::RecordFile file(fs, name);
    file.OpenExisting(kAreaRecordSize);
    files.Check(files::OpenFailureText(), name);
    AreaRecord stored;
    file.Read(stored.Raw().data());
    files.Check(files::ReadFailureText(), name);
    file.Close();
    files.Check(files::CloseFailureText(), name);
    globalRecord = stored;
}

void SaveSettings(files::FileConventions& files, const AreaRecord& globalRecord) {
    const std::string name = SettingsFileName();
    platform::FileServices& fs = files.Fs();
    platform::RecordFile temp(fs, texts::SettingsTempName());

    temp.Create(kAreaRecordSize);
    if (!files.IOSucceeded()) AbandonSave(files, temp, files::CreateFailureText());
    temp.Write(globalRecord.Raw().data());
    if (!files.IOSucceeded()) AbandonSave(files, temp, files::WriteFailureText());
    // The record must be on the disk before it takes the old file's place.
    temp.Sync();
    if (!files.IOSucceeded()) AbandonSave(files, temp, files::WriteFailureText());
    temp.Close();
    if (!files.IOSucceeded()) AbandonSave(files, temp, files::CloseFailureText());
    fs.Replace(temp.Name(), name);
    if (!files.IOSucceeded()) AbandonSave(files, temp, files::WriteFailureText());
    // The new file is in place; a crash before the directory reaches the
    // disk could still bring back the old one, so that failure is reported.
    fs.SyncDirectoryOf(name);
    files.Check(files::WriteFailureText(), name);
}

}  // namespace af::area
