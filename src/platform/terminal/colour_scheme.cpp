// PC attributes to curses colour pairs.
#include "platform/terminal/colour_scheme.h"

#include <array>

namespace af::platform::terminal {
namespace {

// PC colour order to the curses (ANSI) order: blue 1 <-> 4, cyan 3 <-> 6.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's colours (levels 00, 55, AA, FF) as the nearest xterm 256-colour
// entries, so the screen looks like the PC's whatever the terminal's palette.
constexpr std::array<int, 16> kXterm256OfPc = {
    16,   // black       000000
    19,   // blue        0000AA -> 0000AF
    34,   // green       00AA00 -> 00AF00
    37,   // cyan        00AAAA -> 00AFAF
    124,  // red         AA0000 -> AF0000
    127,  // magenta     AA00AA -> AF00AF
    130,  // brown       AA5500 -> AF5F00
    248,  // light grey  AAAAAA -> A8A8A8
    240,  // dark grey   555555 -> 585858
    63,   // bright blue 5555FF -> 5F5FFF
    83,   // bright green 55FF55 -> 5FFF5F
    87,   // bright cyan 55FFFF -> 5FFFFF
    203,  // bright red  FF5555 -> FF5F5F
    207,  // bright magenta FF55FF -> FF5FFF
    227,  // yellow      FFFF55 -> FFFF5F
    231,  // white       FFFFFF
};

// The PC's colours themselves, for terminals that take any colour.
constexpr std::array<int, 16> kRgbOfPc = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A terminal of this many colours takes a colour number as 0xRRGGBB, 8 bits
// each (the direct-colour entries: xterm-direct, kitty-direct, ...). An
// entry with fewer bits for each (terminfo's RGB on a smaller number) is
// left to the 256-colour numbering: its low values would clash with the
// ANSI colours these entries send numbers below 8 as.
constexpr int kDirectColours = 1 << 24;

constexpr int kBackgrounds = 8;

}  // namespace

ColourDepth DepthFor(int colours, int pairs, bool noColourRequested) {
    // Each depth needs a pair for every foreground on each of the eight
    // backgrounds; pair 0 may stand in for one of them.
    if (noColourRequested) return ColourDepth::kNone;
    if (colours >= kDirectColours && pairs >= 16 * kBackgrounds) return ColourDepth::kDirect;
    if (colours >= 256 && pairs >= 16 * kBackgrounds) return ColourDepth::k256;
    if (colours >= 16 && pairs >= 16 * kBackgrounds) return ColourDepth::k16;
    if (colours >= 8 && pairs >= 8 * kBackgrounds) return ColourDepth::k8;
    return ColourDepth::kNone;
}

ColourScheme::ColourScheme(ColourDepth depth, int pairs) : depth_(depth) {
    base_ = (depth_ != ColourDepth::kNone && pairs > PairCount()) ? 1 : 0;
}

int ColourScheme::PairCount() const { return depth_ == ColourDepth::kNone ? 0 : Foregrounds() * kBackgrounds; }

int ColourScheme::CursesColour(int pcColour) const {
    pcColour &= 0x0F;
    switch (depth_) {
        case ColourDepth::kDirect:
            // Numbers below 8 are the ANSI colours on these terminals (as
            // their terminfo entries send them): black, 0, is the
            // terminal's black, which every direct-colour terminal shows as
            // such; every other PC colour is well above.
            return kRgbOfPc[static_cast<std::size_t>(pcColour)];
        case ColourDepth::k256:
            return kXterm256OfPc[static_cast<std::size_t>(pcColour)];
        case ColourDepth::k16:
            return kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)] + (pcColour & 8);
        case ColourDepth::k8:
            return kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)];
        case ColourDepth::kNone:
            break;
    }
    return 0;
}

// Pair numbers: index = (background * foregrounds + foreground) XOR 7, so that
// light grey on black, the commonest attribute, has index 0 and can take
// pair 0 on terminals with no pair to spare.
void ColourScheme::PairColours(short pair, int& fg, int& bg) const {
    const int index = (pair - base_) ^ 7;
    fg = CursesColour(index % Foregrounds());
    bg = CursesColour(index / Foregrounds());
}

CellLook ColourScheme::Look(std::uint8_t attr) const {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    CellLook look;
    if (depth_ == ColourDepth::kNone) {
        // Without colours: a background lighter than the foreground is shown
        // reversed, the intensity bit as bold, and a cell whose colours are
        // equal as blank, as the PC would show it.
        look.blank = fg == bg;
        look.reverse = bg != 0 && bg > (fg & 7);
        look.bold = (fg & 8) != 0;
        return look;
    }
    const int shownFg = depth_ == ColourDepth::k8 ? (fg & 7) : fg;
    look.bold = depth_ == ColourDepth::k8 && (fg & 8) != 0;
    look.pair = static_cast<short>(((bg * Foregrounds() + shownFg) ^ 7) + base_);
    return look;
}

}  // namespace af::platform::terminal
