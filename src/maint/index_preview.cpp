/*
 * Works out what differs between two versions of the area index, and loads the data for that.
 * PreviewShift follows each old position to its new place by the marks of MarkOf, while
 * PreviewRewrite compares equal position numbers; both work purely on vectors such as
 * ReadIndexEntries returns. BoardUnder joins such entries with the area fields on disk. Positions
 * count from 1, so position p is element p - 1.
 */
#include "maint/index_preview.h"

#include <algorithm>
#include <set>

#include "board/record_files.h"
#include "files/failure_causes.h"
#include "maint/area_files.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// Position 0 and one past the end give 0, the same as an empty entry, so callers need no range
// check of their own.
std::uint16_t At(const std::vector<std::uint16_t>& entries, std::uint64_t position) {
    return position >= 1 && position <= entries.size() ? entries[position - 1] : 0;
}

// The set drops duplicates and sorts: before {3, 0, 5, 3} and after {5} give {3}.
std::vector<std::uint16_t> Unnamed(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& after) {
    const std::set<std::uint16_t> named(after.begin(), after.end());
    std::set<std::uint16_t> unnamed;
    for (const std::uint16_t record : before)
        if (record != 0 && named.count(record) == 0) unnamed.insert(record);
    return {unnamed.begin(), unnamed.end()};
}

}  // namespace

IndexPreview PreviewShift(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& after,
                          const PendingChange& change) {
    IndexPreview preview{before.size(), after.size(), {}, Unnamed(before, after)};
    const auto positions = static_cast<std::uint32_t>(before.size());
    if (change.kind == PendingChange::Kind::kInsert)
        for (std::uint32_t k = 0; k < change.count; ++k) {
            // Inserting 2 at position 4 reports new positions 4 and 5, ahead of the old ones they
            // push down.
            const std::uint32_t added = change.position + k;
            preview.changes.push_back({0, added, 0, At(after, added)});
        }
    for (std::uint32_t p = 1; p <= positions; ++p) {
        std::uint32_t moved = 0;
        switch (MarkOf(change, p, positions)) {
        case LineMark::kNone: continue;
        case LineMark::kMovesDown: moved = p + change.count; break;
        // Unsigned, so the mark must only fall on positions above the count: removing 2 at
        // position 3 takes 5 to 3.
        case LineMark::kMovesUp: moved = p - change.count; break;
        case LineMark::kDropped: moved = 0; break;
        }
        // The record after is read from the new index, not carried over from the old. A dropped
        // position has moved 0, for which At gives 0.
        preview.changes.push_back({p, moved, At(before, p), At(after, moved)});
    }
    return preview;
}

IndexPreview PreviewRewrite(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& after) {
    IndexPreview preview{before.size(), after.size(), {}, Unnamed(before, after)};
    const std::size_t positions = std::max(before.size(), after.size());
    for (std::uint32_t p = 1; p <= positions; ++p) {
        const bool was = p <= before.size(), is = p <= after.size();
        // A position that only one index has is reported even when its entry is 0: {4, 7} against
        // {4, 9, 0} gives changes at 2 and 3.
        if (was && is && before[p - 1] == after[p - 1]) continue;
        preview.changes.push_back({was ? p : 0, is ? p : 0, At(before, p), At(after, p)});
    }
    return preview;
}

std::vector<std::uint16_t> ReadIndexEntries(files::FileConventions& files, const std::string& name) {
    board::RecordFile file(files.Fs(), name);
    file.OpenForReading(kIndexEntrySize);
    files.Check(files::OpenFailureText(), name);
    const std::uint64_t count = RecordCount(files, file);
    std::vector<std::uint8_t> bytes(count * kIndexEntrySize);
    ReadInBlocks(files, file, bytes.data(), count);
    file.Close();
    files.Check(files::CloseFailureText(), name);
    std::vector<std::uint16_t> entries(count);
    // Decoded low byte first, whatever the host's own byte order: 34h 12h becomes 1234h.
    for (std::size_t k = 0; k < count; ++k) entries[k] = platform::LittleWord(bytes.data() + kIndexEntrySize * k);
    return entries;
}

AreaBoard BoardUnder(files::FileConventions& files, std::vector<std::uint16_t> entries) {
    AreaFields records;
    // On any other result the records stay empty, and the board is built from the entries alone.
    if (ProbeForReading(files, AreaFileName()) == Presence::kUsable) {
        board::RecordFile file(files.Fs());
        BindAreaFile(file);
        OpenAreaFileForReading(files, file);
        ReadAreaFields(files, file, std::min<std::uint64_t>(RecordCount(files, file), kMaxRecords), records);
        CloseAreaFile(files, file);
    }
    return AreaBoard(std::move(entries), std::move(records));
}

}  // namespace af::maint
