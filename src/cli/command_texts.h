// Every fixed text of the commands for scripts, named by role. Kept
// scrambled in the binary and unscrambled on use.
#pragma once

#include "screen/stored_text.h"

namespace af::cli::command_texts {
using screen::StoredText;

// Printed when --help or -h stands before any "--" and no word there names a command; otherwise
// that command's own help is shown. Print adds nothing, so the closing line break belongs to the
// text. The exit codes told here are the constants of command_session.h (0, 1, 2, 75, 128 + N),
// and the options repeat the rows of CommandTable: a change in either place must be made here too.
inline constexpr StoredText Usage{
    "Usage: areaforge [-h | --help | --version]\n"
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
    "  check [--json | --repair [--dry-run]]\n"
    "                       checks AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET;\n"
    "                       --repair puts right what the files prove\n"
    "  create GROUP [--comment] [--skip-existing] [--dry-run]\n"
    "                       makes the areas of group GROUP (A to Z), as F10 does\n"
    "  insert POSITION COUNT [--dry-run]\n"
    "                       inserts COUNT empty positions before POSITION\n"
    "  remove POSITION COUNT [--dry-run]\n"
    "                       removes COUNT positions from POSITION on\n"
    "  undo [--force] [--dry-run]\n"
    "                       puts AREAS.BAK back as AREAS.IDX; a second undo redoes\n"
    "  show [POSITIONS] [--json]\n"
    "                       every field of the areas at POSITIONS (1-20,25), or all\n"
    "  set POSITIONS FIELD=VALUE... [--dry-run]\n"
    "                       changes fields of those areas, as the Global record form\n"
    "The changing ones (create, insert, remove, undo, set, check --repair) take\n"
    "--wait SECONDS: how long to wait for the board lock while another copy\n"
    "changes the board.\n"
    "\n"
    "  -h, --help  show this text; with a command, anywhere on the line, its own\n"
    "  --version   show the version\n"
    "  --          ends the options: every word after it is an argument\n"
    "\n"
    "A command exits with 0 when it did what it was asked, 1 when it did not (the\n"
    "reason on standard error), 2 when its arguments are wrong, 75 when another\n"
    "copy held the board all the time it waited, 128+N when signal N ended it;\n"
    "check exits with 0 for a whole board, 1 for one that is not, 2 for none or\n"
    "one that cannot be read, 75 while another copy changes the board.\n"};

// The trailing blank parts the name from the version, which RunCommandLine appends directly,
// followed by the line break.
inline constexpr StoredText VersionPrefix{"AreaForge "};

// The flag words past-end and shared-path stand here as PastEndFlag and SharedPathFlag spell them,
// and the JSON keys as JsonOpening, JsonPositions and the three Json texts after them do. Scripts
// read these words, so the help and those constants must change together. No --wait is offered
// because the row of list does not take it: Parse refuses it there as an unknown option.
inline constexpr StoredText ListHelp{
    "Usage: areaforge list [--json]\n"
    "\n"
    "Prints the board's area list: one line per position of AREAS.IDX with the\n"
    "record number it names (or \"empty\"), the area's name, JAMbase path, type and\n"
    "group, and its flags: past-end (the record is beyond the end of AREAS.DAT) and\n"
    "shared-path (another area has the same JAMbase path).\n"
    "Text: tab-separated columns under a header line. --json: one JSON object with\n"
    "index_missing (true or false) and positions, an array with an object per\n"
    "position: the columns above and, for an area, name_bytes and jambase_bytes\n"
    "(the stored bytes in lower-case hexadecimal) and type_code (its number; all\n"
    "three null for no area). Texts from the files are shown as UTF-8.\n"
    "A missing AREAS.IDX is said on standard error; the list is then empty.\n"};

// The brackets in the usage line state two rules that RunCheck enforces, not Parse: --json is
// refused beside --repair, and --dry-run without it. The kinds are written with underscores, as
// shared_path, while the list's flag for the same condition is shared-path. Exit code 2 has a
// second meaning for this command: besides wrong arguments it tells that there is no board or that
// it cannot be read, so a script must look at standard error to tell the two apart.
inline constexpr StoredText CheckHelp{
    "Usage: areaforge check [--json] [--repair [--dry-run]] [--wait SECONDS]\n"
    "\n"
    "Checks AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET against each other and\n"
    "prints one line per finding, then a closing line. Reads under the board lock,\n"
    "taken for reading: waits while another copy changes the board. The kinds:\n"
    "  missing_file     AREAS.DAT or AREAS.IDX is missing beside the other\n"
    "  partial_unit     a size that is no whole number of records or positions\n"
    "  beyond_limit     more than 65535 records or positions\n"
    "  settings_size    AREAFORG.SET is not one record of 224 bytes\n"
    "  past_end         a position names a record past the end of AREAS.DAT\n"
    "  unnamed_records  records that no position names\n"
    "  named_twice      a record named by more than one position\n"
    "  shared_path      areas made twice (the same JAMbase path)\n"
    "  empty_jambase    an area with an empty JAMbase path\n"
    "  text_too_long    a name, origin or path longer than its room in the record\n"
    "  temporary_file   a temporary file that a stopped change left behind\n"
    "  --json     one JSON object per finding and line, with its \"kind\", \"file\",\n"
    "             \"positions\" and \"records\" (arrays of numbers) and \"text\" (the\n"
    "             line of the text form), and nothing else\n"
    "  --repair   repairs what the files prove, each change of AREAS.IDX one rebuild\n"
    "             that keeps the index as it was in AREAS.BAK, and prints one line a\n"
    "             repair, then the findings left: AREAS.BAK put back where AREAS.IDX\n"
    "             is missing; positions past the end of AREAS.DAT and second\n"
    "             positions of a record emptied; records at the end of AREAS.DAT\n"
    "             that no position names given positions in order, in the empty\n"
    "             room at the end of AREAS.IDX first; temporary files erased\n"
    "  --dry-run  with --repair: says what it would do and leave; changes nothing\n"
    "Without --repair, changes nothing. Exits with 0 when the board is whole (after\n"
    "--repair: once repaired), 1 when it is not, 2 when there is no board here\n"
    "(neither AREAS.DAT nor AREAS.IDX) or it cannot be read, 75 when another copy\n"
    "held the board lock past the wait.\n"};

// GROUP is taken in either case, since RunCreate folds the letter: "create b" and "create B" both
// mean group 2. A word such as "AB" or "7" is refused before the command starts. The --wait value
// is handled earlier still, by TakeWait, which sets the patience on the file services; RunCreate
// does not see it among its options.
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
    "  --dry-run        write nothing; list the areas that would be made. It opens\n"
    "                   and locks what the real run does, so it stops where that\n"
    "                   would, with the same exit status.\n"
    "  --new-board      make the board where there is none (no AREAS.DAT, AREAS.IDX)\n"
    "  --wait SECONDS   wait that long for the board lock (0: not at all)\n"
    "Prints how many areas were made. Needs AREAFORGE_SOURCE and AREAFORGE_BOARD,\n"
    "as the program does.\n"};

