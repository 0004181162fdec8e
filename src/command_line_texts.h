// The refusals before the screen is taken over.
#pragma once

#include "screen/stored_text.h"

namespace af::command_line {
using screen::StoredText;

inline constexpr StoredText NoTerminal{
    "areaforge: standard input and output must be a terminal; the program draws a full screen.\n"};

inline constexpr StoredText UnknownTerminal{
    "areaforge: the terminal type (TERM) is not known to terminfo; the screen cannot be drawn.\n"};

inline constexpr StoredText InternalError{"areaforge: ended by an internal error: "};

}  // namespace af::command_line
