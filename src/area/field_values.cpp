/*
 * Converts typed text into field values and maps fields to and from their names. The form's
 * editors call the small converters directly, while SetFieldFromTyped checks a whole value first
 * and then stores it through the same converters, so both routes give the same result. Choices are
 * matched against the names ShownValue produces, which ties this code to the table in
 * field_editors. A refused value leaves the record untouched.
 */
#include "area/field_values.h"

#include <algorithm>
#include <array>
#include <vector>

#include "area/area_texts.h"
#include "platform/ascii_case.h"
#include "screen/text_helpers.h"

namespace af::area {
namespace {

// The names of fields 1 to 35, in the form's order.
const std::vector<std::string>& Names() {
    // Split once, at the first call, and kept. Line n of the text names field n, so its lines must
    // follow the order of the field table.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> split;
        const std::string all = texts::FieldNames();
        for (std::size_t at = 0;;) {
            // After the last newline find returns npos, which min turns into the text's length, so
            // the last name needs no newline behind it.
            const std::size_t end = std::min(all.find('\n', at), all.size());
            split.push_back(all.substr(at, end - at));
            if (end == all.size()) break;
            at = end + 1;
        }
        return split;
    }();
    return names;
}

// A name as it is matched: upper case, dashes and underscores as blanks.
std::string Matched(std::string_view name) {
    std::string out = platform::UpperAscii(name);
    for (char& c : out)
        if (c == '-' || c == '_') c = ' ';
    return out;
}

// An empty text passes, and NumberFromTyped then turns it into the limit. Signs are refused, so
// "-5" never reaches the conversion.
bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

TypedValue Refused(std::string message) { return {false, std::move(message)}; }

// A choice field: the value whose shown name is `typed`, tried on a copy.
// `values` are the bytes the choice can take.
template <std::size_t N>
TypedValue Choose(const FormField& field, std::string_view typed, AreaRecord& record,
                  const std::array<std::uint8_t, N>& values) {
    // Collects the names tried so far, so that a refusal can list every choice.
    std::string names;
    for (const std::uint8_t value : values) {
        AreaRecord tried = record;
        tried.SetByte(field.offset, value);
        const std::string shown = ShownValue(field, tried);
        if (platform::SameIgnoringAsciiCase(shown, typed)) {
            // The record is replaced only on a match. If two values show the same name, the first
            // in the list wins.
            record = tried;
            return {true, {}};
        }
        names += names.empty() ? " " : ", ";
        names += shown;
    }
    return Refused(texts::ValueNotChoice() + names);
}

}  // namespace

std::uint16_t NumberFromTyped(std::string_view text, std::uint16_t limit, bool& tooLarge) {
    // More digits than any 32-bit number: too large however they go on.
    const std::int32_t n = text.size() > 9 ? std::int32_t{limit} + 1 : screen::StrToLong(text);
    // Nine digits at most, 999999999, fit in 32 bits. Longer texts were set to limit + 1 above and
    // so count as too large here.
    tooLarge = n > limit;
    if (tooLarge) return limit;
    // An empty text gives -1, all bits set, and the mask leaves exactly the limit: 255 for a byte.
    // A number in range passes unchanged, which holds only while the limit is all ones in binary.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(n) & limit);
}

void FlagsFromTyped(std::string_view text, std::uint8_t& x, std::uint8_t& o) {
    TextToFlags(screen::UpperCase(text), x, o);
}

std::string TypedOriginText(std::string_view text) {
    std::string origin(text);
    screen::TrimSpaces(origin);
    return origin;
}

std::string FieldName(std::uint8_t number) { return Names().at(static_cast<std::size_t>(number) - 1); }

std::string FieldKey(std::uint8_t number) {
    std::string key;
    // "Read A flag" becomes "read_a_flag". FieldNamed takes the key back, because Matched ignores
    // case and reads '_' as a blank.
    for (const char c : FieldName(number)) key += c == ' ' ? '_' : static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return key;
}

// Test the result for 0 before passing it on: Field and FieldName throw for that number.
std::uint8_t FieldNamed(std::string_view name) {
    const std::string wanted = Matched(name);
    for (std::uint8_t n = 1; n <= kFieldCount; ++n)
        if (Matched(Names().at(n - 1u)) == wanted) return n;
    return 0;
}

TypedValue SetFieldFromTyped(std::uint8_t number, std::string_view typed, AreaRecord& record) {
    const FormField& field = Field(number);
    switch (field.kind) {
    case FieldKind::kText:
        for (const char c : typed)
            if (c < 31 || c > 126) return Refused(texts::ValueNotOrigin());
        // The length is tested before trimming, so outer blanks count towards the capacity.
        if (typed.size() > kOriginCapacity) return Refused(texts::ValueNotOrigin());
        record.SetOrigin(TypedOriginText(typed));
        return {true, {}};
    case FieldKind::kWord:
    case FieldKind::kByte: {
        if (!AllDigits(typed)) return Refused(texts::ValueNotNumber());
        bool tooLarge = false;
        if (field.kind == FieldKind::kWord) record.SetWord(field.offset, NumberFromTyped(typed, 0xFFFF, tooLarge));
        else record.SetByte(field.offset, static_cast<std::uint8_t>(NumberFromTyped(typed, 0xFF, tooLarge)));
        // A number above the range is still taken: "300" in a byte field stores 255 and returns
        // the message with taken set to true.
        return {true, tooLarge ? field.tooLarge() : std::string()};
    }
    case FieldKind::kFlags: {
        if (typed.size() > 8 || typed.find_first_not_of("-OXox") != std::string_view::npos)
            return Refused(texts::ValueNotFlags());
        std::uint8_t x = 0, o = 0;
        FlagsFromTyped(typed, x, o);
        record.SetByte(field.offset, x);
        record.SetByte(field.offset + 4, o);
        return {true, {}};
    }
    // The list must cover the codes 0 to kCodeCount - 1 of field_editors.cpp.
    case FieldKind::kCode: return Choose(field, typed, record, std::array<std::uint8_t, 5>{0, 1, 2, 3, 4});
    case FieldKind::kUserNames: {
        // Bits 4 and 6 of Attribute; the other bits stay as they are.
        const std::uint8_t rest = static_cast<std::uint8_t>(record.Byte(field.offset) & ~0x28u);
        return Choose(field, typed, record,
                      std::array<std::uint8_t, 3>{rest, static_cast<std::uint8_t>(rest | 0x08),
                                                  static_cast<std::uint8_t>(rest | 0x28)});
    }
    case FieldKind::kYesNo: {
        // Bit 3 gives the mask 4, so a stored 0x12 offers 0x16 for yes and 0x12 for no.
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (field.bit - 1));
        const std::uint8_t value = record.Byte(field.offset);
        return Choose(field, typed, record,
                      std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(value | bit),
                                                  static_cast<std::uint8_t>(value & ~bit)});
    }
    }
    // Reached only by a kind outside the enumeration, as each case above returns.
    return Refused({});
}

}  // namespace af::area
