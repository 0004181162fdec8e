// Terminal keys as the PC BIOS gives them: a typed character as its code
// with scan byte 0, an extended key as character 0 and its PC scan code.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace af::platform::terminal {

// The codes curses gives for the brackets of a pasted text, which this
// program defines itself.
inline constexpr int kPasteStartCode = 0x7000;
inline constexpr int kPasteEndCode = 0x7001;

// What curses' key codes beyond its fixed KEY_ set stand for on this
// terminal: the keys that terminfo names only as extensions (kLFT5 ...),
// each code known only once the terminal's entry is read, and the common
// terminals' sequences that this program defines (key_sequences.h).
class ExtraKeyCodes {
public:
    void Add(int code, BiosKey key) { codes_.emplace_back(code, key); }
    std::optional<BiosKey> Find(int code) const;

private:
    std::vector<std::pair<int, BiosKey>> codes_;
};

// Teaches the current curses screen the keys beyond its fixed set, the
// common terminals' sequences that its terminfo entry does not bind, and the
// paste brackets; gives what their codes stand for.
ExtraKeyCodes DefineExtraKeys();

// A character that curses read. Delete and Backspace both give 8, NUL the
// BIOS's Ctrl-@ (scan 3), a character beyond ASCII its code page 437 byte;
// a character without one gives nothing. Ctrl-A, Ctrl-F, Ctrl-G and Ctrl-V
// stand in for Ctrl-Left, Ctrl-Right, Del and Ins, which some terminals lack.
std::optional<BiosKey> DecodeCharacter(char32_t c);

// The PC keys that the terminal lacks (terminfo names no key of their own
// for them) and the keypad keys that send them on it, by what terminfo says.
std::vector<KeypadStandIn> FindKeypadStandIns(const ExtraKeyCodes& extra);

// A curses key code (KEY_...). Keys the PC keyboard has no equal of give nothing.
std::optional<BiosKey> DecodeKeyCode(int keyCode, const ExtraKeyCodes& extra);

// The key for Esc followed at once by the character: the terminal's Alt with
// a letter or digit. Other characters give nothing.
std::optional<BiosKey> DecodeAlt(char32_t c);

// What the character that came at once behind an Esc makes of it. Alt with
// a key is never Esc: a terminal sends it as Esc and the key in one go.
enum class AfterEscape {
    kEscThenKey,    // a second Esc: the first is Esc alone, the second a key of its own
    kIntroducer,    // '[' or 'O': a sequence may follow (else Alt-[ or Alt-O)
    kAlt,           // Alt with the character (DecodeAlt)
};
AfterEscape ClassifyAfterEscape(char32_t next);

// How `c` stands to a sequence that curses does not know, begun by Esc and
// `sofar` (its introducer and what followed): a part of it, its last
// character, or no part (a key of its own, typed after Alt-[ or Alt-O).
enum class SequencePart { kMore, kLast, kNot };
SequencePart PartOfSequence(std::u32string_view sofar, char32_t c);

// The pause that tells a lone Esc from the start of a key's sequence: long
// enough for a sequence that a slow link splits in two, or ESCDELAY (ms,
// from the environment) where it holds a number from 0 to 10000.
inline constexpr int kDefaultEscapeDelayMs = 150;
int EscapeDelayMs(const char* escDelay);

}  // namespace af::platform::terminal
