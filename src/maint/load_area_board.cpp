#include "maint/load_area_board.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/record_journal.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// False, with the refusal, when the file is there but cannot be used.
bool Usable(files::FileConventions& files, const std::string& name, bool& present, files::Outcome& refusal) {
    const Presence presence = ProbeForReading(files, name);
    present = presence == Presence::kUsable;
    if (presence != Presence::kUnusable) return true;
    refusal = files::EndedWith(files::Ending::kRefused, FileRefusal(name, texts::CannotOpenExisting()));
    return false;
}

// The index's next `count` entries.
std::vector<std::uint16_t> ReadEntries(files::FileConventions& files, board::RecordFile& file, std::uint64_t count) {
    std::vector<std::uint8_t> bytes(count * kIndexEntrySize);
    ReadInBlocks(files, file, bytes.data(), count);
    std::vector<std::uint16_t> entries(count);
    for (std::size_t k = 0; k < count; ++k) entries[k] = platform::LittleWord(bytes.data() + kIndexEntrySize * k);
    return entries;
}

// The operations on one of the two files.
struct BoardFile {
    void (*bind)(board::RecordFile&);
    void (*open)(files::FileConventions&, board::RecordFile&);
    void (*close)(files::FileConventions&, board::RecordFile&);
    std::optional<files::Notice> (*refuseBeyondLimit)(std::uint64_t);
};

constexpr BoardFile kAreaIndex{BindAreaIndex, OpenAreaIndexForReading, CloseAreaIndex, RefuseAreaIndexBeyondLimit};
constexpr BoardFile kAreaFile{BindAreaFile, OpenAreaFileForReading, CloseAreaFile, RefuseAreaFileBeyondLimit};

// Opens the file for reading and gives `read` its record count; false,
// with the refusal, when it holds more than a 16-bit count can.
bool ReadBoardFile(files::FileConventions& files, const BoardFile& kind,
                   const std::function<void(board::RecordFile&, std::uint64_t)>& read, files::Outcome& refusal) {
    board::RecordFile file(files.Fs());
    kind.bind(file);
    kind.open(files, file);
    const std::uint64_t count = RecordCount(files, file);
    if (count > kMaxRecords) {
        kind.close(files, file);
        refusal = files::EndedWith(files::Ending::kRefused, *kind.refuseBeyondLimit(count));
        return false;
    }
    read(file, count);
    kind.close(files, file);
    return true;
}

}  // namespace

LoadedBoard LoadAreaBoard(files::FileConventions& files) {
    const board::FileServices::Operation reading(files.Fs());
    LoadedBoard loaded;
    bool indexPresent = false, areaFilePresent = false;
    if (!Usable(files, AreaIndexName(), indexPresent, loaded.refusal) ||
        !Usable(files, AreaFileName(), areaFilePresent, loaded.refusal))
        return loaded;
    loaded.indexMissing = !indexPresent;
    // Only looked up, as an existence test: a name that cannot be told
    // there or not refuses the list as the board's own files do.
    const Presence journal = Probe(files, files::RecordJournalName());
    if (journal == Presence::kUnusable) {
        loaded.refusal =
            files::EndedWith(files::Ending::kRefused, FileRefusal(files::RecordJournalName(), texts::CannotOpenExisting()));
        return loaded;
    }
    loaded.recordChangePending = journal == Presence::kUsable;
    std::vector<std::uint16_t> entries;
    const auto readEntries = [&](board::RecordFile& index, std::uint64_t count) {
        entries = ReadEntries(files, index, count);
    };
    if (indexPresent && !ReadBoardFile(files, kAreaIndex, readEntries, loaded.refusal)) return loaded;
    AreaFields records;
    const auto readRecords = [&](board::RecordFile& areaFile, std::uint64_t count) {
        ReadAreaFields(files, areaFile, count, records);
    };
    if (areaFilePresent && !ReadBoardFile(files, kAreaFile, readRecords, loaded.refusal)) return loaded;
    loaded.board.emplace(std::move(entries), std::move(records));
    return loaded;
}

}  // namespace af::maint
