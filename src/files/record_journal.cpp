#include "files/record_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "board/record_files.h"
#include "platform/little_endian.h"
#include "screen/stored_text.h"

namespace af::files {
namespace texts {
using screen::StoredText;
inline constexpr StoredText kJournalName{"AREAFORG.JNL"};
// The journal's first bytes: what it is and its layout's version.
inline constexpr std::string_view kMagic{"AFJRNL01"};
// Erase-failure text, before a blank and the journal's name.
inline constexpr StoredText kEraseFailure{"Cannot erase"};
// The notices of a change's journal, each in a box (at most 69 characters);
// '#' stands for a number.
inline constexpr StoredText kNoJournal{"No journal can be made beside AREAS.DAT; nothing was done."};
inline constexpr StoredText kJournalLeft{"A change's journal is there; nothing was done."};
inline constexpr StoredText kJournalNotErased{"AREAFORG.JNL cannot be erased; the next change erases it."};
inline constexpr StoredText kFinished{"A stopped change of AREAS.DAT was finished; records written: #."};
inline constexpr StoredText kDropped{"A change of AREAS.DAT stopped before it began was dropped."};
inline constexpr StoredText kChangedSince{"AREAS.DAT record # changed since a stopped change; left as it is."};
inline constexpr StoredText kPending{"AREAS.DAT has a stopped change; the next change finishes it."};
inline constexpr StoredText kNotTrusted{"AREAFORG.JNL is another user's; it was left as it is."};
static_assert(kNoJournal.Length() <= 69 && kJournalNotErased.Length() <= 69 && kFinished.Length() + 4 <= 69 &&
              kDropped.Length() <= 69 && kChangedSince.Length() + 4 <= 69 && kPending.Length() <= 69 &&
              kNotTrusted.Length() <= 69);
}  // namespace texts

namespace {

constexpr std::size_t kHeaderSize = 8 + 2 + 2;  // magic, record size, count
constexpr std::size_t kChecksumSize = 4;

// CRC-32 (the polynomial of zip and Ethernet) over `bytes`, four bytes a
// step (slicing by four): a journal of every area is some 29 MB.
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t size) {
    using Tables = std::array<std::array<std::uint32_t, 256>, 4>;
    static constexpr Tables kTables = [] {
        Tables tables{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            tables[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (std::size_t t = 1; t < 4; ++t)
                tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
        return tables;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        crc ^= std::uint32_t{bytes[i]} | std::uint32_t{bytes[i + 1]} << 8 | std::uint32_t{bytes[i + 2]} << 16 |
               std::uint32_t{bytes[i + 3]} << 24;
        crc = kTables[3][crc & 0xFF] ^ kTables[2][(crc >> 8) & 0xFF] ^ kTables[1][(crc >> 16) & 0xFF] ^
              kTables[0][crc >> 24];
    }
    for (; i < size; ++i) crc = kTables[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutLong(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
std::uint32_t LongAt(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

std::string WithNumber(std::string_view text, std::uint64_t number) {
    std::string out;
    for (const char c : text) {
        if (c == '#') out += std::to_string(number);
        else out += c;
    }
    return out;
}

// True when every byte of `now` is that byte of `before` or of `after`: the
// record as a stopped change can leave it, written part way.
bool OldNewOrBetween(const std::vector<std::uint8_t>& now, const JournalRecord& record) {
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != record.before[i] && now[i] != record.after[i]) return false;
    return true;
}

struct ReadJournalFile {
    std::vector<std::uint8_t> bytes;
    std::uint32_t owner = 0;
};

// The whole journal and its owner; none when there is none. A journal that
// is there but cannot be read is fatal: no change may go on past it.
std::optional<ReadJournalFile> ReadJournal(FileConventions& files) {
    board::FileServices& fs = files.Fs();
    board::RecordFile file(fs, texts::kJournalName());
    fs.IOSucceeded();
    file.OpenForReading(1);
    if (!fs.IOSucceeded() && fs.LastError() == ENOENT) return std::nullopt;
    files.Check(OpenFailureText(), file.Name());
    const std::uint32_t owner = file.Status().owner;
    files.Check(ReadFailureText(), file.Name());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    files.Check(ReadFailureText(), file.Name());
    if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
    files.Check(ReadFailureText(), file.Name());
    file.Close();
    files.Check(CloseFailureText(), file.Name());
    return ReadJournalFile{std::move(bytes), owner};
}

// A journal is finished or dropped only when it is the program's own or
// that of the owner of the records' file: whoever may make files in a shared
// directory could otherwise plant one and have the next change write bytes
// of their choosing into a file they may not write.
bool Trusted(FileConventions& files, std::uint32_t owner, const std::string& target) {
    platform::FileSystem& system = files.Fs().System();
    if (owner == system.EffectiveUser()) return true;
    platform::FileStatus status;
    return system.StatusOf(target, true, status) == 0 && status.owner == owner;
}

// Erases the journal and flushes its name away; fatal on failure (under a
// recovery, which must not go on past a journal it cannot let go of).
void EraseOrFail(FileConventions& files) {
    const std::string name = texts::kJournalName();
    files.Fs().Erase(name);
    files.Check(texts::kEraseFailure(), name);
    files.Fs().SyncDirectoryOf(name);
    files.Check(WriteFailureText(), name);
}

}  // namespace

std::string RecordJournalName() { return texts::kJournalName(); }
std::string RecordJournalPendingText() { return texts::kPending(); }

JournalMaker::JournalMaker(std::size_t recordSize, std::size_t count) : recordSize_(recordSize), bytes_(kHeaderSize) {
    bytes_.reserve(kHeaderSize + count * (2 + 2 * recordSize) + kChecksumSize);
    std::copy(texts::kMagic.begin(), texts::kMagic.end(), bytes_.begin());
    platform::PutLittleWord(bytes_.data() + 8, static_cast<std::uint16_t>(recordSize));
    platform::PutLittleWord(bytes_.data() + 10, static_cast<std::uint16_t>(count));
}

void JournalMaker::Add(std::uint16_t record, const std::uint8_t* before, const std::uint8_t* after) {
    PutWord(bytes_, record);
    bytes_.insert(bytes_.end(), before, before + recordSize_);
    bytes_.insert(bytes_.end(), after, after + recordSize_);
}

std::vector<std::uint8_t> JournalMaker::Finish() {
    PutLong(bytes_, Checksum(bytes_.data(), bytes_.size()));
    return std::move(bytes_);
}

std::vector<std::uint8_t> JournalBytes(std::size_t recordSize, const std::vector<JournalRecord>& records) {
    JournalMaker maker(recordSize, records.size());
    for (const JournalRecord& record : records) maker.Add(record.record, record.before.data(), record.after.data());
    return maker.Finish();
}

std::optional<std::vector<JournalRecord>> ParseJournal(const std::vector<std::uint8_t>& bytes, std::size_t recordSize) {
    if (bytes.size() < kHeaderSize + kChecksumSize) return std::nullopt;
    if (!std::equal(texts::kMagic.begin(), texts::kMagic.end(), bytes.begin())) return std::nullopt;
    if (platform::LittleWord(bytes.data() + 8) != recordSize) return std::nullopt;
    const std::size_t count = platform::LittleWord(bytes.data() + 10);
    const std::size_t entry = 2 + 2 * recordSize;
    if (bytes.size() != kHeaderSize + count * entry + kChecksumSize) return std::nullopt;
    const std::size_t body = bytes.size() - kChecksumSize;
    if (LongAt(bytes.data() + body) != Checksum(bytes.data(), body)) return std::nullopt;
    std::vector<JournalRecord> records(count);
    const std::uint8_t* at = bytes.data() + kHeaderSize;
    for (JournalRecord& record : records) {
        record.record = platform::LittleWord(at);
        record.before.assign(at + 2, at + 2 + recordSize);
        record.after.assign(at + 2 + recordSize, at + entry);
        at += entry;
        if (record.record == 0) return std::nullopt;
    }
    return records;
}

Outcome WriteRecordJournal(FileConventions& files, const std::vector<std::uint8_t>& bytes) {
    const std::string name = texts::kJournalName();
    board::FileServices& fs = files.Fs();
    board::RecordFile file(fs, name);
    fs.IOSucceeded();
    file.CreateNew(1, 0644);
    if (!fs.IOSucceeded()) {
        const bool left = fs.LastError() == EEXIST;
        files.NoteFileFailure(FailureMessage(CreateFailureText(), name));
        return EndedWith(Ending::kRefused, {left ? texts::kJournalLeft() : texts::kNoJournal(), true});
    }
    file.Write(bytes.data(), bytes.size());
    file.Sync();
    bool ok = fs.IOSucceeded();
    if (!ok) files.NoteFileFailure(FailureMessage(WriteFailureText(), name));
    file.Close();
    if (ok && !fs.IOSucceeded()) {
        ok = false;
        files.NoteFileFailure(FailureMessage(CloseFailureText(), name));
    }
    if (ok) {
        fs.SyncDirectoryOf(name);
        ok = fs.IOSucceeded();
        if (!ok) files.NoteFileFailure(FailureMessage(WriteFailureText(), name));
    }
    if (ok) return {};
    // A journal that never got whole onto the disk goes: the records' file
    // is not touched. One that cannot be erased is dropped by the next
    // change, unless a cut left it whole, when that change finishes it.
    fs.Erase(name);
    if (fs.IOSucceeded()) fs.SyncDirectoryOf(name);
    fs.IOSucceeded();
    return EndedWith(Ending::kRefused, {texts::kNoJournal(), true});
}

Outcome EraseRecordJournal(FileConventions& files) {
    const std::string name = texts::kJournalName();
    board::FileServices& fs = files.Fs();
    fs.IOSucceeded();
    fs.Erase(name);
    if (!fs.IOSucceeded()) {
        files.NoteFileFailure(FailureMessage(texts::kEraseFailure(), name));
        return EndedWith(Ending::kDone, {texts::kJournalNotErased(), true});
    }
    fs.SyncDirectoryOf(name);
    if (!fs.IOSucceeded()) {
        files.NoteFileFailure(FailureMessage(WriteFailureText(), name));
        return EndedWith(Ending::kDone, {texts::kJournalNotErased(), true});
    }
    return {};
}

Outcome FinishRecordJournal(FileConventions& files, const std::string& target, std::size_t recordSize) {
    const std::optional<ReadJournalFile> journal = ReadJournal(files);
    if (!journal) return {};
    Outcome outcome;
    if (!Trusted(files, journal->owner, target)) return outcome.Tell({texts::kNotTrusted(), true});
    const std::optional<std::vector<JournalRecord>> records = ParseJournal(journal->bytes, recordSize);
    if (!records) {
        EraseOrFail(files);
        return outcome.Tell({texts::kDropped()});
    }
    if (!files.FileExists(target)) {
        // Nothing is left to finish the change on.
        EraseOrFail(files);
        return outcome.Tell({texts::kDropped()});
    }
    board::RecordFile file(files.Fs(), target);
    file.OpenExisting(recordSize);
    files.Check(OpenFailureText(), target);
    const std::uint64_t size = file.Size();
    files.Check(ReadFailureText(), target);
    std::uint64_t written = 0;
    std::vector<std::uint8_t> now(recordSize);
    for (const JournalRecord& record : *records) {
        if (record.record <= size) {
            file.Seek(record.record - 1u);
            files.Check(SeekFailureText(), target);
            file.Read(now.data());
            files.Check(ReadFailureText(), target);
        }
        if (record.record > size || !OldNewOrBetween(now, record)) {
            outcome.Tell({WithNumber(texts::kChangedSince(), record.record), true});
            continue;
        }
        if (now == record.after) {
            ++written;
            continue;
        }
        file.Seek(record.record - 1u);
        files.Check(SeekFailureText(), target);
        file.Write(record.after.data());
        files.Check(WriteFailureText(), target);
        ++written;
    }
    file.Sync();
    files.Check(WriteFailureText(), target);
    file.Close();
    files.Check(CloseFailureText(), target);
    EraseOrFail(files);
    outcome.notices.insert(outcome.notices.begin(), {WithNumber(texts::kFinished(), written)});
    return outcome;
}

bool RecordJournalPending(FileConventions& files) { return files.Fs().Exists(texts::kJournalName()); }

}  // namespace af::files
