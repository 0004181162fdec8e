// The refusals before the screen is taken over.
#pragma once

#include "screen/stored_text.h"

namespace af::command_line {
using screen::StoredText;

inline constexpr StoredText NoTerminal{
    "areaforge: standard input and output must be a terminal; the program draws a full screen.\n"};

// Refusals of the terminal type, each one line of a screen's width.
inline constexpr StoredText UnknownTerminal{
    "areaforge: TERM names a type unknown to terminfo; the screen cannot be drawn.\n"};
inline constexpr StoredText UnsetTerminal{
    "areaforge: TERM is not set; set it to the terminal's type to draw the screen.\n"};
inline constexpr StoredText CursorlessTerminal{
    "areaforge: TERM names a terminal that cannot place the cursor; no screen.\n"};
static_assert(UnknownTerminal.Length() <= 80 && UnsetTerminal.Length() <= 80 && CursorlessTerminal.Length() <= 80);

// Refusals of the terminal for a cause other than its type: the database
// missing, and the system's refusal (its reason follows, then a line break).
inline constexpr StoredText NoTerminfoDatabase{
    "areaforge: no terminfo database is found; the screen cannot be drawn.\n"};
inline constexpr StoredText TerminalSetUpRefused{"areaforge: the screen cannot be set up on this terminal"};
static_assert(NoTerminfoDatabase.Length() <= 80);

// Before what an operation stopped by a signal had done, after the closing screen.
inline constexpr StoredText ReportPrefix{"areaforge: "};

inline constexpr StoredText InternalError{"areaforge: ended by an internal error: "};

}  // namespace af::command_line
