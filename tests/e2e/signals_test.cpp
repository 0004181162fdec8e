// Termination and hangup end the program in order: exit code 0 and the
// terminal handed back, after termination with the closing screen on it;
// Ctrl-C and the other control keys are just keys.
#include <gtest/gtest.h>

#include <csignal>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

struct Ending {
    const char* name;
    int signal;
    bool closingScreen;  // else the screen stays as it was: the terminal is gone
};

class EndingSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingSignal, HandsTheTerminalBackAndExitsWithZero) {
    const Ending& e = GetParam();
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const Snapshot menu = TakeSnapshot(term, 80, 25);
    term.Signal(e.signal);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(term.OnAlternateScreen()) << term.Dump();
    EXPECT_TRUE(term.CursorVisible()) << term.Dump();
    EXPECT_TRUE(term.PenIsDefault()) << term.Dump();
    if (e.closingScreen) {
        EXPECT_EQ(term.Attr(0, 0), 0x0E) << term.Dump();
        EXPECT_EQ(term.Attr(0, 2), 0x03) << term.Dump();
        EXPECT_EQ(term.Attr(0, 4), 0x0C) << term.Dump();
        EXPECT_EQ(term.Char(0, 7), U' ') << "the frame is gone\n" << term.Dump();
        EXPECT_EQ(term.CursorRow(), 5) << term.Dump();
        EXPECT_EQ(term.CursorCol(), 0) << term.Dump();
        EXPECT_EQ(LastNonBlank(term, 5, 67), -1) << "nothing to report\n" << term.Dump();
    } else {
        EXPECT_TRUE(TakeSnapshot(term, 80, 25) == menu) << "the screen stays as it was\n" << term.Dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(Ending{"Term", SIGTERM, true}, Ending{"Interrupt", SIGINT, true},
                                           Ending{"Hangup", SIGHUP, false}),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

TEST(Hangup, ClosedTerminalEndsTheProgramWithZero) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    term.HangUp();
    EXPECT_EQ(term.WaitForExit(), 0);
}

class ControlKey : public ::testing::TestWithParam<char32_t> {};

TEST_P(ControlKey, DoesNotEndOrStopTheProgram) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const Snapshot before = TakeSnapshot(term, 80, 25);
    term.Type(GetParam(), VTERM_MOD_CTRL);
    term.WaitForKeyWait();  // fails if the program ended or stopped
    EXPECT_TRUE(TakeSnapshot(term, 80, 25) == before) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, ControlKey, ::testing::Values(U'c', U'z', U'\\', U's'));

}  // namespace
}  // namespace af::e2e
