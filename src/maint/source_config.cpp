#include "maint/source_config.h"

#include <optional>
#include <string>

#include "files/source_layout.h"
#include "maint/config_path.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

using namespace files::source_layout;

// The reader keeps its positions in 16 bits, so the header, every block it
// walks and the start of the area definitions must lie within this bound.
constexpr std::uint32_t kReaderLimit = 0xFFFF;

[[noreturn]] void BeyondLimits(files::FileConventions& files) {
    files.FatalError(texts::SourceFileName() + ' ' + texts::SourceBeyondLimits());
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
void ReadGroupNames(files::FileConventions& files, StartupValues& values, files::SourceReader& reader,
                    std::uint32_t length) {
    std::uint32_t position = 0;
    reader.Seek(kBlockArea);
    while (position < length) {
        if (kBlockArea + position > kReaderLimit) BeyondLimits(files);
        const std::uint16_t tag = reader.Word();
        const std::uint32_t dataLength = reader.Long();
        if (tag == kGroupNamesTag) {
            for (std::string& name : values.groupNames) name = GroupNameShown(reader);
            return;
        }
        const std::uint64_t next = std::uint64_t{position} + dataLength + kBlockHeaderSize;
        position = static_cast<std::uint32_t>(next & kReaderLimit);
        if (next > kReaderLimit && position < length) BeyondLimits(files);
        reader.Seek(kBlockArea + position);
    }
}

}  // namespace

void ReadSourceConfig(files::FileConventions& files, const platform::Environment& env, StartupValues& values) {
    const std::string fileName = texts::SourceFileName();
    const std::optional<std::string> path =
        ConfigPathFromEnvironment(env, texts::SourceVariable(), fileName);
    if (!path) files.FatalError(fileName + ' ' + texts::SourceVariableNotSet());
    values.sourceConfigPath = *path;

    board::RecordFile file(files.Fs(), *path);
    file.OpenForReading(1);
    files.Check(files::OpenFailureText(), fileName);
    file.LockRecords(0, 1);

    files::SourceReader reader(files, file, fileName);
    const std::optional<files::SourceHeader> header = files::ReadSourceHeader(reader);
    if (!header) files.FatalError(texts::ProgramName() + ' ' + texts::SourceWrongVersion());

    // Past these bounds a 16-bit reader would take wrapped positions for
    // real ones; the run ends rather than read the wrong bytes.
    const std::uint64_t definitionsAt = header->DefinitionsBehindHeader();
    if (header->blockAreaLength > kReaderLimit || definitionsAt > kReaderLimit) BeyondLimits(files);
    values.sourceAreaOffset = kBlockArea + static_cast<std::uint32_t>(definitionsAt);

    ReadGroupNames(files, values, reader, header->blockAreaLength);

    file.UnlockRecords(0, 1);
    file.Close();
    files.Check(files::CloseFailureText(), fileName);
}

}  // namespace af::maint
