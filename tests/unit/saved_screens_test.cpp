/*
 * Drives the toolkit's stack of saved screen areas and checks the console's cells, the window and
 * the cursor after each step. A save or a shadow window pushes an entry and makes its own
 * rectangle the current window, and CloseSaved pops the newest entry, putting back the window and
 * cursor from before it. The flag passed to CloseSaved decides whether the cells come back too.
 * Coordinates are zero-based and inclusive on a grid of 80 columns by 25 rows. Most cases paint a
 * pattern first, so that a cell moved or left behind shows up in the comparison.
 */
#include "toolkit_fixture.h"

namespace af::screen {

using testing::MonochromeToolkitTest;
using testing::ToolkitTest;

namespace {

class SavedScreens : public ToolkitTest {
protected:
    // Compares one edge at a time, so a failure names the edge that differs.
    void ExpectWindow(int l, int t, int r, int b) {
        EXPECT_EQ(tk.CurrentWindow().left, l);
        EXPECT_EQ(tk.CurrentWindow().top, t);
        EXPECT_EQ(tk.CurrentWindow().right, r);
        EXPECT_EQ(tk.CurrentWindow().bottom, b);
    }
};

TEST_F(SavedScreens, WholeScreenRoundTrip) {
    PaintPattern();
    tk.SetWindow(2, 3, 40, 20);
    tk.SetCursor(7, 9);
    // The snapshot has to precede the save: the frame, the clearing and the hidden cursor that
    // follow must leave no trace in it after the close.
    const auto before = console.Cells();
    ASSERT_EQ(tk.SaveRect(0, 0, 79, 24), 0);
    ExpectWindow(0, 0, 79, 24);
    tk.ClearScreen();
    tk.DrawFrame(0, 0, 79, 24, kDoubleFrame, 0x4E);
    tk.HideCursor();
    tk.CloseSaved(true);
    EXPECT_EQ(console.Cells(), before);
    ExpectWindow(2, 3, 40, 20);
    EXPECT_EQ(console.CursorCol(), 7);
    EXPECT_EQ(console.CursorRow(), 9);
    EXPECT_EQ(tk.SavedDepth(), 0u);
}

TEST_F(SavedScreens, HiddenCursorStaysHidden) {
    tk.HideCursor();
    tk.SaveRect(0, 0, 9, 9);
    // Moving the cursor here makes its state differ from the saved one. Closing must bring back
    // the hidden state, with row 26 as its remembered position, and not the visible cursor at (3,
    // 3).
    tk.SetCursor(3, 3);
    tk.CloseSaved(true);
    EXPECT_FALSE(console.CursorVisible());
    EXPECT_EQ(tk.CursorRow(), 26);
}

TEST_F(SavedScreens, HandlesTakeTheLowestFreeNumber) {
    EXPECT_EQ(tk.SaveRect(0, 0, 1, 1), 0);
    EXPECT_EQ(tk.SaveRect(0, 0, 1, 1), 1);
    EXPECT_EQ(tk.SaveRect(0, 0, 1, 1), 2);
    tk.CloseSaved(true);
    // Closing the newest save released handle 2 while 0 and 1 stay in use, so 2 is handed out
    // again instead of 3, and the depth returns to three.
    EXPECT_EQ(tk.SaveRect(0, 0, 1, 1), 2);
    EXPECT_EQ(tk.SavedDepth(), 3u);
}

TEST_F(SavedScreens, CloseWithoutRestoreKeepsTheBoxButRestoresWindowAndCursor) {
    PaintPattern();
    tk.SetWindow(5, 5, 50, 15);
    tk.SetCursor(6, 6);
    tk.OpenShadowWindow(20, 8, 40, 12);
    tk.DrawFrame(20, 8, 40, 12, kSingleFrame, 0x70);
    // The window is now the box and the cursor stands inside it, so both differ from the values
    // that the close must bring back.
    tk.SetCursor(21, 9);
    const auto drawn = console.Cells();
    tk.CloseSaved(false);
    EXPECT_EQ(console.Cells(), drawn);
    ExpectWindow(5, 5, 50, 15);
    EXPECT_EQ(console.CursorCol(), 6);
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(tk.SavedDepth(), 0u);
    EXPECT_EQ(tk.SaveRect(0, 0, 1, 1), 0);  // its handle was freed
}

TEST_F(SavedScreens, FailedSaveChangesNothing) {
    PaintPattern();
    ASSERT_EQ(tk.SaveRect(0, 0, 9, 9), 0);
    tk.SetWindow(1, 1, 8, 8);
    tk.SetCursor(4, 4);
    // The first save covers 10 by 10 cells of two bytes, 200 bytes in all. The whole screen would
    // need 4000 more and the shadowed box 23 * 5 * 2 = 230 more, so both exceed the limit.
    tk.SetSaveMemoryLimit(300);  // room for the first node only
    const auto before = console.Cells();
    EXPECT_EQ(tk.SaveRect(0, 0, 79, 24), -1);
    // A refused shadow window must not paint its shadow either, since no save would exist to undo
    // it. The comparison of cells below covers both refusals.
    EXPECT_EQ(tk.OpenShadowWindow(10, 5, 30, 8), -1);
    EXPECT_EQ(console.Cells(), before);
    ExpectWindow(1, 1, 8, 8);
    EXPECT_EQ(console.CursorCol(), 4);
    EXPECT_EQ(tk.SavedDepth(), 1u);
    tk.CloseSaved(true);  // closes the one save that was made
    ExpectWindow(0, 0, 79, 24);
    EXPECT_EQ(tk.SaveRect(0, 0, 9, 9), 0);  // freed memory can be used again
}

TEST_F(SavedScreens, ShadowedWindowGeometry) {
    PaintPattern(0x1F);
    const auto before = console.Cells();
    ASSERT_EQ(tk.OpenShadowWindow(10, 5, 30, 8), 0);
    ExpectWindow(10, 5, 30, 8);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            // The shadow lies two columns right of the box and one row below it. For the box (10,
            // 5) to (30, 8) that gives columns 31 to 32 on rows 6 to 9, and columns 12 to 30 on
            // row 9.
            const bool shadow = (x >= 31 && x <= 32 && y >= 6 && y <= 9) || (x >= 12 && x <= 30 && y == 9);
            ASSERT_EQ(testing::Cells(console).Char(x, y), testing::Cells(before).Char(x, y)) << x << ',' << y;
            ASSERT_EQ(testing::Cells(console).Attr(x, y), shadow ? 0x07 : 0x1F) << x << ',' << y;
        }

