#include "frame/source_config.h"

#include <optional>
#include <string>

#include "frame/config_path.h"
#include "frame/frame_texts.h"

namespace af::frame {
namespace {

using namespace maint::source_layout;

// The reader keeps its positions in 16 bits, so the header, every block it
// walks and the start of the area definitions must lie within this bound.
constexpr std::uint32_t kReaderLimit = 0xFFFF;

// The open source configuration, read one byte at a time; every operation
// is checked at once and a failure ends the run with the file's name.
class SourceReader {
public:
    SourceReader(Program& program, const std::string& path)
        : program_(program), file_(program.fs, path), name_(texts::SourceFileName()) {}

    void Open() {
        file_.OpenExisting(1);
        program_.files.Check(files::OpenFailureText(), name_);
    }
    void Seek(std::uint32_t offset) {
        file_.Seek(offset);
        program_.files.Check(files::SeekFailureText(), name_);
    }
    std::uint8_t Byte() {
        std::uint8_t b = 0;
        file_.Read(&b, 1);
        program_.files.Check(files::ReadFailureText(), name_);
        return b;
    }
    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    std::uint32_t Long() {
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    void Lock() { file_.LockRecords(0, 1); }
    void Unlock() { file_.UnlockRecords(0, 1); }
    void Close() {
        file_.Close();
        program_.files.Check(files::CloseFailureText(), name_);
    }
    [[noreturn]] void BeyondLimits() { program_.files.FatalError(name_ + ' ' + texts::SourceBeyondLimits()); }

private:
    Program& program_;
    platform::RecordFile file_;
    std::string name_;
};

// One group's 36-byte field: NULs dropped wherever they stand, blanks cut
// from the end, and an empty result named by the placeholder.
std::string ReadGroupName(SourceReader& reader) {
    std::string name;
    for (std::size_t i = 0; i < kGroupNameSize; ++i) {
        const std::uint8_t b = reader.Byte();
        if (b != 0) name += static_cast<char>(b);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) name = texts::UnnamedGroup();
    return name;
}

// Walks the tagged blocks from the start of the block area up to `length`
// bytes and reads the group names of the first block with their tag.
void ReadGroupNames(Program& program, SourceReader& reader, std::uint32_t length) {
    std::uint32_t position = 0;
    reader.Seek(kBlockArea);
    while (position < length) {
        if (kBlockArea + position > kReaderLimit) reader.BeyondLimits();
        const std::uint16_t tag = reader.Word();
        const std::uint32_t dataLength = reader.Long();
        if (tag == kGroupNamesTag) {
            for (std::string& name : program.GroupNames) name = ReadGroupName(reader);
            return;
        }
        const std::uint64_t next = std::uint64_t{position} + dataLength + kBlockHeaderSize;
        if (next > kReaderLimit) reader.BeyondLimits();
        position = static_cast<std::uint32_t>(next);
        reader.Seek(kBlockArea + position);
    }
}

}  // namespace

void ReadSourceConfig(Program& program) {
    const std::string fileName = texts::SourceFileName();
    const std::optional<std::string> path =
        ConfigPathFromEnvironment(program.env, texts::SourceVariable(), fileName);
    if (!path) program.files.FatalError(fileName + ' ' + texts::SourceVariableNotSet());
    program.SourceConfigPath = *path;

    SourceReader reader(program, *path);
    reader.Open();
    reader.Lock();

    reader.Seek(kVersion);
    if (reader.Word() != kFormatVersion)
        program.files.FatalError(texts::ProgramName() + ' ' + texts::SourceWrongVersion());
    reader.Seek(kTableCount);
    const std::uint32_t tableCount = reader.Word();
    reader.Seek(kTableRecordSize);
    const std::uint32_t tableRecordSize = reader.Word();
    reader.Seek(kBlockAreaLength);
    const std::uint32_t blockAreaLength = reader.Long();

    // Past these bounds a 16-bit reader would take wrapped positions for
    // real ones; the run ends rather than read the wrong bytes.
    const std::uint64_t definitionsAt = std::uint64_t{tableCount} * tableRecordSize + blockAreaLength;
    if (blockAreaLength > kReaderLimit || definitionsAt > kReaderLimit) reader.BeyondLimits();
    program.SourceAreaOffset = kBlockArea + static_cast<std::uint32_t>(definitionsAt);

    ReadGroupNames(program, reader, blockAreaLength);

    reader.Unlock();
    reader.Close();
}

}  // namespace af::frame
