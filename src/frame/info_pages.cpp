/*
 * Fills the work area with one of two fixed pages of help text. Each page clears that area first
 * and then writes its lines at set rows, so one page can replace the other directly. The second
 * page also asks the toolkit which keypad keys stand in for keys the terminal lacks, and lists
 * them on rows it shares with the field keys: the list keeps to the left 50 columns, the field
 * keys start at column 51.
 */
#include "frame/info_pages.h"

#include <string>
#include <vector>

#include "frame/frame_texts.h"
#include "frame/screen_frame.h"

namespace af::frame {
namespace {

// A key without a name here gives an empty string, which the caller takes as the sign to leave
// that key out.
std::string KeyName(const platform::BiosKey& key) {
    namespace scan = platform::scan;
    // Relies on the scan codes of F1 to F10 being consecutive: kF1 + 9 gives 9 + 1, so "F10".
    if (key.scan >= scan::kF1 && key.scan <= scan::kF10) return "F" + std::to_string(key.scan - scan::kF1 + 1);
    switch (key.scan) {
        case scan::kHome: return "Home";
        case scan::kEnd: return "End";
        case scan::kPgUp: return "PgUp";
        case scan::kPgDn: return "PgDn";
        case scan::kIns: return "Ins";
        case scan::kDel: return "Del";
        default: return {};
    }
}

// The keypad keys that stand in for keys this terminal lacks ("8=F10"), as
// many as rows 18 and 19 hold left of the field keys.
void ShowKeypadStandIns(screen::Toolkit& tk) {
    // Columns 0 to 49, which leaves column 50 blank before the field keys.
    constexpr std::size_t kWidth = 50;
    constexpr std::uint8_t kFirstRow = 18, kRows = 2;
    const std::vector<platform::KeypadStandIn> standIns = tk.Keys().KeypadStandIns();
    if (standIns.empty()) return;
    const std::string label = texts::Info2KeypadStandIns();
    std::vector<std::string> lines{label};
    for (const platform::KeypadStandIn& standIn : standIns) {
        const std::string name = KeyName(standIn.key);
        if (name.empty()) continue;
        const std::string entry = std::string(1, standIn.keypadKey) + "=" + name;
        // The 1 is the blank put before each entry. After the 7 characters of "Keypad:", entries
        // like "8=F10" take 6 columns each: seven of them reach 49 and fit, an eighth would need
        // 55 and goes to the next row.
        if (lines.back().size() + 1 + entry.size() > kWidth) {
            // Both rows are full, so the remaining keys are dropped; a third row would run into
            // the text on row 20.
            if (lines.size() == kRows) break;
            // Blanks as wide as the label line the second row's entries up with those of the
            // first.
            lines.push_back(std::string(label.size(), ' '));
        }
        lines.back() += " " + entry;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        tk.WriteAt(0, static_cast<std::uint8_t>(kFirstRow + i), 0x07, lines[i]);
}

}  // namespace

void InfoPage1(screen::Toolkit& tk) {
    ClearWorkArea(tk);
    tk.WriteAt(0, 9, 0x07, texts::Info1Row9());
    tk.WriteAt(0, 10, 0x07, texts::Info1Row10());
    tk.WriteAt(0, 11, 0x07, texts::Info1Row11());
    tk.WriteAt(0, 13, 0x07, texts::Info1Row13());
    tk.WriteAt(0, 14, 0x07, texts::Info1Row14());
    tk.WriteAt(0, 15, 0x07, texts::Info1Row15());
    tk.WriteAt(0, 16, 0x07, texts::Info1Row16());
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
    // At most 29 characters from column 51 end at column 79, the last one of an 80-column screen.
    tk.WriteAt(51, 17, 0x0F, texts::Info2Keys17());
    tk.WriteAt(51, 18, 0x0F, texts::Info2Keys18());
    tk.WriteAt(51, 19, 0x0F, texts::Info2Keys19());
    tk.WriteAt(51, 20, 0x0F, texts::Info2Keys20());
    tk.WriteAt(51, 21, 0x0F, texts::Info2Keys21());
    ShowKeypadStandIns(tk);
    // From column 8 there is room for 43 characters before the field keys at column 51 on the same
    // row.
    tk.WriteAt(8, 20, 0x0E, texts::Info2Row20());
    tk.WriteAt(8, 21, 0x0E, texts::Info2Row21());
    tk.WriteAt(4, 22, 0x07, texts::Info2Row22());
}

}  // namespace af::frame
