/*
 * Runs the menu as a loop over six one-character fields in which nothing can be typed, so that
 * only the key that leaves a field counts. That key is kept in lastKey and the current item in
 * menuItem, both of which are handed to the field editor. Enter acts on the item itself; F1, F2,
 * F3 and F10 are acted on after the item has been repainted, and Esc ends the loop. The group and
 * name source chosen here stay in Program, where F10 picks them up for creating areas.
 */
#include "frame/main_menu.h"

#include "frame/dos_shell.h"
#include "frame/frame_texts.h"
#include "frame/info_pages.h"
#include "frame/menu_actions.h"
#include "screen/text_helpers.h"

namespace af::frame {
namespace {

using screen::kExitEnter;

// The labels fill columns 0 to 19, so the values begin after one blank column.
constexpr std::uint8_t kValueColumn = 21;
constexpr std::uint8_t kNormal = 0x03;
constexpr std::uint8_t kSelected = 0x21;

// selectedGroup counts from 1 but groupNames from 0: group 3 gives character 64 + 3 = 67, the
// letter C, and the name at index 2.
std::string GroupText(const Program& p) {
    const char letter = static_cast<char>(64 + p.selectedGroup);
    return std::string(1, letter) + " - " + p.startup.groupNames[p.selectedGroup - 1];
}

std::string NameSourceText(const Program& p) {
    return p.nameSource == 0 ? texts::NameSourceFirst() : texts::NameSourceSecond();
}

std::string ItemHelp(int item) {
    switch (item) {
    case 1: return texts::MenuHelp1();
    case 2: return texts::MenuHelp2();
    case 3: return texts::MenuHelp3();
    case 4: return texts::MenuHelp4();
    case 5: return texts::MenuHelp5();
    default: return texts::MenuHelp6();
    }
}

void PaintNormal(Program& p, int item) {
    auto& tk = p.tk;
    const auto row = static_cast<std::uint8_t>(item);
    switch (item) {
    // The padding wipes what a longer group name left on the row when Enter moved on to a shorter
    // one.
    case 1: tk.WriteAt(kValueColumn, row, kNormal, screen::PadRight(GroupText(p), 40)); break;
    // Seven columns are the length of "Comment"; "Name" is padded to cover it.
    case 2: tk.WriteAt(kValueColumn, row, kNormal, screen::PadRight(NameSourceText(p), 7)); break;
    default:
        // After Enter an action item stays selected, so its marker stays.
        if (p.lastKey != kExitEnter) tk.WriteAt(kValueColumn, row, kNormal, std::string(7, ' '));
    }
}

// Paints the selected form of the item and returns its edit buffer.
std::string PaintSelected(Program& p, int item) {
    auto& tk = p.tk;
    const auto row = static_cast<std::uint8_t>(item);
    switch (item) {
    case 1: {
        tk.WriteAt(kValueColumn, row, kSelected, GroupText(p));
        // The edit buffer is the first character of the value just painted, to match the
        // one-column field that lies over it.
        return std::string(1, static_cast<char>(64 + p.selectedGroup));
    }
    case 2: {
        const std::string text = NameSourceText(p);
        tk.WriteAt(kValueColumn, row, kSelected, text);
        return text.substr(0, 1);
    }
    case 6: tk.WriteAt(kValueColumn, row, kSelected, texts::ShellMarker()); return "<";
    default: tk.WriteAt(kValueColumn, row, kSelected, "<Enter>"); return "<";
    }
}

void PerformItem(Program& p, int item) {
    switch (item) {
    case 1:
        // After Z (26) comes A (1) again, which keeps the index into groupNames within 0 to 25.
        if (++p.selectedGroup == 27) p.selectedGroup = 1;
        break;
    case 2: p.nameSource = static_cast<std::uint8_t>(1 - p.nameSource); break;
    case 3: OpenGlobalRecordForm(p); break;
    case 4: OpenInsertDialog(p); break;
    case 5: OpenRemoveDialog(p); break;
    case 6: {
        // DosShell blanks the whole screen, so it is saved first. It is closed again only if the
        // save succeeded, as otherwise there is nothing of this call's to put back.
        const bool saved = p.tk.SaveRect(0, 0, p.tk.LastCol(), p.tk.LastRow()) >= 0;
        DosShell(p);
        if (saved) p.tk.CloseSaved(true);
        break;
    }
    }
}

void HandleItem(Program& p, int item) {
    p.tk.ShowPrompt(ItemHelp(item));
    std::string buffer = PaintSelected(p, item);
    p.tk.EditField(kValueColumn, static_cast<std::uint8_t>(item), 1, screen::CharSet::NothingTypeable(), buffer,
                   p.lastKey, p.menuItem);
    if (p.lastKey == kExitEnter) {
        PerformItem(p, item);
        // Takes back the step to the next item that leaving a field by Enter makes, so the same
        // item is selected again.
        --p.menuItem;
    }
    // Comes after PerformItem so that it paints the value which that call may just have changed.
    PaintNormal(p, item);
}

}  // namespace

void MainMenu(Program& p) {
    p.menuItem = 1;
    // Items are otherwise painted only when visited, so the name source would stay blank until the
    // operator reached it. Item 1 needs no such painting because it is selected at once.
    p.tk.WriteAt(kValueColumn, 2, kNormal, screen::PadRight(NameSourceText(p), 7));
    InfoPage1(p.tk);
    do {
        switch (p.menuItem) {
        // Moving up from item 1 gives 0 and moving down from item 6 gives 7. Such a pass only
        // wraps the number; the next pass edits the field.
        case 0: p.menuItem = 6; break;
        case 7: p.menuItem = 1; break;
        default: HandleItem(p, p.menuItem);
        }
        if (p.lastKey == screen::kExitF1) InfoPage1(p.tk);
        if (p.lastKey == screen::kExitF2) OpenAreaList(p);
        if (p.lastKey == screen::kExitF3) InfoPage2(p.tk);
        if (p.lastKey == screen::kExitF10) CreateAreasForMenu(p);
    } while (p.lastKey != screen::kExitEsc);
}

}  // namespace af::frame
