#include "screen_svg.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "pc_palette.h"
#include "platform/utf8.h"

namespace af::tools {
namespace {

using platform::AppendUtf8;

// The 40 line-drawing characters of code page 437: the weight of the line
// towards each side of the cell, 0 none, 1 single, 2 double.
struct BoxGlyph {
    char32_t glyph;
    int up, down, left, right;
};
constexpr std::array<BoxGlyph, 40> kBoxGlyphs = {{
    {U'─', 0, 0, 1, 1}, {U'│', 1, 1, 0, 0}, {U'┌', 0, 1, 0, 1}, {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1},
    {U'┘', 1, 0, 1, 0}, {U'├', 1, 1, 0, 1}, {U'┤', 1, 1, 1, 0}, {U'┬', 0, 1, 1, 1}, {U'┴', 1, 0, 1, 1},
    {U'┼', 1, 1, 1, 1}, {U'═', 0, 0, 2, 2}, {U'║', 2, 2, 0, 0}, {U'╒', 0, 1, 0, 2}, {U'╓', 0, 2, 0, 1},
    {U'╔', 0, 2, 0, 2}, {U'╕', 0, 1, 2, 0}, {U'╖', 0, 2, 1, 0}, {U'╗', 0, 2, 2, 0}, {U'╘', 1, 0, 0, 2},
    {U'╙', 2, 0, 0, 1}, {U'╚', 2, 0, 0, 2}, {U'╛', 1, 0, 2, 0}, {U'╜', 2, 0, 1, 0}, {U'╝', 2, 0, 2, 0},
    {U'╞', 1, 1, 0, 2}, {U'╟', 2, 2, 0, 1}, {U'╠', 2, 2, 0, 2}, {U'╡', 1, 1, 2, 0}, {U'╢', 2, 2, 1, 0},
    {U'╣', 2, 2, 2, 0}, {U'╤', 0, 1, 2, 2}, {U'╥', 0, 2, 1, 1}, {U'╦', 0, 2, 2, 2}, {U'╧', 1, 0, 2, 2},
    {U'╨', 2, 0, 1, 1}, {U'╩', 2, 0, 2, 2}, {U'╪', 1, 1, 2, 2}, {U'╫', 2, 2, 1, 1}, {U'╬', 2, 2, 2, 2},
}};

const BoxGlyph* FindBoxGlyph(char32_t glyph) {
    for (const BoxGlyph& box : kBoxGlyphs)
        if (box.glyph == glyph) return &box;
    return nullptr;
}

// Block characters: the part of the cell they fill, in halves.
struct BlockGlyph {
    char32_t glyph;
    int left, top, right, bottom;  // in half cells, 0..2
};
constexpr std::array<BlockGlyph, 5> kBlockGlyphs = {{
    {U'█', 0, 0, 2, 2}, {U'▀', 0, 0, 2, 1}, {U'▄', 0, 1, 2, 2}, {U'▌', 0, 0, 1, 2}, {U'▐', 1, 0, 2, 2},
}};

// The three shades: the foreground's share of the cell.
struct ShadeGlyph {
    char32_t glyph;
    int percent;
};
constexpr std::array<ShadeGlyph, 3> kShadeGlyphs = {{{U'░', 25}, {U'▒', 50}, {U'▓', 75}}};

// Line geometry within a cell: a line is 2 pixels thick; the two lines of a
// double line lie 3 pixels either side of the middle.
constexpr int kHalfLine = 1;
constexpr int kDoubleOffset = 3;
constexpr int kNear = kDoubleOffset - kHalfLine;  // inner edge of a double line's band
constexpr int kFar = kDoubleOffset + kHalfLine;   // its outer edge

std::string Hex(int pcColour) {
    const testing::Rgb& c = testing::kPcPalette[static_cast<std::size_t>(pcColour & 15)];
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

void AppendXmlText(std::string& out, char32_t c) {
    switch (c) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        case U'"': out += "&quot;"; break;
        default:
            // XML 1.0 has no place for the other control characters.
            if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) {
                out += "&#xFFFD;";
            } else {
                AppendUtf8(out, c);
            }
    }
}

// Filled rectangles, one path per colour (and share of it, for the shades).
class Shapes {
public:
    void Rect(int colour, int percent, int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        std::string& path = paths_[{colour, percent}];
        path += "M" + std::to_string(x0) + " " + std::to_string(y0) + "H" + std::to_string(x1) + "V" +
                std::to_string(y1) + "H" + std::to_string(x0) + "Z";
    }