// As an example, "insert 3 2" makes new empty positions 3 and 4, and the old position 3 becomes 5.
// The limits told here are not checked with the arguments: Number refuses what is below 1, and
// RunIndexChange passes larger values on to the command or its dry run. The columns in brackets
// are those of ShiftHeader, in its order.
inline constexpr StoredText InsertHelp{
    "Usage: areaforge insert POSITION COUNT [--dry-run] [--wait SECONDS]\n"
    "\n"
    "Does what F10 does in the insert dialog: COUNT (1 to 100) empty positions go\n"
    "into AREAS.IDX before POSITION (1 to the last position + 1, which appends\n"
    "them). The index as it was is kept as AREAS.BAK.\n"
    "  --dry-run  change nothing; list the positions that would come and move\n"
    "             (position, new-position, record, name, flags), then the new\n"
    "             count. It opens and locks what the real run does, so it stops\n"
    "             where that would, with the same exit status.\n"};

// As an example, "remove 3 2" on ten positions takes out 3 and 4; the old position 5 becomes 3 and
// eight are left. Because the areas stay in AREAS.DAT, their records can be left with no position,
// which is why the dry run lists such records here and the one of insert does not. The columns are
// those of ShiftHeader.
inline constexpr StoredText RemoveHelp{
    "Usage: areaforge remove POSITION COUNT [--dry-run] [--wait SECONDS]\n"
    "\n"
    "Does what F10 does in the remove dialog: the COUNT positions of AREAS.IDX from\n"
    "POSITION on are removed, and the later ones move up. The areas stay in\n"
    "AREAS.DAT. The index as it was is kept as AREAS.BAK.\n"
    "  --dry-run  change nothing; list the positions that would go and move\n"
    "             (position, new-position, record, name, flags), then the new\n"
    "             count and the records no position would name any more. It opens\n"
    "             and locks what the real run does, so it stops where that would,\n"
    "             with the same exit status.\n"};

