// The source configuration reader on any file: it ends normally or through
// the fatal-error box, never reads past what it holds, and what it keeps
// stays within its bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "maint/source_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace af;
    fuzz::Directory();
    testing::WriteBytes("SOURCE.CFG", testing::Bytes(data, data + size));
    fuzz::FuzzProgram p;
    try {
        maint::ReadSourceConfig(p.program.files, p.program.env, p.program.startup);
    } catch (const files::FatalExit&) {
        fuzz::Require(p.keys.Empty(), "the fatal box waits for its key");
        return 0;
    } catch (const testing::ScriptExhausted&) {
        fuzz::Broken("more than one box");
    }
    fuzz::Require(!p.keys.Empty(), "no box on success");
    fuzz::Require(p.program.startup.sourceAreaOffset >= 4644 && p.program.startup.sourceAreaOffset <= 4644 + 0xFFFFu,
                  "the definitions lie within the reader's 16-bit reach");
    for (const std::string& name : p.program.startup.groupNames)
        fuzz::Require(name.size() <= 36 && (name.empty() || name.back() != ' '), "a group name of its field");
    fuzz::Require(testing::ReadBytes("SOURCE.CFG") == std::vector<std::uint8_t>(data, data + size),
                  "the reader changes nothing");
    return 0;
}
