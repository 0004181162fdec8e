// Code page 437, the PC's character set, as the screen and the commands
// show it: every byte of the grid has one Unicode glyph and one ASCII
// stand-in for terminals whose locale cannot show Unicode. Control bytes
// are glyphs too, so no byte of the grid ever reaches the terminal as a
// control. Below the terminal, so that what shows text needs no terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace af::platform {

// The glyph of a code page 437 byte.
char32_t Cp437ToUnicode(std::uint8_t code);
// A printable ASCII character standing in for the byte (box lines become
// + - |, blocks and shades #, accented letters their base letter).
char Cp437ToAscii(std::uint8_t code);
// The letter of the terminal's line-drawing set (terminfo acsc, after the
// VT100) that shows the glyph, or 0 where the set has none: box lines (a
// double or mixed line as the single line of its shape), shades (as the
// stipple), the full block, and a few signs.
char Cp437LineDrawing(std::uint8_t code);
// True for the box lines, shades and the full block (0xB0-0xDB), which the
// line-drawing set shows better than any character set of a locale.
bool Cp437IsBoxGlyph(std::uint8_t code);
// The byte 128..255 whose glyph this is, for typed characters. Glyphs of the
// control range and of ASCII are not looked up here: a typed ASCII character
// is its own code, and a typed smiley must not become Ctrl-A.
std::optional<std::uint8_t> UnicodeToCp437High(char32_t c);

// A text from the board's files as UTF-8, each byte its glyph: control
// bytes become their PC glyphs, so none reaches the output as a control.
std::string Utf8FromCp437(std::string_view text);
void AppendUtf8FromCp437(std::string& out, std::string_view text);

}  // namespace af::platform
