// Keys that come while the program waits are all typed, however the
// terminal bundles them: a burst into a number field and into a text field,
// a paste between brackets (never taken for Esc or a function key), the
// brackets switched on for the program alone; keys typed while it was busy
// are still discarded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kOriginCol = 9, kOriginRow = 3, kOriginWidth = 60;
constexpr char kDel[] = "\x1b[3~";
constexpr char kSysop[] = " - Sysop BBS, Springfield";

std::string Repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The Global Record form on its first field, the origin line; gives the
// origin line's length.
int OpenForm(PtyHarness& term) {
    term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_DOWN);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
    return LastNonBlank(term, kOriginRow, kOriginCol + kOriginWidth) - kOriginCol + 1;
}

// The form open with its origin line cut to the first character (stored
// texts lose their leading blanks), the cursor behind it; gives that character.
std::string OpenFormWithOneCharacter(PtyHarness& term) {
    const int length = OpenForm(term);
    EXPECT_GT(length, 1) << term.Dump();
    term.Press(VTERM_KEY_RIGHT);
    term.SendRaw(Repeated(kDel, length - 1), term.Pid());
    term.WaitForKeyWait();
    return term.Text(kOriginCol, kOriginRow, 1);
}

std::string OriginShown(const PtyHarness& term) {
    const int last = LastNonBlank(term, kOriginRow, kOriginCol + kOriginWidth);
    return last < kOriginCol ? std::string() : term.Text(kOriginCol, kOriginRow, last - kOriginCol + 1);
}

// The settings file after the form is left with Esc.
Bytes LeaveForm(PtyHarness& term, const BoardFixture& board) {
    term.Press(VTERM_KEY_ESCAPE);
    term.WaitForKeyWait();
    return board.ReadWorkFile("AREAFORG.SET");
}

std::string OriginStored(const Bytes& settings) {
    if (settings.size() != 224) return "(no settings record)";
    return std::string(settings.begin() + 83, settings.begin() + 83 + settings[82]);
}

TEST(KeyBundles, BurstIntoTheNumberField) {
    BoardFixture board;
    PtyHarness term(board.Options());
    OpenForm(term);
    term.Press(VTERM_KEY_TAB);  // read security, holding 0
    term.SendRaw("12345", term.Pid());
    term.WaitForKeyWait();
    EXPECT_EQ(term.Text(16, 5, 5), "12345") << term.Dump();
    EXPECT_EQ(term.CursorCol(), 21) << term.Dump();
    const Bytes settings = LeaveForm(term, board);
    ASSERT_EQ(settings.size(), 224u);
    EXPECT_EQ(settings[52] | settings[53] << 8, 12345);
}

// One burst deletes the origin line (a key sequence per Del) and types the
// new one.
TEST(KeyBundles, BurstOfSequencesAndTextIntoTheTextField) {
    BoardFixture board;
    PtyHarness term(board.Options());
    const int length = OpenForm(term);
    ASSERT_GT(length, 1) << term.Dump();
    const std::string first = term.Text(kOriginCol, kOriginRow, 1);
    term.Press(VTERM_KEY_RIGHT);
    term.SendRaw(Repeated(kDel, length - 1) + kSysop, term.Pid());
    term.WaitForKeyWait();
    EXPECT_EQ(OriginShown(term), first + kSysop) << term.Dump();
    EXPECT_EQ(OriginStored(LeaveForm(term, board)), first + kSysop);
}

TEST(KeyBundles, PasteIsTypedWhole) {
    BoardFixture board;
    PtyHarness term(board.Options());
    const std::string first = OpenFormWithOneCharacter(term);
    term.Paste(U" - Sysop BBS, Springfield");
    term.WaitForKeyWait();
    EXPECT_EQ(OriginShown(term), first + kSysop) << term.Dump();
    EXPECT_EQ(OriginStored(LeaveForm(term, board)), first + kSysop);
}