    void AppendTo(std::string& svg) const {
        for (const auto& [key, path] : paths_) {
            svg += "<path fill=\"" + Hex(key.first) + "\"";
            if (key.second < 100) svg += " fill-opacity=\"0." + std::to_string(key.second) + "\"";
            svg += " d=\"" + path + "\"/>\n";
        }
    }

private:
    std::map<std::pair<int, int>, std::string> paths_;
};

// How far past the cell's middle a line that comes in from one side ends;
// `through`: the glyph carries it on out of the other side; the crossing
// line is double or not, with arms `crossBefore` and `crossAfter` on the
// sides of the band -1 and +1. bandSide: -1 the first line of a double
// (upper, or left), +1 the second, 0 a single line.
// A double line's band stops at the near line of a double on its own
// side (up for the upper band), and runs on to the far line of one on
// the other side only (the outside of a corner). A single line crosses
// between the two lines of a double going through, stops at the near
// one of a double running on both sides, and reaches the far one of a
// double corner.
int LineReach(bool through, bool crossDouble, int crossBefore, int crossAfter, int bandSide) {
    if (bandSide == 0) {
        if (!crossDouble || through) return kHalfLine;  // crosses between the two lines of a double
        if (crossBefore > 0 && crossAfter > 0) return -kNear;  // stops at the near line
        return kFar;  // the corner: on to the far line
    }
    const int own = bandSide < 0 ? crossBefore : crossAfter;
    const int other = bandSide < 0 ? crossAfter : crossBefore;
    if (own == 2) return -kNear;
    if (other == 2) return kFar;
    return kHalfLine;
}

// One line-drawing character in the cell at (x, y), in the colour given.
// Each side's line runs from the cell's edge to where it meets the lines of
// the other sides, so that the glyph joins its neighbours without a gap.
void DrawBox(Shapes& shapes, int colour, int x, int y, const BoxGlyph& box) {
    const int cx = x + kCellWidth / 2, cy = y + kCellHeight / 2;
    const int right = x + kCellWidth, bottom = y + kCellHeight;
    const bool verticalDouble = box.up == 2 || box.down == 2, horizontalDouble = box.left == 2 || box.right == 2;

    // Where a horizontal line that comes from the left (or the right) ends.
    auto horizontalEnd = [&](bool towardsLeft, int bandSide) {
        const bool through = towardsLeft ? box.right > 0 : box.left > 0;
        const int reach = LineReach(through, verticalDouble, box.up, box.down, bandSide);
        return towardsLeft ? cx + reach : cx - reach;
    };
    // The same for a vertical line from the top (or the bottom).
    auto verticalEnd = [&](bool towardsTop, int bandSide) {
        const bool through = towardsTop ? box.down > 0 : box.up > 0;
        const int reach = LineReach(through, horizontalDouble, box.left, box.right, bandSide);
        return towardsTop ? cy + reach : cy - reach;
    };
    auto bands = [](int weight) -> std::vector<int> {
        if (weight == 1) return {0};
        if (weight == 2) return {-1, 1};
        return {};
    };
    for (int side : bands(box.left)) {
        const int mid = cy + side * kDoubleOffset;
        shapes.Rect(colour, 100, x, mid - kHalfLine, horizontalEnd(true, side), mid + kHalfLine);
    }
    for (int side : bands(box.right)) {
        const int mid = cy + side * kDoubleOffset;
        shapes.Rect(colour, 100, horizontalEnd(false, side), mid - kHalfLine, right, mid + kHalfLine);
    }
    for (int side : bands(box.up)) {
        const int mid = cx + side * kDoubleOffset;
        shapes.Rect(colour, 100, mid - kHalfLine, y, mid + kHalfLine, verticalEnd(true, side));
    }
    for (int side : bands(box.down)) {
        const int mid = cx + side * kDoubleOffset;
        shapes.Rect(colour, 100, mid - kHalfLine, verticalEnd(false, side), mid + kHalfLine, bottom);
    }
}

// Draws the glyph as a shape if it is one; false for a glyph shown as text.
bool DrawShape(Shapes& shapes, int colour, int x, int y, char32_t glyph) {
    if (const BoxGlyph* box = FindBoxGlyph(glyph)) {
        DrawBox(shapes, colour, x, y, *box);
        return true;
    }
    for (const BlockGlyph& block : kBlockGlyphs) {
        if (block.glyph != glyph) continue;
        shapes.Rect(colour, 100, x + block.left * kCellWidth / 2, y + block.top * kCellHeight / 2,
                    x + block.right * kCellWidth / 2, y + block.bottom * kCellHeight / 2);
        return true;
    }
    for (const ShadeGlyph& shade : kShadeGlyphs) {
        if (shade.glyph != glyph) continue;
        shapes.Rect(colour, shade.percent, x, y, x + kCellWidth, y + kCellHeight);
        return true;
    }
    return false;
}

}  // namespace

