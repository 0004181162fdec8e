// A text screen as an SVG picture, drawn as the PC draws it: the sixteen
// CGA colours, and the line-drawing and block characters of code page 437
// as shapes that meet their neighbours across the cells, as the PC's
// character generator draws them; letters and other glyphs as text in a
// monospaced font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace af::tools {

struct PictureCell {
    char32_t glyph = U' ';      // as Unicode
    std::uint8_t attribute = 0x07;  // background in the high nibble, foreground in the low
};

struct ScreenPicture {
    int cols = 80;
    int rows = 25;
    std::vector<PictureCell> cells;  // row by row
    struct Position {
        int col, row;
    };
    std::optional<Position> cursor;  // where it shows, if it does
    std::string title;               // what the picture shows, in words

    ScreenPicture(int columns, int rowCount)
        : cols(columns), rows(rowCount), cells(static_cast<std::size_t>(columns * rowCount)) {}
    PictureCell& At(int col, int row) { return cells[static_cast<std::size_t>(row * cols + col)]; }
    const PictureCell& At(int col, int row) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// The size of one cell in the picture, in pixels.
inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;

// Whether the glyph is drawn as a shape rather than as text.
bool DrawnAsShape(char32_t glyph);

// The whole picture; the same screen always gives the same text.
std::string RenderSvg(const ScreenPicture& picture);

}  // namespace af::tools
