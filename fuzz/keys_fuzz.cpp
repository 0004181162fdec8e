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
namespace scan = platform::scan;

// Bytes below 32 pick a key that ends or moves in a field; the others are
// typed as the character they are, the code page's upper half included.
constexpr platform::BiosKey kSpecialKeys[] = {
    {27, 1},   {13, 28},  {9, 15},   {0, scan::kShiftTab}, {0, scan::kUp},       {0, scan::kDown},
    {0, scan::kLeft},     {0, scan::kRight},   {0, scan::kHome}, {0, scan::kEnd}, {0, scan::kPgUp},
    {0, scan::kPgDn},     {0, scan::kIns},     {0, scan::kDel},  {8, 14},         {0, scan::kF1},
    {0, scan::kF1 + 1},   {0, scan::kF1 + 2},  {0, scan::kF1 + 4}, {0, scan::kF1 + 5}, {0, scan::kF1 + 7},
    {0, scan::kF10},      {0, scan::kCtrlLeft}, {0, scan::kCtrlRight}, {0, scan::kCtrlPgUp},
    {0, 0x3E},            {0, 0x85},           {1, 30},          {3, 46},          {0x1A, 44},
    {0, scan::kF10},      {13, 28},
};
static_assert(std::size(kSpecialKeys) == 32);

constexpr std::size_t kMostKeys = 2000;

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
    for (std::size_t i = 0; i < size && i < kMostKeys; ++i) {
        const std::uint8_t b = data[i];
        if (b < 32) p.script.Add(kSpecialKeys[b], false);
        else p.script.Char(b);
    }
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
