// The board check: AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET held
// against each other and against the sizes their records have. Each finding
// is one line of text.
#pragma once

#include <string>
#include <vector>

#include "maint/board_snapshot.h"

namespace af::maint {

// Nothing when the board is whole.
std::vector<std::string> CheckBoard(const BoardSnapshot& board);

}  // namespace af::maint
