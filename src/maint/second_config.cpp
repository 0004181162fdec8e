/*
 * Finds the second configuration through the environment, reads its first block under a lock and
 * keeps it once its version word is accepted.
 */
#include "maint/second_config.h"

#include <optional>
#include <string>
#include <vector>

#include "maint/config_path.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {

void ReadSecondConfig(files::FileConventions& files, const platform::Environment& env, StartupValues& values) {
    const std::string fileName = texts::BoardFileName();
    const std::optional<std::string> path =
        ConfigPathFromEnvironment(env, texts::BoardVariable(), fileName);
    if (!path) files.FatalError(fileName + ' ' + texts::BoardVariableNotSet());

    board::RecordFile file(files.Fs(), *path);
    file.OpenForReading(kSecondConfigBlockSize);
    files.Check(files::OpenFailureText(), fileName);
    // The block size given on opening is the record size, so this one record covers the whole
    // block read below.
    file.LockRecords(0, 1);
    std::vector<std::uint8_t> block(kSecondConfigBlockSize);
    file.Read(block.data(), 1);
    files.Check(files::ReadFailureText(), fileName);
    file.UnlockRecords(0, 1);
    file.Close();
    files.Check(files::CloseFailureText(), fileName);

    // The version is judged only once the file is closed again.
    const std::uint16_t version = platform::LittleWord(block.data());
    // The word is little-endian: bytes 00 02 make 512 and pass, FF 01 make 511 and end the run.
    if (version < kSecondConfigMinimumVersion)
        files.FatalError(texts::ProgramName() + ' ' + texts::BoardWrongVersion());
    // Handed over last, so a refused block never reaches the caller's values.
    values.secondConfigBlock = std::move(block);
}

}  // namespace af::maint
