// Every fixed text of the area-file maintenance, named by role. Kept
// scrambled in the binary and unscrambled on use.
#pragma once

#include "screen/screen_layout.h"
#include "screen/stored_text.h"

namespace af::maint::texts {
using screen::kMessageTextMax;
using screen::kPromptWidth;
using screen::StoredText;

// The three files, in the current directory; and the new index while it is written.
inline constexpr StoredText AreaFileName{"AREAS.DAT"};
inline constexpr StoredText AreaIndexName{"AREAS.IDX"};
inline constexpr StoredText AreaIndexBackupName{"AREAS.BAK"};
inline constexpr StoredText AreaIndexNewName{"AREAS.$$$"};

// Failure texts of the operations this subsystem adds; each is followed by a
// blank and a file name ("rename" by: name, second text, name).
inline constexpr StoredText SizeFailure{"Cannot get the size of"};
inline constexpr StoredText EraseFailure{"Cannot erase"};
inline constexpr StoredText RenameFailure1{"Cannot rename"};
inline constexpr StoredText RenameFailure2{"to"};

// After a file name and a blank, in a message box (name + text <= kMessageTextMax).
inline constexpr StoredText IndexMissing{"is missing beside AREAS.DAT; nothing was done."};
inline constexpr StoredText CannotOpenExisting{"exists but cannot be opened; nothing was done."};
// AREAS.DAT counts records, AREAS.IDX positions.
inline constexpr StoredText AreaFileBeyondLimit{"has more than 65535 records; nothing was done."};
inline constexpr StoredText AreaIndexBeyondLimit{"has more than 65535 positions; nothing was done."};
inline constexpr StoredText AreaFileFull{"is full at 65535 records; no more areas made."};
inline constexpr StoredText AreaIndexFull{"is full at 65535 positions; no more areas made."};
// An undo of the last rebuild needs both indexes.
inline constexpr StoredText FileMissing{"is missing; nothing was done."};
inline constexpr StoredText NothingToRestore{"is missing: there is no earlier index to put back."};
inline constexpr StoredText SourceChanged{"has changed since start-up; restart to use it."};
inline constexpr StoredText IndexChanged{"was changed by another copy; nothing was done."};
static_assert(9 + 1 + IndexMissing.Length() <= kMessageTextMax &&
              9 + 1 + CannotOpenExisting.Length() <= kMessageTextMax);
static_assert(9 + 1 + AreaFileBeyondLimit.Length() <= kMessageTextMax &&
              9 + 1 + AreaIndexBeyondLimit.Length() <= kMessageTextMax);
static_assert(9 + 1 + AreaFileFull.Length() <= kMessageTextMax && 9 + 1 + AreaIndexFull.Length() <= kMessageTextMax);
static_assert(12 + 1 + SourceChanged.Length() <= kMessageTextMax && 9 + 1 + IndexChanged.Length() <= kMessageTextMax);
static_assert(9 + 1 + NothingToRestore.Length() <= kMessageTextMax);
// An index a rebuild or undo was stopped in the middle of writing where it
// stands (it then has an odd size); and AREAS.BAK as a second name of AREAS.IDX.
inline constexpr StoredText IndexHalfWritten{"was left half-written; undo puts AREAS.BAK back."};
inline constexpr StoredText BackupHalfWritten{"was left half-written; nothing was done."};
inline constexpr StoredText IndexIsBackup{"is AREAS.IDX itself (one file); nothing was done."};
static_assert(9 + 1 + IndexHalfWritten.Length() <= kMessageTextMax &&
              9 + 1 + BackupHalfWritten.Length() <= kMessageTextMax &&
              9 + 1 + IndexIsBackup.Length() <= kMessageTextMax);
// An undo that would leave records no position names: first text, a blank,
// their number, a blank, second text; then the first of their numbers,
// joined with blanks, and, for more, "and M more"; then the hint.
inline constexpr StoredText UndoUnpositioned1{"Undo would leave"};
inline constexpr StoredText UndoUnpositioned2{"records of AREAS.DAT with no position:"};
inline constexpr StoredText UndoUnpositionedOne{"record of AREAS.DAT with no position:"};
inline constexpr StoredText UndoUnpositionedMore1{"and"};
inline constexpr StoredText UndoUnpositionedMore2{"more"};
inline constexpr StoredText UndoForceHint{"Nothing was done; undo --force puts AREAS.BAK back all the same."};
static_assert(UndoUnpositioned1.Length() + 7 + UndoUnpositioned2.Length() <= kMessageTextMax &&
              UndoForceHint.Length() <= kMessageTextMax);

// Area creation.
inline constexpr StoredText CreationInProgress{"Creating message areas..."};
// Followed by a blank, the number of areas made and a full stop.
inline constexpr StoredText CreationDone{"The message areas have been created:"};
inline constexpr StoredText CreationStopped{"Creation stopped; the areas made before it are in place:"};
static_assert(CreationDone.Length() + 7 <= kMessageTextMax && CreationStopped.Length() + 7 <= kMessageTextMax);
// On standard error after the closing screen, when the program was asked to
// end in the middle of creation: first text, the number of areas made, second
// text, the AreaIndex's name and a full stop (after "areaforge: ", <= 80).
inline constexpr StoredText CreationEndedReport1{"creation stopped; areas made: "};
inline constexpr StoredText CreationEndedReport2{", each in "};
static_assert(11 + CreationEndedReport1.Length() + 5 + CreationEndedReport2.Length() + 10 <= 80);
// What a source configuration cut short ends inside, on standard error.
inline constexpr StoredText InsideDefinition{"a definition"};
// What a failed creation leaves that its clean-up could not take away, told
// with the cause among the run's failures; each '#' stands for a number.
inline constexpr StoredText CreationLeftRoom{"AREAS.IDX keeps # empty positions at its end"};
inline constexpr StoredText CreationLeftPositions{"AREAS.IDX may keep positions # to #, not counted as made"};
inline constexpr StoredText CreationLeftRecords{"AREAS.DAT keeps records # to #, which no position names"};
inline constexpr StoredText CreationLeftPartEntry{
    "AREAS.IDX ends in part of an entry, which the next creation writes over"};
inline constexpr StoredText CreationLeftPartRecord{
    "AREAS.DAT ends in part of a record, which the next creation writes over"};

// Insert dialog. Labels fit columns 23..50.
inline constexpr StoredText InsertCountLabel{"Empty positions to insert"};
inline constexpr StoredText InsertPositionLabel{"Insert before position"};
static_assert(InsertCountLabel.Length() <= 28 && InsertPositionLabel.Length() <= 28);
inline constexpr StoredText InsertCountHint{"How many empty positions to insert, 1 to 100. F10 inserts, Esc leaves."};
// The position hint: first text, a blank, the current position, a blank, second text.
inline constexpr StoredText InsertPositionHint1{"Empty positions go in before position"};
inline constexpr StoredText InsertPositionHint2{"(last + 1 appends). F10 inserts."};
// Followed by the count the AreaIndex will have; value column 51.
inline constexpr StoredText InsertTotalLabel{"Last record will now be   : "};
static_assert(InsertTotalLabel.Length() == 28);
static_assert(InsertCountHint.Length() <= kPromptWidth);
static_assert(InsertPositionHint1.Length() + 7 + InsertPositionHint2.Length() <= kPromptWidth);
inline constexpr StoredText InsertCountLimit{"At most 100 empty positions can be inserted at once."};
// Followed by a blank and the highest position.
inline constexpr StoredText InsertPositionLimit{"The position can be at most"};
inline constexpr StoredText InsertDone{"The empty positions are in; the old index is in AREAS.BAK."};
inline constexpr StoredText InsertIndexFull{"AREAS.IDX has 65535 positions, the most; none can be added."};
inline constexpr StoredText InsertTooMany{"That would make more than 65535 positions; nothing inserted."};
static_assert(InsertCountLimit.Length() <= kMessageTextMax && InsertPositionLimit.Length() + 6 <= kMessageTextMax);
static_assert(InsertDone.Length() <= kMessageTextMax && InsertIndexFull.Length() <= kMessageTextMax &&
              InsertTooMany.Length() <= kMessageTextMax);

// On standard error after the closing screen, when the program was asked to
// end after a rebuild of the index and before its box was seen: the first
// text, the dialog's first text, the count, its second text, the position
// and its third text (after "areaforge: ", <= 80).
inline constexpr StoredText RebuildEndedReport{"in AREAS.IDX, "};
inline constexpr StoredText InsertEndedReport1{"empty positions inserted: "};
inline constexpr StoredText InsertEndedReport2{", before position "};
inline constexpr StoredText InsertEndedReport3{"."};
inline constexpr StoredText RemoveEndedReport1{"positions removed: "};
inline constexpr StoredText RemoveEndedReport2{", from position "};
inline constexpr StoredText RemoveEndedReport3{" on."};
static_assert(11 + RebuildEndedReport.Length() + InsertEndedReport1.Length() + 3 + InsertEndedReport2.Length() + 5 +
                  InsertEndedReport3.Length() <=
              80);
static_assert(11 + RebuildEndedReport.Length() + RemoveEndedReport1.Length() + 5 + RemoveEndedReport2.Length() + 5 +
                  RemoveEndedReport3.Length() <=
              80);

// Remove dialog. Labels fit columns 23..50.
inline constexpr StoredText RemoveCountLabel{"Positions to remove"};
inline constexpr StoredText RemovePositionLabel{"First position to remove"};
static_assert(RemoveCountLabel.Length() <= 28 && RemovePositionLabel.Length() <= 28);
// Hints and limit messages: followed by a blank and the current limit.
inline constexpr StoredText RemoveCountHint{"How many positions to remove; F10 removes, Esc leaves. At most"};
inline constexpr StoredText RemovePositionHint{"First position to remove; F10 removes, Esc leaves. At most"};
static_assert(RemoveCountHint.Length() + 6 <= kPromptWidth && RemovePositionHint.Length() + 6 <= kPromptWidth);
inline constexpr StoredText RemoveCountLimit{"Too many; from this position on there are only"};
inline constexpr StoredText RemovePositionLimit{"Too far; with this count the highest position is"};
inline constexpr StoredText RemoveDone{"The positions are removed; the old index is in AREAS.BAK."};
inline constexpr StoredText RemoveEmptyIndex{"AREAS.IDX is empty: there is no position to remove."};
// A position given beyond the last, followed by a blank and the last.
inline constexpr StoredText RemovePastLastPosition{"AREAS.IDX has fewer positions than that:"};
static_assert(RemoveCountLimit.Length() + 6 <= kMessageTextMax &&
              RemovePositionLimit.Length() + 6 <= kMessageTextMax);
static_assert(RemoveDone.Length() <= kMessageTextMax && RemoveEmptyIndex.Length() <= kMessageTextMax);
static_assert(RemovePastLastPosition.Length() + 6 <= kMessageTextMax);

// Area list. Title and totals set into the top frame line ("N positions in
// AREAS.IDX, M records in AREAS.DAT"), the column heads.
inline constexpr StoredText ListTitle{"Area list"};
inline constexpr StoredText ListTotals1{"positions in AREAS.IDX,"};
inline constexpr StoredText ListTotals2{"records in AREAS.DAT"};
inline constexpr StoredText ListHeads{"  Pos.  Rec.  Name                   JAMbase                  Type      Group"};
static_assert(ListHeads.Length() <= 78);
inline constexpr StoredText ListNoPositions{"AREAS.IDX has no positions."};
inline constexpr StoredText ListOutOfMemory{"Not enough memory to list the board's areas."};
// The record column of a position that names no record, here and in the
// commands' list; the labels of the chosen line's full texts.
inline constexpr StoredText ListEmptyRecord{"empty"};
inline constexpr StoredText ListNameLabel{"Name"};
inline constexpr StoredText ListJamBaseLabel{"JAMbase"};
// The help line, and while a position is typed: first text, the digits, second text.
inline constexpr StoredText ListHelp{"/ find  N next  F flagged  E empty  type a position  Enter edit  Esc leave"};
inline constexpr StoredText ListTyping1{"Go to position"};
inline constexpr StoredText ListTyping2{"- Enter or a move ends it, Backspace takes a digit back."};
static_assert(ListHelp.Length() <= 79 && ListTyping1.Length() + 7 + ListTyping2.Length() <= 79);
// The current line's flag, set into the bottom frame line; numbers joined with blanks.
// "Names record R, but AREAS.DAT ends at record M" (or "holds no records").
inline constexpr StoredText ListPastEnd1{"Names record"};
inline constexpr StoredText ListPastEnd2{"but AREAS.DAT ends at record"};
inline constexpr StoredText ListPastEndNone{"but AREAS.DAT holds no records"};
// "Same JAMbase as the area at position K" and, for more than one, "and M more".
inline constexpr StoredText ListShared1{"Same JAMbase as the area at position"};
inline constexpr StoredText ListShared2{"and"};
inline constexpr StoredText ListShared3{"more"};
// What the dialog's F10 would do, set into the line above the details
// (at most 75 characters):
// "F10 puts N empty positions before P: P to E move down by N",
// "F10 puts N empty positions at the end: nothing moves",
// "F10 removes positions P to Q: R to E move up by N" or "...: nothing moves".
inline constexpr StoredText ListInsert1{"F10 puts"};
inline constexpr StoredText ListInsert2{"empty positions before"};
inline constexpr StoredText ListAppend{"empty positions at the end:"};
inline constexpr StoredText ListRemove{"F10 removes positions"};
inline constexpr StoredText ListTo{"to"};
inline constexpr StoredText ListMoveDown{"move down by"};
inline constexpr StoredText ListMoveUp{"move up by"};
inline constexpr StoredText ListNothingMoves{"nothing moves"};

// The area list as a workbench. The heads with the column of the positions
// after the dialog's F10, and its word for a position that goes; the help
// line when a dialog opened the list.
inline constexpr StoredText ListHeadsWithNew{
    "  Pos.   New  Rec.  Name             JAMbase                  Type      Group"};
inline constexpr StoredText ListGone{"gone"};
inline constexpr StoredText ListHelpFromDialog{
    "/ find  N next  F flagged  E empty  Enter: line as P  F10 changes  Esc back"};
static_assert(ListHelpFromDialog.Length() <= 79);
// The current line's flag when other positions name its record (then
// "and M more"), set into the bottom frame line.
inline constexpr StoredText ListNamedTwice{"Record # is also named by position #"};
// Right of the current name, below the removal's note: how many of the
// positions it takes hold areas.
inline constexpr StoredText ListRemovesNoArea{"none of them holds an area"};
inline constexpr StoredText ListRemovesOneArea{"1 of them holds an area"};
inline constexpr StoredText ListRemovesAreas{"# of them hold areas"};
static_assert(ListRemovesNoArea.Length() <= 27 && ListRemovesAreas.Length() + 4 <= 27);
// The list of a board without AREAS.IDX, on the screen and on the list
// command's standard error.
inline constexpr StoredText ListIndexMissing{"AREAS.IDX is missing; the board has no positions."};
// The search: the prompt before the text; on the prompt line, what a
// search found nothing for (the text follows it).
inline constexpr StoredText ListFindLabel{"Find:"};
inline constexpr StoredText ListNotFound{"Not found:"};
inline constexpr StoredText ListNoSearchYet{"Nothing to find again yet: / asks for a text."};
inline constexpr StoredText ListNoFlagged{"No line has a flag."};
inline constexpr StoredText ListNoEmpty{"No position is empty."};
static_assert(ListFindLabel.Length() + 1 + 60 <= 79 && ListNotFound.Length() + 1 + 60 <= 79);
// The area editor: its title in the form's top frame line; a record gone
// since the list was read (a message box); on standard error after the
// closing screen when the program was asked to end in the form.
inline constexpr StoredText EditorTitle{"Area # (record #)"};
inline constexpr StoredText EditorRecordGone{"AREAS.DAT no longer has record #; nothing was opened."};
static_assert(EditorRecordGone.Length() + 4 <= kMessageTextMax);
inline constexpr StoredText EditorEndedSaved{"the area at position # (record #) was saved in AREAS.DAT."};
inline constexpr StoredText EditorEndedNotSaved{"the area at position # (record #) was not saved."};
inline constexpr StoredText EditorEndedUnchanged{"the area at position # (record #) had no edits to save."};
static_assert(11 + EditorEndedNotSaved.Length() + 8 <= 80);

// The board check's findings, each after a file's name and a colon; each
// '#' stands for a number or a name, in order.
inline constexpr StoredText CheckMissingBeside{"is missing beside #"};
inline constexpr StoredText CheckNotWhole{"has # bytes, not a whole number of units of #"};
inline constexpr StoredText CheckBeyondRecords{"has more than 65535 records; the board counts no further"};
inline constexpr StoredText CheckBeyondPositions{"has more than 65535 positions; the board counts no further"};
inline constexpr StoredText CheckPastEnd{"position # names record #, past the last record of AREAS.DAT (#)"};
inline constexpr StoredText CheckUnnamedRun{"records # to # are named by no position of AREAS.IDX"};
inline constexpr StoredText CheckUnnamedOne{"record # is named by no position of AREAS.IDX"};
inline constexpr StoredText CheckNamedTwice{"record # is named by more than one position: #"};
inline constexpr StoredText CheckMadeTwice{"the areas at positions # have the same JAMbase path: #"};
inline constexpr StoredText CheckSettingsSize{"has # bytes; the Global record it holds has 224"};
inline constexpr StoredText CheckEmptyJamBaseOne{"the area at position # (record #) has an empty JAMbase path"};
inline constexpr StoredText CheckEmptyJamBaseMany{"the area at positions # (record #) has an empty JAMbase path"};
// "record R gives its Name a length of L, past its capacity of C"
inline constexpr StoredText CheckTextTooLong{"record # gives its # a length of #, past its capacity of #"};
inline constexpr StoredText CheckNameField{"Name"};
inline constexpr StoredText CheckOriginField{"Origin"};
inline constexpr StoredText CheckJamBaseField{"JAMbase"};
inline constexpr StoredText CheckTemporaryFile{"is a temporary file that a stopped change left behind"};
// The names of the kinds of finding, for scripts.
inline constexpr StoredText KindMissingFile{"missing_file"};
inline constexpr StoredText KindPartialUnit{"partial_unit"};
inline constexpr StoredText KindBeyondLimit{"beyond_limit"};
inline constexpr StoredText KindSettingsSize{"settings_size"};
inline constexpr StoredText KindPastEnd{"past_end"};
inline constexpr StoredText KindUnnamedRecords{"unnamed_records"};
inline constexpr StoredText KindNamedTwice{"named_twice"};
inline constexpr StoredText KindSharedPath{"shared_path"};
inline constexpr StoredText KindEmptyJamBase{"empty_jambase"};
inline constexpr StoredText KindTextTooLong{"text_too_long"};
inline constexpr StoredText KindTemporaryFile{"temporary_file"};
// The board's repair, one line a repair after the file's name and a colon;
// each '#' stands for a number or for what was done (the verb of a repair
// made, or of one a dry run would make).
inline constexpr StoredText RepairPutBack{"# from AREAS.BAK, with # positions"};
inline constexpr StoredText RepairPutBackDone{"put back"};
inline constexpr StoredText RepairPutBackDry{"would be put back"};
inline constexpr StoredText RepairPastEnd{"position # #: it named record #, past the last record of AREAS.DAT (#)"};
inline constexpr StoredText RepairNamedTwice{"position # #: record # stays at position #"};
inline constexpr StoredText RepairEmptied{"emptied"};
inline constexpr StoredText RepairEmptiedDry{"would be emptied"};
inline constexpr StoredText RepairGivenOne{"record # of AREAS.DAT # position #"};
inline constexpr StoredText RepairGivenRun{"records # to # of AREAS.DAT # positions # to #"};
inline constexpr StoredText RepairGiven{"given"};
inline constexpr StoredText RepairGivenDry{"would be given"};
inline constexpr StoredText RepairRemoved{"erased"};
inline constexpr StoredText RepairRemovedDry{"would be erased"};
// A stopped change of records in place, which a dry run of the repair leaves.
inline constexpr StoredText RepairJournalDry{
    "AREAFORG.JNL: the stopped change of AREAS.DAT would be finished, or dropped if torn"};
// The board's directory, which the check searches for temporary files.
inline constexpr StoredText CheckCannotList{"Cannot list the board's directory"};

// The program's name, as its texts give it.
inline constexpr StoredText ProgramName{"AreaForge"};

// Configuration files and the environment.
inline constexpr StoredText SourceVariable{"AREAFORGE_SOURCE"};
inline constexpr StoredText SourceFileName{"SOURCE.CFG"};
inline constexpr StoredText SourceVariableNotSet{"not found: set AREAFORGE_SOURCE to its directory"};
inline constexpr StoredText SourceWrongVersion{"needs SOURCE.CFG of format version 6"};
inline constexpr StoredText SourceBeyondLimits{"is laid out beyond the 64 KB this reader handles"};
inline constexpr StoredText UnnamedGroup{"(not named)"};
static_assert(UnnamedGroup.Length() == 11);

inline constexpr StoredText BoardVariable{"AREAFORGE_BOARD"};
inline constexpr StoredText BoardFileName{"BOARD.CFG"};
inline constexpr StoredText BoardVariableNotSet{"not found: set AREAFORGE_BOARD to its directory"};
inline constexpr StoredText BoardWrongVersion{"needs BOARD.CFG of version 512 or later"};

// Writing area records in place; each after "AREAS.DAT " in a notice box,
// the '#' a record number.
inline constexpr StoredText RecordPastEnd{"has no record #; nothing was done."};
inline constexpr StoredText RecordTwice{"record # is named twice; nothing was done."};
inline constexpr StoredText RecordLocked{"record # is held by another program; nothing was done."};
inline constexpr StoredText RecordLockFailed{"record # cannot be locked; nothing was done."};
inline constexpr StoredText RecordChangedBehind{"record # was changed by another copy; nothing was done."};
// After "AREAS.IDX " when a command names a position the index does not
// have: the position, then the last one.
inline constexpr StoredText PositionPastLast{"has no position #: its last is #; nothing was done."};
static_assert(9 + 1 + RecordLocked.Length() + 4 <= kMessageTextMax &&
              9 + 1 + RecordChangedBehind.Length() + 4 <= kMessageTextMax);

}  // namespace af::maint::texts
