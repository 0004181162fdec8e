// Moving through the area list and typing a position to jump to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maint/area_list_cursor.h"

namespace af::maint {
namespace {

// Keys as letters: u/d up and down, U/D a page, h/e Home and End, g a jump
// to the case's target.
struct MoveCase {
    std::uint32_t lines;
    std::string keys;
    std::uint32_t target;
    std::uint32_t current, top;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

constexpr std::uint32_t kPage = 18;

TEST_P(Moves, CurrentLineAndFirstShownLine) {
    const MoveCase& c = GetParam();
    ListCursor cursor(c.lines, kPage);
    for (char k : c.keys) {
        switch (k) {
        case 'u': cursor.Up(); break;
        case 'd': cursor.Down(); break;
        case 'U': cursor.PageUp(); break;
        case 'D': cursor.PageDown(); break;
        case 'h': cursor.Home(); break;
        case 'e': cursor.End(); break;
        case 'g': cursor.GoTo(c.target); break;
        }
        // The current line is always one of those shown.
        if (c.lines != 0) {
            ASSERT_GE(cursor.Current(), cursor.Top()) << c.keys;
            ASSERT_LE(cursor.Current(), cursor.Bottom()) << c.keys;
            ASSERT_LE(cursor.Bottom(), c.lines) << c.keys;
        }
    }
    EXPECT_EQ(cursor.Current(), c.current) << c.keys;
    EXPECT_EQ(cursor.Top(), c.top) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    ::testing::Values(
        MoveCase{0, "dDeguUh", 7, 0, 0},              // an empty list stays empty
        MoveCase{50, "", 0, 1, 1},                    // opens on the first position
        MoveCase{50, "u", 0, 1, 1},                   // nothing above the first
        MoveCase{50, "ddd", 0, 4, 1},                 // moves within the page scroll nothing
        MoveCase{50, std::string(18, 'd'), 0, 19, 2},  // one past the last shown line scrolls one
        MoveCase{50, std::string(18, 'd') + "uu", 0, 17, 2},
        MoveCase{50, std::string(18, 'd') + std::string(17, 'u'), 0, 2, 2},
        MoveCase{50, std::string(18, 'd') + std::string(18, 'u'), 0, 1, 1},
        MoveCase{50, "dddD", 0, 22, 19},    // a page keeps the line's place on the screen
        MoveCase{50, "dddDD", 0, 40, 33},   // the last page is full, not beyond the end
        MoveCase{50, "dddDDD", 0, 50, 33},  // then the last line
        MoveCase{50, "eU", 0, 32, 15},
        MoveCase{50, "eUUU", 0, 1, 1},
        MoveCase{50, "dU", 0, 1, 1},
        MoveCase{50, "e", 0, 50, 33},
        MoveCase{50, "eh", 0, 1, 1},
        MoveCase{50, "ed", 0, 50, 33},
        MoveCase{10, "D", 0, 10, 1},  // fewer lines than a page
        MoveCase{10, "eU", 0, 1, 1},
        MoveCase{50, "g", 10, 10, 1},      // a jump within the page scrolls nothing
        MoveCase{50, "g", 25, 25, 25},     // further: the position comes to the first line
        MoveCase{50, "g", 45, 45, 33},     // as near as the end of the list allows
        MoveCase{50, "g", 99, 50, 33},     // beyond the end: the last position
        MoveCase{50, "eg", 30, 30, 30},    // back from the end
        MoveCase{50, "eg", 32, 32, 32},
        MoveCase{50, "eg", 33, 33, 33},
        MoveCase{65535, "e", 0, 65535, 65518},
        MoveCase{65535, "g", 65535, 65535, 65518},
        MoveCase{65535, "eD", 0, 65535, 65518}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return "Case" + std::to_string(param.index); });

struct TypingCase {
    const char* what;
    std::uint32_t last;
    std::string keys;  // digits, or '<' for Backspace
    std::string accepted;  // per key: '+' taken, '-' refused
    std::uint32_t number;
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, DigitsMakeAPositionWithinTheList) {
    const TypingCase& c = GetParam();
    PositionEntry entry;
    std::string accepted;
    for (char k : c.keys) {
        const bool taken = k == '<' ? entry.Backspace() : entry.Add(k, c.last);
        accepted += taken ? '+' : '-';
    }
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(entry.Number(), c.number) << c.what;
    EXPECT_EQ(entry.Active(), c.number != 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(TypingCase{"the highest position", 65535, "65535", "+++++", 65535},
                      TypingCase{"one beyond it", 65535, "65536", "++++-", 6553},
                      TypingCase{"a sixth digit", 65535, "123456", "+++++-", 12345},
                      TypingCase{"a leading zero", 500, "07", "-+", 7},
                      TypingCase{"a zero after a digit", 500, "10", "++", 10},
                      TypingCase{"beyond a short list", 120, "125", "++-", 12},
                      TypingCase{"an empty list takes nothing", 0, "1", "-", 0},
                      TypingCase{"Backspace takes digits back", 500, "42<<<", "++++-", 0},
                      TypingCase{"and typing goes on", 500, "42<7", "++++", 47}));

}  // namespace
}  // namespace af::maint
