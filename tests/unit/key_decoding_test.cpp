// Terminal keys to BIOS keys: extended keys with the PC's scan codes,
// characters as their codes, Alt keys, and what has no PC equal.
#include <gtest/gtest.h>

#include "platform/terminal/key_decoding.h"
// After gtest: curses' macros must not reach its headers.
#define NCURSES_NOMACROS
#include <curses.h>

namespace af::platform::terminal {
namespace {

constexpr int kCtrlLeftCode = 550, kCtrlRightCode = 565;

ExtraKeyCodes Modified() {
    ExtraKeyCodes m;
    m.Add(kCtrlLeftCode, {0, 115});
    m.Add(kCtrlRightCode, {0, 116});
    return m;
}

void ExpectKey(std::optional<BiosKey> got, std::uint8_t ch, std::uint8_t scanCode, const char* what) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_EQ(got->ch, ch) << what;
    EXPECT_EQ(got->scan, scanCode) << what;
}

TEST(KeyDecoding, ExtendedKeysGiveThePcScanCodes) {
    const struct {
        int key;
        std::uint8_t scan;
    } cases[] = {
        {KEY_F(1), 59},        {KEY_F(3), 61},       {KEY_F(10), 68},        {KEY_F(11), 133},
        {KEY_F(12), 134},      {KEY_F(13), 84},      {KEY_F(25), 94},        {KEY_F(49), 104},
        {KEY_BTAB, 15},        {KEY_HOME, 71},       {KEY_UP, 72},           {KEY_PPAGE, 73},
        {KEY_LEFT, 75},        {KEY_RIGHT, 77},      {KEY_END, 79},          {KEY_DOWN, 80},
        {KEY_NPAGE, 81},       {KEY_IC, 82},         {KEY_DC, 83},           {kCtrlLeftCode, 115},
        {kCtrlRightCode, 116}, {KEY_A1, 71},         {KEY_C3, 81},
        // Shifted grey keys are the keys themselves; VT220's Find and Select
        // stand where the PC has Home and End.
        {KEY_SR, 72},          {KEY_SF, 80},         {KEY_SIC, 82},          {KEY_SDC, 83},
        {KEY_FIND, 71},        {KEY_SELECT, 79},
    };
    for (const auto& c : cases) ExpectKey(DecodeKeyCode(c.key, Modified()), 0, c.scan, keyname(c.key));
}

TEST(KeyDecoding, KeysThatAreCharactersOnThePc) {
    ExpectKey(DecodeKeyCode(KEY_ENTER, Modified()), 13, 0, "keypad Enter");
    ExpectKey(DecodeKeyCode(KEY_BACKSPACE, Modified()), 8, 0, "Backspace");
}

TEST(KeyDecoding, KeysWithoutAPcEqualGiveNothing) {
    for (int key : {KEY_MOUSE, KEY_F(63), KEY_PRINT}) EXPECT_FALSE(DecodeKeyCode(key, Modified())) << keyname(key);
    // A terminal without the modified keys: their codes stay unknown.
    EXPECT_FALSE(DecodeKeyCode(kCtrlLeftCode, ExtraKeyCodes{}));
}

TEST(KeyDecoding, Characters) {
    const struct {
        char32_t c;
        std::uint8_t ch, scan;
    } cases[] = {
        {127, 8, 0},  {8, 8, 0},   {13, 13, 0},  {10, 10, 0},     {27, 27, 0},       {9, 9, 0},
        {3, 3, 0},    {0, 0, 3},   {'a', 'a', 0}, {U'\u00FC', 0x81, 0}, {U'\u2500', 0xC4, 0},
        // Stand-ins for keys some terminals lack: Ctrl-Left, Ctrl-Right, Del, Ins.
        {1, 0, 115},  {6, 0, 116}, {7, 0, 83},   {22, 0, 82},
    };
    for (const auto& c : cases) ExpectKey(DecodeCharacter(c.c), c.ch, c.scan, "character");
    EXPECT_FALSE(DecodeCharacter(U'\u20AC'));
    EXPECT_FALSE(DecodeCharacter(U'\u263A'));
}

TEST(KeyDecoding, AltWithLettersAndDigits) {
    const struct {
        char32_t c;
        std::uint8_t scan;
    } cases[] = {{'q', 16}, {'p', 25}, {'a', 30}, {'l', 38}, {'z', 44}, {'x', 45}, {'X', 45}, {'m', 50},
                 {'1', 120}, {'9', 128}, {'0', 129}};
    for (const auto& c : cases) ExpectKey(DecodeAlt(c.c), 0, c.scan, "Alt key");
    for (char32_t c : {U'[', U' ', U'\u00FC'}) EXPECT_FALSE(DecodeAlt(c));
}

// Whatever comes at once behind an Esc is Alt with it, never Esc with a key
// after it; only a second Esc and the introducers of sequences differ.
TEST(KeyDecoding, WhatFollowsAnEsc) {
    const struct {
        char32_t next;
        AfterEscape is;
    } cases[] = {
        {27, AfterEscape::kEscThenKey}, {'[', AfterEscape::kIntroducer}, {'O', AfterEscape::kIntroducer},
        {'x', AfterEscape::kAlt},       {127, AfterEscape::kAlt},        {8, AfterEscape::kAlt},
        {13, AfterEscape::kAlt},        {9, AfterEscape::kAlt},          {' ', AfterEscape::kAlt},
        {'.', AfterEscape::kAlt},       {'/', AfterEscape::kAlt},        {U'\u00FC', AfterEscape::kAlt},
        {'o', AfterEscape::kAlt},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyAfterEscape(c.next), c.is) << static_cast<int>(c.next);
}

// An unknown sequence is passed over to its end and no further; a key typed
// after Alt-[ or Alt-O is no part of one.
TEST(KeyDecoding, UnknownSequencesEndWhereTheyEnd) {
    const struct {
        std::u32string_view sequence;  // introducer and what follows
        std::size_t length;            // how many of its characters after the introducer belong to it
    } cases[] = {
        {U"[99~x", 3},   {U"[1;3Ax", 4}, {U"[[Fx", 2},  {U"[Ex", 1},    {U"[?1;2cx", 5}, {U"[2 qx", 3},
        {U"O2Px", 2},    {U"OEx", 1},
        // Alt-[ and Alt-O, then a key of its own.
        {U"[x", 0},      {U"Ox", 0},     {U"[\r", 0},   {U"O\x7f", 0}, {U"[ ", 0},      {U"O\t", 0},
        {U"[[\r", 1},   {U"[1\r", 1},
    };
    for (const auto& c : cases) {
        std::u32string sofar(1, c.sequence.front());
        std::size_t taken = 0;
        for (std::size_t i = 1; i < c.sequence.size(); ++i) {
            const SequencePart part = PartOfSequence(sofar, c.sequence[i]);
            if (part == SequencePart::kNot) break;
            ++taken;
            if (part == SequencePart::kLast) break;
            sofar += c.sequence[i];
        }
        EXPECT_EQ(taken, c.length) << std::string(c.sequence.begin(), c.sequence.end());
    }
    // However long, a sequence ends.
    EXPECT_EQ(PartOfSequence(U"[" + std::u32string(40, U'1'), '1'), SequencePart::kLast);
}

TEST(KeyDecoding, EscapeDelay) {
    const struct {
        const char* escDelay;
        int ms;
    } cases[] = {
        {nullptr, kDefaultEscapeDelayMs}, {"", kDefaultEscapeDelayMs},      {"300", 300},
        {"0", 0},                         {"10000", 10000},                 {"10001", kDefaultEscapeDelayMs},
        {"-5", kDefaultEscapeDelayMs},    {"25ms", kDefaultEscapeDelayMs},  {" 300", kDefaultEscapeDelayMs},
        {"99999999999999999999", kDefaultEscapeDelayMs},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeDelayMs(c.escDelay), c.ms) << (c.escDelay ? c.escDelay : "unset");
    // Long enough for an arrow key whose bytes a slow link splits.
    EXPECT_GE(kDefaultEscapeDelayMs, 100);
}

}  // namespace
}  // namespace af::platform::terminal
