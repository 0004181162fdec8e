// The numeric keypad in the application mode that the program switches on
// types its characters into a number field, as the PC's keypad does with
// NumLock on, wherever terminfo gives its sequences no other meaning.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

// The read security field of the Global Record form, holding 0.
constexpr int kReadSecurityCol = 16, kReadSecurityRow = 5;

struct Case {
    const char* term;
    std::string keys;
    std::string typed;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.term; }

class Keypad : public ::testing::TestWithParam<Case> {};

TEST_P(Keypad, TypesDigitsIntoANumberField) {
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = GetParam().term;
    PtyHarness term(options);
    term.SendRaw("\t\t\r", term.Pid());  // the form, menu item 3
    term.SendRaw("\t", term.Pid());
    term.WaitForKeyWait();
    ASSERT_EQ(term.CursorRow(), kReadSecurityRow) << term.Dump();
    term.SendRaw(GetParam().keys, term.Pid());
    term.WaitForKeyWait();
    const auto length = static_cast<int>(GetParam().typed.size());
    EXPECT_EQ(term.Text(kReadSecurityCol, kReadSecurityRow, length), GetParam().typed) << term.Dump();
    EXPECT_EQ(term.CursorCol(), kReadSecurityCol + length) << term.Dump();
}

// Every digit of the keypad, where terminfo names none of them; under xterm
// its entry names the keypad's 0 as itself and the others as the keys
// beneath the digits, which stand.
const std::string kAllDigits = "\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOp";
INSTANTIATE_TEST_SUITE_P(Terms, Keypad,
                         ::testing::Values(Case{"linux", kAllDigits.substr(0, 15), "12345"},
                                           Case{"vt220", kAllDigits.substr(15), "67890"},
                                           Case{"screen-256color", kAllDigits.substr(6, 15), "34567"},
                                           Case{"tmux-256color", kAllDigits.substr(21), "890"},
                                           Case{"xterm", "1\x1bOp\x1bOp", "100"}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.term;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace af::e2e
