#include "platform/terminal/key_sequences.h"

#include <array>

namespace af::platform::terminal {
namespace {

constexpr BiosKey Key(std::uint8_t scanCode) { return {0, scanCode}; }

constexpr BiosKey kHome = Key(scan::kHome), kEnd = Key(scan::kEnd), kUp = Key(scan::kUp), kDown = Key(scan::kDown),
                  kLeft = Key(scan::kLeft), kRight = Key(scan::kRight), kIns = Key(scan::kIns), kDel = Key(scan::kDel),
                  kCtrlLeft = Key(scan::kCtrlLeft), kCtrlRight = Key(scan::kCtrlRight);
constexpr BiosKey F(int n) { return Key(static_cast<std::uint8_t>(scan::kF1 + n - 1)); }
// A keypad key with NumLock on: its character, with the key's PC scan code.
constexpr BiosKey Pad(char c, std::uint8_t scanCode) { return {static_cast<std::uint8_t>(c), scanCode}; }

constexpr std::array kSequences = {
    // Home and End: VT220 style (Linux console, screen, tmux, PuTTY), rxvt,
    // and xterm's in its normal and its application cursor mode.
    KeySequence{"\x1b[1~", kHome}, KeySequence{"\x1b[7~", kHome}, KeySequence{"\x1b[H", kHome},
    KeySequence{"\x1bOH", kHome}, KeySequence{"\x1b[4~", kEnd}, KeySequence{"\x1b[8~", kEnd},
    KeySequence{"\x1b[F", kEnd}, KeySequence{"\x1bOF", kEnd},
    KeySequence{"\x1b[2~", kIns}, KeySequence{"\x1b[3~", kDel},
    KeySequence{"\x1b[5~", Key(scan::kPgUp)}, KeySequence{"\x1b[6~", Key(scan::kPgDn)},
    // The cursor keys in both cursor modes.
    KeySequence{"\x1b[A", kUp}, KeySequence{"\x1bOA", kUp}, KeySequence{"\x1b[B", kDown},
    KeySequence{"\x1bOB", kDown}, KeySequence{"\x1b[C", kRight}, KeySequence{"\x1bOC", kRight},
    KeySequence{"\x1b[D", kLeft}, KeySequence{"\x1bOD", kLeft},
    KeySequence{"\x1b[Z", Key(scan::kShiftTab)}, KeySequence{"\x1bOM", BiosKey{13, 0}},  // keypad Enter
    // F1-F5: VT100 (xterm), VT220 (PuTTY, rxvt, xterm-R6), Linux console;
    // F6-F10 are the same everywhere.
    KeySequence{"\x1bOP", F(1)}, KeySequence{"\x1bOQ", F(2)}, KeySequence{"\x1bOR", F(3)},
    KeySequence{"\x1bOS", F(4)}, KeySequence{"\x1b[11~", F(1)}, KeySequence{"\x1b[12~", F(2)},
    KeySequence{"\x1b[13~", F(3)}, KeySequence{"\x1b[14~", F(4)}, KeySequence{"\x1b[15~", F(5)},
    KeySequence{"\x1b[[A", F(1)}, KeySequence{"\x1b[[B", F(2)}, KeySequence{"\x1b[[C", F(3)},
    KeySequence{"\x1b[[D", F(4)}, KeySequence{"\x1b[[E", F(5)}, KeySequence{"\x1b[17~", F(6)},
    KeySequence{"\x1b[18~", F(7)}, KeySequence{"\x1b[19~", F(8)}, KeySequence{"\x1b[20~", F(9)},
    KeySequence{"\x1b[21~", F(10)},
    // xterm's modifiers (2 Shift, 5 Ctrl, 6 Ctrl and Shift). The PC gives a
    // grey key with Shift as the key itself, with Ctrl and Shift as with Ctrl.
    KeySequence{"\x1b[1;2A", kUp}, KeySequence{"\x1b[1;2B", kDown}, KeySequence{"\x1b[1;2C", kRight},
    KeySequence{"\x1b[1;2D", kLeft}, KeySequence{"\x1b[1;2H", kHome}, KeySequence{"\x1b[1;2F", kEnd},
    KeySequence{"\x1b[2;2~", kIns}, KeySequence{"\x1b[3;2~", kDel},
    KeySequence{"\x1b[1;5C", kCtrlRight}, KeySequence{"\x1b[1;5D", kCtrlLeft},
    KeySequence{"\x1b[1;6C", kCtrlRight}, KeySequence{"\x1b[1;6D", kCtrlLeft},
    // Ctrl-Left and Ctrl-Right of older xterms and screen, of rxvt, and the
    // word moves Meta-b and Meta-f, which macOS's Terminal sends for
    // Option-Left and Option-Right.
    KeySequence{"\x1b[5C", kCtrlRight}, KeySequence{"\x1b[5D", kCtrlLeft}, KeySequence{"\x1bO5C", kCtrlRight},
    KeySequence{"\x1bO5D", kCtrlLeft}, KeySequence{"\x1bOc", kCtrlRight}, KeySequence{"\x1bOd", kCtrlLeft},
    KeySequence{"\x1b" "f", kCtrlRight}, KeySequence{"\x1b" "b", kCtrlLeft},
    // rxvt's shifted cursor keys.
    KeySequence{"\x1b[a", kUp}, KeySequence{"\x1b[b", kDown}, KeySequence{"\x1b[c", kRight},
    KeySequence{"\x1b[d", kLeft},
    // The numeric keypad in the application mode that the program switches
    // on (PuTTY, VT100, VT220, linux, screen): its characters, as the PC's
    // keypad gives them with NumLock on. Where terminfo names one as another
    // key (F5-F10 on a VT100), that meaning stands.
    KeySequence{"\x1bOp", Pad('0', 82)}, KeySequence{"\x1bOq", Pad('1', 79)}, KeySequence{"\x1bOr", Pad('2', 80)},
    KeySequence{"\x1bOs", Pad('3', 81)}, KeySequence{"\x1bOt", Pad('4', 75)}, KeySequence{"\x1bOu", Pad('5', 76)},
    KeySequence{"\x1bOv", Pad('6', 77)}, KeySequence{"\x1bOw", Pad('7', 71)}, KeySequence{"\x1bOx", Pad('8', 72)},
    KeySequence{"\x1bOy", Pad('9', 73)}, KeySequence{"\x1bOn", Pad('.', 83)}, KeySequence{"\x1bOl", Pad(',', 83)},
    KeySequence{"\x1bOk", Pad('+', 78)}, KeySequence{"\x1bOm", Pad('-', 74)}, KeySequence{"\x1bOj", Pad('*', 55)},
    KeySequence{"\x1bOo", Pad('/', 53)}, KeySequence{"\x1bOX", Pad('=', 13)},
};

}  // namespace

std::span<const KeySequence> CommonKeySequences() { return kSequences; }

}  // namespace af::platform::terminal
