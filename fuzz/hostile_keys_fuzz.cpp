// Any key sequence over a whole run on a board whose area files are any
// bytes: the input is AREAS.IDX, AREAS.BAK and AREAS.DAT after their lengths
// (fuzz::HostileAreaFiles), then the keys as the keys target reads them.
// Whatever the files hold and whatever is typed, the run ends (the keys
// given, then Esc), every saved screen is given back, no temporary file
// stays, and the configurations are never written.
#include <cstddef>
#include <cstdint>

#include "board_invariants.h"
#include "board_paths.h"
#include "fuzz_support.h"
#include "whole_program_run.h"

namespace {

using namespace af;

const testing::BoardFiles& Board() {
    static const testing::BoardFiles board = [] {
        fuzz::Directory();
        return testing::WriteBoard({true, true, 12, 2});
    }();
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t used = 0;
    const testing::BoardFiles before = fuzz::HostileAreaFiles(Board(), data, size, false, used);
    before.Restore();
    testing::WholeProgram p;
    p.keys.answerBoxes = false;
    fuzz::AddKeys(p.script, data + used, size - used);
    const testing::RunResult r = p.Run({});
    if (r.hung) fuzz::Broken("the run did not end after the keys and Esc");
    fuzz::Require(r.returned, "RunProgram returns");
    fuzz::Require(r.savedDepth == 0, "every saved screen is given back");
    const testing::BoardFiles now = testing::BoardFiles::Read();
    fuzz::Require(now["SOURCE.CFG"] == before["SOURCE.CFG"] && now["BOARD.CFG"] == before["BOARD.CFG"],
                  "the configurations are never written");
    fuzz::Require(!now.HasTemporaries(), "no temporary file stays");
    return 0;
}
