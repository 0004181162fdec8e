/*
 * Finds lines of the board by text, flag or emptiness, and counts the areas a removal takes. The
 * three searches share Next, which walks the positions in a circle, and differ only in the test
 * they hand it. Positions start at 1, so 0 is free to mean nothing found.
 */
#include "maint/area_list_search.h"

#include <algorithm>
#include <string>

#include "platform/ascii_case.h"

namespace af::maint {
namespace {

// The text as a group number, or -1 when it is none.
long GroupNumber(std::string_view text) {
    // Five digits are enough for 65535 and keep n within a 32-bit long.
    if (text.empty() || text.size() > 5) return -1;
    long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 0xFFFF ? n : -1;
}

bool Holds(std::string_view text, std::string_view part) {
    const auto same = [](char a, char b) { return platform::UpperAscii(a) == platform::UpperAscii(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

template <class Wanted>
std::uint32_t Next(const AreaBoard& board, std::uint32_t from, Wanted wanted) {
    const std::uint32_t positions = board.Positions();
    for (std::uint32_t step = 1; step <= positions; ++step) {
        // With 10 positions and from 9, the steps visit 10, 1, 2 and so on up to 9 itself; from 0
        // begins at 1.
        const std::uint32_t position = (from + step - 1) % positions + 1;
        if (wanted(board.Line(position))) return position;
    }
    return 0;
}

}  // namespace

bool Flagged(const AreaLine& line) { return line.pastEnd || line.alsoNamedAt != 0 || line.sharedWith != 0; }

bool Matches(const AreaLine& line, std::string_view text) {
    // Without the empty check Holds would find an empty text in every name.
    if (!line.hasArea || text.empty()) return false;
    if (Holds(line.name, text) || Holds(line.jamBase, text)) return true;
    const long group = GroupNumber(text);
    return group >= 0 && line.group == group;
}

std::uint32_t NextMatch(const AreaBoard& board, std::uint32_t from, std::string_view text) {
    if (text.empty()) return 0;
    return Next(board, from, [text](const AreaLine& line) { return Matches(line, text); });
}

std::uint32_t NextFlagged(const AreaBoard& board, std::uint32_t from) {
    return Next(board, from, [](const AreaLine& line) { return Flagged(line); });
}

std::uint32_t NextEmpty(const AreaBoard& board, std::uint32_t from) {
    return Next(board, from, [](const AreaLine& line) { return line.record == 0; });
}

std::uint32_t AreasRemoved(const AreaBoard& board, const PendingChange& change) {
    if (change.kind != PendingChange::Kind::kRemove || change.count == 0) return 0;
    // The end is cut to the board: position 8 with count 5 on 10 positions looks at 8, 9 and 10.
    const std::uint32_t last = std::min<std::uint32_t>(change.position + change.count - 1, board.Positions());
    std::uint32_t areas = 0;
    for (std::uint32_t p = change.position; p <= last; ++p) areas += board.Line(p).hasArea;
    return areas;
}

}  // namespace af::maint
