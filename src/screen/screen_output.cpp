// Screen output: the cell grid, frames, windows, the cursor and the ScreenStream.
#include <algorithm>
#include <cstring>

#include "screen/toolkit.h"

namespace af::screen {
namespace {

// top-left, top-right, bottom-left, bottom-right, vertical, horizontal
constexpr std::uint8_t kFrameChars[4][6] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
};

}  // namespace

Toolkit::Toolkit(platform::Console& console, platform::KeyInput& keys) : console_(console), keys_(keys) {}

// The routed callback holds this object's address, so it must be taken away before the object is
// gone.
Toolkit::~Toolkit() { console_.RouteStandardOutput({}); }

// Takes the size, colour and cursor from the console and starts again with the whole screen as
// window. Saved screens are dropped without being restored.
void Toolkit::ScreenInit() {
    cols_ = platform::kScreenCols;
    rows_ = platform::kScreenRows;
    colourDisplay_ = console_.IsColour();
    cursorCol_ = static_cast<std::uint8_t>(std::clamp(console_.CursorCol(), 0, 255));
    cursorRow_ = static_cast<std::uint8_t>(std::clamp(console_.CursorRow(), 0, 255));
    // The stream keeps a position of its own: it starts at the cursor, but StreamWrite does not
    // move the cursor afterwards.
    streamCol_ = cursorCol_;
    streamRow_ = cursorRow_;
    window_ = {0, 0, LastCol(), LastRow()};
    // The stack, the handles and the memory count describe the same saves and must be reset
    // together.
    saved_.clear();
    handlesInUse_.reset();
    saveMemoryUsed_ = 0;
    console_.RouteStandardOutput([this](std::string_view text) { StreamWrite(text); });
}

// A cell outside the grid is ignored; the + 1 makes sure that its attribute byte fits too.
void Toolkit::PutCell(std::uint8_t x, std::uint8_t y, std::uint8_t ch, std::uint8_t attr) {
    if (CellAddress(x, y) + 1 >= platform::kGridBytes) return;
    std::uint8_t* cell = Cell(x, y);
    cell[0] = ch;
    cell[1] = attr;
}

// The attribute is the second byte of the cell; outside the grid the answer is 0.
std::uint8_t Toolkit::ReadAttr(std::uint8_t x, std::uint8_t y) const {
    std::size_t at = CellAddress(x, y) + 1;
    return at < platform::kGridBytes ? console_.Cells()[at] : 0;
}

void Toolkit::WriteAt(std::uint8_t x, std::uint8_t y, std::uint8_t attr, std::string_view text) {
    // Consecutive cells: a text running past the last column goes on at the
    // start of the next row. Only the end of the grid itself stops it.
    std::size_t at = CellAddress(x, y);
    auto& cells = console_.Cells();
    // Control characters are stored as cells like any others here; only StreamWrite acts on them.
    for (char c : text) {
        if (at + 1 >= platform::kGridBytes) break;
        cells[at] = static_cast<std::uint8_t>(c);
        cells[at + 1] = attr;
        at += 2;
    }
}

void Toolkit::FillRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t ch,
                       std::uint8_t attr) {
    const std::string row = RepeatChar(ch, static_cast<std::uint8_t>(x2 - x1 + 1));
    // The counter is an int so that the loop also ends when y2 is 255, where a byte would wrap to
    // 0.
    for (int y = y1; y <= y2; ++y) WriteAt(x1, static_cast<std::uint8_t>(y), attr, row);
}

