// Small readings of the terminal screen shared by the end-to-end tests.
#pragma once

#include <string>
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

inline bool ScreenContains(const PtyHarness& term, const std::string& text) {
    for (int row = 0; row < term.Rows(); ++row) {
        if (term.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace af::e2e
