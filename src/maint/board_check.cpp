/*
 * Judges a board already read into memory and turns what is wrong with it into findings; no file
 * is opened or changed here, so the repair's dry run can pass in a snapshot it has altered.
 * CheckBoard builds a Check for one call of Run, which goes through the checks in a fixed order,
 * and each adds its findings through Say. The checks share the index entries, where position k + 1
 * holds a record number and 0 means empty, and a count of namings per record. That count is made
 * once from the entries and tells the later checks which records are in use.
 */
#include "maint/board_check.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "area/area_record.h"
#include "maint/area_files.h"
#include "maint/filled_text.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

using kind = FindingKind;

// Joins the numbers with commas: 3 and 7 give "3, 7". No positions give an empty text.
std::string Positions(const std::vector<std::uint32_t>& positions) {
    std::string text;
    for (const std::uint32_t p : positions) text += (text.empty() ? "" : ", ") + Number(p);
    return text;
}

// Any offset other than the name's and the origin's is taken for the JAMbase path, here and in
// Capacity, so a further text field needs a branch in both.
std::string FieldName(std::uint8_t lengthAt) {
    if (lengthAt == area::offset::kName) return texts::CheckNameField();
    if (lengthAt == area::offset::kOrigin) return texts::CheckOriginField();
    return texts::CheckJamBaseField();
}

std::size_t Capacity(std::uint8_t lengthAt) {
    if (lengthAt == area::offset::kName) return area::kNameCapacity;
    if (lengthAt == area::offset::kOrigin) return area::kOriginCapacity;
    return area::kJamBaseCapacity;
}

class Check {
public:
    explicit Check(const BoardSnapshot& board) : board_(board) {}

    // The order of the checks is the order of the findings. A missing AREAS.BAK or settings file
    // is no finding, as their sizes are looked at only when they are present.
    std::vector<Finding> Run() {
        const FileImage& dat = board_.areaFile;
        const FileImage& idx = board_.areaIndex;
        if (dat.present && !idx.present)
            Say(kind::kMissingFile, idx.name, Fill(texts::CheckMissingBeside(), {dat.name}));
        if (idx.present && !dat.present)
            Say(kind::kMissingFile, dat.name, Fill(texts::CheckMissingBeside(), {idx.name}));
        Sizes(dat, area::kAreaRecordSize, texts::CheckBeyondRecords());
        Sizes(idx, kIndexEntrySize, texts::CheckBeyondPositions());
        Sizes(board_.backup, kIndexEntrySize, texts::CheckBeyondPositions());
        if (board_.settings.present && board_.settings.size != area::kAreaRecordSize)
            Say(kind::kSettingsSize, board_.settings.name,
                Fill(texts::CheckSettingsSize(), {Number(board_.settings.size)}));
        const std::vector<std::uint16_t> entries = board_.Entries();
        PastEnd(idx.name, entries);
        // Without an index every record would count as unnamed, which the missing file finding
        // already covers. The text lengths below need no index and are checked either way.
        if (idx.present) {
            const Namings namings = NamingsOf(entries);
            Unnamed(namings);
            NamedTwice(entries, namings);
            MadeTwice(idx.name, entries, namings);
            EmptyJamBase(entries, namings);
        }
        TextsTooLong(entries);
        for (const std::string& name : board_.temporaries) Say(kind::kTemporaryFile, name, texts::CheckTemporaryFile());
        // The move empties findings_, so a Check is good for one Run.
        return std::move(findings_);
    }

private:
    // Per record number (index 0 unused): how many positions name it.
    struct Namings {
        std::vector<std::uint32_t> count;
    };

    // Puts the file name before the text, so callers pass the text without it. The reference
    // returned holds only until the next Say, which may move the vector's elements.
    Finding& Say(FindingKind what, const std::string& file, const std::string& text,
                 std::vector<std::uint32_t> positions = {}, std::vector<std::uint32_t> records = {}) {
        return findings_.emplace_back(
            Finding{what, file, std::move(positions), std::move(records), file + ": " + text});
    }

    // The two tests are independent, so one file can give both findings. With positions of 2
    // bytes, an index of 131073 bytes has one byte over and 65536 whole positions, one more than
    // the limit.
    void Sizes(const FileImage& file, std::size_t recordSize, const std::string& beyondLimit) {
        if (!file.present) return;
        if (file.size % recordSize != 0)
            Say(kind::kPartialUnit, file.name, Fill(texts::CheckNotWhole(), {Number(file.size), Number(recordSize)}));
        if (file.size / recordSize > kMaxRecords) Say(kind::kBeyondLimit, file.name, beyondLimit);
    }

