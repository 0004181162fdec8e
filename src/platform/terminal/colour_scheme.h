// How a PC attribute byte is shown on the terminal.
//
// The foreground is the low nibble (bit 3 the intensity bit), the background
// bits 4-6. Bit 7 is the PC's blink bit; it is ignored: the PC shows it as
// blinking, not as a bright background, and blinking text is neither used by
// the program nor shown alike by terminals, so the background stays the dark
// colour the PC would show and nothing blinks.
//
// The 16 PC colours are black, blue, green, cyan, red, magenta, brown, light
// grey and their bright versions; curses counts red as 1 and blue as 4, so the
// order is translated here and nowhere else.
#pragma once

#include <cstdint>

namespace af::platform::terminal {

enum class ColourDepth {
    kNone,   // no colours (or NO_COLOR): reverse and bold stand in
    k8,      // eight colours: bright foregrounds through bold
    k16,     // the sixteen terminal colours
    k256,    // 256 colours: the PC's own colour values from the 6x6x6 cube and grey ramp
    kDirect, // direct colour: the PC's colour values themselves, as 0xRRGGBB
};


// The depth a terminal with these many colours and pairs supports.
ColourDepth DepthFor(int colours, int pairs, bool noColourRequested);

// What curses needs to show one attribute.
struct CellLook {
    short pair = 0;          // curses colour pair number
    bool bold = false;       // bright foreground on an eight-colour terminal, intensity without colours
    bool reverse = false;    // a light background without colours
    bool blank = false;      // without colours: foreground equals background, so the PC shows nothing
};

class ColourScheme {
public:
    // pairs: the terminal's number of colour pairs. When it has one pair more
    // than needed, pair 0 is left alone; otherwise light grey on black uses
    // pair 0 (whose colours the terminal sets to light grey on black).
    ColourScheme(ColourDepth depth, int pairs);

    ColourDepth Depth() const { return depth_; }
    // The number of pairs to set up, starting at FirstPair().
    int PairCount() const;
    short FirstPair() const { return static_cast<short>(base_); }
    // The curses foreground and background colour numbers of a pair.
    void PairColours(short pair, int& fg, int& bg) const;

    // The one mapping from a PC attribute byte to what the terminal shows.
    CellLook Look(std::uint8_t attr) const;

    // The curses colour number of PC colour 0..15 at this depth (at depth 8,
    // of its dark version).
    int CursesColour(int pcColour) const;

private:
    int Foregrounds() const { return depth_ == ColourDepth::k8 ? 8 : 16; }

    ColourDepth depth_;
    int base_ = 0;
};

}  // namespace af::platform::terminal