    // The saved area is the box plus its shadow: (10, 5) to (32, 9).
    tk.FillRect(0, 0, 79, 24, 'Z', 0x40);
    // Cells inside the saved area return to the pattern, while the 'Z' fill stays everywhere else.
    // This shows that neither too little nor too much was saved.
    tk.CloseSaved(true);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool saved = x >= 10 && x <= 32 && y >= 5 && y <= 9;
            ASSERT_EQ(testing::Cells(console).Char(x, y), saved ? testing::Cells(before).Char(x, y) : 'Z') << x << ',' << y;
            ASSERT_EQ(testing::Cells(console).Attr(x, y), saved ? testing::Cells(before).Attr(x, y) : 0x40) << x << ',' << y;
        }
}

TEST_F(SavedScreens, NestedShadowWindowsUnwindInOrder) {
    PaintPattern();
    const auto original = console.Cells();
    tk.OpenShadowWindow(10, 5, 30, 8);
    tk.DrawFrame(10, 5, 30, 8, kDoubleFrame, 0x70);
    tk.FillRect(11, 6, 29, 7, ' ', 0x70);
    // Taken once the first box is finished, because the second save holds parts of that box and
    // its shadow. Closing the second must give back this picture and not the original pattern.
    const auto first = console.Cells();
    tk.OpenShadowWindow(25, 7, 45, 10);  // over the first box and its shadow
    tk.DrawFrame(25, 7, 45, 10, kSingleFrame, 0x4F);
    ASSERT_EQ(tk.SavedDepth(), 2u);
    ExpectWindow(25, 7, 45, 10);
    tk.CloseSaved(true);
    EXPECT_EQ(console.Cells(), first);
    ExpectWindow(10, 5, 30, 8);
    tk.CloseSaved(true);
    EXPECT_EQ(console.Cells(), original);
    ExpectWindow(0, 0, 79, 24);
}

