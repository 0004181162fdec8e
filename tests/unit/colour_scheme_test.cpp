// PC attributes to terminal colours: the PC's colour order, bright colours,
// the ignored blink bit, and the looks without colours.
#include <gtest/gtest.h>

#include <set>

#include "platform/terminal/colour_scheme.h"

namespace af::platform::terminal {
namespace {

// curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
struct PairCase {
    // The low four bits are the foreground, the next three the background, and the top bit is
    // blink.
    std::uint8_t attr;
    int fg, bg;
};

// Goes from the attribute to its pair and from the pair back to two colours, so it checks both
// directions together. The start value of -1 is no expected colour, so a value left unset shows
// up.
void ExpectColours(const ColourScheme& scheme, const PairCase& c) {
    int fg = -1, bg = -1;
    scheme.PairColours(scheme.Look(c.attr).pair, fg, bg);
    // The cast to int matters: a std::uint8_t would be printed as a character.
    EXPECT_EQ(fg, c.fg) << "attribute " << std::hex << int{c.attr};
    EXPECT_EQ(bg, c.bg) << "attribute " << std::hex << int{c.attr};
}

TEST(ColourScheme, SixteenColoursInThePcOrder) {
    const ColourScheme scheme(ColourDepth::k16, 256);
    // The PC has blue in bit 0 and red in bit 2, curses the other way round. So 0x4E is bright
    // yellow on red: background 4 becomes 1, and foreground 14 is 8 plus 6, where 6 becomes 3,
    // giving 11.
    const PairCase cases[] = {
        {0x01, 4, 0},  {0x04, 1, 0},  {0x03, 6, 0},  {0x06, 3, 0},  {0x07, 7, 0},
        {0x0E, 11, 0}, {0x0C, 9, 0},  {0x08, 8, 0},  {0x0F, 15, 0}, {0x21, 4, 2},
        {0x70, 0, 7},  {0x1F, 15, 4}, {0x4E, 11, 1}, {0x9F, 15, 4},  // blink bit ignored
    };
    for (const PairCase& c : cases) ExpectColours(scheme, c);
    EXPECT_FALSE(scheme.Look(0x0E).bold);
}

TEST(ColourScheme, TwoHundredFiftySixColoursTakeThePcValues) {
    const ColourScheme scheme(ColourDepth::k256, 32767);
    // All the expected numbers are 16 or above, in the xterm palette's colour cube and grey ramp.
    // For example, 130 is 16 + 3*36 + 1*6 + 0, a brown, where plain colour 3 would be a yellow.
    const PairCase cases[] = {{0x07, 248, 16}, {0x06, 130, 16}, {0x0E, 227, 16}, {0x1F, 231, 19}, {0x08, 240, 16}};
    for (const PairCase& c : cases) ExpectColours(scheme, c);
}

TEST(ColourScheme, EightColoursShowBrightForegroundsBold) {
    const ColourScheme scheme(ColourDepth::k8, 64);
    ExpectColours(scheme, {0x0E, 3, 0});
    EXPECT_TRUE(scheme.Look(0x0E).bold);
    EXPECT_FALSE(scheme.Look(0x06).bold);
    // Bright black keeps foreground 0 on background 0, so bold is all that tells it from black on
    // black.
    ExpectColours(scheme, {0x08, 0, 0});
    EXPECT_TRUE(scheme.Look(0x08).bold);
    // With exactly 64 pairs, light grey on black takes pair 0 (set to light
    // grey on black, not the terminal's own colours); every other pair is
    // one of 1..63.
    EXPECT_EQ(scheme.Look(0x07).pair, 0);
    EXPECT_EQ(scheme.FirstPair(), 0);
}

TEST(ColourScheme, EveryAttributeHasItsOwnPairWithinTheRange) {
    for (const auto& [depth, pairs] : {std::pair{ColourDepth::k16, 256}, std::pair{ColourDepth::k16, 128},
                                       std::pair{ColourDepth::k8, 64}, std::pair{ColourDepth::k8, 256}}) {
        const ColourScheme scheme(depth, pairs);
        std::set<short> used;
        // With eight colours a bright foreground shares the pair of its dim one and differs by
        // bold, so only 8 x 8 = 64 pairs can be distinct. With sixteen there are 16 x 8 = 128.
        const int foregrounds = depth == ColourDepth::k8 ? 8 : 16;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < foregrounds; ++fg) {
                const short pair = scheme.Look(static_cast<std::uint8_t>(bg << 4 | fg)).pair;
                EXPECT_TRUE(used.insert(pair).second);
                EXPECT_GE(pair, scheme.FirstPair());
                EXPECT_LT(pair, scheme.FirstPair() + scheme.PairCount());
                EXPECT_LT(pair, pairs);
            }
        }
        // Pair 0 is used only when there is none to spare: 128 pairs for sixteen colours start at
        // 0, while 256 leave room to start at 1.
        EXPECT_EQ(scheme.FirstPair(), pairs > scheme.PairCount() ? 1 : 0);
    }
}

TEST(ColourScheme, WithoutColoursReverseBoldAndBlank) {
    const ColourScheme scheme(ColourDepth::kNone, 0);
    struct Case {
        std::uint8_t attr;
        bool reverse, bold, blank;
    };
    // Equal foreground and background, as in 0x00 and 0x77, give a blank cell. 0x08 is not blank,
    // because its bright bit makes it differ from the background. A bright foreground on blue,
    // 0x1F, is bold without being reversed.
    const Case cases[] = {
        {0x07, false, false, false}, {0x70, true, false, false}, {0x0F, false, true, false},
        {0x00, false, false, true},  {0x77, false, false, true},  {0x1F, false, true, false},
        {0x21, true, false, false},  {0x08, false, true, false},
    };
    for (const Case& c : cases) {
        const CellLook look = scheme.Look(c.attr);
        EXPECT_EQ(look.reverse, c.reverse) << std::hex << int{c.attr};
        EXPECT_EQ(look.bold, c.bold) << std::hex << int{c.attr};
        EXPECT_EQ(look.blank, c.blank) << std::hex << int{c.attr};
        EXPECT_EQ(look.pair, 0);
    }
}

TEST(ColourScheme, DepthFromTheTerminal) {
    EXPECT_EQ(DepthFor(256, 32767, false), ColourDepth::k256);
    // The third argument turns colours off however many the terminal has.
    EXPECT_EQ(DepthFor(256, 32767, true), ColourDepth::kNone);
    EXPECT_EQ(DepthFor(16, 256, false), ColourDepth::k16);
    // Sixteen colours on eight backgrounds need 128 pairs, so with 64 the depth drops to eight
    // colours. In the same way, eight colours need 64 pairs, and 16 pairs leave no colours at all.
    EXPECT_EQ(DepthFor(16, 64, false), ColourDepth::k8);
    EXPECT_EQ(DepthFor(8, 64, false), ColourDepth::k8);
    EXPECT_EQ(DepthFor(8, 16, false), ColourDepth::kNone);
    EXPECT_EQ(DepthFor(0, 0, false), ColourDepth::kNone);
}

}  // namespace
}  // namespace af::platform::terminal
