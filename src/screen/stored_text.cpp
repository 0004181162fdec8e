/*
 * Recovers a text by subtracting, byte by byte, the numbers StoredText added, with the generator
 * restarted on each call.
 */
#include "screen/stored_text.h"

namespace af::screen {

std::string Unscramble(const std::uint8_t* bytes, std::size_t length) {
    std::string text(length, '\0');
    ScrambleGenerator g;
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(bytes[i] - g.Next());
    return text;
}

}  // namespace af::screen
