#include "area/notice_boxes.h"

namespace af::area {

void ShowNotice(screen::Toolkit& tk, const files::Notice& notice) {
    if (notice.beep) tk.Beep();
    tk.MessageBox(notice.text);
}

void ShowNotices(screen::Toolkit& tk, const files::Outcome& outcome) {
    for (const files::Notice& notice : outcome.notices) ShowNotice(tk, notice);
}

}  // namespace af::area
