// Text for people in the character set of the locale the program runs in
// (LC_CTYPE): the one rule for what goes to the terminal's cells, to
// standard output and to standard error. Outside UTF-8 a terminal takes the
// bytes 0x80-0x9F for C1 controls (0x9B opens a control sequence as Esc [
// does), whatever the character set says they are, so no such byte goes
// out there: a character whose bytes hold one counts as not in the set.
//
// What the set cannot show: a code page 437 glyph becomes its ASCII
// stand-in (as the screen shows it), a byte the system handed on (a path, an
// argument, the system's reason) becomes \xNN, as the error lines always
// wrote a control byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace af::platform {

// Takes the character set that the environment names (LC_ALL, LC_CTYPE,
// LANG) for the whole process; the rest of the locale stays "C", so that
// numbers and the system's reasons keep one form.
void AdoptEnvironmentCharset();

class OutputCharset {
public:
    // The character set of the calling thread's locale as it stands now.
    OutputCharset();

    bool IsUtf8() const { return kind_ == Kind::kUtf8; }

    // True when `c` goes out in the set as a character the terminal shows:
    // the set has it as itself (not a look-alike) and, outside UTF-8, none
    // of its bytes is a control byte (0x00-0x1F, 0x7F-0x9F). Controls
    // themselves never are.
    bool Shows(char32_t c) const;

    // A text from the board's files (code page 437): each byte's glyph where
    // the set shows it, else the glyph's ASCII stand-in. In UTF-8 the bytes
    // are Utf8FromCp437's.
    void AppendCp437(std::string& out, std::string_view cp437) const {
        if (kind_ == Kind::kUtf8) AppendUtf8FromCp437(out, cp437);
        else AppendCp437InCharset(out, cp437);
    }
    std::string FromCp437(std::string_view cp437) const;

    // Bytes the system hands on (paths, arguments, the environment, the
    // system's reasons), read in the set as ls reads names: a character of
    // the set that is no control stays, every other byte becomes \xNN.
    void AppendSystemBytes(std::string& out, std::string_view bytes) const;
    std::string FromSystemBytes(std::string_view bytes) const;

private:
    enum class Kind { kUtf8, kSingleByte, kMultiByte };

    // The bytes of one code page 437 byte's glyph (or stand-in) in the set.
    struct Encoded {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };

    void AppendCp437InCharset(std::string& out, std::string_view cp437) const;
    // The length of the character of the set at bytes[at] when it stays, else 0.
    std::size_t KeptLength(std::string_view bytes, std::size_t at) const;

    Kind kind_;
    // Outside UTF-8: what each code page 437 byte becomes.
    std::array<Encoded, 256> cp437_{};
    // In a set of one byte a character: the bytes that stay.
    std::array<bool, 256> keptByte_{};
};

}  // namespace af::platform
