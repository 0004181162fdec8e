// What "no file lost or damaged" means for the board's files, in the current
// directory or on the simulated disk: a snapshot of them, and the checks
// that a snapshot taken after an interrupted operation must pass against the
// snapshots before the operation and after it completed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "byte_files.h"
#include "maint/create_areas.h"
#include "simulated_file_system.h"

namespace af::testing {

inline constexpr std::size_t kRecordBytes = 224;

inline const std::vector<std::string>& BoardFileNames() {
    static const std::vector<std::string> names{"SOURCE.CFG", "BOARD.CFG", "AREAFORG.SET",
                                                "AREAS.DAT",  "AREAS.IDX", "AREAS.BAK"};
    return names;
}

// The temporary files an update writes first are named after AREAS.$$$ and
// AREAFORG.$$$, each with a part of its own.
inline bool IsTemporaryName(const std::string& name) { return name.find("$$$") != std::string::npos; }

// The temporary files in `directory`.
inline std::vector<std::string> Temporaries(const std::string& directory = ".") {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporaryName(name)) names.push_back(name);
    }
    return names;
}

// The temporary files on a simulated disk, in its root.
inline std::vector<std::string> Temporaries(const SimulatedFileSystem& disk) {
    std::vector<std::string> names;
    for (const std::string& name : disk.NamesIn("."))
        if (IsTemporaryName(name)) names.push_back(name);
    return names;
}

// The board's files as they stand, temporary files included; a missing
// file has no bytes.
struct BoardFiles {
    std::map<std::string, std::optional<Bytes>> files;

    static BoardFiles Read() {
        BoardFiles b;
        std::vector<std::string> names = BoardFileNames();
        for (const std::string& name : Temporaries()) names.push_back(name);
        for (const std::string& name : names) b.files[name] = ReadIfThere(name);
        return b;
    }
    // The board's files on a simulated disk, as they stand in `state`,
    // temporary files included.
    static BoardFiles Of(const DiskState& state) {
        BoardFiles b;
        for (const std::string& name : BoardFileNames()) {
            const auto file = state.files.find(name);
            if (file != state.files.end()) b.files[name] = file->second.bytes;
            else b.files[name] = std::nullopt;
        }
        for (const auto& [name, file] : state.files)
            if (IsTemporaryName(name)) b.files[name] = file.bytes;
        return b;
    }
    // A simulated disk that holds these files and nothing else.
    DiskState ToDisk() const {
        DiskState state;
        for (const auto& [name, bytes] : files)
            if (bytes) state.files[name].bytes = *bytes;
        return state;
    }
    // Puts these files back, each as a new file (an old one under the name
    // may be linked to another name), and removes the others.
    void Restore() const {
        for (const std::string& name : Temporaries()) {
            std::error_code ec;
            std::filesystem::remove(name, ec);
        }
        for (const auto& [name, bytes] : files) {
            std::error_code ec;
            if (bytes) WriteBytes(name, *bytes);
            else std::filesystem::remove(name, ec);
        }
    }
    bool HasTemporaries() const {
        for (const auto& entry : files)
            if (IsTemporaryName(entry.first) && entry.second) return true;
        return false;
    }
    const std::optional<Bytes>& operator[](const std::string& name) const { return files.at(name); }
    void Set(const std::string& name, std::optional<Bytes> bytes) { files[name] = std::move(bytes); }
};

// The board without the temporary files that an update writes first.
inline std::map<std::string, std::optional<Bytes>> WithoutTemporaries(const BoardFiles& b) {
    auto files = b.files;
    std::erase_if(files, [](const auto& entry) { return IsTemporaryName(entry.first); });
    return files;
}

// How the operation under test changes the board.
enum class Update {
    kReplace,  // each file is the old one or the new one, nothing between
    // AREAS.DAT and AREAS.IDX may also hold part of what was appended, and
    // AREAS.IDX may end in the room creation takes for a batch's entries:
    // empty positions past the entries, which a power cut or a disk that
    // refuses to cut them off may leave.
    kAppend,
};

// The most empty positions that room may leave.
inline constexpr std::size_t kRoomEntries = maint::kCreationBatchRecords;

// What the checks let pass that a sound program could not prevent.
struct Allowance {
    // A record or entry written half-way (a disk that fills up or fails in
    // the write) that the disk then refused to cut off, or that a power cut
    // brought back before the cut reached the disk: AREAS.DAT and AREAS.IDX
    // may end in part of a record or entry that no entry names (the next run
    // writes over it).
    bool cutTail = false;
    // A directory that takes no new file: the files are written where they
    // stand, so a write cut short leaves what that protocol leaves. The
    // settings file may hold the new record's first bytes over the old
    // one's (part-way: see detail::WrittenPartWay, which a power cut may
    // leave in any order). AREAS.IDX and AREAS.BAK are marked half-written
    // by an odd size from before their first change until their last flush:
    // one of them may be so marked, with any bytes, while the other holds a
    // whole index; unmarked, each is whole.
    bool inPlace = false;
};