// Inside the brackets an Esc, alone or starting a key's sequence, is no key:
// F10 would start the field again, Esc would leave the form.
TEST(KeyBundles, PasteIsNeverEscOrAFunctionKey) {
    BoardFixture board;
    PtyHarness term(board.Options());
    const int length = OpenForm(term);
    term.SendRaw(Repeated(kDel, length), term.Pid());
    term.SendRaw("\x1b[200~ab\x1b[21~c\x1b\x1b[Dd\x1b" "e\x1b[201~", term.Pid());
    term.WaitForKeyWait();
    EXPECT_EQ(OriginShown(term), "abcde") << term.Dump();
    EXPECT_EQ(term.CursorCol(), kOriginCol + 5) << term.Dump();
    EXPECT_EQ(term.CursorRow(), kOriginRow) << term.Dump();
    // After the paste, keys are keys again.
    term.Press(VTERM_KEY_HOME);
    term.WaitForKeyWait();
    EXPECT_EQ(term.CursorCol(), kOriginCol) << term.Dump();
}

// A paste whose closing bracket is lost ends once the terminal falls
// silent: the keys after it act again.
TEST(KeyBundles, PasteWithoutItsEndEndsWhenTheTerminalFallsSilent) {
    BoardFixture board;
    PtyHarness term(board.Options());
    OpenForm(term);
    term.SendRaw("\x1b[200~ab", term.Pid());
    term.WaitForKeyWait();
    EXPECT_EQ(term.CursorCol(), kOriginCol + 2) << term.Dump();
    term.Press(VTERM_KEY_HOME);
    term.WaitForKeyWait();
    EXPECT_EQ(term.CursorCol(), kOriginCol) << term.Dump();
}

TEST(KeyBundles, PastesAreBracketedForTheProgramAlone) {
    const char* shell = "/bin/dash";
    if (access(shell, X_OK) != 0) GTEST_SKIP() << shell << " is not installed";
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["COMSPEC"] = shell;
    PtyHarness term(options);
    term.WaitForKeyWait();
    EXPECT_TRUE(term.PastesBracketed());

    term.Press(VTERM_KEY_UP);  // the shell
    term.Press(VTERM_KEY_ENTER);
    const pid_t child = term.WaitForChild();
    term.WaitForKeyWaitOf(child);
    EXPECT_FALSE(term.PastesBracketed()) << "in the shell";
    term.SendRaw("EXIT\r", child);
    term.WaitForKeyWait();
    EXPECT_TRUE(term.PastesBracketed()) << "back from the shell";

    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_FALSE(term.PastesBracketed()) << "after the end";
}

// The brackets are switched on where terminfo names the switch, or where the
// terminal's entry uses private modes and so ignores one it lacks; never on
// a terminal that would show the switch as text (a VT52).
TEST(KeyBundles, PastesAreBracketedOnlyWhereTheTerminalSpeaksIt) {
    const struct {
        const char* term;
        bool bracketed;
    } cases[] = {
        {"xterm", true}, {"tmux-256color", true}, {"screen-256color", true}, {"linux", true},
        {"vt100", true}, {"rxvt", true},          {"vt52", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        BoardFixture board;
        RunOptions options = board.Options();
        options.env["TERM"] = c.term;
        PtyHarness term(options);
        term.WaitForKeyWait();
        EXPECT_EQ(term.PastesBracketed(), c.bracketed);
        term.SendRaw("\x1b", term.Pid());
        EXPECT_EQ(term.WaitForExit(), 0);
        EXPECT_FALSE(term.PastesBracketed()) << "after the end";
    }
}

// The shell reads its line and leaves the Down behind it unread: the program
// finds it waiting when it next waits for a key, typed ahead.
TEST(KeyBundles, KeysTypedWhileBusyAreDiscarded) {
    const char* shell = "/bin/dash";
    if (access(shell, X_OK) != 0) GTEST_SKIP() << shell << " is not installed";
    BoardFixture board;
    RunOptions options = board.Options();
    options.env["COMSPEC"] = shell;
    PtyHarness term(options);
    term.Press(VTERM_KEY_UP);
    term.Press(VTERM_KEY_ENTER);
    const pid_t child = term.WaitForChild();
    term.WaitForKeyWaitOf(child);
    term.SendRaw("EXIT\r\x1b[B", child);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Attr(21, 6), 0x21) << "the shell item is still selected\n" << term.Dump();
    term.Press(VTERM_KEY_DOWN);
    term.WaitForKeyWait();
    EXPECT_EQ(term.Attr(21, 1), 0x21) << "a key after the wait began counts\n" << term.Dump();
}

}  // namespace
}  // namespace af::e2e
