// The readers behind list, check and undo on any board files: the input
// is AREAS.IDX, AREAS.BAK and AREAS.DAT after their lengths
// (fuzz::HostileAreaFiles; AREAS.DAT is the rest of the input). Whatever the
// files hold, each command returns an exit status it documents and writes no
// control byte but line breaks and tabs; list and check change no file; undo
// either leaves every file as it was or swaps AREAS.IDX and AREAS.BAK whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board_invariants.h"
#include "board_paths.h"
#include "fuzz_support.h"
#include "whole_program_run.h"

namespace {

using namespace af;
using testing::Bytes;

const testing::BoardFiles& Board() {
    static const testing::BoardFiles board = [] {
        fuzz::Directory();
        return testing::WriteBoard({true, true, 4, 1});
    }();
    return board;
}

testing::RunResult Run(const std::vector<std::string>& command) {
    testing::WholeProgram p;
    testing::Script script;
    script.command = command;
    const testing::RunResult r = p.Run(script);
    fuzz::Require(r.returned && r.escaped.empty(), "the command returns, no exception escapes");
    for (const testing::KeyWait& w : r.waits) fuzz::Require(fuzz::Plain(w.boxText), "no control byte is written");
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t used = 0;
    const testing::BoardFiles before = fuzz::HostileAreaFiles(Board(), data, size, true, used);
    const auto files = [] { return testing::WithoutTemporaries(testing::BoardFiles::Read()); };
    const auto given = testing::WithoutTemporaries(before);

    for (const std::vector<std::string>& command : {std::vector<std::string>{"list"}, {"list", "--json"}, {"check"}}) {
        before.Restore();
        const int code = Run(command).exitCode;
        fuzz::Require(code == 0 || code == 1 || code == 2 || code == 75, "the exit status is one the manual lists");
        fuzz::Require(files() == given, "list and check change no file");
    }

    before.Restore();
    const int code = Run({"undo", "--force"}).exitCode;
    fuzz::Require(code == 0 || code == 1 || code == 75, "undo's exit status is one the manual lists");
    const auto after = files();
    if (after != given) {
        auto swapped = given;
        std::swap(swapped.at("AREAS.IDX"), swapped.at("AREAS.BAK"));
        fuzz::Require(after == swapped, "undo swaps AREAS.IDX and AREAS.BAK whole, or changes nothing");
        fuzz::Require(code == 0, "a swap is reported as done");
    }
    fuzz::Require(!testing::BoardFiles::Read().HasTemporaries(), "no temporary file stays");
    return 0;
}
