/*
 * Reads the header of the source configuration through a reader that checks each seek and read as
 * it happens, so ReadSourceHeader needs no error handling of its own and returns nothing only for
 * an unknown version.
 */
#include "files/source_header.h"

#include "platform/little_endian.h"

namespace af::files {

void SourceReader::Seek(std::uint32_t offset) {
    file_.Seek(offset);
    files_.Check(SeekFailureText(), fileName_);
}

void SourceReader::Read(std::uint8_t* bytes, std::size_t count) {
    file_.Read(bytes, count);
    files_.Check(ReadFailureText(), fileName_);
}

std::uint8_t SourceReader::Byte() {
    std::uint8_t b = 0;
    Read(&b, 1);
    return b;
}

std::uint16_t SourceReader::Word() {
    std::uint8_t b[2] = {};
    Read(b, 2);
    return platform::LittleWord(b);
}

std::uint32_t SourceReader::Long() {
    std::uint8_t b[4] = {};
    Read(b, 4);
    return platform::LittleLong(b);
}

std::optional<SourceHeader> ReadSourceHeader(SourceReader& reader) {
    using namespace source_layout;
    reader.Seek(kVersion);
    if (reader.Word() != kFormatVersion) return std::nullopt;
    SourceHeader header;
    reader.Seek(kTableCount);
    header.tableCount = reader.Word();
    reader.Seek(kTableRecordSize);
    header.tableRecordSize = reader.Word();
    // The long ends at 4640 + 4 = 4644, which leaves the reader at kBlockArea, where the blocks
    // begin.
    reader.Seek(kBlockAreaLength);
    header.blockAreaLength = reader.Long();
    return header;
}

}  // namespace af::files