// The names of what an append may leave that is not simply part of it (see
// Update::kAppend and Allowance), for the tallies of the tests.
namespace allowed {
inline constexpr const char* kRoom = "room left in AREAS.IDX";
// Records a power cut before their flush left as zeros, the file keeping
// its new length (writeback): no entry names them.
inline constexpr const char* kZeroedRecords = "appended records left as zeros";
inline constexpr const char* kCutTail = "part of a record or entry at the end";
// Allowance::inPlace: a file part-way through being written where it stands.
inline constexpr const char* kInPlace = "a file written in place part-way";
// Allowance::inPlace: an index marked half-written by its odd size.
inline constexpr const char* kMarkedHalfWritten = "an index marked half-written";
}  // namespace allowed

class DamageReport {
public:
    void Add(std::string problem) { problems_.push_back(std::move(problem)); }
    // Notes that the board passed only by an allowance.
    void Allow(const std::string& what) { allowed_.insert(what); }
    bool Whole() const { return problems_.empty(); }
    const std::set<std::string>& Allowed() const { return allowed_; }
    std::string Text() const {
        std::string t;
        for (const std::string& p : problems_) t += "  " + p + '\n';
        return t;
    }

private:
    std::vector<std::string> problems_;
    std::set<std::string> allowed_;
};

namespace detail {

inline std::string Describe(const std::optional<Bytes>& b) {
    return b ? std::to_string(b->size()) + " bytes" : std::string("missing");
}

inline bool IsPrefix(const Bytes& head, const Bytes& whole) {
    return head.size() <= whole.size() && std::equal(head.begin(), head.end(), whole.begin());
}

// `now` lies between `before` and `after` of an append: it starts with all
// of before and is the start of after.
inline bool Between(const std::optional<Bytes>& before, const std::optional<Bytes>& after,
                    const std::optional<Bytes>& now) {
    if (!now || !after) return false;
    const Bytes empty;
    return IsPrefix(before ? *before : empty, *now) && IsPrefix(*now, *after);
}

// As Between, but whole records of the append may stand there as zeros.
inline bool BetweenWithZeroedRecords(const std::optional<Bytes>& before, const std::optional<Bytes>& after,
                                     const std::optional<Bytes>& now) {
    if (!now || !after || now->size() > after->size()) return false;
    const Bytes empty;
    const Bytes& old = before ? *before : empty;
    if (!IsPrefix(old, *now)) return false;
    for (std::size_t at = old.size(); at < now->size(); at += kRecordBytes) {
        const auto from = now->begin() + static_cast<std::ptrdiff_t>(at);
        const auto to = now->begin() + static_cast<std::ptrdiff_t>(std::min(at + kRecordBytes, now->size()));
        const bool zeros = std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
        if (!zeros && !std::equal(from, to, after->begin() + static_cast<std::ptrdiff_t>(at))) return false;
    }
    return true;
}

// `part` is a file part-way through being written where it stood: each of
// its bytes is the new file's, the old one's at the same place, or zero
// (where a cut kept the length of a write but not its bytes); it is no
// longer than the longer of the two.
inline bool WrittenPartWay(const Bytes& part, const Bytes& written, const std::optional<Bytes>& old) {
    if (part.size() > std::max(written.size(), old ? old->size() : 0)) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const bool fromWritten = i < written.size() && part[i] == written[i];
        const bool fromOld = old && i < old->size() && part[i] == (*old)[i];
        if (!fromWritten && !fromOld && part[i] != 0) return false;
    }
    return true;
}

// `index` without the empty positions at its end, down to `keep` bytes.
inline Bytes WithoutEmptyTail(const Bytes& index, std::size_t keep) {
    std::size_t end = index.size() % 2 == 0 ? index.size() : 0;
    while (end >= keep + 2 && index[end - 1] == 0 && index[end - 2] == 0) end -= 2;
    return Bytes(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(end));
}

inline const std::uint8_t* RecordIn(const std::optional<Bytes>& dat, std::size_t number) {
    if (!dat || number == 0 || dat->size() < number * kRecordBytes) return nullptr;
    return dat->data() + (number - 1) * kRecordBytes;
}

}  // namespace detail

