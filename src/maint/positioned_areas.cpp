/*
 * Loads AREAS.IDX and then AREAS.DAT whole into memory and joins them: the index entry at a
 * position gives a record number, and that record's bytes are copied out beside it. Both names are
 * probed before either file is opened, and each file is closed again before its result is judged,
 * so a refusal leaves neither open. A refusal comes back in the outcome with no areas filled in.
 */
#include "maint/positioned_areas.h"

#include <string>

#include "maint/area_files.h"
#include "maint/filled_text.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

files::Outcome Refused(files::Ending ending, const std::string& name, std::string_view text) {
    return files::EndedWith(ending, FileRefusal(name, text));
}

// The whole file's units into `bytes`; false, with the refusal, when it
// holds more than a 16-bit count can.
bool ReadWhole(files::FileConventions& files, board::RecordFile& file, std::vector<std::uint8_t>& bytes,
               files::Outcome& refusal, std::optional<files::Notice> (*beyond)(std::uint64_t)) {
    const std::uint64_t count = RecordCount(files, file);
    if (const std::optional<files::Notice> notice = beyond(count)) {
        refusal = files::EndedWith(files::Ending::kRefused, *notice);
        return false;
    }
    // Sized only after the limit check, so an oversized file is refused before memory is taken for
    // it.
    bytes.resize(count * file.RecordSize());
    ReadInBlocks(files, file, bytes.data(), count);
    return true;
}

}  // namespace

PositionedAreas ReadPositionedAreas(files::FileConventions& files, const std::vector<std::uint32_t>& wanted) {
    PositionedAreas read;
    for (const std::string& name : {AreaIndexName(), AreaFileName()}) {
        const Presence presence = ProbeForReading(files, name);
        if (presence == Presence::kUsable) continue;
        read.outcome = Refused(files::Ending::kRefused, name,
                               presence == Presence::kMissing ? texts::FileMissing() : texts::CannotOpenExisting());
        return read;
    }
    std::vector<std::uint8_t> index, records;
    board::RecordFile file(files.Fs());
    BindAreaIndex(file);
    OpenAreaIndexForReading(files, file);
    const bool indexRead = ReadWhole(files, file, index, read.outcome, RefuseAreaIndexBeyondLimit);
    CloseAreaIndex(files, file);
    if (!indexRead) return read;
    read.positions = static_cast<std::uint32_t>(index.size() / kIndexEntrySize);
    // The list is ascending, so its last number speaks for all: "1-20,25" against 20 entries is
    // refused naming 25 and 20.
    if (!wanted.empty() && wanted.back() > read.positions) {
        read.outcome = Refused(files::Ending::kOutOfRange, AreaIndexName(),
                               WithNumbers(texts::PositionPastLast(), wanted.back(), read.positions));
        return read;
    }
    BindAreaFile(file);
    OpenAreaFileForReading(files, file);
    const bool recordsRead = ReadWhole(files, file, records, read.outcome, RefuseAreaFileBeyondLimit);
    CloseAreaFile(files, file);
    if (!recordsRead) return read;
    const std::uint64_t recordCount = records.size() / area::kAreaRecordSize;
    const auto add = [&](std::uint32_t position) {
        PositionedArea& area = read.areas.emplace_back();
        area.position = position;
        // Positions count from 1, so position 3 starts two entries in; a position of 0 would wrap
        // far past the buffer.
        area.record = platform::LittleWord(index.data() + (position - 1u) * kIndexEntrySize);
        // With 10 records, number 10 is the last one and 11 is past the end.
        area.pastEnd = area.record > recordCount;
        // Without this test record 0 would wrap in the subtraction below, and a number past the
        // end would copy from outside the buffer.
        if (area.HasArea())
            std::copy_n(records.begin() + static_cast<std::ptrdiff_t>((area.record - 1u) * area::kAreaRecordSize),
                        area::kAreaRecordSize, area.bytes.Raw().begin());
    };
    if (wanted.empty())
        for (std::uint32_t p = 1; p <= read.positions; ++p) add(p);
    else
        for (const std::uint32_t p : wanted) add(p);
    return read;
}

}  // namespace af::maint
