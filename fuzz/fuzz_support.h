// What the fuzz targets share: a board directory of their own for the files
// a run reads (made once per process, removed at its end), the program rig
// there, and a way to stop loudly on a broken promise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "board_directory.h"
#include "board_invariants.h"
#include "board_rig.h"
#include "byte_files.h"
#include "memory_console.h"
#include "platform/console.h"

namespace af::fuzz {

// The current directory for the whole process.
inline const testing::BoardDirectory& Directory() {
    static const testing::BoardDirectory directory("areaforge-fuzz");
    return directory;
}

// A broken promise: the fuzzer keeps the input that made it.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
inline void Require(bool holds, const char* what) {
    if (!holds) Broken(what);
}

// The program rig in the fuzz directory; its message boxes get the keys given.
struct FuzzProgram : testing::ProgramRig {
    explicit FuzzProgram(int boxKeys = 1) {
        ConfigIn(Directory().Path());
        for (int i = 0; i < boxKeys; ++i) keys.Char(' ');
        tk.ScreenInit();
    }
};

namespace scan = platform::scan;

// Bytes below 32 pick a key that ends or moves in a field; the others are
// typed as the character they are, the code page's upper half included.
inline constexpr platform::BiosKey kSpecialKeys[] = {
    {27, 1},   {13, 28},  {9, 15},   {0, scan::kShiftTab}, {0, scan::kUp},       {0, scan::kDown},
    {0, scan::kLeft},     {0, scan::kRight},   {0, scan::kHome}, {0, scan::kEnd}, {0, scan::kPgUp},
    {0, scan::kPgDn},     {0, scan::kIns},     {0, scan::kDel},  {8, 14},         {0, scan::kF1},
    {0, scan::kF1 + 1},   {0, scan::kF1 + 2},  {0, scan::kF1 + 4}, {0, scan::kF1 + 5}, {0, scan::kF1 + 7},
    {0, scan::kF10},      {0, scan::kCtrlLeft}, {0, scan::kCtrlRight}, {0, scan::kCtrlPgUp},
    {0, 0x3E},            {0, 0x85},           {1, 30},          {3, 46},          {0x1A, 44},
    {0, scan::kF10},      {13, 28},
};
static_assert(std::size(kSpecialKeys) == 32);

inline constexpr std::size_t kMostKeys = 2000;  // scripts/fuzz gives the keys target inputs this long

// The keys of `data`, at most kMostKeys of them, after those `script` has.
inline void AddKeys(testing::ScriptedKeys& script, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size && i < kMostKeys; ++i) {
        const std::uint8_t b = data[i];
        if (b < 32) script.Add(kSpecialKeys[b], false);
        else script.Char(b);
    }
}

// The area files of an input: `data` begins with the lengths of AREAS.IDX,
// AREAS.BAK and AREAS.DAT as little-endian words, each cut to what is
// there, and the files follow; the rest of the input is left for the
// caller (`used` tells where it begins). `datToEnd`: AREAS.DAT is the whole
// rest, whatever its word says.
inline testing::BoardFiles HostileAreaFiles(testing::BoardFiles board, const std::uint8_t* data, std::size_t size,
                                            bool datToEnd, std::size_t& used) {
    const auto word = [&](std::size_t at) -> std::size_t {
        return at + 1 < size ? static_cast<std::size_t>(data[at] | (data[at + 1] << 8)) : 0;
    };
    std::size_t at = std::min<std::size_t>(6, size);
    std::size_t lengths[3] = {word(0), word(2), word(4)};
    if (datToEnd) lengths[2] = size;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t bytes = std::min(lengths[k], size - at);
        const char* name = k == 0 ? "AREAS.IDX" : k == 1 ? "AREAS.BAK" : "AREAS.DAT";
        board.Set(name, testing::Bytes(data + at, data + at + bytes));
        at += bytes;
    }
    used = at;
    return board;
}

// No control byte but line breaks and tabs.
inline bool Plain(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) return false;
    }
    return true;
}

}  // namespace af::fuzz
