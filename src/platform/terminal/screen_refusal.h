// Why curses could not start a screen on the terminal, which newterm does
// not say.
#pragma once

#include "platform/terminal/ncurses_terminal.h"

namespace af::platform::terminal {

// Asked once newterm has failed on the terminal open as `terminal`; `error`
// is errno as newterm left it.
TerminalUnavailable WhyNoScreen(int terminal, int error);

}  // namespace af::platform::terminal
