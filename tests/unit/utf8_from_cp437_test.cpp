// Texts from the board's files as the commands print them: each byte its PC
// glyph in UTF-8, whether it stands in a run of plain ASCII or not, and
// wherever in the text it stands.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace af::platform {
namespace {

// The glyph of one byte, encoded the slow way.
std::string Expected(std::uint8_t code) {
    const char32_t c = Cp437ToUnicode(code);
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(Utf8FromCp437, EveryByteAtEveryPlaceOfAWord) {
    // Texts up to three words long, with the byte at each place in turn.
    for (int code = 0; code < 256; ++code) {
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(code);
                const std::string expected =
                    std::string(at, 'a') + Expected(static_cast<std::uint8_t>(code)) + std::string(length - at - 1, 'a');
                ASSERT_EQ(Utf8FromCp437(text), expected) << "code " << code << " at " << at << " of " << length;
            }
        }
    }
}

TEST(Utf8FromCp437, PrintableAsciiStandsForItselfAndAppends) {
    std::string printable;
    for (int code = 0x20; code < 0x7F; ++code) printable += static_cast<char>(code);
    EXPECT_EQ(Utf8FromCp437(printable), printable);
    EXPECT_EQ(Utf8FromCp437(""), "");
    std::string out = "kept ";
    AppendUtf8FromCp437(out, "Caf\x82");
    EXPECT_EQ(out, "kept Caf\xC3\xA9");
}

}  // namespace
}  // namespace af::platform
