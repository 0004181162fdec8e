/*
 * Finds the second configuration through an environment variable, reads one block of it under a
 * record lock and hands that block to the program once its version is accepted. A missing path or
 * too old a version ends the run through FatalError.
 */
#include "frame/second_config.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/config_path.h"
#include "frame/frame_texts.h"
#include "platform/little_endian.h"

namespace af::frame {

void ReadSecondConfig(Program& program) {
    const std::string fileName = texts::BoardFileName();
    const std::optional<std::string> path =
        ConfigPathFromEnvironment(program.env, texts::BoardVariable(), fileName);
    // FatalError does not return, so the path below can be dereferenced without another test.
    if (!path) program.files.FatalError(fileName + ' ' + texts::BoardVariableNotSet());

    board::RecordFile file(program.fs, *path);
    file.OpenForReading(kSecondConfigBlockSize);
    program.files.Check(files::OpenFailureText(), fileName);
    file.LockRecords(0, 1);
    std::vector<std::uint8_t> block(kSecondConfigBlockSize);
    file.Read(block.data(), 1);
    program.files.Check(files::ReadFailureText(), fileName);
    file.UnlockRecords(0, 1);
    file.Close();
    program.files.Check(files::CloseFailureText(), fileName);

    // The version is judged only once the file is closed again.
    const std::uint16_t version = platform::LittleWord(block.data());
    if (version < kSecondConfigMinimumVersion)
        program.files.FatalError(texts::ProgramName() + ' ' + texts::BoardWrongVersion());
    // The block is moved only now, after the version word has been copied out of it.
    program.secondConfigBlock = std::move(block);
}

}  // namespace af::frame
