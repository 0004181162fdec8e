// Terminals that take a colour number as the colour itself (0xRRGGBB) get the
// PC's own sixteen colours, not palette numbers read as RGB values.
#include <gtest/gtest.h>

#include "platform/terminal/colour_scheme.h"

namespace af::platform::terminal {
namespace {

constexpr int kDirectColours = 1 << 24;

TEST(DirectColour, TerminalsOfSixteenMillionColoursAreDirect) {
    struct Case {
        int colours, pairs;
        ColourDepth depth;
    };
    const Case cases[] = {
        {kDirectColours, 65536, ColourDepth::kDirect},
        {kDirectColours, 32767, ColourDepth::kDirect},
        {kDirectColours - 1, 32767, ColourDepth::k256},
        {kDirectColours, 64, ColourDepth::k8},  // too few pairs for sixteen foregrounds
    };
    for (const Case& c : cases) EXPECT_EQ(DepthFor(c.colours, c.pairs, false), c.depth) << c.colours << " " << c.pairs;
    EXPECT_EQ(DepthFor(kDirectColours, 65536, true), ColourDepth::kNone);
}

TEST(DirectColour, EveryPcColourIsItsOwnRgbValue) {
    const ColourScheme scheme(ColourDepth::kDirect, 32767);
    const int rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                         0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(scheme.CursesColour(colour), rgb[colour]) << "PC colour " << colour;
        // On every background, and with the blink bit, which is ignored.
        for (int background = 0; background < 8; ++background) {
            int fg = -1, bg = -1;
            const auto attr = static_cast<std::uint8_t>(background << 4 | colour);
            scheme.PairColours(scheme.Look(attr).pair, fg, bg);
            EXPECT_EQ(fg, rgb[colour]) << std::hex << int{attr};
            EXPECT_EQ(bg, rgb[background]) << std::hex << int{attr};
            EXPECT_EQ(scheme.Look(attr | 0x80).pair, scheme.Look(attr).pair);
        }
    }
    // Bright colours are colours of their own, never the dark ones in bold.
    EXPECT_FALSE(scheme.Look(0x0E).bold);
}

}  // namespace
}  // namespace af::platform::terminal
