/*
 * Checks what the toolkit's drawing calls and its output stream leave on an in-memory console of
 * 80 by 25 cells. The drawing cases paint a pattern, keep a copy of the cells, make one call and
 * then compare the whole grid, so stray writes fail as well as missing ones. The stream cases set
 * a start position through the hardware cursor and ScreenInit, narrow the window where needed, and
 * follow the position through wrapping, scrolling and control characters. Drawing calls take
 * absolute screen coordinates, while the stream moves within the current window.
 */
#include "toolkit_fixture.h"

namespace af::screen {

using testing::ToolkitTest;

namespace {

using ScreenOutput = ToolkitTest;

// Text is not clipped at the right edge. From column 78, "wx" fills the last two cells of row 5
// and "yz" continues at column 0 of row 6.
TEST_F(ScreenOutput, WriteAtRunsOnIntoTheNextRow) {
    PaintPattern();
    const auto before = console.Cells();
    tk.WriteAt(78, 5, 0x4E, "wxyz");
    EXPECT_EQ(testing::Cells(console).Text(78, 5, 2), "wx");
    EXPECT_EQ(testing::Cells(console).Text(0, 6, 2), "yz");
    for (auto [x, y] : {std::pair{78, 5}, {79, 5}, {0, 6}, {1, 6}}) EXPECT_EQ(testing::Cells(console).Attr(x, y), 0x4E);
    auto expected = before;
    // CellAddress gives the offset of a cell's character, and the attribute is the byte after it.
    // The characters are copied from the console because the text checks above have already
    // verified them.
    for (std::size_t i : {tk.CellAddress(78, 5), tk.CellAddress(79, 5), tk.CellAddress(0, 6), tk.CellAddress(1, 6)}) {
        expected[i] = console.Cells()[i];
        expected[i + 1] = 0x4E;
    }
    EXPECT_EQ(console.Cells(), expected);  // nothing else touched
}

TEST_F(ScreenOutput, EmptyTextWritesNothing) {
    PaintPattern();
    const auto before = console.Cells();
    tk.WriteAt(40, 12, 0x70, "");
    EXPECT_EQ(console.Cells(), before);
}

TEST_F(ScreenOutput, FramesOfEveryStyle) {
    struct Style {
        // The six characters are code page 437 values: the four corners first, then the vertical
        // and the horizontal edge. Styles 3 and 4 use one character throughout.
        std::uint8_t style, tl, tr, bl, br, vertical, horizontal;
    } styles[] = {
        {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
        {2, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
        {3, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
        {4, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    };
    for (const auto& s : styles) {
        SCOPED_TRACE(int{s.style});
        // Repainting removes the previous style's frame, which would otherwise be part of the
        // picture that the untouched cells are compared with.
        PaintPattern();
        const auto before = console.Cells();
        tk.DrawFrame(3, 2, 9, 6, s.style, 0x3B);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) {
                const bool left = x == 3, right = x == 9, top = y == 2, bottom = y == 6;
                const bool inX = x >= 3 && x <= 9, inY = y >= 2 && y <= 6;
                std::uint8_t want;
                // Corners are tested before edges because a corner also satisfies the edge
                // conditions: (3, 2) is on the top row and within the columns.
                if (top && left) want = s.tl;
                else if (top && right) want = s.tr;
                else if (bottom && left) want = s.bl;
                else if (bottom && right) want = s.br;
                else if ((top || bottom) && inX) want = s.horizontal;
                else if ((left || right) && inY) want = s.vertical;
                else {
                    // This branch covers the inside of the frame as well as the outside, so
                    // DrawFrame must not clear what it surrounds.
                    ASSERT_EQ(testing::Cells(console).Char(x, y), testing::Cells(before).Char(x, y)) << x << ',' << y;
                    ASSERT_EQ(testing::Cells(console).Attr(x, y), testing::Cells(before).Attr(x, y)) << x << ',' << y;
                    continue;
                }
                ASSERT_EQ(testing::Cells(console).Char(x, y), want) << x << ',' << y;
                ASSERT_EQ(testing::Cells(console).Attr(x, y), 0x3B) << x << ',' << y;
            }
        }
    }
}

TEST_F(ScreenOutput, SmallestFrameIsFourCorners) {
    PaintPattern();
    auto expected = console.Cells();
    // Two columns by two rows leave no room between the corners, so both edge lengths are zero and
    // no edge character may appear.
    tk.DrawFrame(10, 5, 11, 6, 1, 0x07);
    const std::pair<std::pair<int, int>, std::uint8_t> corners[] = {
        {{10, 5}, 0xDA}, {{11, 5}, 0xBF}, {{10, 6}, 0xC0}, {{11, 6}, 0xD9}};
    for (const auto& [at, ch] : corners) {
        const std::size_t i = tk.CellAddress(static_cast<std::uint8_t>(at.first), static_cast<std::uint8_t>(at.second));
        expected[i] = ch;
        expected[i + 1] = 0x07;
    }
    EXPECT_EQ(console.Cells(), expected);
}

TEST_F(ScreenOutput, FillRectCoversExactlyItsRectangle) {
    PaintPattern();
    const auto before = console.Cells();
    tk.FillRect(5, 3, 8, 4, '#', 0x2A);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool in = x >= 5 && x <= 8 && y >= 3 && y <= 4;
            ASSERT_EQ(testing::Cells(console).Char(x, y), in ? '#' : testing::Cells(before).Char(x, y)) << x << ',' << y;
            ASSERT_EQ(testing::Cells(console).Attr(x, y), in ? 0x2A : testing::Cells(before).Attr(x, y)) << x << ',' << y;
        }

    const auto filled = console.Cells();
    // The width is 19 - 20 + 1 = 0, so nothing may be drawn although rows 3 to 9 form a valid
    // range.
    tk.FillRect(20, 3, 19, 9, '#', 0x2A);  // x2 = x1 - 1: an empty row text
    EXPECT_EQ(console.Cells(), filled);
}

TEST_F(ScreenOutput, ClearScreenUsesTheTextAttribute) {
    PaintPattern();
    // The expected 0x0C relies on the background bits being zero at this point, since SetTextColor
    // keeps them.
    tk.SetTextColor(0x0C);
    tk.ClearScreen();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(testing::Cells(console).Char(x, y), ' ');
            ASSERT_EQ(testing::Cells(console).Attr(x, y), 0x0C);
        }
}

TEST_F(ScreenOutput, ScrollUpMovesOnlyItsColumnsAndBlanksTheFreedRows) {
    // The attribute 0xFF is a special value: the rows still move, but the freed rows are not
    // blanked and keep their old contents.
    for (std::uint8_t attr : {std::uint8_t{0x5A}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(int{attr});
        PaintPattern();
        const auto before = console.Cells();
        // The rectangle names the rows that move, not the area they stay within. They land above
        // its top, so old rows 1 and 2 are overwritten in these columns.
        tk.ScrollUp(4, 3, 9, 8, 2, attr);  // rows 3..8 go to 1..6
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool inCols = x >= 4 && x <= 9;
                // Works backwards from each destination: row 6 must hold old row 8, while a cell
                // outside the move must hold its own old contents.
                int fromY = y;
                if (inCols && y >= 1 && y <= 6) fromY = y + 2;
                const bool freed = inCols && (y == 7 || y == 8);
                if (freed && attr != 0xFF) {
                    ASSERT_EQ(testing::Cells(console).Char(x, y), ' ') << x << ',' << y;
                    ASSERT_EQ(testing::Cells(console).Attr(x, y), attr) << x << ',' << y;
                } else {
                    ASSERT_EQ(testing::Cells(console).Char(x, y), testing::Cells(before).Char(x, fromY)) << x << ',' << y;
                    ASSERT_EQ(testing::Cells(console).Attr(x, y), testing::Cells(before).Attr(x, fromY)) << x << ',' << y;
                }
            }
    }
}

// Rectangles that reach past the screen: only the part on the screen moves,
// and the freed rows are its last rows; nothing past the grid (where the
// console keeps the cursor) is read or written.
TEST_F(ScreenOutput, ScrollUpKeepsToTheScreen) {
    const struct {
        const char* what;
        std::uint8_t x1, r1, x2, r2, n;
        // In the first case rows 20 to 24 go to 18 to 22, which frees 23 and 24. In the second,
        // rows 0 to 3 would land above the screen, so nothing is moved and the four rows are
        // blanked. The third has no row on the screen, hence the empty range 1 to 0.
        int firstFreed, lastFreed;  // rows blanked; none when first > last
    } cases[] = {
        {"last rows below the screen", 4, 20, 9, 27, 2, 23, 24},
        {"more rows than lie above", 4, 0, 9, 3, 6, 0, 3},
        {"wholly below the screen", 4, 25, 9, 30, 3, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PaintPattern();
        tk.SetCursor(7, 9);
        const auto before = console.Cells();
        tk.ScrollUp(c.x1, c.r1, c.x2, c.r2, c.n, 0x5A);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool inCols = x >= c.x1 && x <= c.x2;
                if (inCols && y >= c.firstFreed && y <= c.lastFreed) {
                    ASSERT_EQ(testing::Cells(console).Char(x, y), ' ') << x << ',' << y;
                    ASSERT_EQ(testing::Cells(console).Attr(x, y), 0x5A) << x << ',' << y;
                    continue;
                }
                // A cell has a moved source only if the row n below it lies in the rectangle and
                // on the grid. In the first case row 22 takes row 24, but row 23 would need row 25
                // and has none.
                const int fromY = inCols && y + c.n >= c.r1 && y + c.n <= std::min<int>(c.r2, 24) ? y + c.n : y;
                ASSERT_EQ(testing::Cells(console).Char(x, y), testing::Cells(before).Char(x, fromY)) << x << ',' << y;
                ASSERT_EQ(testing::Cells(console).Attr(x, y), testing::Cells(before).Attr(x, fromY)) << x << ',' << y;
            }
        EXPECT_EQ(console.CursorCol(), 7);
        EXPECT_EQ(console.CursorRow(), 9);
    }
}

TEST_F(ScreenOutput, SetTextColorKeepsTheBackground) {
    tk.SetTextColor(0x17);  // there is no background setter; the OR carries one in
    ASSERT_EQ(tk.TextAttr(), 0x17);
    // The old foreground must be cleared before the new one goes in: 0x17 OR 4 would still be
    // 0x17, whereas keeping just the background 0x10 gives 0x14.
    tk.SetTextColor(4);
    EXPECT_EQ(tk.TextAttr(), 0x14);
}

TEST_F(ScreenOutput, CursorIsRememberedAndHiddenBelowTheScreen) {
    tk.SetCursor(12, 7);
    EXPECT_EQ(console.CursorCol(), 12);
    EXPECT_EQ(console.CursorRow(), 7);
    EXPECT_TRUE(console.CursorVisible());
    // Rows end at 24, so row 26 puts the cursor off the grid. The toolkit's remembered position
    // and the console's own must agree on it.
    tk.HideCursor();
    EXPECT_EQ(tk.CursorCol(), 0);
    EXPECT_EQ(tk.CursorRow(), 26);
    EXPECT_EQ(console.CursorCol(), 0);
    EXPECT_EQ(console.CursorRow(), 26);
    EXPECT_FALSE(console.CursorVisible());
}

TEST_F(ScreenOutput, WindowOffsets) {
    // Before SetWindow is called the window is the whole screen, so the right and bottom edges are
    // the last column and row.
    EXPECT_EQ(tk.WinRight(0), 79);
    EXPECT_EQ(tk.WinBottom(0), 24);
    tk.SetWindow(10, 5, 30, 8);
    EXPECT_EQ(tk.WinLeft(1), 11);
    EXPECT_EQ(tk.WinLeft(2), 12);
    // Offsets are added to the edge whichever edge it is, so stepping inwards from the right or
    // the bottom takes a negative one: 30 - 1 = 29.
    EXPECT_EQ(tk.WinRight(-1), 29);
    EXPECT_EQ(tk.WinTop(1), 6);
    EXPECT_EQ(tk.WinBottom(-1), 7);
}

// The ScreenStream starts where the cursor stood at start-up.
class ScreenStream : public ToolkitTest {
protected:
    // The cursor must be placed before ScreenInit, which reads it once as the stream's starting
    // position. Later cursor moves are a separate matter, as the stream keeps its own position.
    void StartAt(int col, int row) {
        console.PlaceCursor(col, row);
        tk.ScreenInit();
    }
};

TEST_F(ScreenStream, WrappingOnTheBottomRowScrollsOnlyTheWindow) {
    PaintPattern();
    StartAt(10, 7);
    tk.SetWindow(10, 5, 19, 7);
    tk.SetTextColor(0x0E);
    const auto before = console.Cells();
    // The window is ten columns wide, so A to J fill row 7 from column 10 to 19. The wrap then
    // finds no row below, the window scrolls up by one, and K starts the new bottom row.
    tk.StreamWrite("ABCDEFGHIJK");
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inWindow = x >= 10 && x <= 19 && y >= 5 && y <= 7;
            if (!inWindow) {
                ASSERT_EQ(testing::Cells(console).Char(x, y), testing::Cells(before).Char(x, y)) << x << ',' << y;
                ASSERT_EQ(testing::Cells(console).Attr(x, y), testing::Cells(before).Attr(x, y)) << x << ',' << y;
            }
        }
    EXPECT_EQ(testing::Cells(console).Text(10, 5, 10), testing::Cells(before).Text(10, 6, 10));  // old row 6 moved up
    EXPECT_EQ(testing::Cells(console).Text(10, 6, 10), "ABCDEFGHIJ");
    EXPECT_EQ(testing::Cells(console).Text(10, 7, 10), "K         ");
    // The row freed by the scroll is blanked in the text attribute, so the spaces after K carry
    // 0x0E too.
    for (int x = 10; x <= 19; ++x) EXPECT_EQ(testing::Cells(console).Attr(x, 7), 0x0E);
    EXPECT_EQ(console.CursorCol(), 10);  // the hardware cursor does not follow
    EXPECT_EQ(console.CursorRow(), 7);
}

TEST_F(ScreenStream, ControlCharacters) {
    PaintPattern();
    StartAt(12, 6);
    tk.SetWindow(10, 5, 19, 7);
    const auto before = console.Cells();

    // The bell sounds a tone but takes no cell and does not move the position, so the text that
    // follows still starts at (12, 6).
    tk.StreamWrite("\a");
    ASSERT_EQ(console.tones.size(), 1u);
    EXPECT_EQ(console.tones[0].hertz, 880);
    EXPECT_EQ(console.tones[0].milliseconds, 750);
    EXPECT_EQ(console.Cells(), before);

    // A goes to column 12 and B to 13, then the backspace returns to 13 and C replaces B. The
    // position ends at column 14.
    tk.StreamWrite("AB\bC");  // backspace moves left and erases nothing
    EXPECT_EQ(testing::Cells(console).Text(12, 6, 2), "AC");
    // The carriage return goes to column 10, the window's left edge and not the screen's. The
    // backspace from there lands on (19, 5), and writing X wraps the position forward again.
    tk.StreamWrite("\r\bX");  // from the left column to the right column of the row above
    EXPECT_EQ(testing::Cells(console).Char(19, 5), 'X');
    tk.StreamWrite("\r\nY");  // the position had wrapped to (10, 6); LF keeps the column
    EXPECT_EQ(testing::Cells(console).Char(10, 7), 'Y');
    EXPECT_EQ(testing::Cells(console).Text(12, 6, 2), "AC");

    // A fresh snapshot is needed because Y has changed row 7 since the first one, and that row is
    // about to move up to row 6.
    const auto beforeScroll = console.Cells();
    tk.StreamWrite("\n");  // on the bottom row: the window scrolls, the position stays
    EXPECT_EQ(testing::Cells(console).Text(10, 6, 10), testing::Cells(beforeScroll).Text(10, 7, 10));
    EXPECT_EQ(testing::Cells(console).Text(10, 7, 10), "          ");
    // Y left the position at (11, 7). The line feed scrolled without moving it, so Z lands in
    // column 11 and not at the left edge.
    tk.StreamWrite("Z");
    EXPECT_EQ(testing::Cells(console).Char(11, 7), 'Z');
    EXPECT_EQ(testing::Cells(console).Text(0, 8, 80), testing::Cells(before).Text(0, 8, 80));
}

// From ScreenInit on, the program's standard output is the ScreenStream:
// at its position, in TextAttr, within the current window. Once the toolkit
// is gone it is no longer routed to it.
TEST_F(ScreenStream, StandardOutputIsTheScreenStream) {
    PaintPattern();
    StartAt(3, 2);
    tk.SetTextColor(0x0E);
    // The window is the whole screen here, so the carriage return goes to column 0 and "put"
    // starts there, not below the starting column 3.
    console.WriteStandardOutput("out\r\nput");
    EXPECT_EQ(testing::Cells(console).Text(3, 2, 3), "out");
    EXPECT_EQ(testing::Cells(console).Text(0, 3, 3), "put");
    EXPECT_EQ(testing::Cells(console).Attr(0, 3), 0x0E);
    EXPECT_EQ(console.CursorCol(), 3);       // the hardware cursor does not follow
    EXPECT_EQ(console.CursorRow(), 2);

    testing::MemoryConsole other;
    testing::ScriptedKeys otherKeys;
    {
        // The inner scope destroys this toolkit while its console lives on. Its routing of
        // standard output has to end with it, or the write below would reach an object that no
        // longer exists.
        Toolkit gone(other, otherKeys);
        gone.ScreenInit();
    }
    const auto before = other.Cells();
    other.WriteStandardOutput("nobody");
    EXPECT_EQ(other.Cells(), before);
}

}  // namespace
}  // namespace af::screen
