// Terminal keys as the PC BIOS gives them: a typed character as its code
// with scan byte 0, an extended key as character 0 and its PC scan code.
#pragma once

#include <optional>

#include "platform/console.h"

namespace af::platform::terminal {

// Codes curses gives to the terminal's modified cursor keys, which terminfo
// names only as extensions; -1 where the terminal has none.
struct ModifiedKeyCodes {
    int ctrlLeft = -1, ctrlRight = -1, ctrlHome = -1, ctrlEnd = -1, ctrlPgUp = -1, ctrlPgDn = -1;
};

// A character that curses read. Delete and Backspace both give 8, NUL the
// BIOS's Ctrl-@ (scan 3), a character beyond ASCII its code page 437 byte;
// a character without one gives nothing.
std::optional<BiosKey> DecodeCharacter(char32_t c);

// A curses key code (KEY_...). Keys the PC keyboard has no equal of give nothing.
std::optional<BiosKey> DecodeKeyCode(int keyCode, const ModifiedKeyCodes& modified);

// The key for Esc followed at once by the character: the terminal's Alt with
// a letter or digit. Other characters give nothing.
std::optional<BiosKey> DecodeAlt(char32_t c);

}  // namespace af::platform::terminal
