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

}  // namespace
}  // namespace af::platform::terminal
