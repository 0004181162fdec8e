// Direct-colour terminals take a colour number as the colour itself: the
// screen shows the PC's own colours, exactly, on each of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <set>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

constexpr int kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool OnPalette(int rgb) {
    for (int value : kPcRgb)
        if (value == rgb) return true;
    return false;
}

std::string Hex(int rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Every colour the bytes set as RGB, in any of the forms the entries use
// (38:2::R:G:B, 38:2:R:G:B, 38;2;R;G;B and the same with 48).
std::set<int> RgbColoursSent(const std::string& bytes) {
    static const std::regex sgr(R"([34]8[:;]2[:;]:?(\d+)[:;](\d+)[:;](\d+))");
    std::set<int> colours;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it)
        colours.insert(std::stoi((*it)[1]) << 16 | std::stoi((*it)[2]) << 8 | std::stoi((*it)[3]));
    return colours;
}

void ExpectSentOnlyPcColours(const std::string& bytes, const std::set<int>& needed) {
    const std::set<int> sent = RgbColoursSent(bytes);
    for (int rgb : sent) EXPECT_TRUE(OnPalette(rgb)) << Hex(rgb) << " is no PC colour";
    for (int rgb : needed) EXPECT_TRUE(sent.count(rgb) == 1) << Hex(rgb) << " was never sent";
}

// Cells whose colours are not exactly PC colours.
std::string CellsOffThePalette(const PtyHarness& term) {
    std::string found;
    int count = 0;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            const int fg = term.FgRgb(col, row), bg = term.BgRgb(col, row);
            if (OnPalette(fg) && OnPalette(bg)) continue;
            if (++count <= 5)
                found += " (" + std::to_string(col) + "," + std::to_string(row) + ": " + Hex(fg) + " on " + Hex(bg) + ")";
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " cells, e.g." + found;
}

void ExpectCell(const PtyHarness& term, int col, int row, int fg, int bg) {
    EXPECT_EQ(Hex(term.FgRgb(col, row)), Hex(fg)) << "foreground at " << col << "," << row << "\n" << term.Dump();
    EXPECT_EQ(Hex(term.BgRgb(col, row)), Hex(bg)) << "background at " << col << "," << row << "\n" << term.Dump();
}

struct DirectCase {
    const char* type;
    // The emulator reads this entry's form of the sequence (not the one
    // with an empty colour-space field, 38:2::R:G:B): its cells are checked too.
    bool cellsReadable;
};

void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.type; }

class DirectColourTerminal : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectColourTerminal, ShowsThePcColoursThemselves) {
    const DirectCase& c = GetParam();
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = c.type;
    options.keepOutput = true;
    PtyHarness term(options);
    term.WaitForKeyWait();
    ASSERT_TRUE(ScreenContains(term, "Group to create")) << "no screen on " << c.type << "\n" << term.Dump();
    // Yellow, blue, green, light grey: the title, the frame, the selected value, the text.
    ExpectSentOnlyPcColours(term.TakeOutput(), {0xFFFF55, 0x0000AA, 0x00AA00, 0xAAAAAA});
    if (c.cellsReadable) {
        EXPECT_EQ(CellsOffThePalette(term), "") << term.Dump();
        ExpectCell(term, 0, 0, 0xFFFF55, 0x000000);   // the title, yellow on black
        ExpectCell(term, 0, 23, 0x0000AA, 0x000000);  // the bottom line's frame, blue
        ExpectCell(term, 21, 1, 0x0000AA, 0x00AA00);  // the selected value, blue on green
        ExpectCell(term, 0, 9, 0xAAAAAA, 0x000000);   // light grey on black
    }

    // A message box: black on light grey.
    term.Press(PtyHarness::FunctionKey(10));
    term.WaitForKeyWait();
    const MessageBoxReading box = ReadMessageBox(term);
    ASSERT_TRUE(box.Shown()) << term.Dump();
    ExpectSentOnlyPcColours(term.TakeOutput(), {0xAAAAAA});
    if (c.cellsReadable) {
        EXPECT_EQ(CellsOffThePalette(term), "") << term.Dump();
        ExpectCell(term, box.left + 1, 11, 0x000000, 0xAAAAAA);
    }
    term.Press(VTERM_KEY_ENTER);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, DirectColourTerminal,
                         ::testing::Values(DirectCase{"xterm-direct", false}, DirectCase{"kitty-direct", true},
                                           DirectCase{"tmux-direct", false}, DirectCase{"vte-direct", true},
                                           DirectCase{"konsole-direct", true}),
                         [](const ::testing::TestParamInfo<DirectCase>& param) {
                             std::string name = param.param.type;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace af::e2e
