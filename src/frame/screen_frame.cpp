/*
 * Paints the fixed parts of the screen. PaintFrame puts the title on row 0, the six menu labels
 * below it and a rule above and below the work area; ClearWorkArea blanks only the rows between
 * these rules, so the frame need not be painted again when a page changes. Shutdown clears
 * everything and paints the closing screen, with a last line chosen by how the run ended.
 */
#include "frame/screen_frame.h"

#include "frame/frame_texts.h"
#include "maint/maint_texts.h"

namespace af::frame {
namespace {

// The rule under the title and the menu lines; the work area lies between
// it and the rule above the prompt line.
constexpr std::uint8_t kMenuRuleRow = 7;

std::string TitleLine() { return maint::texts::ProgramName() + " " + texts::TitleSecond(); }

// A badge on a stem: 13 columns by 7 rows, top-left at (left, top).
void PaintEmblem(screen::Toolkit& tk, std::uint8_t left, std::uint8_t top) {
    // The stem takes the leftmost column over all seven rows; the badge takes the twelve columns
    // to its right, in the top four rows.
    tk.PutCell(left, top, 0xDB, 0x08);
    for (int r = 1; r <= 6; ++r) tk.PutCell(left, static_cast<std::uint8_t>(top + r), 0xBA, 0x08);
    const auto badge = static_cast<std::uint8_t>(left + 1);
    for (int c = 0; c < 12; ++c) {
        // Columns 0, 1, 10 and 11 get a different colour from the eight between them, on the
        // badge's top and bottom edges alike.
        const std::uint8_t attr = (c < 2 || c >= 10) ? 0x0F : 0x01;
        tk.PutCell(static_cast<std::uint8_t>(badge + c), top, 0xDC, attr);
        tk.PutCell(static_cast<std::uint8_t>(badge + c), static_cast<std::uint8_t>(top + 3), 0xDF, attr);
    }
    // The letters A and F in block characters.
    static constexpr std::uint8_t kRow1[12] = {' ', ' ', 0xDC, 0xDF, 0xDC, ' ', 0xDB, 0xDF, 0xDF, ' ', ' ', ' '};
    static constexpr std::uint8_t kRow2[12] = {' ', ' ', 0xDB, 0xDF, 0xDB, ' ', 0xDB, 0xDF, ' ', ' ', ' ', ' '};
    for (int c = 0; c < 12; ++c) {
        tk.PutCell(static_cast<std::uint8_t>(badge + c), static_cast<std::uint8_t>(top + 1), kRow1[c], 0x1F);
        tk.PutCell(static_cast<std::uint8_t>(badge + c), static_cast<std::uint8_t>(top + 2), kRow2[c], 0x1F);
    }
}

}  // namespace

void PaintFrame(screen::Toolkit& tk) {
    tk.WriteAt(0, 0, 0x0E, TitleLine());
    const std::string labels[6] = {texts::MenuLabel1(), texts::MenuLabel2(), texts::MenuLabel3(),
                                   texts::MenuLabel4(), texts::MenuLabel5(), texts::MenuLabel6()};
    // Label r stands on row r, and the main menu uses the item number as the row of its value, so
    // the two must stay in step.
    for (int r = 1; r <= 6; ++r) tk.WriteAt(0, static_cast<std::uint8_t>(r), 0x04, labels[r - 1]);
    const std::string rule = screen::Toolkit::RepeatChar(0xC4, tk.ScreenCols());
    tk.WriteAt(0, kMenuRuleRow, 0x01, rule);
    // Overwrites part of the rule, so it must follow it. The 30 characters and a blank on each
    // side cover columns 24 to 55, which is the middle of an 80-column screen.
    tk.WriteAt(24, kMenuRuleRow, 0x03, " " + texts::WorkAreaTitle() + " ");
    tk.WriteAt(0, static_cast<std::uint8_t>(tk.LastRow() - 1), 0x01, rule);
}

void ClearWorkArea(screen::Toolkit& tk) {
    const std::string blanks(tk.ScreenCols(), ' ');
    // Both rules are left alone: with LastRow() at 24 this clears rows 8 to 22, and the lower rule
    // stays on row 23.
    for (int r = kMenuRuleRow + 1; r < tk.LastRow() - 1; ++r)
        tk.WriteAt(0, static_cast<std::uint8_t>(r), 0x00, blanks);
}

namespace {

// A normal end leaves the switch for the return below it, so every path gives a text.
std::string ClosingLine(RunEnd end) {
    switch (end) {
        case RunEnd::kFatalError: return texts::ClosingLineAfterError();
        case RunEnd::kStopped: return texts::ClosingLineAfterStop();
        case RunEnd::kNormal: break;
    }
    return texts::ClosingLine();
}

}  // namespace

void Shutdown(screen::Toolkit& tk, RunEnd end) {
    tk.ClearScreen();
    tk.WriteAt(0, 0, 0x0E, TitleLine());
    tk.WriteAt(0, 2, 0x03, texts::ClosingText() + " " + maint::texts::ProgramName());
    tk.WriteAt(0, 4, 0x0C, ClosingLine(end));
    // Thirteen columns from 67 end at column 79, so the emblem fits an 80-column screen exactly.
    // It reaches down to row 6, to the right of the closing texts.
    PaintEmblem(tk, 67, 0);
    // Leaves the cursor at the start of the row under the closing line.
    tk.SetCursor(0, 5);
    // The last step, so that the console is handed the finished screen with its cursor in place.
    tk.Console().Present();
}

}  // namespace af::frame
