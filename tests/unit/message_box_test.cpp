/*
 * Checks how the toolkit draws message boxes, prompts, status text and centred text, by reading
 * back the character and attribute of single screen cells. The box tests queue keys first, since
 * the box call waits for one, then run the box and look at two moments: the grid captured while it
 * waited, and the console after it returned. The second must match a snapshot taken before the
 * call, apart from the blanked prompt line. The prompt line tests use the plain toolkit fixture
 * and read the console directly.
 */
#include <limits>
#include <string>

#include "toolkit_fixture.h"

namespace af::screen {

using testing::Ch;
using testing::Ext;
using testing::ToolkitTest;

namespace {

class MessageBoxTest : public ToolkitTest {
protected:
    void SetUp() override {
        // The pattern gives each later check something to compare with. The snapshot comes after
        // it, so a cell the box fails to restore shows up as a difference.
        PaintPattern();
        tk.SetWindow(1, 2, 60, 20);
        tk.SetCursor(5, 6);
        before = console.Cells();
    }

    // The screen while the box waited for its key.
    const platform::CellGrid& Shown() const { return keys.grids.at(0); }

    // Checks that the box left everything as it found it, except the blanked
    // prompt line.
    void ExpectScreenGivenBack() {
        // Each row takes 160 bytes, a character and an attribute for each of 80 columns, so this
        // covers rows 0 to 23 and stops short of the prompt line in row 24.
        for (std::size_t i = 0; i < 24 * 160; ++i) ASSERT_EQ(console.Cells()[i], before[i]) << i;
        // Blank, with the empty status message's red run at 48..77.
        for (int x = 0; x <= 78; ++x) {
            ASSERT_EQ(testing::Cells(console).Char(x, 24), ' ') << x;
            ASSERT_EQ(testing::Cells(console).Attr(x, 24), x >= 48 && x <= 77 ? 0x04 : 0x07) << x;
        }
        // The prompt line is only 79 columns wide; the cell in the bottom right corner is not part
        // of it and keeps its character.
        EXPECT_EQ(testing::Cells(console).Char(79, 24), testing::Cells(before).Char(79, 24));
        EXPECT_EQ(tk.CurrentWindow().left, 1);
        EXPECT_EQ(tk.CurrentWindow().top, 2);
        EXPECT_EQ(tk.CurrentWindow().right, 60);
        EXPECT_EQ(tk.CurrentWindow().bottom, 20);
        EXPECT_EQ(console.CursorCol(), 5);
        EXPECT_EQ(console.CursorRow(), 6);
        // A depth of zero means that no saved screen area is left behind.
        EXPECT_EQ(tk.SavedDepth(), 0u);
    }

