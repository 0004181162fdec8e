/*
 * Drives a 35-field console form from one constant table: an entry gives a field's place, its byte
 * offset in the record, its texts and a kind, and the kind selects how the value is shown and
 * edited. Text, number and flag fields pass what was typed through the converters of field_values
 * and store the result. Code, user-name and yes/no fields accept no characters and change the
 * stored byte on Enter. A request to end that arrives during typing is held back until the typed
 * value is in the record, then thrown on, so that the form saves it too.
 */
#include "area/field_editors.h"

#include <array>

#include "area/area_texts.h"
#include "area/field_values.h"
#include "platform/console.h"
#include "screen/char_set.h"
#include "screen/text_helpers.h"

namespace af::area {
namespace {

using screen::CharSet;
using screen::ExitCode;

// FormField holds its texts as plain function pointers, so each text object gets a function of its
// own here. The text is fetched when the field is shown, not when the constant table is built.
template <const auto& Text>
std::string Say() {
    return Text();
}
std::string WriteSecurityHelp() { return "Global write security level: 0 to 65535"; }
std::string FirstSysopFlagHelp() { return "Global sysop flags: '-', 'X' or 'O'"; }

// This helper and the ones below fill FormField by position, so a change to the member order in
// the header must be carried through all of them.
constexpr FormField Text(std::uint8_t col, std::uint8_t row, std::size_t at, TextSource help) {
    return {FieldKind::kText, col, row, 60, at, 0, help, nullptr, nullptr};
}
constexpr FormField Word(std::uint8_t col, std::uint8_t row, std::size_t at, TextSource help) {
    return {FieldKind::kWord, col, row, 5, at, 0, help, nullptr, &Say<texts::TooLarge16>};
}
// A number field needs a too-large message, because EditNumber and SetFieldFromTyped call it
// without a null test. The default suits the full 8-bit range; the AKA field passes its own.
constexpr FormField Byte(std::uint8_t col, std::uint8_t row, std::size_t at, TextSource help,
                         TextSource tooLarge = &Say<texts::TooLarge8>) {
    return {FieldKind::kByte, col, row, 3, at, 0, help, nullptr, tooLarge};
}
// The four X bytes of a group lie side by side with their O bytes behind them, so the read group's
// B flag uses kReadFlagsX + 1 and + 5. The first sysop flag passes a null tail, since its help
// already names the characters.
constexpr FormField Flags(std::uint8_t row, std::size_t xAt, TextSource help,
                          TextSource tail = &Say<texts::HelpFlagChars>) {
    return {FieldKind::kFlags, 9, row, 8, xAt, 0, help, tail, nullptr};
}
constexpr FormField Code(std::uint8_t row, std::size_t at, TextSource help) {
    return {FieldKind::kCode, 35, row, 9, at, 0, help, nullptr, nullptr};
}
// The width 15 is the length of "Real names only". The form pads to this width when it redraws,
// which wipes what a longer earlier value or the editor left on the screen.
constexpr FormField UserNames(TextSource help) {
    return {FieldKind::kUserNames, 35, 7, 15, offset::kAttribute, 0, help, nullptr, nullptr};
}
constexpr FormField YesNo(std::uint8_t col, std::uint8_t row, std::size_t at, std::uint8_t bit, TextSource help) {
    return {FieldKind::kYesNo, col, row, 3, at, bit, help, nullptr, nullptr};
}

// In the order of visits: the left column top to bottom, then the middle
// column, then the right column.
constexpr std::array<FormField, kFieldCount> kFields = {{
    Text(9, 3, offset::kOrigin, &Say<texts::HelpOrigin>),
    Word(16, 5, offset::kReadSecurity, &Say<texts::HelpReadSecurity>),
    Flags(6, offset::kReadFlagsX + 0, &Say<texts::HelpReadFlags>),
    Flags(7, offset::kReadFlagsX + 1, &Say<texts::HelpReadFlags>),
    Flags(8, offset::kReadFlagsX + 2, &Say<texts::HelpReadFlags>),
    Flags(9, offset::kReadFlagsX + 3, &Say<texts::HelpReadFlags>),
    Word(17, 11, offset::kWriteSecurity, &WriteSecurityHelp),
    Flags(12, offset::kWriteFlagsX + 0, &Say<texts::HelpWriteFlags>),
    Flags(13, offset::kWriteFlagsX + 1, &Say<texts::HelpWriteFlags>),
    Flags(14, offset::kWriteFlagsX + 2, &Say<texts::HelpWriteFlags>),
    Flags(15, offset::kWriteFlagsX + 3, &Say<texts::HelpWriteFlags>),
    Word(17, 17, offset::kSysopSecurity, &Say<texts::HelpSysopSecurity>),
    Flags(18, offset::kSysopFlagsX + 0, &FirstSysopFlagHelp, nullptr),
    Flags(19, offset::kSysopFlagsX + 1, &Say<texts::HelpSysopFlags>),
    Flags(20, offset::kSysopFlagsX + 2, &Say<texts::HelpSysopFlags>),
    Flags(21, offset::kSysopFlagsX + 3, &Say<texts::HelpSysopFlags>),
    Code(5, offset::kType, &Say<texts::HelpType>),
    Code(6, offset::kStatus, &Say<texts::HelpStatus>),
    UserNames(&Say<texts::HelpUsers>),
    Byte(35, 8, offset::kDaysOld, &Say<texts::HelpDaysOld>),
    Byte(35, 9, offset::kDaysRcvd, &Say<texts::HelpDaysRcvd>),
    Word(35, 10, offset::kMaxMsgs, &Say<texts::HelpMaxMsgs>),
    YesNo(35, 11, offset::kAttribute, 1, &Say<texts::HelpEchoinfo>),
    YesNo(35, 12, offset::kAttribute, 2, &Say<texts::HelpCombined>),
    YesNo(35, 13, offset::kAttribute, 3, &Say<texts::HelpAttaches>),
    YesNo(35, 14, offset::kAttribute, 5, &Say<texts::HelpSoftCRs>),
    YesNo(35, 15, offset::kAttribute, 7, &Say<texts::HelpDeletes>),
    Byte(35, 16, offset::kAka, &Say<texts::HelpAka>, &Say<texts::TooLargeAka>),
    Byte(35, 17, offset::kAge, &Say<texts::HelpAge>),
    Word(35, 18, offset::kGroup, &Say<texts::HelpGroup>),
    Word(63, 5, offset::kAltGroup + 0, &Say<texts::HelpAltGroup>),
    Word(63, 6, offset::kAltGroup + 2, &Say<texts::HelpAltGroup>),
    Word(63, 7, offset::kAltGroup + 4, &Say<texts::HelpAltGroup>),
    YesNo(63, 8, offset::kAttribute2, 1, &Say<texts::HelpAllGroups>),
    Word(63, 9, offset::kNetReply, &Say<texts::HelpNetReply>),
}};

// Type and status: the codes 0 to 4 have a letter and a name each.
constexpr std::uint8_t kCodeCount = 5;
// Indexed by the code itself, so the order matters. An entry left out would still compile, as a
// null pointer, and fail only when its name is asked for.
constexpr std::array<TextSource, kCodeCount> kTypeNames = {
    &Say<texts::TypeName0>, &Say<texts::TypeName1>, &Say<texts::TypeName2>, &Say<texts::TypeName3>,
    &Say<texts::TypeName4>};
constexpr std::array<TextSource, kCodeCount> kStatusNames = {
    &Say<texts::StatusName0>, &Say<texts::StatusName1>, &Say<texts::StatusName2>, &Say<texts::StatusName3>,
    &Say<texts::StatusName4>};
// Letters repeat: types 1 and 4 both show N. The letter is therefore for display only, and the
// next code is worked out from the stored byte.
constexpr char kTypeLetters[] = "LNEIN";
constexpr char kStatusLetters[] = "PPPRN";

std::string UnknownCodeName(std::uint8_t code) { return texts::UnknownCodePrefix() + screen::WordToStr(code); }

std::string CodeName(const FormField& field, std::uint8_t code) {
    // Type and Status share the kind kCode, so the offset is what tells them apart.
    if (field.offset == offset::kType) return TypeName(code);
    return code < kCodeCount ? kStatusNames[code]() : UnknownCodeName(code);
}

std::string CodeLetter(const FormField& field, std::uint8_t code) {
    // This test must come before the lookup, since a record can hold a code above 4 and the letter
    // strings have five entries.
    if (code >= kCodeCount) return texts::UnknownCodeLetter();
    return std::string(1, (field.offset == offset::kType ? kTypeLetters : kStatusLetters)[code]);
}

// The user-name policy lives in bits 4 and 6 of Attribute.
constexpr int kAliasBit = 4;
// Bits count from 1, so bits 4 and 6 are the masks 0x08 and 0x20. SetFieldFromTyped writes the
// same masks as plain numbers, and the two places must agree.
constexpr int kHandleBit = 6;
enum class UserPolicy { kRealNames, kAlias, kHandles, kUnknown };

// Neither bit means real names, the alias bit alone means alias, and both mean handles. The handle
// bit without the alias bit (0x20) is the one combination that is no policy.
UserPolicy PolicyOf(std::uint8_t attribute) {
    const bool alias = screen::FlagIsSet(attribute, kAliasBit);
    const bool handles = screen::FlagIsSet(attribute, kHandleBit);
    if (!alias) return handles ? UserPolicy::kUnknown : UserPolicy::kRealNames;
    return handles ? UserPolicy::kHandles : UserPolicy::kAlias;
}

// These names are also what SetFieldFromTyped compares typed text with, so rewording one changes
// the input that is accepted.
std::string PolicyName(UserPolicy policy) {
    switch (policy) {
    case UserPolicy::kRealNames: return "Real names only";
    case UserPolicy::kAlias: return "Pick an alias";
    case UserPolicy::kHandles: return "Handles only";
    case UserPolicy::kUnknown: break;
    }
    return texts::UnknownUserPolicy();
}

std::string PolicyLetter(UserPolicy policy) {
    switch (policy) {
    case UserPolicy::kRealNames: return "R";
    case UserPolicy::kAlias: return "P";
    case UserPolicy::kHandles: return "H";
    case UserPolicy::kUnknown: break;
    }
    return texts::UnknownUserLetter();
}

// Real names -> alias -> handles -> real names. A combination that is no
// policy (the board never writes it) stays as it is: Enter does not guess
// which policy was meant.
std::uint8_t NextPolicy(std::uint8_t attribute) {
    // The other bits of the byte are kept: 0x01 becomes 0x09, then 0x29, then 0x01 again.
    switch (PolicyOf(attribute)) {
    case UserPolicy::kRealNames: screen::SetFlag(attribute, kAliasBit); break;
    case UserPolicy::kAlias: screen::SetFlag(attribute, kHandleBit); break;
    case UserPolicy::kHandles:
        screen::ClearFlag(attribute, kAliasBit);
        screen::ClearFlag(attribute, kHandleBit);
        break;
    case UserPolicy::kUnknown: break;
    }
    return attribute;
}

const CharSet& TextCharacters() {
    // SetFieldFromTyped tests the same bounds, 31 to 126, on text that does not come through the
    // line editor. Change both together.
    static const CharSet set = CharSet::Range(31, 126);
    return set;
}
const CharSet& Digits() {
    static const CharSet set = CharSet::Digits();
    return set;
}
const CharSet& FlagCharacters() {
    static const CharSet set = CharSet::Of("-OXox");
    return set;
}
const CharSet& NothingTypeable() {
    // For choice fields: the line editor runs only to show the letter and to wait for a key that
    // ends the field.
    static const CharSet set = CharSet::NothingTypeable();
    return set;
}

// A number field: the typed digits, or the limit with a beep and a message
// when they say more; an empty text (-1) becomes the limit without a word.
// A field edited as the line editor edits it. A request to end (a
// termination signal) while it is edited ends the field as Esc does, what
// was typed kept: true then, and the caller stores the field and passes
// the request on (EndWhereAsked).
bool EditOrEnd(screen::Toolkit& tk, const FormField& field, std::uint16_t width, const CharSet& allowed,
               std::string& text, ExitCode& exitCode, std::uint8_t& fieldNo) {
    // The text is passed by reference, so what was typed up to the request is still in it after
    // the catch.
    try {
        tk.EditField(field.col, field.row, width, allowed, text, exitCode, fieldNo);
        return false;
    } catch (const platform::EndRequested&) {
        // The interrupted editor may not have set an exit code, so the field is given the one for
        // Esc.
        exitCode = screen::kExitEsc;
        return true;
    }
}

void EndWhereAsked(bool endAsked) {
    // Call this only after the record has been written. RecordForm catches the exception and saves
    // the record as it then stands, so throwing earlier would lose the typed value.
    if (endAsked) throw platform::EndRequested();
}

// Digits limits how much can be typed, limit what is stored: five digits allow 99999, which is
// stored as 65535. The limit must be 0xFF or 0xFFFF, because NumberFromTyped also uses it as a bit
// mask.
std::uint16_t EditNumber(screen::Toolkit& tk, const FormField& field, std::uint16_t value, std::uint16_t digits,
                         std::uint16_t limit, ExitCode& exitCode, std::uint8_t& fieldNo, bool& endAsked) {
    std::string text = screen::WordToStr(value);
    endAsked = EditOrEnd(tk, field, digits, Digits(), text, exitCode, fieldNo);
    bool tooLarge = false;
    const std::uint16_t n = NumberFromTyped(text, limit, tooLarge);
    // No box can be answered once the end is asked for: the limit stands without one.
    if (tooLarge && !endAsked) {
        tk.Beep();
        tk.MessageBox(field.tooLarge());
    }
    return n;
}

// A choice field: Enter asks for the next value and keeps the field current.
bool ChoiceWanted(ExitCode exitCode, std::uint8_t& fieldNo) {
    // Any other exit code leaves both the value and the editor's move to another field alone.
    if (exitCode != screen::kExitEnter) return false;
    // On Enter the line editor has already moved on to the next field; stepping back cancels that
    // move.
    --fieldNo;
    return true;
}

}  // namespace

// Stands outside the unnamed namespace because other screens use it; CodeName calls it too, so a
// type reads the same everywhere.
std::string TypeName(std::uint8_t code) { return code < kCodeCount ? kTypeNames[code]() : UnknownCodeName(code); }

// Fields count from 1. Number 0 wraps to a huge index, so at() throws std::out_of_range for it
// just as it does for 36.
const FormField& Field(std::uint8_t number) { return kFields.at(static_cast<std::size_t>(number) - 1); }

std::string FieldHelp(const FormField& field) {
    std::string help = field.help();
    if (field.helpTail) {
        help += ' ';
        help += field.helpTail();
    }
    return help;
}

// Choose compares typed text with this result, so it is an input format as well as a display.
std::string ShownValue(const FormField& field, const AreaRecord& record) {
    switch (field.kind) {
    case FieldKind::kText: return record.Origin();
    case FieldKind::kWord: return screen::WordToStr(record.Word(field.offset));
    case FieldKind::kByte: return screen::WordToStr(record.Byte(field.offset));
    case FieldKind::kFlags: return FlagsToText(record.Byte(field.offset), record.Byte(field.offset + 4));
    case FieldKind::kCode: return CodeName(field, record.Byte(field.offset));
    case FieldKind::kUserNames: return PolicyName(PolicyOf(record.Byte(field.offset)));
    // Yes/no leaves the switch for the return below, which gives the function a value on every
    // path.
    case FieldKind::kYesNo: break;
    }
    return screen::FlagIsSet(record.Byte(field.offset), field.bit) ? texts::YesWord() : texts::NoWord();
}

void EditRecordField(screen::Toolkit& tk, const FormField& field, AreaRecord& record, ExitCode& exitCode,
                     std::uint8_t& fieldNo) {
    // Read before editing starts: the choice fields compute the new byte from this value, not from
    // the letter on the screen.
    const std::uint8_t value = record.Byte(field.offset);
    switch (field.kind) {
    case FieldKind::kText: {
        std::string origin = record.Origin();
        const bool endAsked = EditOrEnd(tk, field, kOriginCapacity, TextCharacters(), origin, exitCode, fieldNo);
        // The blanks are trimmed only now, after editing, so they can be typed freely in between.
        record.SetOrigin(TypedOriginText(origin));
        EndWhereAsked(endAsked);
        break;
    }
    case FieldKind::kWord: {
        bool endAsked = false;
        // EditNumber runs before SetWord is entered, so endAsked is set by the time it is tested
        // below.
        record.SetWord(field.offset,
                       EditNumber(tk, field, record.Word(field.offset), 5, 0xFFFF, exitCode, fieldNo, endAsked));
        EndWhereAsked(endAsked);
        break;
    }
    case FieldKind::kByte: {
        bool endAsked = false;
        // The limit 0xFF keeps the result within a byte, so the cast drops nothing.
        record.SetByte(field.offset,
                       static_cast<std::uint8_t>(EditNumber(tk, field, value, 3, 0xFF, exitCode, fieldNo, endAsked)));
        EndWhereAsked(endAsked);
        break;
    }
    case FieldKind::kFlags: {
        std::string text = FlagsToText(value, record.Byte(field.offset + 4));
        const bool endAsked = EditOrEnd(tk, field, 8, FlagCharacters(), text, exitCode, fieldNo);
        std::uint8_t x = 0, o = 0;
        FlagsFromTyped(text, x, o);
        record.SetByte(field.offset, x);
        // Both bytes are written together, since the state of each position is read from the pair.
        record.SetByte(field.offset + 4, o);
        EndWhereAsked(endAsked);
        break;
    }
    case FieldKind::kCode: {
        // The sum is an int, so a stored 255 gives 256 and not 0. Code 3 becomes 4, while 4 and
        // 200 both become 0.
        std::string letter = CodeLetter(field, value);
        // Called without EditOrEnd: nothing typed could be lost here, so a request to end passes
        // straight up and leaves the record unchanged.
        tk.EditField(field.col, field.row, 1, NothingTypeable(), letter, exitCode, fieldNo);
        // A code past the last one, even one written by another program, starts again at 0.
        if (ChoiceWanted(exitCode, fieldNo))
            record.SetByte(field.offset, static_cast<std::uint8_t>(value + 1 >= kCodeCount ? 0 : value + 1));
        break;
    }
    case FieldKind::kUserNames: {
        std::string letter = PolicyLetter(PolicyOf(value));
        tk.EditField(field.col, field.row, 1, NothingTypeable(), letter, exitCode, fieldNo);
        // NextPolicy returns an unknown combination unchanged, so Enter then writes back the same
        // byte.
        if (ChoiceWanted(exitCode, fieldNo)) record.SetByte(field.offset, NextPolicy(value));
        break;
    }
    case FieldKind::kYesNo: {
        // One letter is shown while the field is current; the form writes the full word again
        // afterwards. Several yes/no fields and the user policy share the Attribute byte, so only
        // the field's own bit may change: bit 3 has the mask 4 and turns 0x05 into 0x01.
        std::string letter = screen::FlagIsSet(value, field.bit) ? "Y" : "N";
        tk.EditField(field.col, field.row, 1, NothingTypeable(), letter, exitCode, fieldNo);
        if (ChoiceWanted(exitCode, fieldNo))
            record.SetByte(field.offset, static_cast<std::uint8_t>(value ^ (1u << (field.bit - 1))));
        break;
    }
    }
}

}  // namespace af::area
