/*
 * Paints the box for an index change and handles its number fields. DrawIndexDialog lays out the
 * static parts; ShowValue paints a number, and EditValue calls it in active style before handing
 * the same digits to the line editor. Nothing is kept between calls.
 */
#include "maint/index_dialog_parts.h"

#include <algorithm>

#include "screen/text_helpers.h"

namespace af::maint {

void DrawIndexDialog(screen::Toolkit& tk, std::string_view title, std::string_view countLabel,
                     std::string_view positionLabel) {
    tk.DrawFrame(tk.WinLeft(0), tk.WinTop(0), tk.WinRight(0), tk.WinBottom(0), screen::kDoubleFrame,
                 kDialogFrameAttr);
    tk.FillRect(tk.WinLeft(1), tk.WinTop(1), tk.WinRight(-1), tk.WinBottom(-1), ' ', kDialogInsideAttr);
    tk.WriteAt(tk.WinLeft(2), tk.WinTop(1), kDialogLabelAttr, countLabel);
    tk.WriteAt(tk.WinLeft(2), tk.WinTop(2), kDialogLabelAttr, positionLabel);
    // The title stays on the bottom frame line, clear of the right corner.
    const std::size_t room = static_cast<std::size_t>(tk.WinRight(0) - tk.WinLeft(0)) - 5;
    std::string shown = " ";
    shown += title.substr(0, room);
    shown += ' ';
    tk.WriteAt(tk.WinLeft(2), tk.WinBottom(0), kDialogTitleAttr, shown);
}

void ShowValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint32_t value,
               bool active) {
    const std::string text = std::to_string(value);
    if (active) return tk.WriteAt(x, y, kValueActiveAttr, text);
    tk.WriteAt(x, y, kValueNormalAttr, screen::PadRight(text, width));
}

std::uint32_t EditValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width,
                        std::uint32_t value, std::uint32_t limit, std::string_view limitMessage,
                        screen::ExitCode& lastKey, std::uint8_t& field) {
    ShowValue(tk, x, y, width, value, true);
    std::string text = std::to_string(value);
    tk.EditField(x, y, width, screen::CharSet::Digits(), text, lastKey, field);
    // Raised to 1 while still signed, as a negative number cast first would become huge and end at
    // the limit. The limit itself must be at least 1: with 0, even the raised 1 is refused and 0
    // returned.
    const auto typed = static_cast<std::uint32_t>(std::max<std::int32_t>(screen::StrToLong(text), 1));
    if (typed <= limit) return typed;
    tk.Beep();
    tk.MessageBox(limitMessage);
    return limit;
}

}  // namespace af::maint
