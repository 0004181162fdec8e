#include "maint/board_check.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <unordered_map>

#include "area/area_record.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

std::string Number(std::uint64_t n) { return std::to_string(n); }

// The text with each '#' replaced by the next of `values`.
std::string Fill(const std::string& text, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (const char c : text) {
        if (c == '#' && value != values.end()) out += *value++;
        else out += c;
    }
    return out;
}

std::string Positions(const std::vector<std::uint32_t>& positions) {
    std::string text;
    for (const std::uint32_t p : positions) text += (text.empty() ? "" : ", ") + Number(p);
    return text;
}

class Check {
public:
    explicit Check(const BoardSnapshot& board) : board_(board) {}

    std::vector<std::string> Run() {
        const FileImage& dat = board_.areaFile;
        const FileImage& idx = board_.areaIndex;
        if (dat.present && !idx.present) Say(idx.name, Fill(texts::CheckMissingBeside(), {dat.name}));
        if (idx.present && !dat.present) Say(dat.name, Fill(texts::CheckMissingBeside(), {idx.name}));
        Sizes(dat, area::kAreaRecordSize);
        Sizes(idx, kIndexEntrySize);
        Sizes(board_.backup, kIndexEntrySize);
        if (board_.settings.present && board_.settings.size != area::kAreaRecordSize)
            Say(board_.settings.name, Fill(texts::CheckSettingsSize(), {Number(board_.settings.size)}));
        const std::vector<std::uint16_t> entries = board_.Entries();
        PastEnd(idx.name, entries);
        if (idx.present) {
            const Namings namings = NamingsOf(entries);
            Unnamed(namings);
            NamedTwice(entries, namings);
            MadeTwice(idx.name, entries, namings);
        }
        PastEnd(board_.backup.name, board_.BackupEntries());
        return std::move(findings_);
    }

private:
    // Per record number (index 0 unused): how many positions name it.
    struct Namings {
        std::vector<std::uint32_t> count;
    };

    void Say(const std::string& file, const std::string& text) { findings_.push_back(file + ": " + text); }

    void Sizes(const FileImage& file, std::size_t recordSize) {
        if (!file.present) return;
        if (file.size % recordSize != 0)
            Say(file.name, Fill(texts::CheckNotWhole(), {Number(file.size), Number(recordSize)}));
        if (file.size / recordSize > kMaxRecords) Say(file.name, texts::CheckBeyondLimit());
    }

    // The whole records whose paths were read.
    std::uint32_t Records() const {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(board_.Records(), board_.areas.Count()));
    }

    // Positions that name a record past the end of AREAS.DAT.
    void PastEnd(const std::string& name, const std::vector<std::uint16_t>& entries) {
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] > Records())
                Say(name, Fill(texts::CheckPastEnd(), {Number(k + 1), Number(entries[k]), Number(Records())}));
    }

    Namings NamingsOf(const std::vector<std::uint16_t>& entries) const {
        Namings namings{std::vector<std::uint32_t>(Records() + 1, 0)};
        for (const std::uint16_t r : entries)
            if (r != 0 && r <= Records()) ++namings.count[r];
        return namings;
    }

    // Records named by no position, in runs.
    void Unnamed(const Namings& namings) {
        for (std::uint32_t r = 1; r <= Records();) {
            if (namings.count[r] != 0) {
                ++r;
                continue;
            }
            std::uint32_t last = r;
            while (last + 1 <= Records() && namings.count[last + 1] == 0) ++last;
            if (last == r) Say(board_.areaFile.name, Fill(texts::CheckUnnamedOne(), {Number(r)}));
            else Say(board_.areaFile.name, Fill(texts::CheckUnnamedRun(), {Number(r), Number(last)}));
            r = last + 1;
        }
    }

    // Records named more than once, with every position naming them.
    void NamedTwice(const std::vector<std::uint16_t>& entries, const Namings& namings) {
        std::map<std::uint16_t, std::vector<std::uint32_t>> namedTwice;
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] != 0 && entries[k] <= Records() && namings.count[entries[k]] > 1)
                namedTwice[entries[k]].push_back(static_cast<std::uint32_t>(k + 1));
        for (const auto& [r, positions] : namedTwice)
            Say(board_.areaFile.name, Fill(texts::CheckNamedTwice(), {Number(r), Positions(positions)}));
    }

    // Areas with one path, each at the first position naming it; the groups
    // in the order of their first positions.
    void MadeTwice(const std::string& name, const std::vector<std::uint16_t>& entries, const Namings& namings) {
        std::vector<std::uint16_t> named;
        for (std::uint32_t r = 1; r <= Records(); ++r)
            if (namings.count[r] != 0) named.push_back(static_cast<std::uint16_t>(r));
        const std::vector<std::vector<std::uint16_t>> shared = board_.areas.SharedPaths(named);
        if (shared.empty()) return;
        // The first positions of the areas that share a path alone: on most boards none.
        std::unordered_map<std::uint16_t, std::uint32_t> firstAt;
        for (const std::vector<std::uint16_t>& records : shared)
            for (const std::uint16_t r : records) firstAt.emplace(r, 0);
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (const auto found = firstAt.find(entries[k]); found != firstAt.end() && found->second == 0)
                found->second = static_cast<std::uint32_t>(k + 1);
        std::vector<std::vector<std::uint32_t>> groups;
        for (const std::vector<std::uint16_t>& records : shared) {
            std::vector<std::uint32_t>& positions = groups.emplace_back();
            for (const std::uint16_t r : records) positions.push_back(firstAt.at(r));
            std::sort(positions.begin(), positions.end());
        }
        std::sort(groups.begin(), groups.end());
        for (const std::vector<std::uint32_t>& positions : groups)
            Say(name, Fill(texts::CheckMadeTwice(),
                           {Positions(positions), std::string(board_.areas.JamBase(entries[positions.front() - 1]))}));
    }

    const BoardSnapshot& board_;
    std::vector<std::string> findings_;
};

}  // namespace

std::vector<std::string> CheckBoard(const BoardSnapshot& board) { return Check(board).Run(); }

}  // namespace af::maint
