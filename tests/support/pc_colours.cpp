#include "pc_colours.h"

#include <array>

namespace af::testing {
namespace {

// The sixteen ANSI colours in PC order: red and blue, cyan and brown swap.
constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int PcColour(const PtyDriver& driver, VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        const int i = colour.indexed.idx;
        return kPcOfAnsi[static_cast<std::size_t>(i & 7)] + (i & 8);
    }
    // Any other colour: the nearest of the sixteen.
    colour = driver.ToRgb(colour);
    int best = 0;
    long bestDistance = -1;
    for (int pc = 0; pc < 16; ++pc) {
        const Rgb& v = kPcPalette[static_cast<std::size_t>(pc)];
        const long dr = colour.rgb.red - v.red, dg = colour.rgb.green - v.green, db = colour.rgb.blue - v.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = pc;
            bestDistance = distance;
        }
    }
    return best;
}

int PcAttribute(const PtyDriver& driver, int col, int row) {
    const VTermScreenCell cell = driver.Cell(col, row);
    int fg = PcColour(driver, cell.fg, true);
    const int bg = PcColour(driver, cell.bg, false);
    // An eight-colour terminal shows a bold dark colour as its bright version.
    if (cell.attrs.bold && fg >= 0 && fg < 8) fg += 8;
    return (bg < 0 ? 0 : bg) << 4 | (fg < 0 ? 7 : fg);
}

}  // namespace af::testing
