// Key decoding tables: curses key codes and characters to BIOS keys.
#define NCURSES_NOMACROS
#include "platform/terminal/key_decoding.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/terminal/key_sequences.h"

namespace af::platform::terminal {
namespace {

BiosKey Extended(int scanCode) { return {0, static_cast<std::uint8_t>(scanCode)}; }

struct KeyScan {
    int key;
    int scan;
};

constexpr std::array<KeyScan, 26> kKeys = {{
    {KEY_BTAB, scan::kShiftTab},
    {KEY_HOME, scan::kHome},
    {KEY_UP, scan::kUp},
    {KEY_PPAGE, scan::kPgUp},
    {KEY_LEFT, scan::kLeft},
    {KEY_RIGHT, scan::kRight},
    {KEY_END, scan::kEnd},
    {KEY_DOWN, scan::kDown},
    {KEY_NPAGE, scan::kPgDn},
    {KEY_IC, scan::kIns},
    {KEY_DC, scan::kDel},
    // The keypad's own codes, where the terminal sends them.
    {KEY_A1, scan::kHome},
    {KEY_A3, scan::kPgUp},
    {KEY_B2, 76},
    {KEY_C1, scan::kEnd},
    {KEY_C3, scan::kPgDn},
    {KEY_SLEFT, scan::kLeft},
    {KEY_SRIGHT, scan::kRight},
    {KEY_SHOME, scan::kHome},
    {KEY_SEND, scan::kEnd},
    {KEY_SR, scan::kUp},  // Shift-Up and Shift-Down
    {KEY_SF, scan::kDown},
    {KEY_SIC, scan::kIns},
    {KEY_SDC, scan::kDel},
    // VT220's Find and Select stand where the PC has Home and End.
    {KEY_FIND, scan::kHome},
    {KEY_SELECT, scan::kEnd},
}};

// Function keys: F1-F10 are 59-68 and F11, F12 133, 134 on the PC; shifted,
// with Ctrl and with Alt they are 84, 94 and 104 onward (F11, F12: 135-140).
// Terminfo numbers them F13-F24 (shift), F25-F36 (ctrl), F49-F60 (alt).
std::optional<int> FunctionKeyScan(int n) {
    const auto inGroup = [](int key, int first, int low, int high) -> std::optional<int> {
        const int k = key - first;  // 0..11 within the group
        if (k < 0 || k > 11) return std::nullopt;
        return k < 10 ? low + k : high + (k - 10);
    };
    if (auto s = inGroup(n, 1, 59, 133)) return s;
    if (auto s = inGroup(n, 13, 84, 135)) return s;
    if (auto s = inGroup(n, 25, 94, 137)) return s;
    if (auto s = inGroup(n, 49, 104, 139)) return s;
    return std::nullopt;
}

// Keys that terminfo names only as extensions: the modified cursor keys (no
// digit: with Shift, which the PC ignores on grey keys; 5: with Ctrl; 6: with
// Ctrl and Shift, which the PC gives as Ctrl alone) and the Linux console's
// second Shift-Tab. Ctrl-Up, Ctrl-Down and the like have scan codes above 127
// on the PC, hence no key code: they are left out.
struct NamedKey {
    const char* capability;
    int scan;
};
constexpr NamedKey kExtensionKeys[] = {
    {"kUP", scan::kUp},         {"kDN", scan::kDown},        {"kLFT5", scan::kCtrlLeft}, {"kRIT5", scan::kCtrlRight},
    {"kHOM5", 119},             {"kEND5", 117},              {"kPRV5", scan::kCtrlPgUp}, {"kNXT5", 118},
    {"kLFT6", scan::kCtrlLeft}, {"kRIT6", scan::kCtrlRight}, {"kHOM6", 119},             {"kEND6", 117},
    {"kcbt2", scan::kShiftTab},
};
// The keypad's keys that terminfo names as themselves: their characters, as
// the PC's keypad gives them with NumLock on.
struct NamedCharacter {
    const char* capability;
    char ch;
    int scan;
};
constexpr NamedCharacter kKeypadCharacters[] = {
    {"kpZRO", '0', 82}, {"kpDOT", '.', 83}, {"kpCMA", ',', 83}, {"kpADD", '+', 78},
    {"kpSUB", '-', 74}, {"kpMUL", '*', 55}, {"kpDIV", '/', 53},
};

// Codes for the common terminals' sequences, above those curses gives out.
constexpr int kFirstCommonCode = 0x7010;

// Keys that some terminals lack altogether (a VT100 has no Ins, Del or
// Ctrl-Left), as the control keys of WordStar, which editors of the PC's
// time took over: Ctrl-A and Ctrl-F a word left and right, Ctrl-G delete,
// Ctrl-V insert or overwrite. No field takes these control characters.
constexpr std::pair<char32_t, int> kStandIns[] = {
    {1, scan::kCtrlLeft}, {6, scan::kCtrlRight}, {7, scan::kDel}, {22, scan::kIns},
};

std::string TerminfoString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// Alt with a letter: the scan code of the letter's key.
constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr int kLetterRowScan[] = {16, 30, 44};

}  // namespace

std::optional<BiosKey> ExtraKeyCodes::Find(int code) const {
    for (const auto& [known, key] : codes_) {
        if (known == code) return key;
    }
    return std::nullopt;
}

ExtraKeyCodes DefineExtraKeys() {
    ExtraKeyCodes extra;
    for (const NamedKey& named : kExtensionKeys) {
        const std::string sequence = TerminfoString(named.capability);
        const int code = sequence.empty() ? 0 : key_defined(sequence.c_str());
        if (code > 0) extra.Add(code, Extended(named.scan));
    }
    for (const NamedCharacter& named : kKeypadCharacters) {
        const std::string sequence = TerminfoString(named.capability);
        const int code = sequence.empty() ? 0 : key_defined(sequence.c_str());
        if (code > 0) extra.Add(code, {static_cast<std::uint8_t>(named.ch), static_cast<std::uint8_t>(named.scan)});
    }
    const auto common = CommonKeySequences();
    for (std::size_t i = 0; i < common.size(); ++i) {
        const std::string sequence(common[i].bytes);
        if (key_defined(sequence.c_str()) != 0) continue;  // terminfo's meaning stands
        const int code = kFirstCommonCode + static_cast<int>(i);
        if (define_key(sequence.c_str(), code) == OK) extra.Add(code, common[i].key);
    }
    // The brackets are the same on every terminal that has them.
    define_key("\x1b[200~", kPasteStartCode);
    define_key("\x1b[201~", kPasteEndCode);
    return extra;
}

namespace {

// The numeric keypad's keys in application mode, as VT100 and its heirs send them.
struct KeypadKey {
    const char* sequence;
    char marked;
};
constexpr KeypadKey kKeypadKeys[] = {
    {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'}, {"\x1bOs", '3'}, {"\x1bOt", '4'}, {"\x1bOu", '5'},
    {"\x1bOv", '6'}, {"\x1bOw", '7'}, {"\x1bOx", '8'}, {"\x1bOy", '9'}, {"\x1bOl", ','}, {"\x1bOm", '-'},
    {"\x1bOn", '.'},
};

bool IsKeypadSequence(const std::string& sequence) {
    for (const KeypadKey& k : kKeypadKeys) {
        if (sequence == k.sequence) return true;
    }
    return false;
}

// The terminfo capability of the PC's extended key, for the keys that may
// lack one of their own.
const char* OwnCapability(std::uint8_t scanCode) {
    static constexpr const char* kFunctionKeys[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                                    "kf6", "kf7", "kf8", "kf9", "kf10"};
    if (scanCode >= scan::kF1 && scanCode <= scan::kF10) return kFunctionKeys[scanCode - scan::kF1];
    switch (scanCode) {
        case scan::kHome: return "khome";
        case scan::kEnd: return "kend";
        case scan::kPgUp: return "kpp";
        case scan::kPgDn: return "knp";
        case scan::kIns: return "kich1";
        case scan::kDel: return "kdch1";
        default: return nullptr;
    }
}

}  // namespace

std::vector<KeypadStandIn> FindKeypadStandIns(const ExtraKeyCodes& extra) {
    std::vector<KeypadStandIn> standIns;
    for (const KeypadKey& keypad : kKeypadKeys) {
        const int code = key_defined(keypad.sequence);
        if (code <= 0) continue;
        const std::optional<BiosKey> key = DecodeKeyCode(code, extra);
        if (!key || key->ch != 0) continue;
        const char* own = OwnCapability(key->scan);
        if (own == nullptr) continue;
        const std::string ownSequence = TerminfoString(own);
        if (!ownSequence.empty() && !IsKeypadSequence(ownSequence)) continue;  // the terminal has the key
        standIns.push_back({*key, keypad.marked});
    }
    std::sort(standIns.begin(), standIns.end(),
              [](const KeypadStandIn& a, const KeypadStandIn& b) { return a.key.scan < b.key.scan; });
    return standIns;
}

std::optional<BiosKey> DecodeCharacter(char32_t c) {
    if (c == 127 || c == 8) return BiosKey{8, 0};
    if (c == 0) return Extended(3);
    for (const auto& [control, scanCode] : kStandIns) {
        if (c == control) return Extended(scanCode);
    }
    if (c < 128) return BiosKey{static_cast<std::uint8_t>(c), 0};
    if (auto code = UnicodeToCp437High(c)) return BiosKey{*code, 0};
    return std::nullopt;
}

std::optional<BiosKey> DecodeKeyCode(int keyCode, const ExtraKeyCodes& extra) {
    if (keyCode == KEY_ENTER) return BiosKey{13, 0};
    if (keyCode == KEY_BACKSPACE) return BiosKey{8, 0};
    if (keyCode > KEY_F0 && keyCode <= KEY_F(63)) {
        if (auto s = FunctionKeyScan(keyCode - KEY_F0)) return Extended(*s);
        return std::nullopt;
    }
    for (const KeyScan& k : kKeys) {
        if (k.key == keyCode) return Extended(k.scan);
    }
    return extra.Find(keyCode);
}

std::optional<BiosKey> DecodeAlt(char32_t c) {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c >= 'a' && c <= 'z') {
        for (std::size_t row = 0; row < 3; ++row) {
            const auto at = kLetterRows[row].find(static_cast<char>(c));
            if (at != std::string_view::npos) return Extended(kLetterRowScan[row] + static_cast<int>(at));
        }
    }
    if (c >= '1' && c <= '9') return Extended(120 + static_cast<int>(c - '1'));
    if (c == '0') return Extended(129);
    return std::nullopt;
}

AfterEscape ClassifyAfterEscape(char32_t next) {
    if (next == 27) return AfterEscape::kEscThenKey;
    if (next == '[' || next == 'O') return AfterEscape::kIntroducer;
    return AfterEscape::kAlt;
}

SequencePart PartOfSequence(std::u32string_view sofar, char32_t c) {
    // Sequences end within this many characters; a longer one is ended here.
    constexpr std::size_t kLongest = 32;
    if (sofar.size() >= kLongest) return SequencePart::kLast;
    const bool csi = !sofar.empty() && sofar.front() == '[';
    if (csi && sofar == U"[" && c == '[') return SequencePart::kMore;  // the Linux console's F1-F5
    if (csi && sofar == U"[[") return c >= 0x40 && c <= 0x7E ? SequencePart::kLast : SequencePart::kNot;
    if (c >= 0x30 && c <= 0x3F) return SequencePart::kMore;  // parameters
    if (csi && sofar.size() > 1 && c >= 0x20 && c <= 0x2F) return SequencePart::kMore;  // intermediates
    if (c >= 0x40 && c <= 0x7E) {
        // Right behind the introducer only a capital letter ends a key's
        // sequence; anything else is a key typed after Alt-[ or Alt-O.
        if (sofar.size() > 1 || (c >= 'A' && c <= 'Z')) return SequencePart::kLast;
    }
    return SequencePart::kNot;
}

int EscapeDelayMs(const char* escDelay) {
    constexpr int kLongestDelayMs = 10000;
    if (escDelay == nullptr || *escDelay == '\0') return kDefaultEscapeDelayMs;
    int ms = 0;
    for (const char* c = escDelay; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return kDefaultEscapeDelayMs;
        ms = ms * 10 + (*c - '0');
        if (ms > kLongestDelayMs) return kDefaultEscapeDelayMs;
    }
    return ms;
}

}  // namespace af::platform::terminal
