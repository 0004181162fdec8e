// What the fuzz targets share: a board directory of their own for the files
// a run reads (made once per process, removed at its end), the program rig
// there, and a way to stop loudly on a broken promise.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "board_directory.h"
#include "board_rig.h"
#include "byte_files.h"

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

}  // namespace af::fuzz
