#include "area/notice_boxes.h"

#include "platform/console.h"

namespace af::area {

void ShowNotice(screen::Toolkit& tk, const files::Notice& notice) {
    if (notice.beep) tk.Beep();
    tk.MessageBox(notice.text);
}

void ShowNotices(screen::Toolkit& tk, const files::Outcome& outcome) {
    for (const files::Notice& notice : outcome.notices) ShowNotice(tk, notice);
}

void FatalBox::TellFatal(std::string_view shown) {
    try {
        tk_.MessageBox(shown);
    } catch (const platform::EndRequested&) {
        // Nothing the request could tell: the fatal error is what ends the run.
    }
}

}  // namespace af::area
