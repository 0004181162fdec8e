// Keys as the terminal sends them reach the program as the PC keys they
// stand for: the menu's selection follows the movement keys, function keys
// switch the information pages, and keys the PC lacks do nothing (an Alt
// key or an unknown sequence never counts as Esc); the pages name the
// stand-ins for keys a terminal lacks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

struct Key {
    VTermKey key = VTERM_KEY_NONE;
    char32_t ch = 0;
    VTermModifier mod = VTERM_MOD_NONE;
};

Key K(VTermKey key, VTermModifier mod = VTERM_MOD_NONE) { return {key, 0, mod}; }
Key C(char32_t ch, VTermModifier mod = VTERM_MOD_NONE) { return {VTERM_KEY_NONE, ch, mod}; }

void Send(PtyHarness& term, const Key& k) {
    if (k.key != VTERM_KEY_NONE) {
        term.Press(k.key, k.mod);
    } else {
        term.Type(k.ch, k.mod);
    }
}

// The menu row whose value shows in its selected form (0x21 at column 21).
int SelectedRow(const PtyHarness& term) {
    for (int row = 1; row <= 6; ++row) {
        if (term.Attr(21, row) == 0x21) return row;
    }
    return 0;
}

struct MoveCase {
    const char* name;
    std::vector<Key> keys;
    int selected;
};

class MenuKeys : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuKeys, SelectionFollows) {
    BoardFixture board;
    PtyHarness term(board.Options());
    for (const Key& k : GetParam().keys) Send(term, k);
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRow(term), GetParam().selected) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(MoveCase{"Start", {}, 1}, MoveCase{"Down", {K(VTERM_KEY_DOWN)}, 2},
                      MoveCase{"Tab", {K(VTERM_KEY_TAB)}, 2}, MoveCase{"Up", {K(VTERM_KEY_UP)}, 6},
                      MoveCase{"ShiftTab", {K(VTERM_KEY_TAB, VTERM_MOD_SHIFT)}, 6},
                      MoveCase{"DownDownUp", {K(VTERM_KEY_DOWN), K(VTERM_KEY_DOWN), K(VTERM_KEY_UP)}, 2},
                      MoveCase{"EditingKeysStay",
                               {K(VTERM_KEY_HOME), K(VTERM_KEY_END), K(VTERM_KEY_LEFT, VTERM_MOD_CTRL),
                                K(VTERM_KEY_RIGHT, VTERM_MOD_CTRL), K(VTERM_KEY_DEL), K(VTERM_KEY_INS),
                                K(VTERM_KEY_PAGEUP), K(VTERM_KEY_BACKSPACE)},
                               1},
                      MoveCase{"AltKeysAreNotEsc", {C(U'x', VTERM_MOD_ALT), C(U'1', VTERM_MOD_ALT), K(VTERM_KEY_DOWN)}, 2},
                      MoveCase{"FunctionKeysWithoutUse",
                               {K(PtyHarness::FunctionKey(4)), K(PtyHarness::FunctionKey(11)), K(PtyHarness::FunctionKey(2), VTERM_MOD_SHIFT)},
                               1}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST(Keys, UnknownSequenceIsIgnored) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const Snapshot before = TakeSnapshot(term, 80, 25);
    term.SendRaw("\x1b[99~", term.Pid());
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == before) << term.Dump();
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    EXPECT_EQ(SelectedRow(term), 2) << term.Dump();
}

// What another program writes over the screen (a broadcast message) goes
// with Ctrl-L, which the program takes as no key of its own.
TEST(Keys, CtrlLRedrawsTheWholeScreen) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    const Snapshot before = TakeSnapshot(term, 80, 25);
    {
        const std::string terminal = "/proc/" + std::to_string(term.Pid()) + "/fd/0";
        const int fd = open(terminal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << terminal;
        const std::string broadcast = "\x1b[12;5H\x1b[0mBROADCAST MESSAGE FROM THE SYSTEM\r\n";
        EXPECT_EQ(write(fd, broadcast.data(), broadcast.size()), static_cast<ssize_t>(broadcast.size()));
        close(fd);
    }
    term.WaitUntil([&] { return ScreenContains(term, "BROADCAST"); }, "the broadcast on the screen");
    term.SendRaw("\x0c", term.Pid());
    term.WaitForKeyWait();
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == before) << term.Dump();
    EXPECT_EQ(SelectedRow(term), 2) << term.Dump();
}

// The information pages fill the work area, rows 8 to 22.
std::vector<std::string> WorkArea(const PtyHarness& term) {
    std::vector<std::string> rows;
    for (int row = 8; row <= 22; ++row) rows.push_back(term.RowText(row));
    return rows;
}

TEST(Keys, F3AndF1SwitchTheInformationPages) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const auto page1 = WorkArea(term);
    term.Press(PtyHarness::FunctionKey(3));
    term.WaitForKeyWait();
    EXPECT_NE(WorkArea(term), page1) << term.Dump();
    term.Press(PtyHarness::FunctionKey(1));
    term.WaitForKeyWait();
    EXPECT_EQ(WorkArea(term), page1) << term.Dump();
}

// Where a terminal lacks a key (a VT100 has no Ins, Del, Shift-Tab or
// Ctrl-Left), the pages name what stands in for it.
TEST(Keys, InformationPagesNameTheStandIns) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    EXPECT_TRUE(ScreenContains(term, "Up or Shift-Tab")) << term.Dump();
    term.Press(PtyHarness::FunctionKey(3));
    term.WaitForKeyWait();
    for (const char* standIn : {"^A means Ctrl-A", "^Left ^Right or ^A ^F", "Ins or ^V", "Del or ^G"})
        EXPECT_TRUE(ScreenContains(term, standIn)) << standIn << "\n" << term.Dump();
    EXPECT_FALSE(ScreenContains(term, "Keypad:")) << "xterm has its own keys\n" << term.Dump();
}

// On a VT100 F5-F10, Home, End, PgUp and PgDn are keys of its keypad, which
// the second page names.
TEST(Keys, TheSecondPageNamesTheTerminalsKeypadStandIns) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = "vt100";
    PtyHarness term(options);
    term.Press(PtyHarness::FunctionKey(3));
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(0, 18, 45), "Keypad: 4=F5 5=F6 6=F7 ,=F8 7=F9 8=F10 1=Home") << term.Dump();
    EXPECT_EQ(term.Text(0, 19, 27), "        3=PgUp 0=End .=PgDn") << term.Dump();
}

}  // namespace
}  // namespace af::e2e
