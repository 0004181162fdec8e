// What "no file lost or damaged" means for the board's files in the current
// directory: a snapshot of them, and the checks that a snapshot taken after
// an interrupted operation must pass against the snapshots before the
// operation and after it completed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "byte_files.h"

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
    kAppend,   // AREAS.DAT and AREAS.IDX may also hold part of what was appended
};

// What the checks let pass that a sound program could not prevent.
struct Allowance {
    // A disk that refused even the cutting of a record written half-way:
    // AREAS.DAT and AREAS.IDX may end in part of a record or entry that no
    // entry names (the next run writes over it).
    bool cutTail = false;
    // A directory that takes no new file: the files are written where they
    // stand, so a write cut short leaves what that protocol leaves. The
    // settings file may hold the new record's first bytes over the old
    // one's; AREAS.BAK may hold the first part of the index while AREAS.IDX
    // is still whole; AREAS.IDX may hold the first part of the new index
    // once AREAS.BAK holds the old one whole.
    bool inPlace = false;
};

class DamageReport {
public:
    void Add(std::string problem) { problems_.push_back(std::move(problem)); }
    bool Whole() const { return problems_.empty(); }
    std::string Text() const {
        std::string t;
        for (const std::string& p : problems_) t += "  " + p + '\n';
        return t;
    }

private:
    std::vector<std::string> problems_;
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

}  // namespace detail

// Checks that holds for the board at any moment, whatever happened before:
// the index names only whole records, the area file holds whole records.
inline void CheckStructure(const BoardFiles& now, const Allowance& allow, DamageReport& report) {
    const auto& dat = now["AREAS.DAT"];
    const auto& idx = now["AREAS.IDX"];
    if (dat && dat->size() % kRecordBytes != 0 && !allow.cutTail)
        report.Add("AREAS.DAT holds " + std::to_string(dat->size()) + " bytes, not whole records");
    if (idx && idx->size() % 2 != 0 && !allow.cutTail) report.Add("AREAS.IDX ends in half an entry");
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

    const auto oldOrNew = [&](const std::string& name, bool appendable) {
        const auto& n = now[name];
        if (n == before[name] || n == after[name]) return;
        if (appendable && Between(before[name], after[name], n)) return;
        if (appendable && allow.cutTail && n && n->size() > 0) {
            // Whole records or entries of the append, then part of one.
            const std::size_t unit = name == "AREAS.DAT" ? kRecordBytes : 2;
            Bytes whole(n->begin(), n->begin() + static_cast<std::ptrdiff_t>(n->size() / unit * unit));
            if (whole.size() != n->size() && (whole == before[name] || Between(before[name], after[name], whole)))
                return;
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
                                                           o.begin() + static_cast<std::ptrdiff_t>(k)))
                        return;
                }
            }
            if (name == "AREAS.IDX" && now["AREAS.BAK"] == before[name] && detail::IsPrefix(*n, w)) return;
        }
        report.Add(name + " is " + Describe(n) + ", neither the old (" + Describe(before[name]) + ") nor the new (" +
                   Describe(after[name]) + ")");
    };
    oldOrNew("AREAFORG.SET", false);
    oldOrNew("AREAS.DAT", update == Update::kAppend);
    oldOrNew("AREAS.IDX", update == Update::kAppend);

    // The backup is always some whole index: the older backup, the index as
    // it was before, or the backup the completed operation leaves.
    const auto& bak = now["AREAS.BAK"];
    const bool backupBeingWritten = allow.inPlace && bak && before["AREAS.IDX"] &&
                                    now["AREAS.IDX"] == before["AREAS.IDX"] &&
                                    detail::IsPrefix(*bak, *before["AREAS.IDX"]);
    if (bak && bak != before["AREAS.BAK"] && bak != before["AREAS.IDX"] && bak != after["AREAS.BAK"] &&
        !backupBeingWritten)
        report.Add("AREAS.BAK is " + Describe(bak) + ", not a whole index");

    CheckStructure(now, allow, report);
    return report;
}

}  // namespace af::testing
