#include "frame/info_pages.h"

#include "frame/frame_texts.h"
#include "frame/screen_frame.h"

namespace af::frame {

void InfoPage1(screen::Toolkit& tk) {
    ClearWorkArea(tk);
    tk.WriteAt(0, 9, 0x07, texts::Info1Row9());
    tk.WriteAt(0, 10, 0x07, texts::Info1Row10());
    tk.WriteAt(0, 11, 0x07, texts::Info1Row11());
    tk.WriteAt(0, 13, 0x07, texts::Info1Row13());
    tk.WriteAt(0, 14, 0x07, texts::Info1Row14());
    tk.WriteAt(0, 15, 0x07, texts::Info1Row15());
    tk.WriteAt(0, 17, 0x07, texts::Info1Row17());
    tk.WriteAt(0, 18, 0x07, texts::Info1Row18());
    tk.WriteAt(0, 19, 0x07, texts::Info1Row19());
    tk.WriteAt(0, 20, 0x07, texts::Info1Row20());
    tk.WriteAt(16, 21, 0x04, texts::Info1Row21());
}

void InfoPage2(screen::Toolkit& tk) {
    ClearWorkArea(tk);
    tk.WriteAt(0, 9, 0x07, texts::Info2Row9());
    tk.WriteAt(0, 10, 0x07, texts::Info2Row10());
    tk.WriteAt(0, 11, 0x07, texts::Info2Row11());
    tk.WriteAt(0, 12, 0x07, texts::Info2Row12());
    tk.WriteAt(0, 13, 0x07, texts::Info2Row13());
    tk.WriteAt(0, 14, 0x07, texts::Info2Row14());
    tk.WriteAt(0, 16, 0x07, texts::Info2Row16());
    tk.WriteAt(0, 17, 0x07, texts::Info2Row17());
    tk.WriteAt(51, 17, 0x0F, texts::Info2Keys17());
    tk.WriteAt(51, 18, 0x0F, texts::Info2Keys18());
    tk.WriteAt(51, 19, 0x0F, texts::Info2Keys19());
    tk.WriteAt(51, 20, 0x0F, texts::Info2Keys20());
    tk.WriteAt(51, 21, 0x0F, texts::Info2Keys21());
    tk.WriteAt(8, 20, 0x0E, texts::Info2Row20());
    tk.WriteAt(4, 22, 0x07, texts::Info2Row22());
}

}  // namespace af::frame
