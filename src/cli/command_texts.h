// Every fixed text of the commands for scripts, named by role. Kept
// scrambled in the binary and unscrambled on use.
#pragma once

#include "screen/stored_text.h"

namespace af::cli::command_texts {
using screen::StoredText;

inline constexpr StoredText Usage{
    "Usage: areaforge [--help | --version]\n"
    "       areaforge COMMAND [OPTIONS]\n"
    "\n"
    "AreaForge keeps the board's message areas: it creates areas from the source\n"
    "configuration, edits the Global record that new areas are copied from, and\n"
    "inserts or removes positions of the board's area numbering.\n"
    "\n"
    "Without a command it runs full-screen in a terminal of at least 80 x 25. Both\n"
    "it and the commands work on the files of the current directory.\n"
    "AREAFORGE_SOURCE names the directory of SOURCE.CFG, AREAFORGE_BOARD that of\n"
    "BOARD.CFG; COMSPEC (else SHELL) is the command shell.\n"
    "\n"
    "Commands, for scripts (no screen; COMMAND --help tells more):\n"
    "  list [--json]        every position of AREAS.IDX with its record and area\n"
    "  check                checks AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET\n"
    "  create GROUP [--comment] [--skip-existing] [--dry-run]\n"
    "                       makes the areas of group GROUP (A to Z), as F10 does\n"
    "  insert POSITION COUNT  inserts COUNT empty positions before POSITION\n"
    "  remove POSITION COUNT  removes COUNT positions from POSITION on\n"
    "  undo [--force]       puts AREAS.BAK back as AREAS.IDX; a second undo redoes\n"
    "The changing ones (create, insert, remove, undo) take --wait SECONDS: how long\n"
    "to wait for the board lock while another copy changes the board.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "A command exits with 0 when it did what it was asked, 1 when it did not (the\n"
    "reason on standard error), 2 when its arguments are wrong, 75 when another\n"
    "copy held the board all the time it waited, 128+N when signal N ended it;\n"
    "check exits with 0 for a whole board, 1 for one that is not, 2 for one that\n"
    "cannot be read.\n"};

inline constexpr StoredText VersionPrefix{"AreaForge "};

inline constexpr StoredText ListHelp{
    "Usage: areaforge list [--json]\n"
    "\n"
    "Prints the board's area list: one line per position of AREAS.IDX with the\n"
    "record number it names (or \"empty\"), the area's name, JAMbase path, type and\n"
    "group, and its flags: past-end (the record is beyond the end of AREAS.DAT) and\n"
    "shared-path (another area has the same JAMbase path).\n"
    "Text: tab-separated columns under a header line. --json: one JSON object with\n"
    "an array of positions. Texts from the files are shown as UTF-8.\n"};

inline constexpr StoredText CheckHelp{
    "Usage: areaforge check\n"
    "\n"
    "Checks AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET against each other and\n"
    "prints one line per finding: sizes that are no whole number of records,\n"
    "positions naming records past the end of AREAS.DAT, records no position names,\n"
    "records named by more than one position, areas made twice (the same JAMbase\n"
    "path), files beyond 65535 records. Changes nothing.\n"
    "Exits with 0 when the board is whole, 1 when it is not, 2 when it cannot be read.\n"};

inline constexpr StoredText CreateHelp{
    "Usage: areaforge create GROUP [--comment] [--skip-existing] [--dry-run]\n"
    "                        [--new-board] [--wait SECONDS]\n"
    "\n"
    "Does what F10 does on the main menu for group letter GROUP (A to Z): every\n"
    "definition of kind 3 in the group becomes a new area, a copy of the Global\n"
    "record (AREAFORG.SET) named after the definition's Name text.\n"
    "  --comment        name the areas after the Comment text instead\n"
    "  --skip-existing  pass over each definition whose JAMbase path an area of the\n"
    "                   board already has (so a second run makes nothing)\n"
    "  --dry-run        write nothing; list the areas that would be made\n"
    "  --new-board      make the board where there is none (no AREAS.DAT, AREAS.IDX)\n"
    "  --wait SECONDS   wait that long for the board lock (0: not at all)\n"
    "Prints how many areas were made. Needs AREAFORGE_SOURCE and AREAFORGE_BOARD,\n"
    "as the program does.\n"};

inline constexpr StoredText InsertHelp{
    "Usage: areaforge insert POSITION COUNT [--wait SECONDS]\n"
    "\n"
    "Does what F10 does in the insert dialog: COUNT (1 to 100) empty positions go\n"
    "into AREAS.IDX before POSITION (1 to the last position + 1, which appends\n"
    "them). The index as it was is kept as AREAS.BAK.\n"};

inline constexpr StoredText RemoveHelp{
    "Usage: areaforge remove POSITION COUNT [--wait SECONDS]\n"
    "\n"
    "Does what F10 does in the remove dialog: the COUNT positions of AREAS.IDX from\n"
    "POSITION on are removed, and the later ones move up. The areas stay in\n"
    "AREAS.DAT. The index as it was is kept as AREAS.BAK.\n"};

inline constexpr StoredText UndoHelp{
    "Usage: areaforge undo [--force] [--wait SECONDS]\n"
    "\n"
    "Puts AREAS.BAK back as AREAS.IDX and keeps the index it replaces as the new\n"
    "AREAS.BAK: a second undo redoes. The two files swap names in one step where\n"
    "the file system can do it; at every moment one of the two names holds a\n"
    "whole index.\n"
    "\n"
    "Refuses, naming them, when AREAS.IDX names records of AREAS.DAT that AREAS.BAK\n"
    "does not (areas made since the last insertion or removal): they would be left\n"
    "with no position. --force puts AREAS.BAK back all the same.\n"};

// Refusals of the arguments: "areaforge: COMMAND: " comes first, and the
// hint to the command's help follows.
inline constexpr StoredText ProgramPrefix{"areaforge: "};
inline constexpr StoredText UnknownCommand{"unknown command or option"};
inline constexpr StoredText UnknownOption{"unknown option"};
inline constexpr StoredText ExtraArgument{"one argument too many:"};
inline constexpr StoredText MissingGroup{"missing argument: GROUP"};
inline constexpr StoredText MissingPosition{"missing argument: POSITION"};
inline constexpr StoredText MissingCount{"missing argument: COUNT"};
inline constexpr StoredText NotAGroupLetter{"GROUP must be one letter from A to Z, not"};
inline constexpr StoredText PositionNotANumber{"POSITION must be a whole number of at least 1, not"};
inline constexpr StoredText CountNotANumber{"COUNT must be a whole number of at least 1, not"};
inline constexpr StoredText SeeHelp{"(areaforge --help lists the commands; COMMAND --help tells more)"};

// Reports of the index commands beyond the dialogs' own texts.
inline constexpr StoredText PositionsNow{"AREAS.IDX now has"};
inline constexpr StoredText PositionsWord{"positions."};
inline constexpr StoredText UndoDone{"AREAS.BAK is back as AREAS.IDX; the index it replaced is in AREAS.BAK."};

// The options with a value.
inline constexpr StoredText MissingValue{"missing value of option"};
inline constexpr StoredText WaitNotANumber{"--wait must be a whole number of seconds, not"};

// What a command ended by a signal, or whose standard output was lost, says
// on standard error.
inline constexpr StoredText StoppedBeforeChange{"stopped by a signal before the change began; nothing was done."};
inline constexpr StoredText StandardOutput{"standard output"};

// A changing command where there is no board: "areaforge: COMMAND: " first,
// the directory after.
inline constexpr StoredText NoBoardHere{"no board here: neither AREAS.DAT nor AREAS.IDX is in"};
inline constexpr StoredText NewBoardHint{" (create --new-board makes a new board there)"};

// Area creation's report: "N areas made" or "N areas would be made".
inline constexpr StoredText AreasMade{"areas made"};
inline constexpr StoredText AreasWouldBeMade{"areas would be made"};

// The area list: the header line of the text form, whose column names are
// also the keys of the JSON form, and the flags.
inline constexpr StoredText ListHeader{"position\trecord\tname\tjambase\ttype\tgroup\tflags"};
inline constexpr StoredText PastEndFlag{"past-end"};
inline constexpr StoredText SharedPathFlag{"shared-path"};
// The JSON form: one object, its one member the array of positions.
inline constexpr StoredText JsonOpening{"{\"positions\": ["};

// The board check's closing line.
inline constexpr StoredText BoardWhole{"The board is whole."};
inline constexpr StoredText FindingsWord{"findings: the board is not whole."};

}  // namespace af::cli::command_texts
