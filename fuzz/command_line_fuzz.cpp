// Any command line on a small board: the input is the arguments, split at
// NUL bytes, the first byte of the first one picking a command of the table
// (or, from 0xF0 on, standing for itself). Whatever is given, the command
// returns an exit status it documents, writes no control byte but line
// breaks and tabs, leaves no temporary file, no journal and no damage, and writes the
// configurations never.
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

constexpr const char* kCommands[] = {"list", "check", "create", "insert", "remove", "undo", "show", "set"};
constexpr std::size_t kMostArguments = 8;
constexpr std::size_t kMostArgumentBytes = 64;

const testing::BoardFiles& Board() {
    static const testing::BoardFiles board = [] {
        fuzz::Directory();
        return testing::WriteBoard({true, true, 12, 2});
    }();
    return board;
}

std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() <= kMostArguments; ++i) {
        if (data[i] == 0) args.emplace_back();
        else if (args.back().size() < kMostArgumentBytes) args.back() += static_cast<char>(data[i]);
    }
    if (args.size() > kMostArguments) args.pop_back();
    std::string& first = args.front();
    if (first.empty() || static_cast<std::uint8_t>(first[0]) < 0xF0) {
        const std::size_t pick = first.empty() ? 0 : static_cast<std::uint8_t>(first[0]) % std::size(kCommands);
        first = kCommands[pick];
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const testing::BoardFiles& before = Board();
    before.Restore();
    testing::WholeProgram p;
    testing::Script script;
    script.command = Arguments(data, size);
    const testing::RunResult r = p.Run(script);
    fuzz::Require(r.returned && r.escaped.empty(), "the command returns, no exception escapes");
    const int code = r.exitCode;
    fuzz::Require(code == 0 || code == 1 || code == 2 || code == 75, "the exit status is one the manual lists");
    for (const testing::KeyWait& w : r.waits) fuzz::Require(fuzz::Plain(w.boxText), "no control byte is written");

    const testing::BoardFiles now = testing::BoardFiles::Read();
    testing::DamageReport damage;
    testing::CheckStructure(now, {}, damage);
    if (!damage.Whole()) {
        std::fprintf(stderr, "%s", damage.Text().c_str());
        fuzz::Broken("the board is damaged");
    }
    fuzz::Require(now["SOURCE.CFG"] == before["SOURCE.CFG"] && now["BOARD.CFG"] == before["BOARD.CFG"],
                  "the configurations are never written");
    fuzz::Require(!now.HasTemporaries(), "no temporary file stays");
    const auto journal = now.files.find("AREAFORG.JNL");
    fuzz::Require(journal == now.files.end() || !journal->second, "no journal of records written in place stays");
    return 0;
}