    // The whole records whose paths were read.
    std::uint32_t Records() const {
        // The size in bytes may promise more records than were read, so the lower number is taken:
        // a record number from 1 up to it can be used both with the counts and with board_.areas.
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(board_.Records(), board_.areas.Count()));
    }

    // Positions that name a record past the end of AREAS.DAT.
    void PastEnd(const std::string& name, const std::vector<std::uint16_t>& entries) {
        // Positions are told from 1 while k runs from 0. An empty position holds 0, which is never
        // greater than the record count, so it passes.
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] > Records())
                Say(kind::kPastEnd, name,
                    Fill(texts::CheckPastEnd(), {Number(k + 1), Number(entries[k]), Number(Records())}),
                    {static_cast<std::uint32_t>(k + 1)}, {entries[k]});
    }

    // Empty positions and those past the end are left out, which also keeps the index inside the
    // vector. With 3 records, the entries 2, 0, 2, 9 count record 2 twice and leave records 1 and
    // 3 at zero.
    Namings NamingsOf(const std::vector<std::uint16_t>& entries) const {
        Namings namings{std::vector<std::uint32_t>(Records() + 1, 0)};
        for (const std::uint16_t r : entries)
            if (r != 0 && r <= Records()) ++namings.count[r];
        return namings;
    }

    // Records named by no position, in runs.
    void Unnamed(const Namings& namings) {
        // The loop steps r itself, by one over a named record and past the whole run otherwise. If
        // only records 1 and 4 of 5 are named, it reports the run 2 to 3 and then record 5 alone.
        for (std::uint32_t r = 1; r <= Records();) {
            if (namings.count[r] != 0) {
                ++r;
                continue;
            }
            std::uint32_t last = r;
            while (last + 1 <= Records() && namings.count[last + 1] == 0) ++last;
            std::vector<std::uint32_t> records;
            for (std::uint32_t k = r; k <= last; ++k) records.push_back(k);
            if (last == r)
                Say(kind::kUnnamedRecords, board_.areaFile.name, Fill(texts::CheckUnnamedOne(), {Number(r)}), {},
                    std::move(records));
            else
                Say(kind::kUnnamedRecords, board_.areaFile.name,
                    Fill(texts::CheckUnnamedRun(), {Number(r), Number(last)}), {}, std::move(records));
            r = last + 1;
        }
    }

    // The positions naming each record of `records`, in order.
    static std::map<std::uint32_t, std::vector<std::uint32_t>> PositionsNaming(
        const std::vector<std::uint16_t>& entries, const std::vector<std::uint32_t>& records) {
        std::map<std::uint32_t, std::vector<std::uint32_t>> naming;
        // Gives each record an entry even if no position names it, so a caller may look it up with
        // at(). A record listed twice still gets one entry.
        for (const std::uint32_t r : records) naming[r];
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (const auto found = naming.find(entries[k]); found != naming.end())
                found->second.push_back(static_cast<std::uint32_t>(k + 1));
        return naming;
    }

    // Records named more than once, with every position naming them.
    void NamedTwice(const std::vector<std::uint16_t>& entries, const Namings& namings) {
        // The counts are complete beforehand, so one pass collects the first position too. The
        // range test must come before the count is read, as an entry may lie past the end. Entries
        // 4, 1, 4 give record 4 with positions 1 and 3.
        std::map<std::uint16_t, std::vector<std::uint32_t>> namedTwice;
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] != 0 && entries[k] <= Records() && namings.count[entries[k]] > 1)
                namedTwice[entries[k]].push_back(static_cast<std::uint32_t>(k + 1));
        for (const auto& [r, positions] : namedTwice)
            Say(kind::kNamedTwice, board_.areaFile.name,
                Fill(texts::CheckNamedTwice(), {Number(r), Positions(positions)}), positions, {r});
    }

    // Areas with one path, each at the first position naming it; the groups
    // in the order of their first positions.
    void MadeTwice(const std::string& name, const std::vector<std::uint16_t>& entries, const Namings& namings) {
        // Takes each named record once, so a record named by two positions does not seem to share
        // a path with itself, and unnamed records are left out. The narrowing loses nothing, since
        // only a 16-bit entry can have raised a count.
        std::vector<std::uint16_t> named;
        for (std::uint32_t r = 1; r <= Records(); ++r)
            if (namings.count[r] != 0) named.push_back(static_cast<std::uint16_t>(r));
        const std::vector<std::vector<std::uint16_t>> shared = board_.areas.SharedPaths(named);
        if (shared.empty()) return;
        // The first positions of the areas that share a path alone: on most boards none.
        std::unordered_map<std::uint16_t, std::uint32_t> firstAt;
        // 0 stands for not yet seen, which is free because positions start at 1. The pass below
        // fills in a record's position only while it is still 0, so the first one stays.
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
        // Each group must be sorted before the groups are, since they compare by their lowest
        // position first. Groups 5, 2 and 1, 9 become 2, 5 and 1, 9, then 1, 9 comes ahead of 2,
        // 5.
        std::sort(groups.begin(), groups.end());
        for (const std::vector<std::uint32_t>& positions : groups) {
            std::vector<std::uint32_t> records;
            // Sorting the positions lost the order of the records, so they are read back from the
            // entries; this way records and positions match one to one.
            for (const std::uint32_t p : positions) records.push_back(entries[p - 1]);
            Say(kind::kSharedPath, name,
                Fill(texts::CheckMadeTwice(),
                     {Positions(positions), std::string(board_.areas.JamBase(entries[positions.front() - 1]))}),
                positions, std::move(records));
        }
    }

    // Areas (records a position names) whose JAMbase path is empty: the
    // board program has nowhere to keep their messages.
    void EmptyJamBase(const std::vector<std::uint16_t>& entries, const Namings& namings) {
        // Only named records count as areas here, so each record found has at least one position.
        // The findings come in record order, one for a record however many positions name it.
        std::vector<std::uint32_t> pathless;
        for (std::uint32_t r = 1; r <= Records(); ++r)
            if (namings.count[r] != 0 && board_.areas.JamBase(r).empty()) pathless.push_back(r);
        if (pathless.empty()) return;
        for (const auto& [r, positions] : PositionsNaming(entries, pathless))
            Say(kind::kEmptyJamBase, board_.areaFile.name,
                Fill(positions.size() == 1 ? texts::CheckEmptyJamBaseOne() : texts::CheckEmptyJamBaseMany(),
                     {Positions(positions), Number(r)}),
                positions, {r});
    }

    // Length bytes past their text's capacity, in any whole record.
    void TextsTooLong(const std::vector<std::uint16_t>& entries) {
        const std::vector<AreaFields::LongText>& long_ = board_.areas.LongTexts();
        if (long_.empty()) return;
        // A record with several texts too long appears here several times and gets a finding for
        // each. This filter and the one in the loop below must agree, or at() would throw for a
        // record without an entry. A record no position names is reported with no positions.
        std::vector<std::uint32_t> records;
        for (const AreaFields::LongText& text : long_)
            if (text.record <= Records()) records.push_back(text.record);
        const std::map<std::uint32_t, std::vector<std::uint32_t>> naming = PositionsNaming(entries, records);
        for (const AreaFields::LongText& text : long_) {
            if (text.record > Records()) continue;
            Say(kind::kTextTooLong, board_.areaFile.name,
                Fill(texts::CheckTextTooLong(), {Number(text.record), FieldName(text.at), Number(text.length),
                                                 Number(Capacity(text.at))}),
                naming.at(text.record), {text.record});
        }
    }

    // Held by reference: the snapshot must outlive the Check.
    const BoardSnapshot& board_;
    std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckBoard(const BoardSnapshot& board) { return Check(board).Run(); }

// The parameter hides the alias of the same name above, so the cases spell out FindingKind.
std::string FindingKindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::kMissingFile: return texts::KindMissingFile();
    case FindingKind::kPartialUnit: return texts::KindPartialUnit();
    case FindingKind::kBeyondLimit: return texts::KindBeyondLimit();
    case FindingKind::kSettingsSize: return texts::KindSettingsSize();
    case FindingKind::kPastEnd: return texts::KindPastEnd();
    case FindingKind::kUnnamedRecords: return texts::KindUnnamedRecords();
    case FindingKind::kNamedTwice: return texts::KindNamedTwice();
    case FindingKind::kSharedPath: return texts::KindSharedPath();
    case FindingKind::kEmptyJamBase: return texts::KindEmptyJamBase();
    case FindingKind::kTextTooLong: return texts::KindTextTooLong();
    case FindingKind::kTemporaryFile: return texts::KindTemporaryFile();
    }
    // Reached only by a value that is no enumerator. Having no default in the switch lets a
    // compiler warn when a new kind lacks its case.
    return {};
}

}  // namespace af::maint
