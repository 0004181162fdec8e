// Which of the terminal's keys the program gets: what came while it waited,
// in order; what was typed while it was busy is discarded; a paste is its
// characters alone, the whole of it once it began while the program waited.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/key_arrivals.h"

namespace af::platform::terminal {
namespace {

using Kind = KeyArrivals::Kind;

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
    std::string kept;
    while (auto key = arrivals.Next()) kept += Shown(*key);
    EXPECT_EQ(kept, GetParam().kept);
    EXPECT_EQ(discarded, GetParam().discarded);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, KeyArrivalsTest,
    ::testing::Values(
        Case{"WaitedForInOrder", {W('1'), W('2'), WExt(72), W('3')}, "12<72>3", ""},
        Case{"TypedAheadDiscarded", {A('x'), AExt(82), W('y'), A('z')}, "y", "x<82>z"},
        Case{"PasteIsItsCharacters",
             {Start(true), W('a'), WExt(68), W('\x1b'), W('b'), W('\r'), End(true)}, "ab\r", ""},
        Case{"PasteGoesOnWhileBusy", {Start(true), W('a'), A('b'), A('c'), End(false), A('d')}, "abc", "d"},
        Case{"PasteBegunWhileBusyIsDropped", {Start(false), A('a'), W('b'), End(true), W('c')}, "c", ""},
        Case{"StrayPasteEnd", {End(true), W('a'), A('b')}, "a", "b"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::platform::terminal