// The columns in brackets are those of RewriteHeader, in its order, and "none" is NoPosition. The
// second undo works as a redo because the two files trade places: the index that was replaced
// becomes the backup the next undo takes. That backup is also the one an insertion or removal
// writes, so either of them replaces what undo would go back to.
inline constexpr StoredText UndoHelp{
    "Usage: areaforge undo [--force] [--dry-run] [--wait SECONDS]\n"
    "\n"
    "Puts AREAS.BAK back as AREAS.IDX and keeps the index it replaces as the new\n"
    "AREAS.BAK: a second undo redoes. The two files swap names in one step where\n"
    "the file system can do it; at every moment one of the two names holds a\n"
    "whole index.\n"
    "\n"
    "Refuses, naming them, when AREAS.IDX names records of AREAS.DAT that AREAS.BAK\n"
    "does not (areas made since the last insertion or removal): they would be left\n"
    "with no position. --force puts AREAS.BAK back all the same.\n"
    "  --dry-run  change nothing; list each position whose record would change\n"
    "             (position, record, name, flags, new-record, new-name, new-flags;\n"
    "             \"none\" where a position would not be there), then the new count\n"
    "             and the records no position would name any more. It stops where\n"
    "             the real run would, with the same exit status.\n"};

// show and set: their help, and the lines they print.
inline constexpr StoredText ShowHelp{
    "Usage: areaforge show [POSITIONS] [--json] [--wait SECONDS]\n"
    "\n"
    "Prints every field of the areas at POSITIONS of AREAS.IDX, named and shown as\n"
    "the Global record form shows them, with the area's Name and JAMbase; without\n"
    "POSITIONS every position (an export). POSITIONS: numbers and ranges separated\n"
    "by commas, as 1-20,25 (several such arguments are one list). An empty position\n"
    "is printed as \"empty\", one naming a record past the end of AREAS.DAT as such;\n"
    "a position past the last of AREAS.IDX is refused.\n"
    "  --json  one JSON object a line: position, record (null when empty),\n"
    "          past_end, and for an area name, name_bytes, every field under its\n"
    "          name in lower case with '_' for blanks (numbers as numbers, yes/no\n"
    "          as true or false, flags as their 8 characters, type and status with\n"
    "          type_code and status_code, origin with origin_bytes), jambase and\n"
    "          jambase_bytes; the _bytes are the stored bytes in lower-case\n"
    "          hexadecimal. Texts from the files are shown as UTF-8.\n"
    "Reads under the board lock, taken for reading. While a stopped change of\n"
    "AREAS.DAT waits to be finished (AREAFORG.JNL) it shows nothing: the next\n"
    "change of the board finishes it.\n"};

