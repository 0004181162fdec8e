// The line editor: the one input primitive through which every value and
// every menu choice passes.
#include "screen/text_helpers.h"
#include "screen/toolkit.h"

namespace af::screen {

// Handles one key per turn, redrawing the field before each, until a key sets exitCode. Edits go
// straight into text, so leaving with Esc keeps what was typed. Only the keys that move between
// fields, and Enter, change fieldNo.
void Toolkit::EditField(std::uint8_t x, std::uint8_t y, std::uint16_t width, const CharSet& allowed,
                        std::string& text, ExitCode& exitCode, std::uint8_t& fieldNo) {
    exitCode = kExitNone;
    std::size_t p = 1;  // cursor, 1-based; length + 1 is after the last character
    while (exitCode == kExitNone) {
        // The colour is read back from the field's first cell, so the caller chooses it by
        // painting the field beforehand. Padding to width wipes the cell that an erased character
        // leaves behind.
        const std::uint8_t a = ReadAttr(x, y);
        WriteAt(x, y, a, PadRight(text, width));
        SetCursor(static_cast<std::uint8_t>(x + p - 1), y);

        const KeyCode k = ReadKey(&allowed);
        const std::size_t length = text.size();
        switch (k) {
        case key::kHome: p = 1; break;
        case key::kEnd: p = length + 1; break;
        case key::kLeft: if (p > 1) --p; break;
        case key::kRight: if (p <= length) ++p; break;
        case key::kUp:
        case key::kShiftTab:
            --fieldNo;
            exitCode = kExitPrev;
            break;
        case key::kDown:
        case key::kTab:
            ++fieldNo;
            exitCode = kExitNext;
            break;
        // Stops at the start of a word: in "ab cd" with p at 6, p goes to 4, because text[2], just
        // before it, is the blank.
        case key::kCtrlLeft:
            if (p > 1) {
                do --p;
                while (p != 1 && text[p - 2] != ' ');
            }
            break;
        // Stops just after the next blank or at length + 1: in "ab cd" p goes from 1 to 4, then to
        // 6.
        case key::kCtrlRight:
            if (p < length + 1) {
                do ++p;
                while (p != length + 1 && text[p - 2] != ' ');
            }
            break;
        case key::kBackspace:
            if (p > 1) {
                text.erase(p - 2, 1);
                --p;
            }
            break;
        case key::kDel:
            if (p <= length) text.erase(p - 1, 1);
            break;
        case key::kEsc: exitCode = kExitEsc; break;
        case key::kEnter:
            ++fieldNo;
            exitCode = kExitEnter;
            break;
        case key::kF1: exitCode = kExitF1; break;
        case key::kF2: exitCode = kExitF2; break;
        case key::kF3: exitCode = kExitF3; break;
        case key::kF5: exitCode = kExitF5; break;
        case key::kF6: exitCode = kExitF6; break;
        case key::kF8: exitCode = kExitF8; break;
        case key::kF10: exitCode = kExitF10; break;
        default:
            // ReadKey holds only pasted characters to the set, so typed ones must be checked here.
            if (!allowed.Contains(k)) break;
            if (length < width) {
                // At p = length + 1 there is nothing to overwrite, so the character is appended in
                // either mode.
                if (OverwriteMode() && p <= length)
                    text[p - 1] = static_cast<char>(k);
                else
                    text.insert(p - 1, 1, static_cast<char>(k));
                ++p;
            } else if (OverwriteMode() && p <= width) {
                // A full field takes replacements only; once p is width + 1, further characters
                // are dropped.
                text[p - 1] = static_cast<char>(k);
                ++p;
            }
        }
    }
    // The next field or screen gets none of a paste meant for this one.
    keys_.DiscardPaste();
    HideCursor();
}

}  // namespace af::screen
