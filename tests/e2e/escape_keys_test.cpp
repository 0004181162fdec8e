// An Esc is Esc only when it comes alone: a key's sequence that a slow link
// splits in two is still the key (the escape delay, ESCDELAY where it is
// sane), and Esc with a key at once is Alt with that key, which never ends
// the program from the main menu and never takes the key after it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

constexpr char kDown[] = "\x1b[B";

// The menu row whose value shows in its selected form (0x21 at column 21).
int SelectedRow(const PtyHarness& term) {
    for (int row = 1; row <= 6; ++row) {
        if (term.Attr(21, row) == 0x21) return row;
    }
    return 0;
}

struct Case {
    const char* name;
    const char* escDelay;  // nullptr: unset
    std::string first;     // sent once the menu waits for a key
    int gapMs;             // then, after this pause, `second` (0: nothing more)
    std::string second;
    bool downAfter;        // Down once the program waits again
    // What the menu shows then: the selected row and item 1's group letter;
    // row 0: the program has ended, as Esc ends it.
    int selectedRow;
    char group;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EscapeKeys : public ::testing::TestWithParam<Case> {};

TEST_P(EscapeKeys, OnTheMainMenu) {
    const Case& c = GetParam();
    BoardFixture board;
    RunOptions options = board.Options();
    if (c.escDelay != nullptr) options.env["ESCDELAY"] = c.escDelay;
    else options.unset.push_back("ESCDELAY");
    PtyHarness term(options);
    if (c.gapMs > 0) term.SendSplit(c.first, c.second, c.gapMs, term.Pid());
    else term.SendRaw(c.first, term.Pid());
    if (c.selectedRow == 0) {
        EXPECT_EQ(term.WaitForExit(), 0);
        return;
    }
    if (c.downAfter) term.SendRaw(kDown, term.Pid());
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRow(term), c.selectedRow) << term.Dump();
    EXPECT_EQ(term.Text(21, 1, 1), std::string(1, c.group)) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EscapeKeys,
    ::testing::Values(
        // Split sequences.
        Case{"SplitArrowIsAnArrow", nullptr, "\x1b", 60, "[B", false, 2, 'A'},
        Case{"SplitArrowWithinAGivenDelay", "600", "\x1b", 300, "[B", false, 2, 'A'},
        Case{"NonsenseDelayKeepsTheDefault", "soon", "\x1b", 60, "[B", false, 2, 'A'},
        Case{"ShortGivenDelayParts", "10", "\x1b", 400, "[B", false, 0, 'A'},
        Case{"LoneEscEnds", nullptr, "\x1b", 0, "", false, 0, 'A'},
        // Alt with keys that are no letter or digit does nothing.
        Case{"AltBackspace", nullptr, "\x1b\x7f", 0, "", true, 2, 'A'},
        Case{"AltEnter", nullptr, "\x1b\r", 0, "", true, 2, 'A'},
        Case{"AltPeriod", nullptr, "\x1b.", 0, "", true, 2, 'A'},
        Case{"AltSlash", nullptr, "\x1b/", 0, "", true, 2, 'A'},
        Case{"AltSpace", nullptr, "\x1b ", 0, "", true, 2, 'A'},
        Case{"AltTab", nullptr, "\x1b\t", 0, "", true, 2, 'A'},
        Case{"AltUmlaut", nullptr, "\x1b\xc3\xbc", 0, "", true, 2, 'A'},
        // Alt-O and Alt-[ take no key behind them, however soon it follows.
        Case{"AltOThenDown", nullptr, "\x1bO\x1b[B", 0, "", false, 2, 'A'},
        Case{"AltBracketThenDown", nullptr, "\x1b[\x1b[B", 0, "", false, 2, 'A'},
        Case{"AltOThenEnter", nullptr, "\x1bO\r", 0, "", false, 1, 'B'},
        Case{"AltBracketThenEnter", nullptr, "\x1b[\r", 0, "", false, 1, 'B'},
        Case{"AltOThenEnterSoonAfter", nullptr, "\x1bO", 40, "\r", false, 1, 'B'},
        // Two Esc keys are two Esc keys: the first ends the program.
        Case{"EscEsc", nullptr, "\x1b\x1b", 0, "", false, 0, 'A'}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace af::e2e