// UnknownField sends the user to this list, so a field that area::FieldNamed learns needs its line
// here. RunSet tries each value before the command starts, so a value its editor does not take is
// refused with exit code 2 and no area is touched. Field names with blanks need quoting in a
// shell, as "Max msgs=500", or a spelling with a dash. The same field under two spellings is
// refused, so the order of the settings cannot decide which value wins.
inline constexpr StoredText SetHelp{
    "Usage: areaforge set POSITIONS FIELD=VALUE... [--dry-run] [--wait SECONDS]\n"
    "\n"
    "Sets each FIELD to VALUE in the area at each of POSITIONS (numbers and ranges,\n"
    "as 1-20,25) of AREAS.IDX, as the Global record form's editors take typed\n"
    "values, and prints each change: position, record, field, old -> new. All the\n"
    "areas are changed or none, in place in AREAS.DAT under the board lock, each\n"
    "record only while it is still what was read. Empty positions, and positions\n"
    "naming a record past the end of AREAS.DAT, are passed over; a position past\n"
    "the last of AREAS.IDX is refused. A field already at its value is no change:\n"
    "with none, \"no change\" and exit 0.\n"
    "FIELD, without case, blanks, dashes and underscores alike:\n"
    "  Origin                     up to 60 printable ASCII characters\n"
    "  Read security, Write security, Sysop security, Max msgs, Group, AltGroup1,\n"
    "  AltGroup2, AltGroup3, NetReply\n"
    "                             0 to 65535 (above: 65535, and the form's message)\n"
    "  Days old, Days rcvd, AKA, Age\n"
    "                             0 to 255 (above: 255, and the form's message)\n"
    "  Read A flag ... Read D flag, Write A flag ... Write D flag,\n"
    "  Sysop A flag ... Sysop D flag\n"
    "                             up to 8 of X (needed), O (must be off), - (either)\n"
    "  Type                       Local, Netmail, Echomail, Internet or Newsgroup\n"
    "  Status                     Public, Private, Pub/Priv, Read-only or No reply\n"
    "  Users                      Real names only, Pick an alias or Handles only\n"
    "  Echoinfo, Combined, Attaches, SoftCRs, Deletes, AllGroups\n"
    "                             Yes or No\n"
    "  --dry-run        print the changes and write nothing\n"
    "  --wait SECONDS   wait that long for the board lock (0: not at all)\n"
    "Where no journal can be made beside AREAS.DAT (a directory that takes no new\n"
    "file) nothing is written.\n"};

// The heading of an area and the lines of what is no area; each '#' a number.
inline constexpr StoredText ShowHeading{"Position #, record #"};
// Here the '#' is the position; an empty one has no record to name.
inline constexpr StoredText ShowEmpty{"Position #: empty"};
// The first '#' is the position and the second the record, the same order as in ShowHeading.
inline constexpr StoredText ShowPastEnd{"Position #, record #: past the end of AREAS.DAT"};
// The keys every JSON object of show begins with, in order.
inline constexpr StoredText ShowJsonPosition{"{\"position\": "};
// Starts with a comma because it continues the object ShowJsonPosition opened; the value comes
// straight after the blank, null for an empty position.
inline constexpr StoredText ShowJsonRecord{", \"record\": "};
// Takes true or false. The key has an underscore, unlike the list's flag past-end.
inline constexpr StoredText ShowJsonPastEnd{", \"past_end\": "};
// Heads the area's name, which ShowHelp gives as shown beside the form's fields. It is not among
// the fields SetHelp lists.
inline constexpr StoredText ShowName{"Name"};
inline constexpr StoredText ShowJamBase{"JAMbase"};
// SetHelp quotes this text and pairs it with exit 0: a field already at its value counts as done,
// so a script can repeat a set without failing.
inline constexpr StoredText SetNoChange{"no change"};
// Tells a trial apart from a real run, since both print their changes.
inline constexpr StoredText SetDryRunDone{"dry run: nothing was written"};
// One wording serves one area and many, unlike AreaMade and AreasMade.
inline constexpr StoredText SetDone{"areas changed:"};
// Refusals of set's and show's arguments, each before the value quoted.
inline constexpr StoredText PositionsNotAList{"POSITIONS must be numbers and ranges as 1-20,25, not"};
// Set as the `missing` text of the set row, so Parse gives it when no argument follows the
// command. The show row has no fixed argument and therefore no such refusal.
inline constexpr StoredText MissingPositions{"missing argument: POSITIONS"};
// Given by RunSet once POSITIONS has been read, so a bad list of positions is told first. It
// stands alone, with no value quoted after it.
inline constexpr StoredText MissingSetting{"missing argument: FIELD=VALUE"};
// Meant for a word with no '=' at all. "Origin=" passes this test with an empty value, which the
// field's editor then judges.
inline constexpr StoredText NotASetting{"FIELD=VALUE expected, not"};
// The colon is followed by the name alone, the part before the first '=': "Foo=1" is refused with
// 'Foo'.
inline constexpr StoredText UnknownField{"no such field (set --help lists them):"};
// The name quoted after it is the later of the two, in the spelling that was typed.
inline constexpr StoredText FieldTwice{"field given twice:"};
// Joins the editor's own message to the value: RunSet builds the field's name, a colon, the
// message, a comma, this word and the quoted value.
inline constexpr StoredText NotValue{"not"};

