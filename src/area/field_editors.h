// The 35 fields of the Global Record form: where each stands, what kind of
// value it holds, its help text, and the editor that changes it in the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "area/area_record.h"
#include "screen/key_codes.h"
#include "screen/toolkit.h"

namespace af::area {

inline constexpr std::uint8_t kFieldCount = 35;

// The seven kinds of field, each with one editor.
enum class FieldKind {
    kText,       // the origin line
    kWord,       // a 16-bit number
    kByte,       // an 8-bit number
    kFlags,      // one flag letter: its X byte and, four bytes on, its O byte
    kCode,       // Type or Status: the next code on Enter
    kUserNames,  // bits 4 and 6 of Attribute: the next policy on Enter
    kYesNo,      // one bit: inverted on Enter
};

// A StoredText (or a fixed text) fetched when it is shown.
using TextSource = std::string (*)();

struct FormField {
    FieldKind kind;
    std::uint8_t col, row;
    std::uint8_t displayWidth;
    std::size_t offset;       // the value's byte; for flags the X byte
    std::uint8_t bit;         // yes/no: bit number, 1 for the lowest
    TextSource help;          // the help line
    TextSource helpTail;      // joined to the help with one blank, or null
    TextSource tooLarge;      // numbers: the message for a value above the range
};

// Field 1 to 35.
const FormField& Field(std::uint8_t number);

// The help line of the field: its help text, and its tail after one blank.
std::string FieldHelp(const FormField& field);

// The name of a Type code as the form shows it, also for other screens
// ("Code 7" for a code no name belongs to).
std::string TypeName(std::uint8_t code);

// The value as the form shows it outside editing (without padding).
std::string ShownValue(const FormField& field, const AreaRecord& record);

// Runs the line editor at the field and writes the result into the record,
// whichever key ended the editing. fieldNo and exitCode are the form's: the
// editor moves fieldNo as the line editor does, except that Enter on a
// choice field changes the value and keeps the same field current.
void EditRecordField(screen::Toolkit& tk, const FormField& field, AreaRecord& record, screen::ExitCode& exitCode,
                     std::uint8_t& fieldNo);

}  // namespace af::area