// With bit 7 clear, the low three bits of the attribute survive, so 0x0E becomes 0x06 and 0x70
// becomes 0x00. With bit 7 set, the result is 0x80 whatever the other bits hold, as 0x9E and 0xFF
// show.
TEST_F(SavedScreens, ColourShadowKeepsTheCharacterInDarkColours) {
    struct Case {
        std::uint8_t attr, shadowed;
    } cases[] = {
        {0x1F, 0x07}, {0x47, 0x07}, {0x01, 0x01}, {0x70, 0x00}, {0x0E, 0x06},
        {0x80, 0x80}, {0x9E, 0x80}, {0xFF, 0x80},
    };
    for (const auto& c : cases) {
        tk.PutCell(3, 4, 'k', c.attr);
        tk.PaintShadow(3, 4, 3, 4);
        EXPECT_EQ(testing::Cells(console).Char(3, 4), 'k');
        EXPECT_EQ(testing::Cells(console).Attr(3, 4), c.shadowed) << std::hex << int{c.attr};
    }
}

// Boxes at the screen's edges, whose saved rectangle (box and shadow) runs
// past the last row: only the cells on the grid are saved, shadowed and
// given back. A tone noted while the box is open shows that nothing past
// the grid (where the console keeps its own fields) was written back.
TEST_F(SavedScreens, RectanglesPastTheLastRowKeepToTheGrid) {
    const struct {
        const char* what;
        std::uint8_t l, t, r, b;
        bool shadowed;
    } cases[] = {
        {"shadow on row 25", 10, 20, 30, 24, true},
        {"shadow on row 25 and past the last column", 58, 20, 79, 24, true},
        {"the bottom row alone", 0, 24, 79, 24, true},
        {"a save reaching far below", 0, 22, 79, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The console outlives each round, so old tones must go for the count of one below to
        // hold.
        console.tones.clear();
        PaintPattern();
        tk.SetCursor(7, 9);
        const auto before = console.Cells();
        ASSERT_EQ(c.shadowed ? tk.OpenShadowWindow(c.l, c.t, c.r, c.b) : tk.SaveRect(c.l, c.t, c.r, c.b), 0);
        if (c.shadowed) {
            // Both loops can be empty. A box on row 24 has no shadow rows left on the grid, and
            // one ending at column 79 would start its shadow at column 80.
            for (int y = c.t + 1; y <= 24; ++y)
                for (int x = c.r + 1; x <= std::min(c.r + 2, 79); ++x)
                    EXPECT_EQ(testing::Cells(console).Attr(x, y), 0x07) << x << ',' << y;
            EXPECT_EQ(testing::Cells(console).Attr(c.l, 24), 0x1F);  // the box itself is not shadowed
        }
        tk.Beep();
        // Overwrites just the part of the saved rectangle that lies on the grid, so the comparison
        // with the whole earlier screen holds only if that part is given back completely.
        tk.FillRect(c.l, c.t, static_cast<std::uint8_t>(std::min(c.r + 2, 79)), 24, 'Z', 0x40);
        tk.CloseSaved(true);
        EXPECT_EQ(console.Cells(), before);
        EXPECT_EQ(console.tones.size(), 1u);
        EXPECT_EQ(console.CursorCol(), 7);
        EXPECT_EQ(console.CursorRow(), 9);
        EXPECT_EQ(tk.SavedDepth(), 0u);
    }
}

using MonochromeShadow = MonochromeToolkitTest;

// Here the shadow replaces the character as well as the attribute, unlike in colour, so the text
// beneath can come back only from the save.
TEST_F(MonochromeShadow, CellsBecomeShadeCharacters) {
    PaintPattern(0x70);
    const auto before = console.Cells();
    tk.OpenShadowWindow(10, 5, 30, 8);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool shadow = (x >= 31 && x <= 32 && y >= 6 && y <= 9) || (x >= 12 && x <= 30 && y == 9);
            ASSERT_EQ(testing::Cells(console).Char(x, y), shadow ? 0xB1 : testing::Cells(before).Char(x, y)) << x << ',' << y;
            ASSERT_EQ(testing::Cells(console).Attr(x, y), shadow ? 0x07 : 0x70) << x << ',' << y;
        }
    tk.CloseSaved(true);
    EXPECT_EQ(console.Cells(), before);
}

}  // namespace
}  // namespace af::screen
