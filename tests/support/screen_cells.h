// The in-memory screen read back cell by cell: the one reader of a cell
// grid for the tests, whether the grid is the console's now or a copy
// taken earlier.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace af::testing {

class ScreenCells {
public:
    ScreenCells() = default;
    explicit ScreenCells(const platform::CellGrid& grid) : grid_(grid) {}
    explicit ScreenCells(const platform::Console& console) : grid_(console.Cells()) {}

    const platform::CellGrid& Grid() const { return grid_; }
    std::uint8_t Char(int col, int row) const { return grid_[Offset(col, row)]; }
    std::uint8_t Attr(int col, int row) const { return grid_[Offset(col, row) + 1]; }
    // The characters of `count` cells from (col, row), left to right.
    std::string Text(int col, int row, int count) const;
    std::string Row(int row) const { return Text(0, row, platform::kScreenCols); }
    // True when every cell of the run has the attribute.
    bool AttrRun(int col, int row, int count, std::uint8_t attr) const;

private:
    static std::size_t Offset(int col, int row) {
        return (static_cast<std::size_t>(row) * platform::kScreenCols + static_cast<std::size_t>(col)) * 2;
    }

    platform::CellGrid grid_{};
};

// The console's screen as it stands.
inline ScreenCells Cells(const platform::Console& console) { return ScreenCells(console); }
inline ScreenCells Cells(const platform::CellGrid& grid) { return ScreenCells(grid); }

}  // namespace af::testing
