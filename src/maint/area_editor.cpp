#include "maint/area_editor.h"

#include <span>
#include <string>

#include "area/global_record_form.h"
#include "area/notice_boxes.h"
#include "maint/area_files.h"
#include "maint/area_record_writes.h"
#include "maint/filled_text.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

// The record as the AreaFile holds it now; none when the file no longer
// has it. A file that is there and fails to read is fatal, as everywhere.
std::optional<area::AreaRecord> ReadAreaRecord(files::FileConventions& files, std::uint16_t record) {
    if (ProbeForReading(files, AreaFileName()) != Presence::kUsable) return std::nullopt;
    board::RecordFile file(files.Fs());
    BindAreaFile(file);
    OpenAreaFileForReading(files, file);
    if (record == 0 || RecordCount(files, file) < record) {
        CloseAreaFile(files, file);
        return std::nullopt;
    }
    area::AreaRecord read;
    file.Seek(record - 1u);
    files.Check(files::SeekFailureText(), file.Name());
    file.Read(read.Raw().data());
    files.Check(files::ReadFailureText(), file.Name());
    CloseAreaFile(files, file);
    return read;
}

}  // namespace

std::optional<area::AreaRecord> EditArea(screen::Toolkit& tk, files::FileConventions& files, std::uint32_t position,
                                         std::uint16_t record) {
    const std::optional<area::AreaRecord> before = ReadAreaRecord(files, record);
    if (!before) {
        area::ShowNotice(tk, {Fill(texts::EditorRecordGone(), {Number(record)}), true});
        return std::nullopt;
    }
    const std::string at = Number(position), number = Number(record);
    bool edited = false;
    bool written = false;
    const area::RecordFormSave inPlace{
        [&](const area::AreaRecord& after) {
            // Unchanged, nothing is written: the record on disk may have
            // changed since, and stays as it is.
            edited = after != *before;
            if (!edited) return files::Outcome{};
            const AreaRecordEdit edit{record, *before, after};
            const files::Outcome outcome = WriteAreaRecords(files, std::span<const AreaRecordEdit>(&edit, 1));
            written = outcome.Done();
            return outcome;
        },
        [&](const files::Outcome& outcome) {
            if (!edited) return Fill(texts::EditorEndedUnchanged(), {at, number});
            if (outcome.Done()) return Fill(texts::EditorEndedSaved(), {at, number});
            std::string report = Fill(texts::EditorEndedNotSaved(), {at, number});
            if (!outcome.notices.empty() && !outcome.notices.front().cause)
                report += " " + outcome.notices.front().text;
            return report;
        }};
    area::AreaRecord shown = *before;
    area::RecordForm(tk, {Fill(texts::EditorTitle(), {at, number}), true}, shown, inPlace);
    if (written || !edited) return edited ? shown : *before;
    // Not written: the list shows the record as it is on disk now.
    return ReadAreaRecord(files, record);
}

}  // namespace af::maint
