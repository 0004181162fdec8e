// Every key the program uses, as common terminals send it, under each TERM
// a sysop's terminal may say: terminfo's own sequences, those that other
// terminals send (PuTTY and tmux under TERM=xterm, rxvt, the Linux console,
// xterm's modifiers through screen) and the control keys that stand in for
// keys a terminal lacks. Editing keys are read off the cursor and the origin
// line of the Global Record form, function keys off the main menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"

namespace af::e2e {
namespace {

enum class Effect {
    kHome, kEnd, kLeft, kRight, kWordLeft, kWordRight, kPrevField, kNextField, kNothing,  // the cursor
    kDel, kBackspace, kIns,                                                                // the text
    kF1, kF3, kF10,                                                                        // the menu
};

const char* Name(Effect e) {
    constexpr const char* kNames[] = {"Home", "End", "Left", "Right", "Ctrl-Left", "Ctrl-Right", "previous field",
                                      "next field", "nothing", "Del", "Backspace", "Ins", "F1", "F3", "F10"};
    return kNames[static_cast<int>(e)];
}

struct KeyCase {
    std::string bytes;
    Effect effect;
};

using E = Effect;

// In the form; the keys that change the text come last, so that the others
// meet the origin line as it started.
const std::vector<KeyCase> kMovingKeys = {
    {"\x1b[1~", E::kHome},       {"\x1b[7~", E::kHome},      {"\x1b[H", E::kHome},       {"\x1bOH", E::kHome},
    {"\x1b[1;2H", E::kHome},     {"\x1b[4~", E::kEnd},       {"\x1b[8~", E::kEnd},       {"\x1b[F", E::kEnd},
    {"\x1bOF", E::kEnd},         {"\x1b[1;2F", E::kEnd},     {"\x1b[D", E::kLeft},       {"\x1bOD", E::kLeft},
    {"\x1b[1;2D", E::kLeft},     {"\x1b[d", E::kLeft},       {"\x1b[C", E::kRight},      {"\x1bOC", E::kRight},
    {"\x1b[1;2C", E::kRight},    {"\x1b[c", E::kRight},      {"\x1b[1;5D", E::kWordLeft}, {"\x1b[1;6D", E::kWordLeft},
    {"\x1b[5D", E::kWordLeft},   {"\x1bO5D", E::kWordLeft},  {"\x1bOd", E::kWordLeft},   {"\x1b" "b", E::kWordLeft},
    {"\x01", E::kWordLeft},      {"\x1b[1;5C", E::kWordRight}, {"\x1b[1;6C", E::kWordRight}, {"\x1b[5C", E::kWordRight},
    {"\x1bO5C", E::kWordRight},  {"\x1bOc", E::kWordRight},  {"\x1b" "f", E::kWordRight}, {"\x06", E::kWordRight},
    {"\x1b[A", E::kPrevField},   {"\x1bOA", E::kPrevField},  {"\x1b[1;2A", E::kPrevField}, {"\x1b[a", E::kPrevField},
    {"\x1b[Z", E::kPrevField},   {"\x1b[B", E::kNextField},  {"\x1bOB", E::kNextField},  {"\x1b[1;2B", E::kNextField},
    {"\x1b[b", E::kNextField},   {"\t", E::kNextField},      {"\r", E::kNextField},      {"\x1bOM", E::kNextField},
    {"\x1b[99~", E::kNothing},   {"\x1b[1;3D", E::kNothing},  // Alt-Left: no key on the PC
};
const std::vector<KeyCase> kEditingKeys = {
    {"\x1b[3~", E::kDel}, {"\x1b[3;2~", E::kDel}, {"\x07", E::kDel},      {"\x7f", E::kBackspace},
    {"\x08", E::kBackspace}, {"\x1b[2~", E::kIns}, {"\x1b[2;2~", E::kIns}, {"\x16", E::kIns},
};
// On the menu: F3 shows the second information page, F1 the first again.
const std::vector<KeyCase> kFunctionKeys = {
    {"\x1bOR", E::kF3}, {"\x1bOP", E::kF1}, {"\x1b[13~", E::kF3}, {"\x1b[11~", E::kF1},
    {"\x1b[[C", E::kF3}, {"\x1b[[A", E::kF1}, {"\x1b[21~", E::kF10},
};

// A TERM and what its terminfo entry says otherwise, or besides.
struct Terminal {
    const char* term;
    std::vector<KeyCase> own;
};

const Terminal kTerminals[] = {
    {"xterm", {}},
    {"xterm-256color", {}},
    {"screen-256color", {}},
    {"tmux-256color", {}},
    {"linux", {}},
    // The keypad's lower corners are Home and End.
    {"vt100", {{"\x1bOq", E::kHome}, {"\x1bOp", E::kEnd}}},
    {"vt220", {}},
    // Ctrl and Shift with the cursor keys in application mode; the PC has no
    // code for Ctrl-Up and Ctrl-Down.
    {"rxvt",
     {{"\x1bOA", E::kNothing}, {"\x1bOB", E::kNothing}, {"\x1bOC", E::kWordRight}, {"\x1bOD", E::kWordLeft}}},
};

void PrintTo(const Terminal& t, std::ostream* out) { *out << t.term; }

std::string Visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\x1b') {
            out += "\\E";
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            out += "^" + std::string(1, static_cast<char>(c ^ 64));
        } else {
            out += c;
        }
    }
    return out;
}

// The form's first field, the origin line, and where the cursor is put in
// it before each key: inside a word that follows another.
constexpr int kOriginCol = 9, kOriginRow = 3, kOriginWidth = 60;
constexpr int kStart = 12;
// Where the cursor stands on the fields before and after the origin line.
constexpr int kNetReplyCol = 63, kNetReplyRow = 9, kReadSecurityCol = 16, kReadSecurityRow = 5;

