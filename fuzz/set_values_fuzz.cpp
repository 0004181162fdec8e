// The position lists and the typed values of set on any text: a list
// parses to positions in ascending order, each once, that parse again to
// themselves; a value is taken or refused leaving the record as it was, and
// a value taken, typed again as the field then shows it, changes nothing
// more (so a retry of set is no change).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "area/field_values.h"
#include "fuzz_support.h"
#include "maint/position_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace af;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = std::min(input.find('\n'), input.size());
    const std::string_view list = input.substr(0, newline);

    if (const auto positions = maint::ParsePositionList(list)) {
        fuzz::Require(!positions->empty(), "a list names a position");
        std::string again;
        for (std::size_t k = 0; k < positions->size(); ++k) {
            const std::uint32_t p = (*positions)[k];
            fuzz::Require(p >= 1 && p <= 65536, "a position is 1 or more, and one past any index at the most");
            fuzz::Require(k == 0 || (*positions)[k - 1] < p, "positions ascend, each once");
            again += (k ? "," : "") + std::to_string(p);
        }
        fuzz::Require(maint::ParsePositionList(again) == positions, "the positions parse again to themselves");
    }

    if (newline == input.size() || size < newline + 2) return 0;
    // The byte after the newline chooses the field, the rest is the value;
    // the record's bytes come from the value too, so that every field
    // starts from many states.
    const auto field = static_cast<std::uint8_t>(1 + data[newline + 1] % area::kFieldCount);
    const std::string_view typed = input.substr(newline + 2);
    area::AreaRecord record;
    for (std::size_t i = 0; i < area::kAreaRecordSize; ++i)
        record.SetByte(i, static_cast<std::uint8_t>(i < typed.size() ? typed[i] : i * 31));
    const area::AreaRecord before = record;
    const area::TypedValue value = area::SetFieldFromTyped(field, typed, record);
    if (!value.taken) {
        fuzz::Require(record == before, "a refused value changes nothing");
        return 0;
    }
    const area::AreaRecord taken = record;
    const area::TypedValue retyped = area::SetFieldFromTyped(field, area::ShownValue(area::Field(field), taken), record);
    fuzz::Require(retyped.taken && retyped.message.empty(), "a value as the field shows it is taken as it is");
    fuzz::Require(record == taken, "a value typed again changes nothing more");
    return 0;
}
