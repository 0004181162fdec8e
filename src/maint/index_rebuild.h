// Rewriting the AreaIndex with a run of entries inserted or removed. The
// index as it was before is kept as AREAS.BAK, and a whole AreaIndex stands
// under its name at every moment: the new one is written beside it, flushed
// to disk and renamed over it. Every failure is fatal.
#pragma once

#include <cstdint>

#include "files/file_conventions.h"

namespace af::maint {

// N entries of value 0 go in before the old entry P; E grows by N.
// The caller has checked 1 <= P <= E + 1, 1 <= N and E + N <= 65535.
void InsertIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t& e);

// The old entries P to P + N - 1 are gone, the later ones move up by N.
// The caller has checked 1 <= P, 1 <= N, P + N - 1 <= E, and subtracts N itself.
void RemoveIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t e);

// AREAS.BAK becomes the AreaIndex again, through the same protocol, and the
// index it replaces becomes AREAS.BAK: a second restore undoes the first.
// False, after a box that says why, when AREAS.IDX or AREAS.BAK is missing
// or the backup holds more than 65535 entries; nothing is changed then.
bool RestoreIndexBackup(files::FileConventions& files);

}  // namespace af::maint
