// The readers behind list, check and undo on any board files: the input
// is AREAS.IDX, AREAS.BAK and AREAS.DAT, its first four bytes giving the
// lengths of the first two (little-endian words, each cut to what is
// there). Whatever the files hold, each command returns an exit status it
// documents and writes no control byte but line breaks and tabs; list and
// check change no file; undo either leaves every file as it was or swaps
// AREAS.IDX and AREAS.BAK whole.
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

// The board with the three files of the input in place.
testing::BoardFiles HostileBoard(const std::uint8_t* data, std::size_t size) {
    testing::BoardFiles board = Board();
    const auto word = [&](std::size_t at) -> std::size_t {
        return at + 1 < size ? static_cast<std::size_t>(data[at] | (data[at + 1] << 8)) : 0;
    };
    std::size_t at = std::min<std::size_t>(4, size);
    const std::size_t indexBytes = std::min(word(0), size - at);
    board.Set("AREAS.IDX", Bytes(data + at, data + at + indexBytes));
    at += indexBytes;
    const std::size_t backupBytes = std::min(word(2), size - at);
    board.Set("AREAS.BAK", Bytes(data + at, data + at + backupBytes));
    at += backupBytes;
    board.Set("AREAS.DAT", Bytes(data + at, data + size));
    return board;
}

bool Plain(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) return false;
    }
    return true;
}

testing::RunResult Run(const std::vector<std::string>& command) {
    testing::WholeProgram p;
    testing::Script script;
    script.command = command;
    const testing::RunResult r = p.Run(script);
    fuzz::Require(r.returned && r.escaped.empty(), "the command returns, no exception escapes");
    for (const testing::KeyWait& w : r.waits) fuzz::Require(Plain(w.boxText), "no control byte is written");
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const testing::BoardFiles before = HostileBoard(data, size);
    const auto files = [] { return testing::WithoutTemporaries(testing::BoardFiles::Read()); };
    const auto given = testing::WithoutTemporaries(before);

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list"}, {"list", "--json"}, {"check"}}) {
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
