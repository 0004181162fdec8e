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

// Whole records at a time, each read larger than a file's read-ahead, so
// that it goes from the file straight into the chunk, and small enough to
// stay in the processor's cache while its records are taken apart.
constexpr std::uint64_t kChunkBytes = 128 * 1024;

// False after a box when the file is there but cannot be used.
bool Usable(files::FileConventions& files, const std::string& name, bool& present) {
    const Presence presence = ProbeForReading(files, name);
    present = presence == Presence::kUsable;
    if (presence != Presence::kUnusable) return true;
    files.Tk().Beep();
    files.Tk().MessageBox(FileNotice(name, texts::CannotOpenExisting()));
    return false;
}

// The file's `count` whole records of `recordSize` bytes, in one pass.
std::vector<std::uint8_t> ReadWhole(files::FileConventions& files, platform::RecordFile& file,
                                    std::uint64_t count, std::size_t recordSize) {
    std::vector<std::uint8_t> bytes(count * recordSize);
    const std::uint64_t chunk = kChunkBytes / recordSize;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t k = std::min(chunk, count - done);
        file.Read(bytes.data() + done * recordSize, k);
        files.Check(files::ReadFailureText(), file.Name());
        done += k;
    }
    return bytes;
}

// The file's `count` whole records, through one buffer of a few records:
// each record leaves only the fields the list shows.
AreaFields ReadFields(files::FileConventions& files, platform::RecordFile& file, std::uint64_t count) {
    AreaFields fields;
    fields.Reserve(count);
    const std::uint64_t chunk = kChunkBytes / area::kAreaRecordSize;
    std::vector<std::uint8_t> bytes(chunk * area::kAreaRecordSize);
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t k = std::min(chunk, count - done);
        file.Read(bytes.data(), k);
        files.Check(files::ReadFailureText(), file.Name());
        fields.AddAll(bytes.data(), k);
        done += k;
    }
    return fields;
}

}  // namespace

std::optional<AreaBoard> LoadAreaBoard(files::FileConventions& files) {
    screen::Toolkit& tk = files.Tk();
    bool indexPresent = false, areaFilePresent = false;
    if (!Usable(files, AreaIndexName(), indexPresent) || !Usable(files, AreaFileName(), areaFilePresent))
        return std::nullopt;

    std::vector<std::uint16_t> entries;
    if (indexPresent) {
        platform::RecordFile index(files.Fs());
        BindAreaIndex(index);
        OpenAreaIndexForReading(files, index);
        const std::uint64_t count = RecordCount(files, index);
        if (count > kMaxRecords) {
            CloseAreaIndex(files, index);
            RefuseAreaIndexBeyondLimit(tk, count);
            return std::nullopt;
        }
        const std::vector<std::uint8_t> bytes = ReadWhole(files, index, count, kIndexEntrySize);
        CloseAreaIndex(files, index);
        entries.resize(count);
        for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = platform::LittleWord(bytes.data() + 2 * k);
    }

    AreaFields records;
    if (areaFilePresent) {
        platform::RecordFile areaFile(files.Fs());
        BindAreaFile(areaFile);
        OpenAreaFileForReading(files, areaFile);
        const std::uint64_t count = RecordCount(files, areaFile);
        if (count > kMaxRecords) {
            CloseAreaFile(files, areaFile);
            RefuseAreaFileBeyondLimit(tk, count);
            return std::nullopt;
        }
        records = ReadFields(files, areaFile, count);
        CloseAreaFile(files, areaFile);
    }
    return AreaBoard(std::move(entries), std::move(records));
}

}  // namespace af::maint
