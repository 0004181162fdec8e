/*
 * Reads runs of cells from the grid copy: the characters joined into one string, the attributes
 * compared with a single expected value.
 */
#include "screen_cells.h"

namespace af::testing {

std::string ScreenCells::Text(int col, int row, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Char(col + i, row));
    return s;
}

bool ScreenCells::AttrRun(int col, int row, int count, std::uint8_t attr) const {
    for (int i = 0; i < count; ++i)
        if (Attr(col + i, row) != attr) return false;
    return true;
}

}  // namespace af::testing
