// The second configuration check on any file: accepted only when it holds a
// whole first block with a version of at least 512, else the fatal box.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "maint/second_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace af;
    fuzz::Directory();
    testing::WriteBytes("BOARD.CFG", testing::Bytes(data, data + size));
    fuzz::FuzzProgram p;
    bool accepted = true;
    try {
        maint::ReadSecondConfig(p.program.files, p.program.env, p.program.startup);
    } catch (const files::FatalExit&) {
        accepted = false;
    } catch (const testing::ScriptExhausted&) {
        fuzz::Broken("more than one box");
    }
    const bool acceptable = size >= 6331 && (data[0] | (data[1] << 8)) >= 512;
    fuzz::Require(accepted == acceptable, "accepted exactly the files with a whole block of version 512 and up");
    if (accepted) {
        fuzz::Require(p.program.startup.secondConfigBlock == std::vector<std::uint8_t>(data, data + 6331),
                      "the block is the file's first 6331 bytes");
    }
    return 0;
}
