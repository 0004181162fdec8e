// The AreaFile and the AreaIndex as a pair: their names, the elementary
// operations on their handles, the entry count, and the test every
// maintenance function runs before it touches either file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/record_files.h"
#include "files/file_conventions.h"
#include "files/outcome.h"
#include "maint/area_fields.h"

namespace af::maint {

inline constexpr std::size_t kIndexEntrySize = 2;
// Counts and record numbers are 16-bit: no file may hold more.
inline constexpr std::uint64_t kMaxRecords = 65535;
// A board's files are read in blocks of this size: larger than a file's
// read-ahead, so that each goes from the file straight into the caller's
// buffer, and small enough to stay in the processor's cache while its
// records are taken apart.
inline constexpr std::size_t kReadBlockBytes = 128 * 1024;

std::string AreaFileName();
std::string AreaIndexName();
std::string AreaIndexBackupName();

// Bind: the handle takes the file's fixed name.
void BindAreaFile(board::RecordFile& file);
void BindAreaIndex(board::RecordFile& file);

// Create (or truncate) and open; open an existing file shared; close.
// Every failure is fatal with the operation's failure text and the name the
// handle is bound to; the close of an AreaIndex handle always names AREAS.IDX.
void CreateAreaFile(files::FileConventions& files, board::RecordFile& file);
void OpenAreaFile(files::FileConventions& files, board::RecordFile& file);
void CloseAreaFile(files::FileConventions& files, board::RecordFile& file);
void CreateAreaIndex(files::FileConventions& files, board::RecordFile& file);
void OpenAreaIndex(files::FileConventions& files, board::RecordFile& file);
void CloseAreaIndex(files::FileConventions& files, board::RecordFile& file);
// For what only reads the board (the area list, the board check): a file
// the user may read but not write is opened for reading alone.
void OpenAreaFileForReading(files::FileConventions& files, board::RecordFile& file);
void OpenAreaIndexForReading(files::FileConventions& files, board::RecordFile& file);

// Size of an open file in whole records; failure fatal with the size-failure
// text and the handle's name.
std::uint64_t RecordCount(files::FileConventions& files, board::RecordFile& file);

// The handle's next `count` records straight into `into`, a block at a
// time; a failed read is fatal with the read-failure text.
void ReadInBlocks(files::FileConventions& files, board::RecordFile& file, std::uint8_t* into,
                  std::uint64_t count);
// The AreaFile's next `count` whole records into `fields`, a block of them
// at a time; a failed read is fatal with the read-failure text. The handle
// may count in records or in bytes.
void ReadAreaFields(files::FileConventions& files, board::RecordFile& file, std::uint64_t count,
                    AreaFields& fields);

// The entries of the AreaIndex (a last odd byte does not count). The true
// count: callers refuse one beyond kMaxRecords (RefuseAreaIndexBeyondLimit).
std::uint64_t CountIndexEntries(files::FileConventions& files);

// "NAME text": a file's name, a blank and what there is to say about it.
std::string FileNotice(std::string_view fileName, std::string_view text);
// The same told with a beep: why nothing could be done with the file.
files::Notice FileRefusal(std::string_view fileName, std::string_view text);

// The refusal, naming the file, when the AreaFile's records or the
// AreaIndex's positions are more than a 16-bit count can hold; none within.
std::optional<files::Notice> RefuseAreaFileBeyondLimit(std::uint64_t records);
std::optional<files::Notice> RefuseAreaIndexBeyondLimit(std::uint64_t entries);
// The refusal when the open AreaIndex has an odd size: a rewrite where it
// stands was stopped, and AREAS.BAK is the whole index. Nothing may be added
// to it then; undo puts the backup back. A failed look at the size is fatal.
std::optional<files::Notice> RefuseHalfWrittenIndex(files::FileConventions& files, board::RecordFile& index);

// Whether a file can be used as it is; a file that exists but cannot be
// opened must never be created anew, which would destroy it.
enum class Presence { kMissing, kUsable, kUnusable };
Presence Probe(files::FileConventions& files, const std::string& name);
// As Probe, for a file that is only read.
Presence ProbeForReading(files::FileConventions& files, const std::string& name);

// Done when both files exist (perhaps just created empty). Otherwise the
// caller must do nothing, and the outcome says why: another copy holds the
// board, the AreaFile stands without its AreaIndex, or a file exists that
// cannot be opened.
files::Outcome EnsureAreaFiles(files::FileConventions& files);

}  // namespace af::maint
