// Every fixed text of the area record and its Global Record form, named by
// role. Kept scrambled in the binary and unscrambled on use.
#pragma once

#include "screen/screen_layout.h"
#include "screen/stored_text.h"

namespace af::area::texts {
using screen::kMessageTextMax;
using screen::kPromptWidth;
using screen::StoredText;

// The settings file holding the template record, and the file a save is
// written to before it replaces the settings file.
inline constexpr StoredText SettingsFileName{"AREAFORG.SET"};
inline constexpr StoredText SettingsTempName{"AREAFORG.$$$"};
// Told below the closing screen when the program was asked to end in the form.
inline constexpr StoredText FormEndedSaved{"the Global record was saved in AREAFORG.SET."};
inline constexpr StoredText FormEndedNotSaved{"the Global record's edits were not saved in AREAFORG.SET."};

// Origin line of a new template (an origin line holds at most 60 characters).
inline constexpr StoredText DefaultOrigin{"A message board whose areas are kept by AreaForge"};
static_assert(DefaultOrigin.Length() <= 60);

// Names of the type codes 0 to 4 (letters L, N, E, I, N) and of the status
// codes 0 to 4 (letters P, P, P, R, N); at most 9 characters each.
inline constexpr StoredText TypeName0{"Local"};
inline constexpr StoredText TypeName1{"Netmail"};
inline constexpr StoredText TypeName2{"Echomail"};
inline constexpr StoredText TypeName3{"Internet"};
inline constexpr StoredText TypeName4{"Newsgroup"};
inline constexpr StoredText StatusName0{"Public"};
inline constexpr StoredText StatusName1{"Private"};
inline constexpr StoredText StatusName2{"Pub/Priv"};
inline constexpr StoredText StatusName3{"Read-only"};
inline constexpr StoredText StatusName4{"No reply"};
static_assert(TypeName0.Length() <= 9 && TypeName1.Length() <= 9 && TypeName2.Length() <= 9);
static_assert(TypeName3.Length() <= 9 && TypeName4.Length() <= 9);
static_assert(StatusName0.Length() <= 9 && StatusName1.Length() <= 9 && StatusName2.Length() <= 9);
static_assert(StatusName3.Length() <= 9 && StatusName4.Length() <= 9);
// A type or status code no name belongs to (written by another program):
// this prefix and the code's number, e.g. "Code 7"; its edit letter.
inline constexpr StoredText UnknownCodePrefix{"Code "};
static_assert(UnknownCodePrefix.Length() + 3 <= 9);
inline constexpr StoredText UnknownCodeLetter{"?"};
static_assert(UnknownCodeLetter.Length() == 1);

// User-name bits 4 clear and 6 set, which no policy stands for, and its edit letter.
inline constexpr StoredText UnknownUserPolicy{"Unknown policy"};
static_assert(UnknownUserPolicy.Length() <= 15);
inline constexpr StoredText UnknownUserLetter{"?"};
static_assert(UnknownUserLetter.Length() == 1);

// The words of the yes/no fields, at most 3 characters.
inline constexpr StoredText YesWord{"Yes"};
inline constexpr StoredText NoWord{"No"};
static_assert(YesWord.Length() <= 3 && NoWord.Length() <= 3);

// Help texts of the fields, shown on the help line (at most kPromptWidth characters).
inline constexpr StoredText HelpOrigin{"Origin line: names the board below each echomail message written in the area"};
inline constexpr StoredText HelpReadSecurity{"Global read security level: users below it cannot read the area (0 to 65535)"};
inline constexpr StoredText HelpReadFlags{"Read flags:"};
inline constexpr StoredText HelpWriteFlags{"Write flags:"};
inline constexpr StoredText HelpSysopFlags{"Sysop flags:"};
// Joined after one of the three above with one space between them.
inline constexpr StoredText HelpFlagChars{"'X' flag needed, 'O' flag must be off, '-' does not matter"};
static_assert(HelpWriteFlags.Length() + 1 + HelpFlagChars.Length() <= kPromptWidth);
static_assert(HelpSysopFlags.Length() + 1 + HelpFlagChars.Length() <= kPromptWidth);
static_assert(HelpReadFlags.Length() + 1 + HelpFlagChars.Length() <= kPromptWidth);
inline constexpr StoredText HelpSysopSecurity{"Global sysop security level: users at or above it are sysops of the area"};
inline constexpr StoredText HelpType{"Enter: next type - Local, Netmail, Echomail, Internet or Newsgroup"};
inline constexpr StoredText HelpStatus{"Enter: next status - Public, Private, both (Pub/Priv), Read-only or No reply"};
inline constexpr StoredText HelpUsers{"Enter: next policy - users write under real names, a chosen alias or handles"};
inline constexpr StoredText HelpDaysOld{"Days old: messages older than this many days are purged; 0 keeps them all"};
inline constexpr StoredText HelpDaysRcvd{"Days rcvd: received messages older than this are purged; 0 keeps them all"};
inline constexpr StoredText HelpMaxMsgs{"Max msgs: purging keeps at most this many messages; 0 for no limit"};
inline constexpr StoredText HelpEchoinfo{"Enter: yes or no - Yes adds the tear line and origin line to new messages"};
inline constexpr StoredText HelpCombined{"Enter: yes or no - Yes lets users read the area in combined message reading"};
inline constexpr StoredText HelpAttaches{"Enter: yes or no - Yes lets users attach files to their messages"};
inline constexpr StoredText HelpSoftCRs{"Enter: yes or no - Yes treats soft carriage returns as ordinary characters"};
inline constexpr StoredText HelpDeletes{"Enter: yes or no - Yes lets users delete messages they wrote or received"};
inline constexpr StoredText HelpAka{"AKA: number of the network address the area's mail goes out under (0 to 255)"};
inline constexpr StoredText HelpAge{"Age: the minimum age in years a user must be to enter the area; 0 for any age"};
inline constexpr StoredText HelpGroup{"Group: number of the message group the area belongs to (0 to 65535)"};
inline constexpr StoredText HelpAltGroup{"AltGroup: a further message group the area also belongs to; 0 for none"};
inline constexpr StoredText HelpAllGroups{"Enter: yes or no - Yes makes the area a member of every message group"};
inline constexpr StoredText HelpNetReply{"NetReply: number of the netmail area that private replies go to; 0 for none"};
static_assert(HelpOrigin.Length() <= kPromptWidth && HelpReadSecurity.Length() <= kPromptWidth &&
              HelpSysopSecurity.Length() <= kPromptWidth);
static_assert(HelpType.Length() <= kPromptWidth && HelpStatus.Length() <= kPromptWidth &&
              HelpUsers.Length() <= kPromptWidth);
static_assert(HelpDaysOld.Length() <= kPromptWidth && HelpDaysRcvd.Length() <= kPromptWidth &&
              HelpMaxMsgs.Length() <= kPromptWidth);
static_assert(HelpEchoinfo.Length() <= kPromptWidth && HelpCombined.Length() <= kPromptWidth &&
              HelpAttaches.Length() <= kPromptWidth);
static_assert(HelpSoftCRs.Length() <= kPromptWidth && HelpDeletes.Length() <= kPromptWidth &&
              HelpAka.Length() <= kPromptWidth);
static_assert(HelpAge.Length() <= kPromptWidth && HelpGroup.Length() <= kPromptWidth &&
              HelpAltGroup.Length() <= kPromptWidth);
static_assert(HelpAllGroups.Length() <= kPromptWidth && HelpNetReply.Length() <= kPromptWidth);

// Messages for a number above the field's range (message box, at most kMessageTextMax).
inline constexpr StoredText TooLarge16{"Number too large: 65535, the highest this field holds, was taken"};
inline constexpr StoredText TooLarge8{"Number too large: 255, the highest this field holds, was taken"};
inline constexpr StoredText TooLargeAka{"AKA number too large: 255, the highest AKA number, was taken"};
static_assert(TooLarge16.Length() <= kMessageTextMax && TooLarge8.Length() <= kMessageTextMax &&
              TooLargeAka.Length() <= kMessageTextMax);

// Why a value given for a field outside the form is refused (the form's
// editors let no such value be typed).
inline constexpr StoredText ValueNotNumber{"a number is digits only"};
inline constexpr StoredText ValueNotFlags{"flags are up to 8 of X, O and -"};
inline constexpr StoredText ValueNotOrigin{"the origin is up to 60 printable ASCII characters"};
inline constexpr StoredText ValueNotChoice{"the value is one of:"};

// The names of the form's fields outside it, 1 to 35, one a line: its
// labels, a flag letter's after the word of its group.
inline constexpr StoredText FieldNames{
    "Origin\n"
    "Read security\n"
    "Read A flag\n"
    "Read B flag\n"
    "Read C flag\n"
    "Read D flag\n"
    "Write security\n"
    "Write A flag\n"
    "Write B flag\n"
    "Write C flag\n"
    "Write D flag\n"
    "Sysop security\n"
    "Sysop A flag\n"
    "Sysop B flag\n"
    "Sysop C flag\n"
    "Sysop D flag\n"
    "Type\n"
    "Status\n"
    "Users\n"
    "Days old\n"
    "Days rcvd\n"
    "Max msgs\n"
    "Echoinfo\n"
    "Combined\n"
    "Attaches\n"
    "SoftCRs\n"
    "Deletes\n"
    "AKA\n"
    "Age\n"
    "Group\n"
    "AltGroup1\n"
    "AltGroup2\n"
    "AltGroup3\n"
    "AllGroups\n"
    "NetReply"};

}  // namespace af::area::texts