// Draws the border only and leaves the inside as it was, so a caller wanting it blank fills it
// separately.
void Toolkit::DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                        std::uint8_t attr) {
    // Styles count from 1, and others are brought into range: 0 draws as 1, 9 as 4.
    const std::uint8_t* f = kFrameChars[std::clamp<int>(style, 1, 4) - 1];
    PutCell(x1, y1, f[0], attr);
    PutCell(x2, y1, f[1], attr);
    PutCell(x1, y2, f[2], attr);
    PutCell(x2, y2, f[3], attr);
    // The corners are already drawn, so the line spans what is between them: columns 32 to 48
    // leave 15.
    const std::string line = RepeatChar(f[5], static_cast<std::uint8_t>(x2 - x1 - 1));
    WriteAt(static_cast<std::uint8_t>(x1 + 1), y1, attr, line);
    WriteAt(static_cast<std::uint8_t>(x1 + 1), y2, attr, line);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        PutCell(x1, static_cast<std::uint8_t>(y), f[4], attr);
        PutCell(x2, static_cast<std::uint8_t>(y), f[4], attr);
    }
}

void Toolkit::ClearScreen() {
    FillRect(0, 0, LastCol(), LastRow(), ' ', textAttr_);
    NewView();
}

// Takes screen coordinates, not window ones. The copy kept here is what SaveRect records and
// CloseSaved puts back.
void Toolkit::SetCursor(std::uint8_t x, std::uint8_t y) {
    cursorCol_ = x;
    cursorRow_ = y;
    console_.PlaceCursor(x, y);
}

// Moves rows r1 to r2 up by n, so the first of them lands above the rectangle, on row r1 - n. An
// attr of 0xFF leaves the freed rows unblanked.
void Toolkit::ScrollUp(std::uint8_t x1, std::uint8_t r1, std::uint8_t x2, std::uint8_t r2, std::uint8_t n,
                       std::uint8_t attr) {
    // Only the part of the rectangle on the screen scrolls: rows below the
    // last are not there to be read, rows above the first not there to take
    // what moves up, and the freed rows are the last ones on the screen.
    if (r1 >= rows_) return;
    const int last = std::min<int>(r2, rows_ - 1);
    const std::size_t bytes = static_cast<std::size_t>(x2 - x1 + 1) * 2;
    // Goes from the top down, so that each row is read before a lower one is copied over it.
    for (int r = r1; r <= last; ++r) {
        const int to = r - n;
        if (to < 0) continue;
        const auto row = static_cast<std::uint8_t>(r);
        if (const std::size_t k = BytesInGrid(x1, row, bytes))
            std::memmove(Cell(x1, static_cast<std::uint8_t>(to)), Cell(x1, row), k);
    }
    if (attr != 0xFF)
        FillRect(x1, static_cast<std::uint8_t>(std::max(last - n + 1, 0)), x2, static_cast<std::uint8_t>(last), ' ',
                 attr);
}

// Moves down without touching the column. On the window's last row the text scrolls instead: for
// rows 0 to 24, rows 1 to 24 move to 0 to 23 and row 24 is blanked. Starting at top + 1 keeps the
// move inside the window.
void Toolkit::StreamNewLine() {
    if (streamRow_ >= window_.bottom) {
        ScrollUp(window_.left, static_cast<std::uint8_t>(window_.top + 1), window_.right, window_.bottom, 1,
                 textAttr_);
    } else {
        ++streamRow_;
    }
}

void Toolkit::StreamWrite(std::string_view text) {
    for (char c : text) {
        switch (static_cast<std::uint8_t>(c)) {
        case 7:
            console_.Tone(kBellHertz, kBellMilliseconds);
            break;
        case 8:
            // Backspace only moves and erases nothing. From the left edge it goes to the right
            // edge of the row above, or of the same row when that is the window's top.
            if (streamCol_ > window_.left) {
                --streamCol_;
            } else {
                streamCol_ = window_.right;
                if (streamRow_ > window_.top) --streamRow_;
            }
            break;
        case 10:
            StreamNewLine();
            break;
        case 13:
            streamCol_ = window_.left;
            break;
        default:
            PutCell(streamCol_, streamRow_, static_cast<std::uint8_t>(c), textAttr_);
            // Wraps as soon as the last column is filled, so a character in the window's
            // bottom-right cell scrolls at once.
            if (++streamCol_ > window_.right) {
                streamCol_ = window_.left;
                StreamNewLine();
            }
        }
    }
}

}  // namespace af::screen
