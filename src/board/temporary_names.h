// The names of the temporary files the board's changes make beside the
// files they replace: the stem, the DOS mark ".$$$", a dot and eight
// hexadecimal digits ("AREAS.$$$.0F3A9C21"). A run that is killed leaves
// its file behind under such a name; nothing else of the board is named so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace af::board {

// What the name of every temporary file holds, as DOS programs named theirs.
inline constexpr std::string_view kTemporaryMark = ".$$$";

// `stem`, a dot and the eight hexadecimal digits of `draw`.
std::string TemporaryName(std::string_view stem, std::uint32_t draw);

// True for a name (the last part of a path) that one of the board's changes
// made for a temporary file: the mark in it, then a dot and eight
// hexadecimal digits at its end.
bool IsTemporaryName(std::string_view name);

}  // namespace af::board
