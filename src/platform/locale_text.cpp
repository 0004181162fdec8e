/*
 * Turns code page 437 text and raw system bytes into bytes that the locale's character set can
 * send to a terminal. The constructor sorts the set into UTF-8, one byte a character or several,
 * and outside UTF-8 fills the tables that the append methods read later. AdoptEnvironmentCharset
 * has to run before an OutputCharset is built, or the constructor sees the locale that stood
 * before. The C conversion calls use the locale in force when they run, so it must not change
 * while an object is in use.
 */
#include "platform/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace af::platform {
namespace {

constexpr bool IsControlCode(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A byte that some terminal outside UTF-8 takes for a control.
constexpr bool IsControlByte(unsigned char b) { return b < 0x20 || (b >= 0x7F && b <= 0x9F); }

bool HoldsControlByte(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (IsControlByte(static_cast<unsigned char>(bytes[i]))) return true;
    return false;
}

// The length of the well-formed UTF-8 sequence starting text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads from 0xF5 up lie past Unicode.
    // ASCII gives 0 too, so the caller has to deal with it first.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000;
    else return 0;
    if (at + length > text.size()) return 0;
    // Keeps the payload bits of the lead: five, four or three for lengths 2, 3 and 4. For E2 82 AC
    // the code goes 0x2, 0x82, 0x20AC.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates, the C1 controls and values past Unicode are refused.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || IsControlCode(code)) return 0;
    return length;
}

}  // namespace

void AdoptEnvironmentCharset() { std::setlocale(LC_CTYPE, ""); }

OutputCharset::OutputCharset() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        kind_ = Kind::kUtf8;
        return;
    }
    // Set before the loop below, because Shows reads it.
    kind_ = MB_CUR_MAX == 1 ? Kind::kSingleByte : Kind::kMultiByte;
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        Encoded& encoded = cp437_[byte];
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const char32_t glyph = Cp437ToUnicode(byte);
        const std::size_t size = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
        // A failed conversion gives (size_t)-1, which both tests refuse, so memcpy never sees that
        // size.
        if (Shows(glyph) && size <= encoded.bytes.size()) {
            std::memcpy(encoded.bytes.data(), bytes, size);
            encoded.size = static_cast<std::uint8_t>(size);
        } else {
            encoded.bytes[0] = Cp437ToAscii(byte);
            encoded.size = 1;
        }
    }
    if (kind_ != Kind::kSingleByte) return;
    for (int code = 0x20; code < 256; ++code) {
        const char byte = static_cast<char>(code);
        wchar_t c = 0;
        std::mbstate_t state{};
        // A byte that the set leaves undefined makes mbrtowc fail and so is not kept. Bytes below
        // 0x20 keep their initial false.
        keptByte_[static_cast<std::size_t>(code)] = !IsControlByte(static_cast<unsigned char>(code)) &&
                                                     std::mbrtowc(&c, &byte, 1, &state) == 1 &&
                                                     !IsControlCode(static_cast<char32_t>(c));
    }
}

bool OutputCharset::Shows(char32_t c) const {
    if (IsControlCode(c) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (kind_ == Kind::kUtf8) return true;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t size = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    // The failure test comes first: with a size of (size_t)-1 the scan would run far past the
    // buffer.
    if (size == static_cast<std::size_t>(-1) || HoldsControlByte(bytes, size)) return false;
    // A set may give a look-alike of its own (EUC-JP gives the yen sign as
    // the backslash): only a character that reads back as itself counts.
    wchar_t back = 0;
    std::mbstate_t readState{};
    return std::mbrtowc(&back, bytes, size, &readState) == size && static_cast<char32_t>(back) == c;
}

std::string OutputCharset::FromCp437(std::string_view cp437) const {
    std::string out;
    AppendCp437(out, cp437);
    return out;
}

// Not for UTF-8, where the constructor returns before filling the table and every entry has size
// 0.
void OutputCharset::AppendCp437InCharset(std::string& out, std::string_view cp437) const {
    for (const char c : cp437) {
        const Encoded& encoded = cp437_[static_cast<unsigned char>(c)];
        out.append(encoded.bytes.data(), encoded.size);
    }
}

// `at` must lie inside `bytes`. A result of 0 condemns just the byte at `at`; the caller tries
// again from the next one.
std::size_t OutputCharset::KeptLength(std::string_view bytes, std::size_t at) const {
    switch (kind_) {
        case Kind::kUtf8: return Utf8Length(bytes, at);
        case Kind::kSingleByte: return keptByte_[static_cast<unsigned char>(bytes[at])] ? 1 : 0;
        case Kind::kMultiByte: break;
    }
    wchar_t c = 0;
    // A fresh state for each character, so a broken sequence cannot affect the reading of the
    // next.
    std::mbstate_t state{};
    const std::size_t size = std::mbrtowc(&c, bytes.data() + at, bytes.size() - at, &state);
    if (size == 0 || size > bytes.size() - at) return 0;  // also (size_t)-1 and -2
    // If 0x83 0x41 is one character of the set, its first byte is a control byte: the caller
    // writes \x83 and then a plain A.
    if (IsControlCode(static_cast<char32_t>(c)) || HoldsControlByte(bytes.data() + at, size)) return 0;
    return size;
}

void OutputCharset::AppendSystemBytes(std::string& out, std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? KeptLength(bytes, i) : 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            // Room for the backslash, the x, two digits and the closing null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            ++i;
        }
    }
}

std::string OutputCharset::FromSystemBytes(std::string_view bytes) const {
    std::string out;
    // Just a first guess: an escaped byte takes four characters, so the text may still grow.
    out.reserve(bytes.size());
    AppendSystemBytes(out, bytes);
    return out;
}

}  // namespace af::platform
