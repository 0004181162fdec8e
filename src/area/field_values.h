// The values of the Global Record form's fields as typed: how typed text
// becomes a field's value, with the editors' limits and messages, and the
// names the fields go by outside the form. The form's editors and the
// commands that set fields take values through here alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "area/area_record.h"
#include "area/field_editors.h"

namespace af::area {

// The value of a number field typed as `text`: the number, or `limit` when
// the text says more (then `tooLarge`) or is empty (the editor's blank field).
std::uint16_t NumberFromTyped(std::string_view text, std::uint16_t limit, bool& tooLarge);
// A flag letter's X and O bytes from its typed states (either case).
void FlagsFromTyped(std::string_view text, std::uint8_t& x, std::uint8_t& o);
// The origin line as typed, without its leading and trailing blanks.
std::string TypedOriginText(std::string_view text);

// The field's name: the form's label, a flag letter's label after the word
// of its group ("Read A flag", "Sysop D flag").
std::string FieldName(std::uint8_t number);
// Its name as a JSON key: lower case, words joined by '_'.
std::string FieldKey(std::uint8_t number);
// The field a name stands for, matched without case and with blanks,
// dashes and underscores alike; 0 when none.
std::uint8_t FieldNamed(std::string_view name);

// What a typed value did to the record.
struct TypedValue {
    bool taken = false;   // false: refused, the record unchanged
    std::string message;  // why it was refused, or what the editor says of the value taken
};
// Sets field `number` of `record` from `typed`, as its editor takes a
// value: numbers of digits in the field's range (above it, the limit with
// the editor's too-large message); flags as up to 8 of 'X', 'O' and '-';
// Type, Status and Users by the names the form shows; yes/no fields as
// "Yes" or "No"; the origin as up to 60 printable characters. Names and
// words are matched without case.
TypedValue SetFieldFromTyped(std::uint8_t number, std::string_view typed, AreaRecord& record);

}  // namespace af::area
