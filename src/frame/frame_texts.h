// Every fixed text of the program frame, named by role. Kept scrambled in
// the binary and unscrambled on use.
#pragma once

#include "screen/stored_text.h"

namespace af::frame::texts {
using screen::StoredText;

inline constexpr StoredText TitleSecond{"- message area maintenance for the board"};
inline constexpr StoredText WorkAreaTitle{"Message areas and area numbers"};
static_assert(WorkAreaTitle.Length() == 30);

// Main menu: six labels of 20 characters.
inline constexpr StoredText MenuLabel1{"Group to create     "};
inline constexpr StoredText MenuLabel2{"Area names from     "};
inline constexpr StoredText MenuLabel3{"Global record       "};
inline constexpr StoredText MenuLabel4{"Insert index entries"};
inline constexpr StoredText MenuLabel5{"Remove index entries"};
inline constexpr StoredText MenuLabel6{"DOS shell           "};
static_assert(MenuLabel1.Length() == 20 && MenuLabel2.Length() == 20 && MenuLabel3.Length() == 20);
static_assert(MenuLabel4.Length() == 20 && MenuLabel5.Length() == 20 && MenuLabel6.Length() == 20);

inline constexpr StoredText MenuHelp1{"Enter: next group letter (A to Z). F10 creates the areas of the group shown."};
inline constexpr StoredText MenuHelp2{"Enter: name new areas after the Name or the Comment text of each definition."};
inline constexpr StoredText MenuHelp3{"Enter: edit the Global record, the template every new area is copied from."};
inline constexpr StoredText MenuHelp4{"Enter: insert empty positions into the board's area numbering (AREAS.IDX)."};
inline constexpr StoredText MenuHelp5{"Enter: remove positions from the board's area numbering (AREAS.IDX)."};
inline constexpr StoredText MenuHelp6{"Enter: leave to a command prompt; type EXIT there to come back."};

inline constexpr StoredText NameSourceFirst{"Name"};
inline constexpr StoredText NameSourceSecond{"Comment"};
static_assert(NameSourceFirst.Length() == 4 && NameSourceSecond.Length() == 7);
inline constexpr StoredText ShellMarker{"<Shell>"};
static_assert(ShellMarker.Length() == 7);

// Information page 1: the menu and its keys.
inline constexpr StoredText Info1Row9{"Group to create       the group letter whose definitions F10 makes into areas."};
inline constexpr StoredText Info1Row10{"Area names from       new areas are named after the Name or the Comment text."};
inline constexpr StoredText Info1Row11{"Global record         the template that every new area is copied from."};
inline constexpr StoredText Info1Row13{"Insert index entries  opens empty positions in the board's area numbering."};
inline constexpr StoredText Info1Row14{"Remove index entries  closes up positions of the board's area numbering."};
inline constexpr StoredText Info1Row15{"DOS shell             a command prompt; type EXIT there to come back."};
inline constexpr StoredText Info1Row17{"Up or Shift-Tab, Down or Tab move between the items; Enter changes or opens it."};
inline constexpr StoredText Info1Row18{"F10 appends an area for every definition of kind 3 in the group shown above."};
inline constexpr StoredText Info1Row19{"F1 shows this page, F2 the area list, F3 the page on files, variables and keys."};
inline constexpr StoredText Info1Row20{"Esc ends AreaForge. The Global record is saved each time its form is left."};
inline constexpr StoredText Info1Row21{"Creating the same group twice makes its areas twice."};
// The area list's own keys, on the free row between the items and the menu's keys.
inline constexpr StoredText Info1Row16{"Area list: / finds, N again, F next flagged, E next empty, Enter edits an area."};
static_assert(Info1Row16.Length() <= 80);

// Information page 2: files, environment variables and field keys.
inline constexpr StoredText Info2Row9{"AREAFORGE_SOURCE  directory of SOURCE.CFG: group names and area definitions."};
inline constexpr StoredText Info2Row10{"AREAFORGE_BOARD   directory of BOARD.CFG, checked at start-up."};
inline constexpr StoredText Info2Row11{"COMSPEC           the command processor of the DOS shell (else $SHELL)."};
inline constexpr StoredText Info2Row12{"In the current directory: AREAS.DAT holds the area records, AREAS.IDX the"};
inline constexpr StoredText Info2Row13{"board's area numbering, AREAS.BAK the numbering before its last change and"};
inline constexpr StoredText Info2Row14{"AREAFORG.SET the Global record."};
inline constexpr StoredText Info2Row16{"Insert and remove change AREAS.IDX only;"};
inline constexpr StoredText Info2Row17{"new areas go to the end of both."};
// The keys in the fields, with the control keys that stand in for those a
// terminal may lack; 29 columns each.
inline constexpr StoredText Info2Keys17{"Field keys (^A means Ctrl-A):"};
inline constexpr StoredText Info2Keys18{"Home, End       start, end"};
inline constexpr StoredText Info2Keys19{"^Left ^Right or ^A ^F  words"};
inline constexpr StoredText Info2Keys20{"Ins or ^V  insert/overwrite"};
inline constexpr StoredText Info2Keys21{"Del or ^G, Backspace  delete"};
static_assert(Info2Keys17.Length() <= 29 && Info2Keys18.Length() <= 29 && Info2Keys19.Length() <= 29);
static_assert(Info2Keys20.Length() <= 29 && Info2Keys21.Length() <= 29);
// Before the keypad keys that stand in for keys the terminal lacks, on rows
// 18 and 19 left of the field keys.
inline constexpr StoredText Info2KeypadStandIns{"Keypad:"};
inline constexpr StoredText Info2Row20{"In a dialog F2 shows what F10 will change."};
static_assert(8 + Info2Row20.Length() <= 51);
// Below it: what Enter does in the list opened from a dialog.
inline constexpr StoredText Info2Row21{"Enter in that list makes its line P."};
static_assert(8 + Info2Row21.Length() <= 51);
inline constexpr StoredText Info2Row22{"Esc leaves a dialog or the form; the form saves the template on the way out."};

// Closing screen.
inline constexpr StoredText ClosingText{"Thank you for using"};
inline constexpr StoredText ClosingLine{"The board's message areas are as you left them."};
// After a fatal error the run may have stopped half-way: the line claims nothing about the board.
inline constexpr StoredText ClosingLineAfterError{"AreaForge ended on an error: check the board's files."};
// Asked to end in the middle of its work: what was done is told below the screen.
inline constexpr StoredText ClosingLineAfterStop{"AreaForge was stopped in its work; what it did is told below."};

// The DOS shell.
inline constexpr StoredText ShellGoneDirectory{"cannot return to the working directory"};

}  // namespace af::frame::texts