// Refusals of the arguments: "areaforge: COMMAND: " comes first, and the
// hint to the command's help follows.
inline constexpr StoredText ProgramPrefix{"areaforge: "};
// Names options as well because the first word is looked up as a command whatever it is: "--foo"
// ends here, and so does "--version" with another word after it. No command is known yet, so the
// line has the program's prefix alone.
inline constexpr StoredText UnknownCommand{"unknown command or option"};
// Also met when a plain option is given a value: "--json=1" is compared whole with the row's
// options and matches none.
inline constexpr StoredText UnknownOption{"unknown option"};
// For rows that take a fixed number of arguments: "insert 1 2 3" is refused with '3'. The rows of
// show and set name a further argument, so they do not reach it.
inline constexpr StoredText ExtraArgument{"one argument too many:"};
// The row of create gives no text for a wrong number beside this one, as GROUP is read as a letter
// and not through Number.
inline constexpr StoredText MissingGroup{"missing argument: GROUP"};
// Parse picks the text by how many arguments came: with none, the first of the row is missing,
// which is this one.
inline constexpr StoredText MissingPosition{"missing argument: POSITION"};
// With one argument given, as in "insert 5", the next of the row is missing: COUNT.
inline constexpr StoredText MissingCount{"missing argument: COUNT"};
// Covers an empty word, more than one character and a single character that is no ASCII letter.
inline constexpr StoredText NotAGroupLetter{"GROUP must be one letter from A to Z, not"};
// Given for "0", "1.5" or an empty word. A word such as "-1" is taken for an option and refused as
// unknown, unless "--" comes before it.
inline constexpr StoredText PositionNotANumber{"POSITION must be a whole number of at least 1, not"};
// Has no upper limit to tell: Number keeps a larger value too large, at most UINT32_MAX, and
// leaves the limit to the command.
inline constexpr StoredText CountNotANumber{"COUNT must be a whole number of at least 1, not"};
// RefuseArguments puts it on a line of its own below the refusal, and adds the line break.
inline constexpr StoredText SeeHelp{"(areaforge --help lists the commands; COMMAND --help tells more)"};

// Reports of the index commands beyond the dialogs' own texts:
// "AREAS.IDX now has 1 position." or "... N positions.".
inline constexpr StoredText PositionsNow{"AREAS.IDX now has"};
// The full stop is part of the word, so nothing is added after it to end the sentence.
inline constexpr StoredText PositionWord{"position."};
// Used for counts other than one, an empty index with 0 included.
inline constexpr StoredText PositionsWord{"positions."};
// Names both files because a further undo would start from the one now in AREAS.BAK.
inline constexpr StoredText UndoDone{"AREAS.BAK is back as AREAS.IDX; the index it replaced is in AREAS.BAK."};

// The options with a value.
inline constexpr StoredText MissingValue{"missing value of option"};
// Also the answer to an empty value, as "--wait=", and to one above 1000000000, which TakeWait
// treats alike. "--wait 0" is valid and means no waiting.
inline constexpr StoredText WaitNotANumber{"--wait must be a whole number of seconds, not"};

// What a command ended by a signal, or whose standard output was lost, says
// on standard error.
inline constexpr StoredText StoppedBeforeChange{"stopped by a signal before the change began; nothing was done."};
// Stands where an error line has its path: OutputWritten adds a colon and the system's reason, or
// that of EIO when no error number is known.
inline constexpr StoredText StandardOutput{"standard output"};

// A changing command where there is no board: "areaforge: COMMAND: " first,
// the directory after.
inline constexpr StoredText NoBoardHere{"no board here: neither AREAS.DAT nor AREAS.IDX is in"};
// Begins with a blank because SayNoBoardHere appends it directly to the directory's name; the line
// break is added after it.
inline constexpr StoredText NewBoardHint{" (create --new-board makes a new board there)"};


