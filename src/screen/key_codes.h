// The program's key vocabulary: one-byte key codes and the exit codes the
// line editor leaves in its caller's variable.
#pragma once

#include <cstdint>

namespace af::screen {

using KeyCode = std::uint8_t;
using ExitCode = std::uint8_t;

// A key code is the character itself, or 128 + scan code for an extended key.
namespace key {
inline constexpr KeyCode kBackspace = 8;
inline constexpr KeyCode kTab = 9;
inline constexpr KeyCode kEnter = 13;
inline constexpr KeyCode kEsc = 27;
inline constexpr KeyCode kShiftTab = 143;
inline constexpr KeyCode kF1 = 187;
inline constexpr KeyCode kF2 = 188;
inline constexpr KeyCode kF3 = 189;
inline constexpr KeyCode kF4 = 190;
inline constexpr KeyCode kF5 = 191;
inline constexpr KeyCode kF6 = 192;
inline constexpr KeyCode kF7 = 193;
inline constexpr KeyCode kF8 = 194;
inline constexpr KeyCode kF9 = 195;
inline constexpr KeyCode kF10 = 196;
inline constexpr KeyCode kHome = 199;
inline constexpr KeyCode kUp = 200;
inline constexpr KeyCode kPgUp = 201;
inline constexpr KeyCode kLeft = 203;
inline constexpr KeyCode kRight = 205;
inline constexpr KeyCode kEnd = 207;
inline constexpr KeyCode kDown = 208;
inline constexpr KeyCode kPgDn = 209;
inline constexpr KeyCode kDel = 211;
inline constexpr KeyCode kCtrlLeft = 243;
inline constexpr KeyCode kCtrlRight = 244;
}  // namespace key

inline constexpr ExitCode kExitNone = 0;
inline constexpr ExitCode kExitEsc = 1;
inline constexpr ExitCode kExitEnter = 2;
inline constexpr ExitCode kExitNext = 3;
inline constexpr ExitCode kExitPrev = 4;
inline constexpr ExitCode kExitF1 = 101;
inline constexpr ExitCode kExitF2 = 102;
inline constexpr ExitCode kExitF3 = 103;
inline constexpr ExitCode kExitF5 = 105;
inline constexpr ExitCode kExitF6 = 106;
inline constexpr ExitCode kExitF8 = 108;
inline constexpr ExitCode kExitF10 = 110;

}  // namespace af::screen
