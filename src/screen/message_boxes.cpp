// The prompt line, the status message, centred message boxes and the beep.
#include <algorithm>

#include "screen/text_helpers.h"
#include "screen/toolkit.h"

namespace af::screen {
namespace {
constexpr std::string_view kPressAnyKey = " Press any key ";
// The box's rows and the column it is centred on.
constexpr std::uint8_t kBoxTop = 10;
constexpr std::uint8_t kBoxBottom = 12;
constexpr int kBoxCentre = 40;
// The columns an empty status message blanks, up to kStatusEnd.
constexpr std::uint8_t kStatusBlank = 30;
}

void Toolkit::ShowPrompt(std::string_view text) {
    WriteAt(0, kPromptRow, 0x07, PadRight(std::string(text.substr(0, kPromptWidth)), kPromptWidth));
}

void Toolkit::ShowStatus(std::string_view text) {
    ShowPrompt({});
    if (!text.empty()) {
        text = text.substr(0, kStatusEnd);
        WriteAt(static_cast<std::uint8_t>(kStatusEnd - text.size()), kPromptRow, 0x04, text);
    } else {
        WriteAt(kStatusEnd - kStatusBlank, kPromptRow, 0x04, std::string(kStatusBlank, ' '));
    }
}

void Toolkit::CenterInWindow(std::uint8_t row, std::string_view text) {
    const int x = WinLeft(0) + (WinRight(0) - WinLeft(0)) / 2 - static_cast<int>(text.size()) / 2;
    const auto col = static_cast<std::uint8_t>(x);
    WriteAt(col, row, ReadAttr(col, row), text);
}

void Toolkit::MessageBox(std::string_view text) {
    if (messageSink_ != nullptr) return messageSink_->Message(text);
    ShowStatus({});
    text = text.substr(0, kMessageTextMax);
    // Texts shorter than the hint get the box of a 10-character text, so the
    // hint stays between the box's bottom corners.
    const int half = (static_cast<int>(std::max<std::size_t>(text.size(), 10)) + 6) / 2;
    const auto left = static_cast<std::uint8_t>(kBoxCentre - half);
    const auto right = static_cast<std::uint8_t>(kBoxCentre + half);
    if (OpenShadowWindow(left, kBoxTop, right, kBoxBottom) < 0) {
        // Nothing saved, so no box may be drawn or closed: the message goes
        // on the prompt line, which is left blanked as after a box.
        ShowPrompt(text);
        NewView();
        WaitAnyKey();
        ShowStatus({});
        return;
    }
    DrawFrame(WinLeft(0), WinTop(0), WinRight(0), WinBottom(0), kDoubleFrame, 0x70);
    FillRect(WinLeft(1), WinTop(1), WinRight(-1), WinBottom(-1), ' ', 0x70);
    CenterInWindow(WinTop(1), text);
    CenterInWindow(WinBottom(0), kPressAnyKey);
    WaitAnyKey();
    CloseSaved(true);
}

void Toolkit::ErrorBox(std::string_view text) {
    std::string shown = "Error ";
    shown += text;
    MessageBox(shown);
}

}  // namespace af::screen
