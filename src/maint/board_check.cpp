#include "maint/board_check.h"

#include <algorithm>
#include <initializer_list>
#include <map>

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
        Index(idx.name, board_.Entries(), true);
        Index(board_.backup.name, board_.BackupEntries(), false);
        return std::move(findings_);
    }

private:
    void Say(const std::string& file, const std::string& text) { findings_.push_back(file + ": " + text); }

    void Sizes(const FileImage& file, std::size_t recordSize) {
        if (!file.present) return;
        if (file.size % recordSize != 0)
            Say(file.name, Fill(texts::CheckNotWhole(), {Number(file.size), Number(recordSize)}));
        if (file.size / recordSize > kMaxRecords) Say(file.name, texts::CheckBeyondLimit());
    }

    // Positions past the end; and for the index itself, the records it
    // names never or more than once, and areas made twice. Counts in arrays
    // and paths in a hash table: a full board is checked in one pass.
    void Index(const std::string& name, const std::pmr::vector<std::uint16_t>& entries, bool isIndex) {
        std::pmr::memory_resource* const memory = board_.Memory();
        const std::uint64_t records =
            std::min<std::uint64_t>(board_.Records(), board_.areas->Count());
        std::pmr::vector<std::uint32_t> firstAt(isIndex ? records + 1 : 0, 0, memory),
            namings(isIndex ? records + 1 : 0, 0, memory);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::uint16_t r = entries[k];
            if (r == 0) continue;
            if (r > records) {
                Say(name, Fill(texts::CheckPastEnd(), {Number(k + 1), Number(r), Number(records)}));
            } else if (isIndex && namings[r]++ == 0) {
                firstAt[r] = static_cast<std::uint32_t>(k + 1);
            }
        }
        if (!isIndex || !board_.areaIndex.present) return;
        // Records named by no position, in runs.
        for (std::uint64_t r = 1; r <= records;) {
            if (namings[r] != 0) {
                ++r;
                continue;
            }
            std::uint64_t last = r;
            while (last + 1 <= records && namings[last + 1] == 0) ++last;
            if (last == r) Say(board_.areaFile.name, Fill(texts::CheckUnnamedOne(), {Number(r)}));
            else Say(board_.areaFile.name, Fill(texts::CheckUnnamedRun(), {Number(r), Number(last)}));
            r = last + 1;
        }
        // Records named more than once, with every position naming them.
        std::map<std::uint16_t, std::vector<std::uint32_t>> namedTwice;
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] != 0 && entries[k] <= records && namings[entries[k]] > 1)
                namedTwice[entries[k]].push_back(static_cast<std::uint32_t>(k + 1));
        for (const auto& [r, positions] : namedTwice)
            Say(board_.areaFile.name, Fill(texts::CheckNamedTwice(), {Number(r), Positions(positions)}));
        // Areas with one path, each at the first position naming it; the
        // groups in the order of their first positions.
        const AreaFields& areas = *board_.areas;
        std::pmr::vector<std::uint16_t> withPath(memory);
        for (std::uint64_t r = 1; r <= records; ++r)
            if (namings[r] != 0 && !areas.JamBase(static_cast<std::uint32_t>(r)).empty())
                withPath.push_back(static_cast<std::uint16_t>(r));
        const std::pmr::vector<std::uint16_t> first = areas.FirstWithPath(withPath);
        // Positions only for the paths of more than one area, gathered under
        // the first area of each.
        std::pmr::vector<std::uint16_t> others(records + 1, 0, memory);
        for (std::size_t k = 0; k < withPath.size(); ++k)
            if (first[k] != withPath[k]) ++others[first[k]];
        constexpr std::uint32_t kAlone = UINT32_MAX;
        std::pmr::vector<std::uint32_t> sharedGroup(records + 1, kAlone, memory);
        std::vector<std::vector<std::uint32_t>> twice;
        for (std::size_t k = 0; k < withPath.size(); ++k) {
            const std::uint16_t f = first[k];
            if (others[f] == 0) continue;
            if (sharedGroup[f] == kAlone) {
                sharedGroup[f] = static_cast<std::uint32_t>(twice.size());
                twice.emplace_back();
            }
            twice[sharedGroup[f]].push_back(firstAt[withPath[k]]);
        }
        for (std::vector<std::uint32_t>& positions : twice) std::sort(positions.begin(), positions.end());
        std::sort(twice.begin(), twice.end());
        for (const std::vector<std::uint32_t>& positions : twice)
            Say(name, Fill(texts::CheckMadeTwice(),
                           {Positions(positions), std::string(areas.JamBase(entries[positions.front() - 1]))}));
    }

    const BoardSnapshot& board_;
    std::vector<std::string> findings_;
};

}  // namespace

std::vector<std::string> CheckBoard(const BoardSnapshot& board) { return Check(board).Run(); }

}  // namespace af::maint
