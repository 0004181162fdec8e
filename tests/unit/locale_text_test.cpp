// Text for people in the locale's character set: outside UTF-8 no byte
// 0x80-0x9F (a C1 control to such a terminal) ever goes out, whatever the
// set says the byte is; glyphs the set cannot show become their ASCII
// stand-ins, bytes of names it cannot show \xNN.
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

#include "cli/area_list_output.h"
#include "platform/cp437.h"
#include "test_locales.h"

namespace af::platform {
namespace {

using testing::MakeTestLocale;
using testing::ScopedCharset;
using testing::TestLocale;

struct Charset {
    const char* source;   // empty: a locale the system has, named by `charmap`
    const char* charmap;
};

constexpr Charset kUtf8{"", "C.UTF-8"};
constexpr Charset kAscii{"", "C"};
constexpr Charset kLatin1{"en_US", "ISO-8859-1"};
constexpr Charset kLatin9{"de_DE", "ISO-8859-15"};
constexpr Charset kKoi8r{"ru_RU", "KOI8-R"};
constexpr Charset kCp1251{"ru_RU", "CP1251"};
constexpr Charset kEucJp{"ja_JP", "EUC-JP"};

// The thread in the charset's locale while it lives; a locale that cannot be
// made fails the test that needs it, never passes it unseen.
class InCharset {
public:
    explicit InCharset(const Charset& charset) {
        if (*charset.source == '\0') {
            locale_.name = charset.charmap;
            scope_.emplace(charset.charmap);
        } else {
            locale_ = MakeTestLocale(charset.source, charset.charmap);
            scope_.emplace(locale_);
        }
    }
    // Why the locale is missing; empty when the thread is in it.
    std::string Missing() const {
        if (scope_->Active()) return {};
        return locale_.failure.empty() ? "no locale " + locale_.name : locale_.failure;
    }

private:
    TestLocale locale_;
    std::optional<ScopedCharset> scope_;
};

bool IsControlByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || (b >= 0x7F && b <= 0x9F);
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

// ü, a half integral, the degree sign, a double and a single line, sharp s,
// the bullet of 0x07.
const std::string kName = "M\x81nchen \xF5\xF8\xCD\xB3\xE1\x07";

struct Cp437Case {
    const char* what;
    Charset charset;
    std::string shown;
};

TEST(OutputCharset, GlyphsInTheCharsetElseTheirStandIns) {
    const Cp437Case cases[] = {
        {"UTF-8: every glyph", kUtf8, Utf8FromCp437(kName)},
        {"C: ASCII only", kAscii, "Munchen |o-|B*"},
        {"Latin-1: its letters and the degree sign", kLatin1, "M\xFCnchen |\xB0-|\xDF*"},
        // ⌡ is 0x9B and ° 0x9C in KOI8-R, the single line 0x81; only the double line is past 0x9F.
        {"KOI8-R: nothing of 0x80-0x9F", kKoi8r, "Munchen |o\xA0|B*"},
        // The bullet is 0x95 in CP1251.
        {"CP1251: nothing of 0x80-0x9F", kCp1251, "Munchen |\xB0-|B*"},
    };
    for (const Cp437Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InCharset in(c.charset);
        ASSERT_EQ(in.Missing(), "");
        const OutputCharset charset;
        EXPECT_EQ(Hex(charset.FromCp437(kName)), Hex(c.shown));
        std::string appended = "kept ";
        charset.AppendCp437(appended, kName);
        EXPECT_EQ(appended, "kept " + c.shown);
    }
}

// Every byte of code page 437 in every character set: outside UTF-8 no
// control byte, and each glyph either whole in the set or its stand-in.
TEST(OutputCharset, EveryGlyphIsItselfOrItsStandInAndNoneAControl) {
    for (const Charset& set : {kUtf8, kAscii, kLatin1, kLatin9, kKoi8r, kCp1251, kEucJp}) {
        SCOPED_TRACE(set.charmap);
        const InCharset in(set);
        ASSERT_EQ(in.Missing(), "");
        const OutputCharset charset;
        EXPECT_EQ(charset.IsUtf8(), std::string(set.charmap) == "C.UTF-8");
        for (int code = 0; code < 256; ++code) {
            const std::string byte(1, static_cast<char>(code));
            const std::string shown = charset.FromCp437(byte);
            if (charset.IsUtf8()) {
                EXPECT_EQ(shown, Utf8FromCp437(byte));
                continue;
            }
            for (const char c : shown) EXPECT_FALSE(IsControlByte(c)) << "code " << code << ": " << Hex(shown);
            wchar_t decoded = 0;
            std::mbstate_t state{};
            const std::size_t n = std::mbrtowc(&decoded, shown.data(), shown.size(), &state);
            const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
            const bool itself = n == shown.size() && decoded == glyph;
            const bool standIn = shown == std::string(1, Cp437ToAscii(static_cast<std::uint8_t>(code)));
            EXPECT_TRUE(itself || standIn) << "code " << code << ": " << Hex(shown);
            EXPECT_EQ(itself, charset.Shows(static_cast<char32_t>(glyph)) || (standIn && glyph < 0x80))
                << "code " << code;
        }
    }
}

struct BytesCase {
    const char* what;
    Charset charset;
    std::string bytes;
    std::string shown;
};

TEST(OutputCharset, BytesOfNamesStayWhereTheyAreCharactersOfTheSetElseEscapes) {
    const BytesCase cases[] = {
        {"UTF-8: whole sequences stay, a lone byte and a C1 control in UTF-8 form do not", kUtf8,
         "/M\xC3\xBCnchen/\xE4/\xC2\x9B/\x1B[2J", "/M\xC3\xBCnchen/\\xE4/\\xC2\\x9B/\\x1B[2J"},
        {"C: ASCII only", kAscii, "/M\xC3\xBCnchen/\x7F", "/M\\xC3\\xBCnchen/\\x7F"},
        // A UTF-8 Û (C3 9B) in a Latin-1 locale: its second byte is CSI there.
        {"Latin-1: a byte past 0x9F stays, a C1 control does not", kLatin1, "/M\xFCnchen/\xC3\x9B/\x85",
         "/M\xFCnchen/\xC3\\x9B/\\x85"},
        {"KOI8-R: its letters stay, its 0x80-0x9F do not", kKoi8r, "/\xF0\xD2\xC9\xD7\xC5\xD4/\x9B\x80",
         "/\xF0\xD2\xC9\xD7\xC5\xD4/\\x9B\\x80"},
        {"CP1251: its letters stay, an unassigned byte and a dash do not", kCp1251, "/\xCF\xF0\xE8/\x98\x96",
         "/\xCF\xF0\xE8/\\x98\\x96"},
        // A kana of JIS X 0201 is led by SS2 (0x8E): the lead goes, and the
        // byte after it, alone, is no character.
        {"EUC-JP: whole characters stay, one led by 0x8E and a cut one do not", kEucJp,
         "/\xC6\xFC\xCB\xDC/\x8E\xB1/\xC6", "/\xC6\xFC\xCB\xDC/\\x8E\\xB1/\\xC6"},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const InCharset in(c.charset);
        ASSERT_EQ(in.Missing(), "");
        EXPECT_EQ(OutputCharset().FromSystemBytes(c.bytes), c.shown);
    }
}

TEST(OutputCharset, ShowsNoControlAndNothingEncodedWithOne) {
    const struct {
        Charset charset;
        char32_t c;
        bool shown;
    } cases[] = {
        {kUtf8, U'\u2321', true},  {kUtf8, U'\u009B', false},   {kUtf8, U'\u001B', false},
        {kLatin1, U'\u00FC', true}, {kLatin1, U'\u2500', false}, {kLatin1, U'\u0085', false},
        {kKoi8r, U'\u0436', true},  {kKoi8r, U'\u2321', false},  {kKoi8r, U'\u2550', true},
        {kAscii, U'a', true},       {kAscii, U'\u00FC', false},
    };
    for (const auto& c : cases) {
        const InCharset in(c.charset);
        ASSERT_EQ(in.Missing(), "");
        EXPECT_EQ(OutputCharset().Shows(c.c), c.shown) << c.charset.charmap << " U+" << std::hex << static_cast<unsigned>(c.c);
    }
}

// JSON stays UTF-8; for a terminal outside UTF-8 it is all ASCII, each
// character past it as its escape (two past the Basic Multilingual Plane).
TEST(OutputCharset, JsonOutsideUtf8IsAsciiWithTheSameValue) {
    const std::string utf8 = "M\xC3\xBCnchen \xE2\x95\x90\"\\\x01\xF0\x9F\x98\x80";
    std::string kept, ascii;
    cli::AppendJsonEscaped(kept, utf8);
    cli::AppendJsonEscaped(ascii, utf8, true);
    EXPECT_EQ(kept, "M\xC3\xBCnchen \xE2\x95\x90\\\"\\\\\\u0001\xF0\x9F\x98\x80");
    EXPECT_EQ(ascii, "M\\u00FCnchen \\u2550\\\"\\\\\\u0001\\uD83D\\uDE00");
}

}  // namespace
}  // namespace af::platform