    platform::CellGrid before{};
};

TEST_F(MessageBoxTest, LayoutForEvenOddAndErrorTexts) {
    const std::string twenty = "twenty characters!!!";
    const std::string twentyOne = "twenty-one characters";
    const std::string fourteen = "fourteen chars";
    ASSERT_EQ(twenty.size(), 20u);
    ASSERT_EQ(twentyOne.size(), 21u);
    ASSERT_EQ(fourteen.size(), 14u);
    // The three shown texts have 20, 21 and 20 characters, the last because "Error " adds 6 to 14.
    // All start at column 30, as 40 - 20 / 2 and 40 - 21 / 2 are equal, so one set of frame checks
    // serves them all.
    struct Case {
        bool error;
        std::string text, shown;
    } cases[] = {
        {false, twenty, twenty},
        {false, twentyOne, twentyOne},
        {true, fourteen, "Error " + fourteen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Called again for each case because the box before it left the prompt line blank. The
        // captured grids are cleared too, as Shown() takes the first one and would otherwise
        // return that of an earlier case.
        SetUp();
        keys.grids.clear();
        script.Char(' ');
        if (c.error) tk.ErrorBox(c.text);
        else tk.MessageBox(c.text);
        const auto& g = Shown();

        // Double frame in 70h, columns 27..53, rows 10..12.
        EXPECT_EQ(testing::Cells(g).Char(27, 10), 0xC9);
        EXPECT_EQ(testing::Cells(g).Char(53, 10), 0xBB);
        EXPECT_EQ(testing::Cells(g).Char(27, 12), 0xC8);
        EXPECT_EQ(testing::Cells(g).Char(53, 12), 0xBC);
        EXPECT_EQ(testing::Cells(g).Char(27, 11), 0xBA);
        EXPECT_EQ(testing::Cells(g).Char(53, 11), 0xBA);
        for (int x = 28; x <= 52; ++x) EXPECT_EQ(testing::Cells(g).Char(x, 10), 0xCD) << x;
        for (int y = 10; y <= 12; ++y)
            for (int x = 27; x <= 53; ++x) ASSERT_EQ(testing::Cells(g).Attr(x, y), 0x70) << x << ',' << y;

        // The text from column 30 on row 11, blanks around it.
        const int len = static_cast<int>(c.shown.size());
        EXPECT_EQ(testing::Cells(g).Text(28, 11, 2), "  ");
        EXPECT_EQ(testing::Cells(g).Text(30, 11, len), c.shown);
        // The blanks run up to the right frame at column 53: three of them for 20 characters, two
        // for 21.
        EXPECT_EQ(testing::Cells(g).Text(30 + len, 11, 53 - 30 - len), std::string(static_cast<std::size_t>(23 - len), ' '));

        // The hint over the bottom line, columns 33..47.
        EXPECT_EQ(testing::Cells(g).Text(33, 12, 15), " Press any key ");
        // The frame's line goes on directly at both sides of the hint.
        EXPECT_EQ(testing::Cells(g).Char(32, 12), 0xCD);
        EXPECT_EQ(testing::Cells(g).Char(48, 12), 0xCD);

        // Shadow: columns 54-55 of rows 11-13 and columns 29-53 of row 13;
        // the cells right of the top corner and below the left corner stay.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool box = x >= 27 && x <= 53 && y >= 10 && y <= 12;
                // The box was checked above, and row 24 was blanked, so neither can be compared
                // with the pattern.
                if (box || y == 24) continue;
                const bool shadow = (x >= 54 && x <= 55 && y >= 11 && y <= 13) || (x >= 29 && x <= 53 && y == 13);
                // A shadow changes only the colour: the characters under it must still be those of
                // the pattern.
                ASSERT_EQ(testing::Cells(g).Char(x, y), testing::Cells(before).Char(x, y)) << x << ',' << y;
                ASSERT_EQ(testing::Cells(g).Attr(x, y), shadow ? 0x07 : 0x1F) << x << ',' << y;
            }
        // The prompt line was blanked before the box appeared.
        for (int x = 0; x <= 78; ++x) ASSERT_EQ(testing::Cells(g).Char(x, 24), ' ');
        EXPECT_EQ(tk.SavedDepth(), 0u);
        ExpectScreenGivenBack();
    }
}

TEST_F(MessageBoxTest, ShortTextsGetABoxTheHintFitsIn) {
    // Here the hint sets the width: its 15 characters fill columns 33 to 47 between corners at 32
    // and 48. Nine characters would start at column 36, and a frame three columns to the left, as
    // for the longer texts, would stand at 33, on the hint's first column.
    for (const std::string text : {"", "a", "abcde", "abcdefgh", "abcdefghi"}) {
        SCOPED_TRACE(text);
        SetUp();
        keys.grids.clear();
        script.Char(' ');
        tk.MessageBox(text);
        const auto& g = Shown();
        EXPECT_EQ(testing::Cells(g).Char(32, 12), 0xC8);
        EXPECT_EQ(testing::Cells(g).Char(48, 12), 0xBC);
        EXPECT_EQ(testing::Cells(g).Text(33, 12, 15), " Press any key ");
        const int len = static_cast<int>(text.size());
        // Half the length is rounded down, so 8 and 9 characters both start at 36 and 5 start at
        // 38. The empty text compares no cells.
        EXPECT_EQ(testing::Cells(g).Text(40 - len / 2, 11, len), text);
        // Nothing outside the saved box and shadow (columns 32..50, rows 10..13)
        // and the prompt line changed.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x) {
                if (x >= 32 && x <= 50 && y >= 10 && y <= 13) continue;
                ASSERT_EQ(testing::Cells(g).Char(x, y), testing::Cells(before).Char(x, y)) << x << ',' << y;
                ASSERT_EQ(testing::Cells(g).Attr(x, y), testing::Cells(before).Attr(x, y)) << x << ',' << y;
            }
        ExpectScreenGivenBack();
    }
}

TEST_F(MessageBoxTest, KeysTypedAheadDoNotCloseIt) {
    // One plain and one extended key wait before the box opens. Both must be flushed, which leaves
    // the Enter as the one key read.
    script.Ahead(Ch('x')).Ahead(Ext(platform::scan::kF1)).Char('\r');
    tk.MessageBox("Done.");
    EXPECT_EQ(script.keysFlushed, 2);
    EXPECT_EQ(script.keysRead, 1);
    ASSERT_EQ(keys.grids.size(), 1u);
    EXPECT_EQ(testing::Cells(Shown()).Text(33, 12, 15), " Press any key ");
    ExpectScreenGivenBack();
}

// The rest of a burst that came with the key before the box (F10 and `x` in
// one write) was typed before it was seen, and a paste is no answer: the box
// waits for a key typed once it stands, on the prompt line too.
TEST_F(MessageBoxTest, KeysThatCameBeforeItOrArePastedDoNotCloseIt) {
    // The largest limit lets the box save the screen under it; zero forces the message onto the
    // prompt line. Both ways must ignore the same keys.
    for (const std::size_t memory : {std::numeric_limits<std::size_t>::max(), std::size_t{0}}) {
        SCOPED_TRACE(memory == 0 ? "on the prompt line" : "in a box");
        tk.SetSaveMemoryLimit(memory);
        // The script's count runs on over both passes, so each pass checks only the difference.
        const int discarded = script.keysDiscarded;
        // Reading 'a' first makes the burst keys ones that came along with an earlier key. Five
        // unwanted keys then stand before the space that closes the box.
        script.Char('a').Burst(Ch('x')).Burst(Ext(platform::scan::kF1)).Pasted("\r");
        script.Add({'y', 0, true}, false).Add({'\r', 0, true}, false).Char(' ').Char('q');
        EXPECT_EQ(tk.ReadKeyCode(), 'a');
        tk.MessageBox("Done.");
        EXPECT_EQ(script.keysDiscarded - discarded, 3);
        // Getting 'q' next shows that the box took the space and nothing beyond it.
        EXPECT_EQ(tk.ReadKeyCode(), 'q');
        EXPECT_TRUE(script.Empty());
    }
    ExpectScreenGivenBack();
}

TEST_F(MessageBoxTest, WithoutMemoryForTheBoxTheMessageGoesOnThePromptLine) {
    tk.SetSaveMemoryLimit(0);
    script.Char(' ');
    tk.MessageBox("No memory for a box");
    // The message has 19 characters; the twentieth cell checks that a blank follows it.
    EXPECT_EQ(testing::Cells(Shown()).Text(0, 24, 20), "No memory for a box ");
    // With no box, rows 0 to 23 must be untouched even while the key is awaited.
    for (std::size_t i = 0; i < 24 * 160; ++i) ASSERT_EQ(Shown()[i], before[i]) << i;
    ExpectScreenGivenBack();
}

using PromptLine = ToolkitTest;

TEST_F(PromptLine, ShowPromptPadsTo79Columns) {
    PaintPattern();
    const std::uint8_t corner = testing::Cells(console).Char(79, 24);
    const std::string full(79, 'p');
    // The line is filled first so that the short prompt has old text to wipe out: 4 characters and
    // 75 blanks make 79.
    tk.ShowPrompt(full);
    EXPECT_EQ(testing::Cells(console).Text(0, 24, 79), full);
    tk.ShowPrompt("Help");
    EXPECT_EQ(testing::Cells(console).Text(0, 24, 79), "Help" + std::string(75, ' '));
    for (int x = 0; x <= 78; ++x) EXPECT_EQ(testing::Cells(console).Attr(x, 24), 0x07);
    EXPECT_EQ(testing::Cells(console).Char(79, 24), corner);
    EXPECT_EQ(testing::Cells(console).Attr(79, 24), 0x1F);
}

TEST_F(PromptLine, ShowStatusRightAlignsInRed) {
    struct Case {
        std::string text;
        int from, to;  // the red columns
    } cases[] = {{"Working...", 68, 77}, {"", 48, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PaintPattern();
        tk.ShowStatus(c.text);
        std::string row(79, ' ');
        // For the empty text this replaces nothing at position 78, which is still inside the row
        // of 79.
        row.replace(static_cast<std::size_t>(78 - c.text.size()), c.text.size(), c.text);
        EXPECT_EQ(testing::Cells(console).Text(0, 24, 79), row);
        for (int x = 0; x <= 78; ++x)
            EXPECT_EQ(testing::Cells(console).Attr(x, 24), x >= c.from && x <= c.to ? 0x04 : 0x07) << x;
        EXPECT_EQ(testing::Cells(console).Attr(79, 24), 0x1F);
    }
}

TEST_F(PromptLine, CenterInWindowTakesTheColourOfItsFirstCell) {
    tk.FillRect(0, 3, 79, 3, '.', 0x30);
    // Only column 17 gets another colour, so the colour of the result tells which cell it was
    // taken from.
    tk.PutCell(17, 3, '.', 0x4F);
    tk.SetWindow(10, 2, 30, 9);
    tk.CenterInWindow(3, "hello");  // 10 + 20 div 2 - 5 div 2
    EXPECT_EQ(testing::Cells(console).Text(18, 3, 5), "hello");
    for (int x = 18; x < 23; ++x) EXPECT_EQ(testing::Cells(console).Attr(x, 3), 0x30);
    tk.CenterInWindow(3, "hello!");  // even length: starts at 17
    // The first text began at 18 and left column 17 alone. The longer one starts there and carries
    // that cell's colour over all six columns, replacing the colour of the first text.
    EXPECT_EQ(testing::Cells(console).Text(17, 3, 6), "hello!");
    for (int x = 17; x < 23; ++x) EXPECT_EQ(testing::Cells(console).Attr(x, 3), 0x4F);
}

TEST_F(PromptLine, BeepAndActivityCell) {
    tk.Beep();
    ASSERT_EQ(console.tones.size(), 1u);
    EXPECT_EQ(console.tones[0].hertz, 1500);
    EXPECT_EQ(console.tones[0].milliseconds, 30);
    // An unusual colour is put in the cell to show that clearing blanks the character and keeps
    // the attribute.
    tk.PutCell(79, 24, '|', 0x0E);
    tk.ClearActivityCell();
    EXPECT_EQ(testing::Cells(console).Char(79, 24), ' ');
    EXPECT_EQ(testing::Cells(console).Attr(79, 24), 0x0E);
}

}  // namespace
}  // namespace af::screen
