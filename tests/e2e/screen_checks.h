// Small readings of the terminal screen shared by the end-to-end tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty_harness.h"

namespace af::e2e {

// The last column before `end` (all columns by default) holding something
// other than a blank, or -1.
inline int LastNonBlank(const PtyHarness& term, int row, int end = -1) {
    for (int col = (end < 0 ? term.Cols() : end) - 1; col >= 0; --col) {
        if (term.Char(col, row) != U' ') return col;
    }
    return -1;
}

// The row's text before `end` without trailing blanks.
inline std::string Trimmed(const PtyHarness& term, int row, int end = -1) {
    return term.Text(0, row, LastNonBlank(term, row, end) + 1);
}

// Every cell's glyph and colours, to compare whole screens.
struct Snapshot {
    std::vector<char32_t> chars;
    std::vector<int> attrs;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot(const PtyHarness& term, int cols, int rows) {
    Snapshot s;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            s.chars.push_back(term.Char(col, row));
            s.attrs.push_back(term.Attr(col, row));
        }
    }
    return s;
}

// Item 6 of the main menu chosen from the first item: the 80x25 screen as
// it stood before Enter, and the command processor the program started.
struct EnteredShell {
    Snapshot menu;
    pid_t shell;
};
inline EnteredShell EnterCommandProcessor(PtyHarness& term) {
    term.Press(VTERM_KEY_UP);  // item 6
    term.WaitForKeyWait();
    EnteredShell entered{TakeSnapshot(term, 80, 25), 0};
    term.Press(VTERM_KEY_ENTER);
    entered.shell = term.WaitForChild();
    return entered;
}

inline bool ScreenContains(const PtyHarness& term, const std::string& text) {
    for (int row = 0; row < term.Rows(); ++row) {
        if (term.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// The colour a cell under a window's shadow takes on a colour display: a
// blinking cell turns to 0x80, any other loses its background; either way
// the foreground loses its intensity.
inline int Shadowed(int attr) { return ((attr & 0x80) != 0 ? 0x80 : attr & 0x0F) & ~0x08; }

// A message box as it stands on rows 10 to 12: its frame columns, its text
// and whatever about its layout differs from a centred double-framed box in
// black on light grey with " Press any key " on its bottom line.
struct MessageBoxReading {
    int left = -1, right = -1;
    std::string text;
    std::vector<std::string> problems;
    bool Shown() const { return left >= 0; }
};

inline MessageBoxReading ReadMessageBox(const PtyHarness& term) {
    MessageBoxReading box;
    for (int col = 0; col < term.Cols() && box.left < 0; ++col) {
        if (term.Char(col, 10) == U'\u2554') box.left = col;
    }
    for (int col = term.Cols() - 1; col > box.left && box.right < 0; --col) {
        if (term.Char(col, 10) == U'\u2557') box.right = col;
    }
    if (box.left < 0 || box.right < 0) {
        box.left = box.right = -1;
        box.problems.push_back("no box on row 10");
        return box;
    }
    int first = box.left + 1, last = box.right - 1;
    while (first <= last && term.Char(first, 11) == U' ') ++first;
    while (last >= first && term.Char(last, 11) == U' ') --last;
    box.text = term.Text(first, 11, last - first + 1);
    const int length = last - first + 1;
    auto problem = [&](const std::string& what) { box.problems.push_back(what); };
    if (box.left != 40 - (length + 6) / 2 || box.right != 40 + (length + 6) / 2)
        problem("frame at columns " + std::to_string(box.left) + ".." + std::to_string(box.right) + " for a text of " +
                std::to_string(length));
    if (length > 0 && first != 40 - length / 2) problem("text not centred: starts at " + std::to_string(first));
    for (int col = box.left; col <= box.right; ++col) {
        const bool end = col == box.left || col == box.right;
        if (term.Char(col, 10) != (col == box.left ? U'\u2554' : col == box.right ? U'\u2557' : U'\u2550'))
            problem("top line broken at column " + std::to_string(col));
        if (end && term.Char(col, 11) != U'\u2551') problem("side missing on row 11 at column " + std::to_string(col));
        for (int row = 10; row <= 12; ++row) {
            if (term.Attr(col, row) != 0x70)
                problem("colour " + std::to_string(term.Attr(col, row)) + " at (" + std::to_string(col) + "," +
                        std::to_string(row) + ")");
        }
    }
    const std::string_view hint = " Press any key ";
    if (term.Text(40 - 7, 12, 15) != hint) problem("no centred hint on row 12");
    if (term.Char(box.left, 12) != U'\u255A' || term.Char(box.right, 12) != U'\u255D')
        problem("bottom corners missing");
    return box;
}

}  // namespace af::e2e
