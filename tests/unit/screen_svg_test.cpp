// The screen pictures: line-drawing characters drawn as shapes that close
// where their cells meet (a frame's inside is shut off from the outside,
// and the channel between double lines from both), text escaped for XML,
// the cursor shown.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "screen_svg.h"

namespace af::tools {
namespace {

ScreenPicture PictureOf(const std::vector<std::u32string>& rows) {
    ScreenPicture picture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int row = 0; row < picture.rows; ++row)
        for (int col = 0; col < picture.cols; ++col)
            picture.At(col, row) = {rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)], 0x0B};
    return picture;
}

// The pixels the picture's shapes cover (every path is made of rectangles
// "M x0 y0 H x1 V y1 H x0 Z").
class Raster {
public:
    Raster(const ScreenPicture& picture, const std::string& svg)
        : width_(picture.cols * kCellWidth), height_(picture.rows * kCellHeight),
          lit_(static_cast<std::size_t>(width_ * height_), false) {
        const std::regex rect(R"(M(\d+) (\d+)H(\d+)V(\d+)H\d+Z)");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
            const int x0 = std::stoi((*it)[1]), y0 = std::stoi((*it)[2]);
            const int x1 = std::stoi((*it)[3]), y1 = std::stoi((*it)[4]);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) lit_[static_cast<std::size_t>(y * width_ + x)] = true;
        }
    }

    bool Lit(int x, int y) const { return lit_[static_cast<std::size_t>(y * width_ + x)]; }

    // Whether an unlit path leads from one pixel to the other.
    bool Connected(int x0, int y0, int x1, int y1) const {
        std::vector<bool> seen(lit_.size(), false);
        std::vector<std::pair<int, int>> todo = {{x0, y0}};
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
            const auto i = static_cast<std::size_t>(y * width_ + x);
            if (seen[i] || lit_[i]) continue;
            if (x == x1 && y == y1) return true;
            seen[i] = true;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return false;
    }

private:
    int width_, height_;
    std::vector<bool> lit_;
};

struct FrameCase {
    const char* name;
    std::vector<std::u32string> rows;  // a frame with cell (2, 2) inside, a blank cell all round it
    bool doubleTop, doubleSide;        // whether its top and its sides have a channel between two lines
};

class FramePicture : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePicture, ClosesItsInsideAndItsChannels) {
    const FrameCase& c = GetParam();
    const ScreenPicture picture = PictureOf(c.rows);
    const std::string svg = RenderSvg(picture);
    const Raster raster(picture, svg);
    const int cx = kCellWidth / 2, cy = kCellHeight / 2;
    const int outsideX = 0, outsideY = 0;
    const int insideX = 2 * kCellWidth + cx, insideY = 2 * kCellHeight + cy;
    ASSERT_FALSE(raster.Lit(insideX, insideY));
    EXPECT_FALSE(raster.Connected(outsideX, outsideY, insideX, insideY)) << "the frame has a gap";

    // The middle of the top edge and of the left edge: the channel between
    // two lines, or for a single line the line itself.
    const int topX = 2 * kCellWidth + cx, topY = kCellHeight + cy;
    const int sideX = kCellWidth + cx, sideY = 2 * kCellHeight + cy;
    EXPECT_EQ(!raster.Lit(topX, topY), c.doubleTop);
    EXPECT_EQ(!raster.Lit(sideX, sideY), c.doubleSide);
    for (const auto& [x, y] : {std::pair{topX, topY}, std::pair{sideX, sideY}}) {
        if (raster.Lit(x, y)) continue;
        EXPECT_FALSE(raster.Connected(x, y, outsideX, outsideY)) << "a channel opens to the outside";
        EXPECT_FALSE(raster.Connected(x, y, insideX, insideY)) << "a channel opens to the inside";
    }
    // Drawn, not written.
    EXPECT_EQ(svg.find("<text"), std::string::npos) << svg;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePicture,
    ::testing::Values(
        FrameCase{"Single", {U"     ", U" ┌─┐ ", U" │ │ ", U" └─┘ ", U"     "}, false, false},
        FrameCase{"Double", {U"     ", U" ╔═╗ ", U" ║ ║ ", U" ╚═╝ ", U"     "}, true, true},
        // The Global Record form's frame: double across, single down.
        FrameCase{"DoubleAcross", {U"     ", U" ╒═╕ ", U" │ │ ", U" ╘═╛ ", U"     "}, true, false},
        FrameCase{"DoubleDown", {U"     ", U" ╓─╖ ", U" ║ ║ ", U" ╙─╜ ", U"     "}, false, true},
        // Two compartments: joints in the middle of the top and the bottom.
        FrameCase{"DoubleTees", {U"       ", U" ╔═╦═╗ ", U" ║ ║ ║ ", U" ╚═╩═╝ ", U"       "}, true, true},
        FrameCase{"MixedTees", {U"       ", U" ╒═╤═╕ ", U" │ │ │ ", U" ╘═╧═╛ ", U"       "}, true, false},
        FrameCase{"DoubleCross", {U"       ", U" ╔═╦═╗ ", U" ║ ║ ║ ", U" ╠═╬═╣ ", U" ║ ║ ║ ", U" ╚═╩═╝ ", U"       "},
                  true, true}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

TEST(ScreenPicture, TextIsEscapedPlacedOnItsCellsAndColoured) {
    ScreenPicture picture = PictureOf({U"a<&>\"b", U"█ ═ x "});
    picture.At(5, 1).attribute = 0x1E;  // yellow on blue
    picture.cursor = ScreenPicture::Position{4, 1};
    const std::string svg = RenderSvg(picture);

    EXPECT_NE(svg.find(">a&lt;&amp;&gt;&quot;b</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("x=\"0 10 20 30 40 50\""), std::string::npos) << svg;
    // The block and the line are shapes; no glyph of them goes to the font.
    EXPECT_EQ(svg.find("█"), std::string::npos);
    EXPECT_EQ(svg.find("═"), std::string::npos);
    // Light cyan text; the blue background behind the last cell.
    EXPECT_NE(svg.find("fill=\"#55FFFF\">x</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<rect x=\"50\" y=\"20\" width=\"10\" height=\"20\" fill=\"#0000AA\"/>"), std::string::npos)
        << svg;
    const Raster raster(picture, svg);
    EXPECT_TRUE(raster.Lit(4 * kCellWidth + 5, 2 * kCellHeight - 2)) << "no cursor under the x";
    EXPECT_FALSE(raster.Lit(4 * kCellWidth + 5, kCellHeight + 2));
}

}  // namespace
}  // namespace af::tools
