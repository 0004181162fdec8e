// The one table of code page 437 glyphs.
#include "platform/cp437.h"

#include <array>
#include <string_view>

#include "platform/utf8.h"

namespace af::platform {
namespace {

// One entry of the glyph tables: a code page byte as Unicode and as plain ASCII. The byte itself
// isn't stored; an entry's position in its table gives it.
struct Glyph {
    char32_t unicode;
    char ascii;
};

// 0x00-0x1F and 0x7F as the PC shows them; 0x20-0x7E are ASCII itself.
constexpr std::array<Glyph, 32> kLow = {{
    {U' ', ' '},      {U'\u263A', 'o'}, {U'\u263B', 'o'}, {U'\u2665', '*'}, {U'\u2666', '*'}, {U'\u2663', '*'},
    {U'\u2660', '*'}, {U'\u2022', '*'}, {U'\u25D8', '#'}, {U'\u25CB', 'o'}, {U'\u25D9', '#'}, {U'\u2642', '*'},
    {U'\u2640', '*'}, {U'\u266A', '*'}, {U'\u266B', '*'}, {U'\u263C', '*'}, {U'\u25BA', '>'}, {U'\u25C4', '<'},
    {U'\u2195', '|'}, {U'\u203C', '!'}, {U'\u00B6', 'P'}, {U'\u00A7', 'S'}, {U'\u25AC', '-'}, {U'\u21A8', '|'},
    {U'\u2191', '^'}, {U'\u2193', 'v'}, {U'\u2192', '>'}, {U'\u2190', '<'}, {U'\u221F', 'L'}, {U'\u2194', '-'},
    {U'\u25B2', '^'}, {U'\u25BC', 'v'},
}};

// 0x7F lies between the ranges of the two tables, so it has an entry of its own.
constexpr Glyph kDel = {U'\u2302', '^'};

// Indexed by code - 0x80 and searched the other way by UnicodeToCp437High, so the order is the
// mapping: moving an entry changes both directions. An entry left out at the end would still
// compile, as a zero glyph.
constexpr std::array<Glyph, 128> kHigh = {{
    // 0x80
    {U'\u00C7', 'C'}, {U'\u00FC', 'u'}, {U'\u00E9', 'e'}, {U'\u00E2', 'a'}, {U'\u00E4', 'a'}, {U'\u00E0', 'a'},
    {U'\u00E5', 'a'}, {U'\u00E7', 'c'}, {U'\u00EA', 'e'}, {U'\u00EB', 'e'}, {U'\u00E8', 'e'}, {U'\u00EF', 'i'},
    {U'\u00EE', 'i'}, {U'\u00EC', 'i'}, {U'\u00C4', 'A'}, {U'\u00C5', 'A'},
    // 0x90
    {U'\u00C9', 'E'}, {U'\u00E6', 'a'}, {U'\u00C6', 'A'}, {U'\u00F4', 'o'}, {U'\u00F6', 'o'}, {U'\u00F2', 'o'},
    {U'\u00FB', 'u'}, {U'\u00F9', 'u'}, {U'\u00FF', 'y'}, {U'\u00D6', 'O'}, {U'\u00DC', 'U'}, {U'\u00A2', 'c'},
    {U'\u00A3', 'L'}, {U'\u00A5', 'Y'}, {U'\u20A7', 'P'}, {U'\u0192', 'f'},
    // 0xA0
    {U'\u00E1', 'a'}, {U'\u00ED', 'i'}, {U'\u00F3', 'o'}, {U'\u00FA', 'u'}, {U'\u00F1', 'n'}, {U'\u00D1', 'N'},
    {U'\u00AA', 'a'}, {U'\u00BA', 'o'}, {U'\u00BF', '?'}, {U'\u2310', '-'}, {U'\u00AC', '-'}, {U'\u00BD', '%'},
    {U'\u00BC', '%'}, {U'\u00A1', '!'}, {U'\u00AB', '<'}, {U'\u00BB', '>'},
    // 0xB0: shades, then lines
    {U'\u2591', '#'}, {U'\u2592', '#'}, {U'\u2593', '#'}, {U'\u2502', '|'}, {U'\u2524', '+'}, {U'\u2561', '+'},
    {U'\u2562', '+'}, {U'\u2556', '+'}, {U'\u2555', '+'}, {U'\u2563', '+'}, {U'\u2551', '|'}, {U'\u2557', '+'},
    {U'\u255D', '+'}, {U'\u255C', '+'}, {U'\u255B', '+'}, {U'\u2510', '+'},
    // 0xC0
    {U'\u2514', '+'}, {U'\u2534', '+'}, {U'\u252C', '+'}, {U'\u251C', '+'}, {U'\u2500', '-'}, {U'\u253C', '+'},
    {U'\u255E', '+'}, {U'\u255F', '+'}, {U'\u255A', '+'}, {U'\u2554', '+'}, {U'\u2569', '+'}, {U'\u2566', '+'},
    {U'\u2560', '+'}, {U'\u2550', '-'}, {U'\u256C', '+'}, {U'\u2567', '+'},
    // 0xD0: lines, then blocks
    {U'\u2568', '+'}, {U'\u2564', '+'}, {U'\u2565', '+'}, {U'\u2559', '+'}, {U'\u2558', '+'}, {U'\u2552', '+'},
    {U'\u2553', '+'}, {U'\u256B', '+'}, {U'\u256A', '+'}, {U'\u2518', '+'}, {U'\u250C', '+'}, {U'\u2588', '#'},
    {U'\u2584', '#'}, {U'\u258C', '#'}, {U'\u2590', '#'}, {U'\u2580', '#'},
    // 0xE0
    {U'\u03B1', 'a'}, {U'\u00DF', 'B'}, {U'\u0393', 'G'}, {U'\u03C0', 'p'}, {U'\u03A3', 'S'}, {U'\u03C3', 's'},
    {U'\u00B5', 'u'}, {U'\u03C4', 't'}, {U'\u03A6', 'F'}, {U'\u0398', 'O'}, {U'\u03A9', 'O'}, {U'\u03B4', 'd'},
    {U'\u221E', '8'}, {U'\u03C6', 'f'}, {U'\u03B5', 'e'}, {U'\u2229', 'n'},
    // 0xF0
    {U'\u2261', '='}, {U'\u00B1', '+'}, {U'\u2265', '>'}, {U'\u2264', '<'}, {U'\u2320', '|'}, {U'\u2321', '|'},
    {U'\u00F7', '/'}, {U'\u2248', '~'}, {U'\u00B0', 'o'}, {U'\u2219', '.'}, {U'\u00B7', '.'}, {U'\u221A', 'v'},
    {U'\u207F', 'n'}, {U'\u00B2', '2'}, {U'\u25A0', '#'}, {U'\u00A0', ' '},
}};

// The line-drawing letters of 0xB0-0xDB: shades, lines by shape, block.
constexpr std::string_view kBoxLetters =
    "aaaxuuukkuxkjjjk"  // 0xB0
    "mvwtqnttmlvwtqnv"  // 0xC0
    "vwwmmllnnjl0";     // 0xD0
// 44 letters, 16 + 16 + 12, one for each code from 0xB0 to 0xDB. A letter dropped or added stops
// the build here instead of shifting the shapes after it.
static_assert(kBoxLetters.size() == 0xDC - 0xB0);

// The tests cover all 256 values, so neither table is read out of range. 0x41 falls through to the
// last line and is 'A' in both forms; 0xE3 takes kHigh[0x63], which is pi.
Glyph GlyphOf(std::uint8_t code) {
    if (code < 0x20) return kLow[code];
    if (code == 0x7F) return kDel;
    if (code >= 0x80) return kHigh[code - 0x80];
    return {static_cast<char32_t>(code), static_cast<char>(code)};
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return GlyphOf(code).unicode; }

char Cp437ToAscii(std::uint8_t code) { return GlyphOf(code).ascii; }

bool Cp437IsBoxGlyph(std::uint8_t code) { return code >= 0xB0 && code < 0xDC; }

// Box codes go through kBoxLetters by offset: 0xC9, the double upper left corner, is letter 25,
// 'l'. The full block 0xDB yields the digit '0', which is not the '\0' that means no letter.
char Cp437LineDrawing(std::uint8_t code) {
    if (Cp437IsBoxGlyph(code)) return kBoxLetters[code - 0xB0];
    switch (code) {
        case 0x04: return '`';  // diamond
        case 0x18: return '-';  // arrows
        case 0x19: return '.';
        case 0x1A: return '+';
        case 0x1B: return ',';
        case 0x9C: return '}';  // pound sign
        case 0xE3: return '{';  // pi
        case 0xF1: return 'g';  // plus-minus
        case 0xF2: return 'z';  // greater or equal
        case 0xF3: return 'y';  // less or equal
        case 0xF8: return 'f';  // degree
        case 0xF9:
        case 0xFA: return '~';  // bullet
        default: return '\0';
    }
}

// Returns the code of the first match: U+00E9 stands at index 2 and gives 0x82. The index stays
// below 128, so the sum always fits a byte.
std::optional<std::uint8_t> UnicodeToCp437High(char32_t c) {
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i].unicode == c) return static_cast<std::uint8_t>(0x80 + i);
    }
    // Reached for ASCII and for the glyphs of kLow and kDel as well, so the caller has to deal
    // with those characters itself.
    return std::nullopt;
}

// `run` marks the start of the ASCII not yet copied. For the bytes 'a', 0x82, 'b', the loop
// appends "a" and U+00E9 at k = 1 and sets run to 2; the last append adds "b". `text` must not
// view `out`, whose storage may move as it grows.
void AppendUtf8FromCp437(std::string& out, std::string_view text) {
    // Printable ASCII stands for itself: it is appended in runs.
    std::size_t run = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Where char is signed, 0x82 would be negative and fail the range tests; the cast gives
        // the table its true code.
        const auto code = static_cast<std::uint8_t>(text[k]);
        if (code >= 0x20 && code < 0x7F) continue;
        // Empty when two special bytes stand side by side, and then nothing is added.
        out.append(text.substr(run, k - run));
        AppendUtf8(out, GlyphOf(code).unicode);
        run = k + 1;
    }
    // `run` is at most text.size(), so substr cannot throw; a text ending in a special byte, or an
    // empty one, adds nothing here.
    out.append(text.substr(run));
}

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    AppendUtf8FromCp437(out, text);
    return out;
}

}  // namespace af::platform
