// Rewriting the AreaIndex with a run of entries inserted or removed. The
// index as it was before is kept as AREAS.BAK, and a whole AreaIndex stands
// under its name at every moment: the new one is written beside it, flushed
// to disk and renamed over it. Every failure is fatal.
//
// Both run as one change of the board (files/board_change.h). They return
// false, having done nothing, after a box that says why: another copy holds
// the board, or the AreaIndex no longer has the caller's E entries.
#pragma once

#include <cstdint>

#include "files/file_conventions.h"

namespace af::maint {

// N entries of value 0 go in before the old entry P; E grows by N.
// The caller has checked 1 <= P <= E + 1, 1 <= N and E + N <= 65535.
bool InsertIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t& e);

// The old entries P to P + N - 1 are gone, the later ones move up by N.
// The caller has checked 1 <= P, 1 <= N, P + N - 1 <= E, and subtracts N itself.
bool RemoveIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t e);

}  // namespace af::maint