// The empty positions at the end of AREAS.IDX that an append left as room
// for entries: 0 when there are none, or when the rest is not a state
// between the index before and after the append.
inline std::size_t RoomLeft(const BoardFiles& before, const BoardFiles& after, const BoardFiles& now) {
    const auto& n = now["AREAS.IDX"];
    if (!n || detail::Between(before["AREAS.IDX"], after["AREAS.IDX"], n)) return 0;
    const Bytes entries = detail::WithoutEmptyTail(*n, before["AREAS.IDX"] ? before["AREAS.IDX"]->size() : 0);
    if (entries.size() == n->size() || !detail::Between(before["AREAS.IDX"], after["AREAS.IDX"], entries)) return 0;
    const std::size_t room = (n->size() - entries.size()) / 2;
    return room <= kRoomEntries ? room : 0;
}

// Every entry names a record that is there as it was written: the record
// of that number before the operation, or the one it wrote. A record a
// power cut left as zeros, or never wrote, is no record.
inline void CheckEntriesNameWrittenRecords(const BoardFiles& before, const BoardFiles& after, const BoardFiles& now,
                                           DamageReport& report) {
    const auto& idx = now["AREAS.IDX"];
    if (!idx) return;
    const auto entries = IndexEntries(*idx);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::uint16_t number = entries[k];
        if (number == 0) continue;
        const std::uint8_t* record = detail::RecordIn(now["AREAS.DAT"], number);
        if (record == nullptr) continue;  // CheckStructure tells of it
        const std::uint8_t* old = detail::RecordIn(before["AREAS.DAT"], number);
        const std::uint8_t* written = detail::RecordIn(after["AREAS.DAT"], number);
        const auto same = [&](const std::uint8_t* other) {
            return other != nullptr && std::equal(record, record + kRecordBytes, other);
        };
        if (!same(old) && !same(written)) {
            report.Add("AREAS.IDX entry " + std::to_string(k + 1) + " names record " + std::to_string(number) +
                       ", which is not as it was written");
            return;
        }
    }
}

// Checks that holds for the board at any moment, whatever happened before:
// the index names only whole records, the area file holds whole records.
inline void CheckStructure(const BoardFiles& now, const Allowance& allow, DamageReport& report) {
    const auto& dat = now["AREAS.DAT"];
    const auto& idx = now["AREAS.IDX"];
    const bool datCut = dat && dat->size() % kRecordBytes != 0;
    const bool idxCut = idx && idx->size() % 2 != 0;
    if (datCut && !allow.cutTail)
        report.Add("AREAS.DAT holds " + std::to_string(dat->size()) + " bytes, not whole records");
    // Written in place, an odd size marks AREAS.IDX half-written (CheckBoard judges it).
    if (idxCut && !allow.cutTail && !allow.inPlace) report.Add("AREAS.IDX ends in half an entry");
    if ((datCut || idxCut) && allow.cutTail) report.Allow(allowed::kCutTail);
    const std::size_t records = dat ? dat->size() / kRecordBytes : 0;
    if (idx) {
        const auto entries = IndexEntries(*idx);
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] > records) {
                report.Add("AREAS.IDX entry " + std::to_string(k + 1) + " names record " +
                           std::to_string(entries[k]) + " of " + std::to_string(records));
                break;
            }
    }
}

