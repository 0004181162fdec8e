// What a terminal shows, as libvterm keeps it: each cell's glyph and look,
// the cursor and the pen. Two of these give the lower bound of the bytes
// needed to go from one to the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace af::bench {

// Colours: -1 the terminal's default, 0..255 indexed, kRgb | 0xRRGGBB.
inline constexpr std::int32_t kRgb = 0x1000000;

// A cell's look with reverse video folded into its colours.
struct Look {
    std::int32_t fg = -1, bg = -1;
    bool bold = false, underline = false, italic = false, blink = false;
    bool operator==(const Look&) const = default;
};

struct ScreenCell {
    char32_t ch = U' ';  // a blank for an erased cell
    Look look;
};

struct TerminalScreen {
    int cols = 0, rows = 0;
    std::vector<ScreenCell> cells;  // row by row
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = true;
    Look pen;  // the colours and attributes the next glyph would get

    const ScreenCell& At(int row, int col) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// The fewest bytes, as far as this model sees, that paint every cell that
// differs between `before` and `after` and leave the cursor as `after` has
// it: for each run of changed cells a cursor move, the SGR changes and the
// UTF-8 glyphs, with erase sequences for runs of blanks and a clear of the
// whole screen where those are shorter; plus the bells rung.
std::size_t PaintLowerBound(const TerminalScreen& before, const TerminalScreen& after, int bells);

// Cells that differ in glyph or look.
int ChangedCells(const TerminalScreen& before, const TerminalScreen& after);

}  // namespace af::bench
