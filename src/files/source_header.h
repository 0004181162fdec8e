// The source configuration's header: where its fields stand, and the one
// reader of them that start-up and area creation share, so the two always
// agree on the version and on where the area definitions begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "board/record_files.h"
#include "files/file_conventions.h"

namespace af::files {

namespace source_layout {
inline constexpr std::uint32_t kVersion = 0;
inline constexpr std::uint32_t kTableCount = 6;
inline constexpr std::uint32_t kTableRecordSize = 4638;
inline constexpr std::uint32_t kBlockAreaLength = 4640;
inline constexpr std::uint32_t kBlockArea = 4644;  // the header ends here
inline constexpr std::uint16_t kFormatVersion = 6;
inline constexpr std::uint16_t kGroupNamesTag = 12;
inline constexpr std::uint32_t kBlockHeaderSize = 6;
inline constexpr std::size_t kGroupCount = 26;
inline constexpr std::size_t kGroupNameSize = 36;
}  // namespace source_layout

// The open source configuration (record size 1), read field by field: each
// field in one read, little-endian; every seek and read is checked at once
// and a failure ends the run with the file's name.
class SourceReader {
public:
    SourceReader(FileConventions& files, board::RecordFile& file, std::string fileName)
        : files_(files), file_(file), fileName_(std::move(fileName)) {}

    void Seek(std::uint32_t offset);
    std::uint8_t Byte();
    std::uint16_t Word();
    std::uint32_t Long();

private:
    void Read(std::uint8_t* bytes, std::size_t count);

    FileConventions& files_;
    board::RecordFile& file_;
    std::string fileName_;
};

// N, S and L as the header holds them.
struct SourceHeader {
    std::uint16_t tableCount = 0;       // N
    std::uint16_t tableRecordSize = 0;  // S
    std::uint32_t blockAreaLength = 0;  // L, all 32 bits

    // N x S + L, unwrapped: how far behind the header the definitions begin.
    std::uint64_t DefinitionsBehindHeader() const {
        return std::uint64_t{tableCount} * tableRecordSize + blockAreaLength;
    }
};

// Reads the version and, when it is the one this program knows, N, S and L;
// nothing for a file of any other version (whose other fields stay unread).
std::optional<SourceHeader> ReadSourceHeader(SourceReader& reader);

}  // namespace af::files
