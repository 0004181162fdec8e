// The source configuration reader on any file: it ends normally or through
// the fatal-error box, never reads past what it holds, and what it keeps
// stays within its bounds.
#include <cstddef>
#include <cstdint>

#include "frame/source_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace af;
    fuzz::Directory();
    testing::WriteBytes("SOURCE.CFG", testing::Bytes(data, data + size));
    fuzz::FuzzProgram p;
    try {
        frame::ReadSourceConfig(p.program);
    } catch (const files::FatalExit&) {
        fuzz::Require(p.keys.Empty(), "the fatal box waits for its key");
        return 0;
    } catch (const testing::ScriptExhausted&) {
        fuzz::Broken("more than one box");
    }
    fuzz::Require(!p.keys.Empty(), "no box on success");
    fuzz::Require(p.program.sourceAreaOffset >= 4644 && p.program.sourceAreaOffset <= 4644 + 0xFFFFu,
                  "the definitions lie within the reader's 16-bit reach");
    for (const std::string& name : p.program.groupNames)
        fuzz::Require(name.size() <= 36 && (name.empty() || name.back() != ' '), "a group name of its field");
    fuzz::Require(testing::ReadBytes("SOURCE.CFG") == std::vector<std::uint8_t>(data, data + size),
                  "the reader changes nothing");
    return 0;
}
