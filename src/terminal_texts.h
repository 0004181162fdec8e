// What the terminal shows of its own: the notice that stands in for the
// screen while the terminal is smaller than 80 x 25.
#pragma once

#include <string>
#include <vector>

#include "screen/stored_text.h"

namespace af::terminal_texts {
using screen::StoredText;

// The first line: the first text, the columns, the second text, the rows and
// the third text. Every line fits 34 columns, so most of it shows on a very
// small terminal too.
inline constexpr StoredText TooSmallSize1{"This terminal is "};
inline constexpr StoredText TooSmallSize2{" x "};
inline constexpr StoredText TooSmallSize3{"."};
inline constexpr StoredText TooSmallNeeds{"AreaForge needs 80 x 25."};
inline constexpr StoredText TooSmallEnlarge{"Enlarge the terminal to go on,"};
// Names the terminal's end key (NcursesTerminal::kEndKey).
inline constexpr StoredText TooSmallEnd{"or press Ctrl-C to end AreaForge."};
static_assert(TooSmallEnlarge.Length() <= 34 && TooSmallEnd.Length() <= 34);

inline std::vector<std::string> TooSmallNotice(int cols, int rows) {
    return {TooSmallSize1() + std::to_string(cols) + TooSmallSize2() + std::to_string(rows) + TooSmallSize3(),
            TooSmallNeeds(), "", TooSmallEnlarge(), TooSmallEnd()};
}

}  // namespace af::terminal_texts