// The board after an interrupted operation, against the board before it and
// after it completed undisturbed.
inline DamageReport CheckBoard(const BoardFiles& before, const BoardFiles& after, const BoardFiles& now,
                               Update update, const Allowance& allow = {}) {
    using detail::Between;
    using detail::Describe;
    DamageReport report;
    for (const char* name : {"SOURCE.CFG", "BOARD.CFG"})
        if (now[name] != before[name]) report.Add(std::string(name) + " was changed");

    // What an append may leave of a file (its whole records or entries).
    const auto appended = [&](const std::string& name, const std::optional<Bytes>& n) {
        if (n == before[name] || Between(before[name], after[name], n)) return true;
        if (name == "AREAS.DAT" && detail::BetweenWithZeroedRecords(before[name], after[name], n)) {
            report.Allow(allowed::kZeroedRecords);
            return true;
        }
        if (name == "AREAS.IDX" && n) {
            BoardFiles shown = now;
            shown.Set(name, n);
            if (RoomLeft(before, after, shown) > 0) {
                report.Allow(allowed::kRoom);
                return true;
            }
        }
        return false;
    };
    const auto oldOrNew = [&](const std::string& name, bool appendable) {
        const auto& n = now[name];
        if (n == before[name] || n == after[name]) return;
        if (appendable && appended(name, n)) return;
        if (appendable && allow.cutTail && n && n->size() > 0) {
            // Whole records or entries of the append, then part of one.
            const std::size_t unit = name == "AREAS.DAT" ? kRecordBytes : 2;
            const Bytes whole(n->begin(), n->begin() + static_cast<std::ptrdiff_t>(n->size() / unit * unit));
            if (whole.size() != n->size() && appended(name, whole)) {
                report.Allow(allowed::kCutTail);
                return;
            }
        }
        // A missing file that the operation creates may be there, empty.
        if (!before[name] && n && n->empty()) return;
        if (allow.inPlace && n && before[name] && after[name]) {
            const Bytes &o = *before[name], &w = *after[name];
            if (name == "AREAFORG.SET") {
                // The new record written over the old one up to some byte.
                for (std::size_t k = 0; k <= w.size() && k <= n->size(); ++k) {
                    if (!std::equal(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(k), n->begin())) break;
                    const std::size_t rest = n->size() - k;
                    if (o.size() >= k + rest && std::equal(n->begin() + static_cast<std::ptrdiff_t>(k), n->end(),
                                                           o.begin() + static_cast<std::ptrdiff_t>(k))) {
                        report.Allow(allowed::kInPlace);
                        return;
                    }
                }
            }
            // Marked half-written while AREAS.BAK holds the index it had, or the one it gets.
            const auto& bak = now["AREAS.BAK"];
            if (name == "AREAS.IDX" && n->size() % 2 != 0 && (bak == before[name] || bak == after[name])) {
                report.Allow(allowed::kMarkedHalfWritten);
                return;
            }
        }
        report.Add(name + " is " + Describe(n) + ", neither the old (" + Describe(before[name]) + ") nor the new (" +
                   Describe(after[name]) + ")");
    };
    oldOrNew("AREAFORG.SET", false);
    oldOrNew("AREAS.DAT", update == Update::kAppend);
    oldOrNew("AREAS.IDX", update == Update::kAppend);

    // An AreaFile without its index is refused by every later run.
    if (now["AREAS.DAT"] && !now["AREAS.IDX"] && (before["AREAS.IDX"] || after["AREAS.IDX"]))
        report.Add("AREAS.DAT stands without AREAS.IDX");

    // The backup is always some whole index: the older backup, the index as
    // it was before, or the backup the completed operation leaves; or, written
    // in place, marked half-written while AREAS.IDX holds a whole index.
    const auto& bak = now["AREAS.BAK"];
    const auto& idx = now["AREAS.IDX"];
    const bool backupMarked = allow.inPlace && bak && bak->size() % 2 != 0 && idx &&
                              (idx == before["AREAS.IDX"] || idx == after["AREAS.IDX"]);
    if (bak && bak != before["AREAS.BAK"] && bak != before["AREAS.IDX"] && bak != after["AREAS.BAK"]) {
        if (backupMarked) report.Allow(allowed::kMarkedHalfWritten);
        else report.Add("AREAS.BAK is " + Describe(bak) + ", not a whole index");
    }

    // A whole index that a finished run wrote stands under AREAS.IDX or
    // AREAS.BAK: the index as it was, the older backup, or what the
    // operation writes.
    if (before["AREAS.IDX"] && update == Update::kReplace) {
        const auto whole = [&](const std::optional<Bytes>& b) {
            return b && b->size() % 2 == 0 &&
                   (b == before["AREAS.IDX"] || b == before["AREAS.BAK"] || b == after["AREAS.IDX"] ||
                    b == after["AREAS.BAK"]);
        };
        if (!whole(idx) && !whole(bak)) report.Add("neither AREAS.IDX nor AREAS.BAK holds a whole index");
        // A rebuild (the index as it was becomes the backup): that index
        // stays under one of the two names until the new one stands. (An
        // undo where no name can be made has the index it replaces only in
        // memory while it writes the other over it, and keeps the one it
        // puts back instead, below.)
        const bool undo = after["AREAS.IDX"] == before["AREAS.BAK"];
        if (!undo && after["AREAS.BAK"] == before["AREAS.IDX"] && idx != after["AREAS.IDX"] &&
            idx != before["AREAS.IDX"] && bak != before["AREAS.IDX"])
            report.Add("the index as it was is under neither AREAS.IDX nor AREAS.BAK");
        // An undo (the backup becomes the index): the index it puts back
        // stays under one of the two names at every moment.
        if (undo && idx != before["AREAS.BAK"] && bak != before["AREAS.BAK"])
            report.Add("the index an undo puts back is under neither AREAS.IDX nor AREAS.BAK");
    }

    CheckStructure(now, allow, report);
    CheckEntriesNameWrittenRecords(before, after, now, report);
    return report;
}

}  // namespace af::testing