// The dry runs of insert, remove and undo: a header line and one line per
// position the change touches, then what the index would have. A position
// that is not there before or after is told by a word in its column; the
// flags are the list's past-end.
inline constexpr StoredText ShiftHeader{"position\tnew-position\trecord\tname\tflags"};
// The three columns after flags repeat record, name and flags as they would be after the undo, so
// each line holds a position before and after.
inline constexpr StoredText RewriteHeader{"position\trecord\tname\tflags\tnew-record\tnew-name\tnew-flags"};
// Marks a position that an insertion would add and that has no old number.
inline constexpr StoredText NewPosition{"new"};
// Marks a position that a removal would take out and that has no new number.
inline constexpr StoredText GonePosition{"gone"};
// For undo, where the two indexes can differ in length: a position past the end of one of them has
// no record on that side. This is not the same as an empty position, which is there but names no
// record.
inline constexpr StoredText NoPosition{"none"};
// The conditional twin of PositionsNow, so that a trial does not read as a change made.
inline constexpr StoredText PositionsWouldBe{"AREAS.IDX would have"};
// "N records of AREAS.DAT would have no position: R1 R2 ..."
inline constexpr StoredText RecordWouldBeUnnamed{"record of AREAS.DAT would have no position:"};
// Differs from the singular in its first word alone; the verb fits both.
inline constexpr StoredText RecordsWouldBeUnnamed{"records of AREAS.DAT would have no position:"};

// Area creation's report: "N areas made" or "N areas would be made", and
// the same of one area.
inline constexpr StoredText AreaMade{"area made"};
// Takes counts other than one, so a run that finds nothing to make reads "0 areas made".
inline constexpr StoredText AreasMade{"areas made"};
// The dry run has its own wording, so its report cannot be mistaken for that of a real run.
inline constexpr StoredText AreaWouldBeMade{"area would be made"};
// Plural of the trial's wording, chosen by the count as with AreasMade.
inline constexpr StoredText AreasWouldBeMade{"areas would be made"};

// The area list: the header line of the text form, whose column names are
// also the keys of the JSON form, and the flags.
inline constexpr StoredText ListHeader{"position\trecord\tname\tjambase\ttype\tgroup\tflags"};
// The dry runs of the index commands use the same word in their flags column, so a change here
// reaches their output as well.
inline constexpr StoredText PastEndFlag{"past-end"};
// Marks a JAMbase path that another area has too, the condition the check reports as shared_path.
inline constexpr StoredText SharedPathFlag{"shared-path"};
// The JSON form: one object, its members whether AREAS.IDX is missing and
// the array of positions; each position's object has, after the columns,
// the stored bytes of the name and the JAMbase path in hexadecimal and the
// type's number.
inline constexpr StoredText JsonOpening{"{\"index_missing\": "};
// Follows the true or false of index_missing and leaves both the array and the object open, so the
// closing brackets must be written after the last position, even when there is none.
inline constexpr StoredText JsonPositions{", \"positions\": ["};
// This and the next two start with a comma, so they can only follow a member already written.
// ListHelp gives null for them where a position has no area.
inline constexpr StoredText JsonNameBytes{", \"name_bytes\": "};
// The stored bytes are given beside the text because the text is converted to UTF-8 for display; a
// script that needs the exact path reads these.
inline constexpr StoredText JsonJamBaseBytes{", \"jambase_bytes\": "};
// The number stays usable where a script should not depend on the wording of the type column.
inline constexpr StoredText JsonTypeCode{", \"type_code\": "};

// The board check's closing line.
inline constexpr StoredText BoardWhole{"The board is whole."};
// For more than one finding; its first word must agree with the count.
inline constexpr StoredText FindingsWord{"findings: the board is not whole."};
// The singular of the line above, so a change of wording must be made in both.
inline constexpr StoredText FindingWord{"finding: the board is not whole."};
// The closing line of a dry run of the repair.
inline constexpr StoredText BoardWouldBeWhole{"The board would be whole."};
// Counts what a repair would not put right, so a trial can end with this even though it lists
// repairs.
inline constexpr StoredText FindingsWouldBeLeft{"findings would be left: the board would not be whole."};
// The singular, for a trial that would leave one finding.
inline constexpr StoredText FindingWouldBeLeft{"finding would be left: the board would not be whole."};
// The check's options that go together only so.
inline constexpr StoredText JsonWithoutRepair{"--json does not go with --repair"};
// "check --dry-run" alone gets this. RunCheck tests the other rule first, so "--json --repair
// --dry-run" is refused for its --json, while "--json --dry-run" ends here.
inline constexpr StoredText DryRunNeedsRepair{"--dry-run goes with --repair only"};

}  // namespace af::cli::command_texts