std::string OriginShown(const PtyHarness& term) {
    const int last = LastNonBlank(term, kOriginRow, kOriginCol + kOriginWidth);
    return last < kOriginCol ? std::string() : term.Text(kOriginCol, kOriginRow, last - kOriginCol + 1);
}

// The information pages fill the work area, rows 8 to 22.
std::vector<std::string> WorkArea(const PtyHarness& term) {
    std::vector<std::string> rows;
    for (int row = 8; row <= 22; ++row) rows.push_back(term.RowText(row));
    return rows;
}

void ExpectCursor(const PtyHarness& term, int col, int row) {
    EXPECT_EQ(term.CursorCol(), col) << term.Dump();
    EXPECT_EQ(term.CursorRow(), row) << term.Dump();
}

// With the form open on the origin line: the cursor put at kStart by typing
// the characters there over themselves, and the key, in one burst (an x
// typed after Ins); then Esc and Enter leave the form and open it again.
void CheckFormKey(PtyHarness& term, const KeyCase& key) {
    SCOPED_TRACE(Visible(key.bytes) + " as " + Name(key.effect));
    const std::string before = OriginShown(term);
    ASSERT_GT(before.size(), static_cast<std::size_t>(kStart + 1)) << term.Dump();
    term.SendRaw(before.substr(0, kStart) + key.bytes + (key.effect == E::kIns ? "x" : ""), term.Pid());
    term.WaitForKeyWait();

    const int at = kOriginCol + kStart;
    const int length = static_cast<int>(before.size());
    std::string text = before;
    switch (key.effect) {
        case E::kHome: ExpectCursor(term, kOriginCol, kOriginRow); break;
        case E::kEnd: ExpectCursor(term, kOriginCol + length, kOriginRow); break;
        case E::kLeft: ExpectCursor(term, at - 1, kOriginRow); break;
        case E::kRight: ExpectCursor(term, at + 1, kOriginRow); break;
        case E::kWordLeft: {
            int i = kStart - 1;  // the start of the word the cursor is in
            while (i > 0 && before[static_cast<std::size_t>(i - 1)] != ' ') --i;
            ExpectCursor(term, kOriginCol + i, kOriginRow);
            break;
        }
        case E::kWordRight: {
            int i = kStart + 1;  // the start of the next word
            while (i < length && before[static_cast<std::size_t>(i - 1)] != ' ') ++i;
            ExpectCursor(term, kOriginCol + i, kOriginRow);
            break;
        }
        case E::kPrevField: ExpectCursor(term, kNetReplyCol, kNetReplyRow); break;
        case E::kNextField: ExpectCursor(term, kReadSecurityCol, kReadSecurityRow); break;
        case E::kNothing: ExpectCursor(term, at, kOriginRow); break;
        case E::kDel:
            text.erase(kStart, 1);
            ExpectCursor(term, at, kOriginRow);
            break;
        case E::kBackspace:
            text.erase(kStart - 1, 1);
            ExpectCursor(term, at - 1, kOriginRow);
            break;
        case E::kIns:  // the x went in before the character instead of over it
            text.insert(kStart, "x");
            ExpectCursor(term, at + 1, kOriginRow);
            break;
        default: ADD_FAILURE() << "not a key of the form"; break;
    }
    EXPECT_EQ(OriginShown(term), text) << term.Dump();

    // Esc and Enter each alone: at once they would be Alt-Enter.
    term.Press(VTERM_KEY_ESCAPE);
    term.Press(VTERM_KEY_ENTER);
    term.WaitForKeyWait();
}

void CheckMenuKey(PtyHarness& term, const KeyCase& key, const std::vector<std::string>& firstPage) {
    SCOPED_TRACE(Visible(key.bytes) + " as " + Name(key.effect));
    term.SendRaw(key.bytes, term.Pid());
    term.WaitForKeyWait();
    switch (key.effect) {
        case E::kF3: EXPECT_NE(WorkArea(term), firstPage) << term.Dump(); break;
        case E::kF1: EXPECT_EQ(WorkArea(term), firstPage) << term.Dump(); break;
        case E::kF10:
            EXPECT_TRUE(ScreenContains(term, "Press any key")) << "the completion box\n" << term.Dump();
            term.Press(VTERM_KEY_ENTER);
            break;
        default: ADD_FAILURE() << "not a key of the menu"; break;
    }
}

class TerminalKeys : public ::testing::TestWithParam<Terminal> {};

TEST_P(TerminalKeys, ReachTheProgram) {
    const Terminal& terminal = GetParam();
    std::vector<KeyCase> formKeys = kMovingKeys;
    for (const KeyCase& own : terminal.own) {
        bool replaced = false;
        for (KeyCase& key : formKeys) {
            if (key.bytes == own.bytes) {
                key.effect = own.effect;
                replaced = true;
            }
        }
        if (!replaced) formKeys.push_back(own);
    }
    formKeys.insert(formKeys.end(), kEditingKeys.begin(), kEditingKeys.end());

    BoardFixture board;
    RunOptions options = board.Options();
    options.env["TERM"] = terminal.term;
    PtyHarness term(options);
    term.WaitForKeyWait();
    const std::vector<std::string> firstPage = WorkArea(term);
    term.SendRaw("\t\t\r", term.Pid());  // the form, menu item 3
    term.WaitForKeyWait();
    ASSERT_EQ(term.CursorRow(), kOriginRow) << term.Dump();
    for (const KeyCase& key : formKeys) CheckFormKey(term, key);

    term.Press(VTERM_KEY_ESCAPE);
    for (const KeyCase& key : kFunctionKeys) CheckMenuKey(term, key, firstPage);
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalKeys, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<Terminal>& param) {
                             std::string name = param.param.term;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace af::e2e
