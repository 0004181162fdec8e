// Which of the terminal's keys the program gets: what came while it waited,
// in order; what was typed while it was busy is discarded; a paste is its
// characters alone (no control key), marked as pasted, the whole of it once
// it began while the program waited, unless the program drops the rest.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/key_arrivals.h"

namespace af::platform::terminal {
namespace {

using Kind = KeyArrivals::Kind;
namespace scan = platform::scan;

// One arrival: a character, an extended key (scan), or a paste bracket;
// `waited` as the terminal tells it.
struct Arrival {
    Kind kind;
    BiosKey key;
    bool waited;
};
Arrival W(char c) { return {Kind::kKey, {static_cast<std::uint8_t>(c), 0}, true}; }
Arrival A(char c) { return {Kind::kKey, {static_cast<std::uint8_t>(c), 0}, false}; }
Arrival WExt(std::uint8_t s) { return {Kind::kKey, {0, s}, true}; }
Arrival AExt(std::uint8_t s) { return {Kind::kKey, {0, s}, false}; }
Arrival Start(bool waited) { return {Kind::kPasteStart, {}, waited}; }
Arrival End(bool waited) { return {Kind::kPasteEnd, {}, waited}; }

// Keys written as characters, extended keys as "<scan>".
std::string Shown(const BiosKey& k) {
    return k.ch != 0 ? std::string(1, static_cast<char>(k.ch)) : "<" + std::to_string(k.scan) + ">";
}
// Every key given out, pasted ones in [brackets].
std::string TakeAll(KeyArrivals& arrivals) {
    std::string kept;
    while (auto key = arrivals.Next()) kept += key->pasted ? "[" + Shown(*key) + "]" : Shown(*key);
    return kept;
}

struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    std::string kept;       // what the program gets, in order
    std::string discarded;  // what is given back as typed ahead
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KeyArrivalsTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyArrivalsTest, KeptAndDiscarded) {
    KeyArrivals arrivals;
    std::string discarded;
    for (const Arrival& a : GetParam().arrivals) {
        if (auto key = arrivals.Take(a.kind, a.key, a.waited)) discarded += Shown(*key);
    }
    EXPECT_EQ(TakeAll(arrivals), GetParam().kept);
    EXPECT_EQ(discarded, GetParam().discarded);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, KeyArrivalsTest,
    ::testing::Values(
        Case{"WaitedForInOrder", {W('1'), W('2'), WExt(72), W('3')}, "12<72>3", ""},
        Case{"TypedAheadDiscarded", {A('x'), AExt(82), W('y'), A('z')}, "y", "x<82>z"},
        Case{"PasteIsItsCharacters",
             {Start(true), W('a'), WExt(68), W('\x1b'), W('b'), W('\r'), W('\n'), W('\t'), W('\b'), W('\x03'),
              W(' '), W('\x81'), End(true), W('\r')},
             "[a][b][ ][\x81]\r", ""},
        Case{"PasteGoesOnWhileBusy", {Start(true), W('a'), A('b'), A('c'), End(false), A('d')}, "[a][b][c]", "d"},
        Case{"PasteBegunWhileBusyIsDropped", {Start(false), A('a'), W('b'), End(true), W('c')}, "c", ""},
        Case{"StrayPasteEnd", {End(true), W('a'), A('b')}, "a", "b"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A new box or screen drops what is kept (Ins given back for its toggle) and
// the rest of a paste under way; the end of a field drops the pasted keys
// alone. Keys that come after are the program's again.
TEST(KeyArrivals, KeptKeysAndPastesAreDropped) {
    KeyArrivals arrivals;
    arrivals.Take(Kind::kKey, {'x', 0}, true);
    arrivals.Take(Kind::kKey, {0, scan::kIns}, true);
    arrivals.Take(Kind::kPasteStart, {}, true);
    arrivals.Take(Kind::kKey, {'p', 0}, true);
    const std::vector<BiosKey> dropped = arrivals.DiscardKept();
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[1].scan, scan::kIns);
    arrivals.Take(Kind::kKey, {'q', 0}, true);  // the paste goes on
    arrivals.Take(Kind::kPasteEnd, {}, true);
    arrivals.Take(Kind::kKey, {'y', 0}, true);
    EXPECT_EQ(TakeAll(arrivals), "y");

    arrivals.Take(Kind::kKey, {'a', 0}, true);
    arrivals.Take(Kind::kPasteStart, {}, true);
    arrivals.Take(Kind::kKey, {'b', 0}, true);
    arrivals.DiscardPaste();
    arrivals.Take(Kind::kKey, {'c', 0}, true);
    arrivals.Take(Kind::kPasteEnd, {}, true);
    arrivals.Take(Kind::kKey, {'d', 0}, true);
    EXPECT_EQ(TakeAll(arrivals), "ad");
}

}  // namespace
}  // namespace af::platform::terminal
