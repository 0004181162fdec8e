#include "maint/load_area_board.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// False after a box when the file is there but cannot be used.
bool Usable(files::FileConventions& files, const std::string& name, bool& present) {
    const Presence presence = ProbeForReading(files, name);
    present = presence == Presence::kUsable;
    if (presence != Presence::kUnusable) return true;
    files.Tk().Beep();
    files.Tk().MessageBox(FileNotice(name, texts::CannotOpenExisting()));
    return false;
}

// The index's entries, as many as `entries` holds, read straight into them.
void ReadEntries(files::FileConventions& files, board::RecordFile& file, std::vector<std::uint16_t>& entries) {
    auto* const bytes = reinterpret_cast<std::uint8_t*>(entries.data());
    ReadInBlocks(files, file, bytes, entries.size());
    // Each entry's two bytes are read before the entry is written over them.
    for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = platform::LittleWord(bytes + kIndexEntrySize * k);
}

}  // namespace

std::optional<AreaBoard> LoadAreaBoard(files::FileConventions& files) {
    screen::Toolkit& tk = files.Tk();
    bool indexPresent = false, areaFilePresent = false;
    if (!Usable(files, AreaIndexName(), indexPresent) || !Usable(files, AreaFileName(), areaFilePresent))
        return std::nullopt;

    std::vector<std::uint16_t> entries;
    if (indexPresent) {
        board::RecordFile index(files.Fs());
        BindAreaIndex(index);
        OpenAreaIndexForReading(files, index);
        const std::uint64_t count = RecordCount(files, index);
        if (count > kMaxRecords) {
            CloseAreaIndex(files, index);
            RefuseAreaIndexBeyondLimit(tk, count);
            return std::nullopt;
        }
        entries.resize(count);
        ReadEntries(files, index, entries);
        CloseAreaIndex(files, index);
    }

    AreaFields records;
    if (areaFilePresent) {
        board::RecordFile areaFile(files.Fs());
        BindAreaFile(areaFile);
        OpenAreaFileForReading(files, areaFile);
        const std::uint64_t count = RecordCount(files, areaFile);
        if (count > kMaxRecords) {
            CloseAreaFile(files, areaFile);
            RefuseAreaFileBeyondLimit(tk, count);
            return std::nullopt;
        }
        ReadAreaFields(files, areaFile, count, records);
        CloseAreaFile(files, areaFile);
    }
    return AreaBoard(std::move(entries), std::move(records));
}

}  // namespace af::maint