bool DrawnAsShape(char32_t glyph) {
    Shapes scratch;
    return DrawShape(scratch, 0, 0, 0, glyph);
}

std::string RenderSvg(const ScreenPicture& picture) {
    const int width = picture.cols * kCellWidth, height = picture.rows * kCellHeight;
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\" role=\"img\">\n";
    svg += "<title>";
    for (const char c : picture.title) AppendXmlText(svg, static_cast<unsigned char>(c) < 0x80 ? c : U'?');
    svg += "</title>\n";

    // Backgrounds, one rectangle per run of a colour along a row.
    svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + Hex(0) + "\"/>\n";
    for (int row = 0; row < picture.rows; ++row) {
        for (int col = 0; col < picture.cols;) {
            const int bg = picture.At(col, row).attribute >> 4;
            int end = col + 1;
            while (end < picture.cols && (picture.At(end, row).attribute >> 4) == bg) ++end;
            if (bg != 0)
                svg += "<rect x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" +
                       std::to_string(row * kCellHeight) + "\" width=\"" +
                       std::to_string((end - col) * kCellWidth) + "\" height=\"" + std::to_string(kCellHeight) +
                       "\" fill=\"" + Hex(bg) + "\"/>\n";
            col = end;
        }
    }

    // Line-drawing and block characters as shapes, the rest as text: one
    // text element per run of glyphs of a colour, each glyph placed on its
    // cell so that no font can move it off the grid.
    Shapes shapes;
    std::string text;
    for (int row = 0; row < picture.rows; ++row) {
        const int top = row * kCellHeight;
        for (int col = 0; col < picture.cols;) {
            const PictureCell& cell = picture.At(col, row);
            const int fg = cell.attribute & 15;
            if (cell.glyph == U' ' || DrawShape(shapes, fg, col * kCellWidth, top, cell.glyph)) {
                ++col;
                continue;
            }
            std::string xs, glyphs;
            while (col < picture.cols) {
                const PictureCell& next = picture.At(col, row);
                if ((next.attribute & 15) != fg || next.glyph == U' ' || DrawnAsShape(next.glyph)) break;
                if (!xs.empty()) xs += ' ';
                xs += std::to_string(col * kCellWidth);
                AppendXmlText(glyphs, next.glyph);
                ++col;
            }
            text += "<text x=\"" + xs + "\" y=\"" + std::to_string(top + 15) + "\" fill=\"" + Hex(fg) + "\">" +
                    glyphs + "</text>\n";
        }
    }
    // The cursor as the PC shows it: the bottom two lines of its cell.
    if (picture.cursor) {
        const auto [col, row] = *picture.cursor;
        if (col >= 0 && col < picture.cols && row >= 0 && row < picture.rows)
            shapes.Rect(picture.At(col, row).attribute & 15, 100, col * kCellWidth, row * kCellHeight + kCellHeight - 3,
                        col * kCellWidth + kCellWidth, row * kCellHeight + kCellHeight - 1);
    }
    shapes.AppendTo(svg);
    svg += "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace\" font-size=\"16\">\n";
    svg += text;
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace af::tools
