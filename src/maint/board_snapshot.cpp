/*
 * Reads the board's files into one BoardSnapshot, which the check and the repair then work on.
 * ReadBoardSnapshot reads the files one after another and stops at the first that is there but
 * cannot be opened, handing back that refusal in place of a board. A missing file is no refusal.
 * Records of AREAS.DAT go to the snapshot's areas and other files are kept as bytes, from which
 * the position lists are decoded on request.
 */
#include "maint/board_snapshot.h"

#include <algorithm>

#include "area/area_record.h"
#include "area/settings.h"
#include "board/file_replacement.h"
#include "board/record_files.h"
#include "board/temporary_names.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// More than any file of 65535 records holds: what lies beyond is not read.
constexpr std::uint64_t kMostBytes = (kMaxRecords + 1) * area::kAreaRecordSize;

// A last odd byte makes no word and is dropped by the division. The low byte comes first: 05 01 is
// record 261.
std::vector<std::uint16_t> WordsOf(const FileImage& file) {
    std::vector<std::uint16_t> words(file.bytes.size() / kIndexEntrySize);
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = platform::LittleWord(file.bytes.data() + 2 * k);
    return words;
}

// False, with the refusal, when the file is there but cannot be opened.
// With `areasOf`, the file's whole records go to its areas rather than into
// the image.
bool ReadImage(files::FileConventions& files, const std::string& name, FileImage& image, files::Outcome& refusal,
               BoardSnapshot* areasOf = nullptr) {
    image.name = name;
    if (const Presence presence = ProbeForReading(files, name); presence != Presence::kUsable) {
        // Missing counts as success: the image has its name but is not marked present, and the
        // caller decides what that means.
        if (presence == Presence::kMissing) return true;
        refusal = files::EndedWith(files::Ending::kRefused, FileRefusal(name, texts::CannotOpenExisting()));
        return false;
    }
    board::RecordFile file(files.Fs(), name);
    file.OpenForReading(1);
    files.Check(files::OpenFailureText(), name);
    image.present = true;
    // The file is opened with records of one byte, so this count is its size in bytes. It stays
    // the true size even when less is read below, so that the check can still see a file beyond
    // the limit.
    image.size = RecordCount(files, file);
    const auto wanted = static_cast<std::size_t>(std::min(image.size, kMostBytes));
    if (areasOf) {
        // The division leaves out a record cut short at the end. The image gets no bytes on this
        // path, only its size.
        ReadAreaFields(files, file, wanted / area::kAreaRecordSize, areasOf->areas);
        file.Close();
        files.Check(files::CloseFailureText(), name);
        return true;
    }
    image.bytes.resize(wanted);
    ReadInBlocks(files, file, image.bytes.data(), image.bytes.size());
    file.Close();
    files.Check(files::CloseFailureText(), name);
    return true;
}

// False, with the refusal, when the board's directory cannot be listed.
bool ListTemporaries(files::FileConventions& files, std::vector<std::string>& temporaries, files::Outcome& refusal) {
    const std::string directory = platform::DirectoryOf(AreaFileName());
    std::vector<std::string> names;
    if (const int error = files.Fs().System().List(directory, names)) {
        const std::string message = texts::CheckCannotList();
        refusal = files::EndedWith(files::Ending::kRefused,
                                   {message, true, files::FailureCause{message, directory, error}});
        return false;
    }
    // A change leaves a regular file; anything else under such a name (a
    // directory, a link) is none of its making.
    for (std::string& name : names) {
        // The name is tested first, so that a status is asked for few files. A file whose status
        // cannot be had is passed over without a refusal.
        platform::FileStatus status;
        if (board::IsTemporaryName(name) &&
            files.Fs().System().StatusOf(board::PathIn(directory, name), false, status) == 0 &&
            status.kind == platform::FileKind::kRegular)
            temporaries.push_back(std::move(name));
    }
    // A directory is listed in no promised order; sorting makes the findings and repairs come out
    // the same each time.
    std::sort(temporaries.begin(), temporaries.end());
    return true;
}

}  // namespace

std::vector<std::uint16_t> BoardSnapshot::Entries() const { return WordsOf(areaIndex); }
std::vector<std::uint16_t> BoardSnapshot::BackupEntries() const { return WordsOf(backup); }
// Counted from the size, so it can be more than the records held in areas.
std::uint64_t BoardSnapshot::Records() const { return areaFile.size / area::kAreaRecordSize; }

ReadSnapshot ReadBoardSnapshot(files::FileConventions& files, SnapshotScope scope) {
    const board::FileServices::Operation reading(files.Fs());
    ReadSnapshot read;
    BoardSnapshot& board = read.board.emplace();
    files::Outcome& refusal = read.refusal;
    // The chain stops at the first failure, so the refusal belongs to that file. With a narrower
    // scope the backup, the settings and the temporaries are not looked at.
    const bool whole = ReadImage(files, AreaFileName(), board.areaFile, refusal, &board) &&
                       ReadImage(files, AreaIndexName(), board.areaIndex, refusal) &&
                       (scope != SnapshotScope::kAllFiles ||
                        (ReadImage(files, AreaIndexBackupName(), board.backup, refusal) &&
                         ReadImage(files, area::SettingsFileName(), board.settings, refusal) &&
                         ListTemporaries(files, board.temporaries, refusal)));
    // Callers tell success by whether a board is there, so a half-read one must not be left.
    if (!whole) read.board.reset();
    return read;
}

}  // namespace af::maint
