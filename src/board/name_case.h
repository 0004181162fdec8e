// DOS file names have no case: a board kept under a DOS emulator may hold
// areas.dat where the program asks for AREAS.DAT. A name is looked up
// whatever its case on disk, in the directory the path names.
#pragma once

#include <string>

#include "board/listed_names.h"

namespace af::board {

struct CaseMatch {
    // The path with its last part as it is on disk; the path as given when no
    // name in the directory matches, so that a new file gets the given case.
    std::string path;
    // A second name in the directory that differs from `path` only by case,
    // when there is one: then which file is meant cannot be told.
    std::string clash;
};

// Finds the name of `path` in its directory whatever its case. A directory
// that cannot be listed gives the path as it stands: its own operation then
// reports the failure.
CaseMatch MatchNameCase(ListedNames& names, const std::string& path);

}  // namespace af::board
