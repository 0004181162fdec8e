/*
 * Decides whether a request to insert or remove positions may be made, working only on the numbers
 * in the request and touching no file. Each full check first asks whether the index can take the
 * change at all, then compares position and count with limits worked out from the same request.
 * The first rule broken ends the check with its own notice, and later arithmetic relies on the
 * earlier rules having held. The limit functions also stand alone, so a caller can test one field
 * while the other is still changing.
 */
#include "maint/index_rules.h"

#include <optional>
#include <string>
#include <utility>

#include "maint/area_files.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

files::Outcome Refused(files::Ending ending, std::string text) {
    return files::EndedWith(ending, {std::move(text), true});
}

NumberLimit Limit(std::uint64_t most, std::string text) { return {most, {std::move(text), true}}; }

std::string WithNumber(std::string text, std::uint64_t number) { return text + ' ' + std::to_string(number); }

// E - K + 1, and none when K is beyond E.
std::uint64_t FromOn(std::uint64_t entries, std::uint64_t k) { return k <= entries ? entries - k + 1 : 0; }

}  // namespace

NumberLimit InsertCountLimit(const IndexRequest&) { return Limit(kMostInserted, texts::InsertCountLimit()); }

NumberLimit InsertPositionLimit(const IndexRequest& request) {
    // One past the last entry is allowed because it appends: with 10 entries the limit is 11, and
    // an empty index gives 1.
    const std::uint64_t most = request.entries + 1;
    return Limit(most, WithNumber(texts::InsertPositionLimit(), most));
}

NumberLimit RemoveCountLimit(const IndexRequest& request) {
    // With E = 10 and P = 8 the limit is 3, positions 8 to 10; a P beyond E gives 0.
    const std::uint64_t most = FromOn(request.entries, request.position);
    return Limit(most, WithNumber(texts::RemoveCountLimit(), most));
}

NumberLimit RemovePositionLimit(const IndexRequest& request) {
    // With E = 10 and N = 4 the limit is 7, since removing from 7 takes 7 to 10; an N above E
    // gives 0, so no position fits.
    const std::uint64_t most = FromOn(request.entries, request.count);
    return Limit(most, WithNumber(texts::RemovePositionLimit(), most));
}

files::Outcome IndexTakesInsertion(std::uint64_t entries) {
    if (const std::optional<files::Notice> beyond = RefuseAreaIndexBeyondLimit(entries))
        return files::EndedWith(files::Ending::kRefused, *beyond);
    // Equality is enough, as larger counts have already been refused above.
    if (entries == kMaxRecords) return Refused(files::Ending::kRefused, texts::InsertIndexFull());
    return {};
}

files::Outcome IndexTakesRemoval(std::uint64_t entries) {
    if (const std::optional<files::Notice> beyond = RefuseAreaIndexBeyondLimit(entries))
        return files::EndedWith(files::Ending::kRefused, *beyond);
    if (entries == 0) return Refused(files::Ending::kRefused, texts::RemoveEmptyIndex());
    return {};
}

// The count comes before the position, and each check is made only where the
// ones before it hold: E + N cannot overflow once E <= 65535 and N <= 100.
files::Outcome InsertionRules(const IndexRequest& request) {
    if (files::Outcome index = IndexTakesInsertion(request.entries); !index.Done()) return index;
    const NumberLimit count = InsertCountLimit(request), position = InsertPositionLimit(request);
    if (request.count > count.most) return files::EndedWith(files::Ending::kOutOfRange, count.notice);
    if (request.position > position.most) return files::EndedWith(files::Ending::kOutOfRange, position.notice);
    // Both numbers can pass their own limits and still be too many together: 65500 entries plus 40
    // make 65540.
    if (request.entries + request.count > kMaxRecords)
        return Refused(files::Ending::kOutOfRange, texts::InsertTooMany());
    return {};
}

// The position before the count, whose limit is counted from the position.
files::Outcome RemovalRules(const IndexRequest& request) {
    if (files::Outcome index = IndexTakesRemoval(request.entries); !index.Done()) return index;
    // Tested first so that the count's limit below is never the 0 of a position past the end, and
    // the notice names the last position instead.
    if (request.position > request.entries)
        return Refused(files::Ending::kOutOfRange, WithNumber(texts::RemovePastLastPosition(), request.entries));
    const NumberLimit count = RemoveCountLimit(request);
    if (request.count > count.most) return files::EndedWith(files::Ending::kOutOfRange, count.notice);
    return {};
}

}  // namespace af::maint
