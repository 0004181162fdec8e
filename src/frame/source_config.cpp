#include "frame/source_config.h"

#include <optional>
#include <string>

#include "files/source_layout.h"
#include "frame/config_path.h"
#include "frame/frame_texts.h"

namespace af::frame {
namespace {

using namespace files::source_layout;

// The reader keeps its positions in 16 bits, so the header, every block it
// walks and the start of the area definitions must lie within this bound.
constexpr std::uint32_t kReaderLimit = 0xFFFF;

[[noreturn]] void BeyondLimits(Program& program) {
    program.files.FatalError(texts::SourceFileName() + ' ' + texts::SourceBeyondLimits());
}

// One group's name, an empty one named by the placeholder.
std::string GroupNameShown(files::SourceReader& reader) {
    std::string name = files::ReadGroupName(reader);
    if (name.empty()) name = texts::UnnamedGroup();
    return name;
}

// Walks the tagged blocks from the start of the block area up to `length`
// bytes and reads the group names of the first block with their tag. The
// position is 16 bits: a block length that wraps it to `length` or beyond
// ends the walk like any block reaching past the area, but one that wraps
// it back below `length` would walk blocks again or without end.
void ReadGroupNames(Program& program, files::SourceReader& reader, std::uint32_t length) {
    std::uint32_t position = 0;
    reader.Seek(kBlockArea);
    while (position < length) {
        if (kBlockArea + position > kReaderLimit) BeyondLimits(program);
        const std::uint16_t tag = reader.Word();
        const std::uint32_t dataLength = reader.Long();
        if (tag == kGroupNamesTag) {
            for (std::string& name : program.groupNames) name = GroupNameShown(reader);
            return;
        }
        const std::uint64_t next = std::uint64_t{position} + dataLength + kBlockHeaderSize;
        position = static_cast<std::uint32_t>(next & kReaderLimit);
        if (next > kReaderLimit && position < length) BeyondLimits(program);
        reader.Seek(kBlockArea + position);
    }
}

}  // namespace

void ReadSourceConfig(Program& program) {
    const std::string fileName = texts::SourceFileName();
    const std::optional<std::string> path =
        ConfigPathFromEnvironment(program.env, texts::SourceVariable(), fileName);
    if (!path) program.files.FatalError(fileName + ' ' + texts::SourceVariableNotSet());
    program.sourceConfigPath = *path;

    board::RecordFile file(program.fs, *path);
    file.OpenForReading(1);
    program.files.Check(files::OpenFailureText(), fileName);
    file.LockRecords(0, 1);

    files::SourceReader reader(program.files, file, fileName);
    const std::optional<files::SourceHeader> header = files::ReadSourceHeader(reader);
    if (!header) program.files.FatalError(texts::ProgramName() + ' ' + texts::SourceWrongVersion());

    // Past these bounds a 16-bit reader would take wrapped positions for
    // real ones; the run ends rather than read the wrong bytes.
    const std::uint64_t definitionsAt = header->DefinitionsBehindHeader();
    if (header->blockAreaLength > kReaderLimit || definitionsAt > kReaderLimit) BeyondLimits(program);
    program.sourceAreaOffset = kBlockArea + static_cast<std::uint32_t>(definitionsAt);

    ReadGroupNames(program, reader, header->blockAreaLength);

    file.UnlockRecords(0, 1);
    file.Close();
    program.files.Check(files::CloseFailureText(), fileName);
}

}  // namespace af::frame
