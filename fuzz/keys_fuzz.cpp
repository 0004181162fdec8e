// Any key sequence over a whole run on a small board: the menu, the Global
// Record form, both index dialogs, area creation, the information pages and
// the (recording) shell item. Whatever is typed, the run ends (the keys
// given, then Esc), every saved screen is given back, and the board's
// files stay whole.
#include <cstddef>
#include <cstdint>

#include "board_invariants.h"
#include "board_paths.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "whole_program_run.h"

namespace {

using namespace af;

const testing::BoardFiles& Board() {
    static const testing::BoardFiles board = [] {
        fuzz::Directory();
        return testing::WriteBoard({true, true, 40, 3});
    }();
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const testing::BoardFiles& before = Board();
    before.Restore();
    testing::WholeProgram p;
    p.keys.answerBoxes = false;
    fuzz::AddKeys(p.script, data, size);
    const testing::RunResult r = p.Run({});
    if (r.hung) fuzz::Broken("the run did not end after the keys and Esc");
    fuzz::Require(r.returned, "RunProgram returns");

    bool fatal = false;
    for (const testing::KeyWait& w : r.waits) fatal = fatal || (w.box && w.boxText.rfind("Error: ", 0) == 0);
    fuzz::Require(!fatal, "no file operation fails on a sound board");
    fuzz::Require(r.savedDepth == 0, "every saved screen is given back");

    const testing::BoardFiles now = testing::BoardFiles::Read();
    testing::DamageReport damage;
    testing::CheckStructure(now, {}, damage);
    if (!damage.Whole()) {
        std::fprintf(stderr, "%s", damage.Text().c_str());
        fuzz::Broken("the board is damaged");
    }
    fuzz::Require(now["SOURCE.CFG"] == before["SOURCE.CFG"] && now["BOARD.CFG"] == before["BOARD.CFG"],
                  "the configurations are never written");
    fuzz::Require(now["AREAFORG.SET"] && now["AREAFORG.SET"]->size() == testing::kRecordBytes,
                  "the settings file is one record");
    fuzz::Require(!now.HasTemporaries(), "no temporary file stays");
    return 0;
}
