// What the insert and the remove dialog share: their boxed window with its
// two labelled number fields, the two styles of a shown value, and the edit
// of one field, whose number is at least 1 and at most a limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/toolkit.h"

namespace af::maint {

inline constexpr std::uint8_t kDialogFrameAttr = 0x0B;
inline constexpr std::uint8_t kDialogInsideAttr = 0x0F;
inline constexpr std::uint8_t kDialogLabelAttr = 0x04;
inline constexpr std::uint8_t kDialogTitleAttr = 0x03;
inline constexpr std::uint8_t kValueNormalAttr = 0x03;
inline constexpr std::uint8_t kValueActiveAttr = 0x21;
inline constexpr std::uint8_t kCountWidth = 3;
inline constexpr std::uint8_t kPositionWidth = 5;

// Draws frame, inside, labels and title into the current window (the box).
void DrawIndexDialog(screen::Toolkit& tk, std::string_view title, std::string_view countLabel,
                     std::string_view positionLabel);

// Normal: the number and spaces up to the width, in 03h. Active: the number
// alone in 21h, so that the line editor takes that colour.
void ShowValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint32_t value,
               bool active);

// Shows the value active and runs the line editor on it. Returns the number
// typed (a text below 1, empty or not a number counts as 1), or `limit`
// after a beep and a box with `limitMessage` when the number is above it.
// Value and limit are wider than a count: one past the last of 65535
// entries is a position too.
std::uint32_t EditValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width,
                        std::uint32_t value, std::uint32_t limit, std::string_view limitMessage,
                        screen::ExitCode& lastKey, std::uint8_t& field);

}  // namespace af::maint
