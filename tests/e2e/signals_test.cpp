// Termination and hangup end the program in order: exit code 0 and the
// terminal handed back; Ctrl-C and the other control keys are just keys.
#include <gtest/gtest.h>

#include <csignal>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, HandsTheTerminalBackAndExitsWithZero) {
    BoardFixture board;
    PtyHarness term(board.Options());
    term.WaitForKeyWait();
    const std::string title = Trimmed(term, 0);
    term.Signal(GetParam());
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(term.OnAlternateScreen()) << term.Dump();
    EXPECT_TRUE(term.CursorVisible()) << term.Dump();
    EXPECT_TRUE(term.PenIsDefault()) << term.Dump();
    EXPECT_EQ(Trimmed(term, 0), title) << "the screen stays as it was\n" << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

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
