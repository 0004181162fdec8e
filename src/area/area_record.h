// The board's 224-byte message-area record. The bytes are the record: every
// field is read and written at its offset, so a record read and written back
// is identical to the byte, reserved bytes and string tails included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/little_endian.h"

namespace af::area {

inline constexpr std::size_t kAreaRecordSize = 224;

// Field offsets and string capacities.
namespace offset {
inline constexpr std::size_t Reserved1 = 0;
inline constexpr std::size_t Name = 4;  // capacity 40
inline constexpr std::size_t Type = 45;
inline constexpr std::size_t Status = 46;
inline constexpr std::size_t Attribute = 47;
inline constexpr std::size_t DaysOld = 48;
inline constexpr std::size_t DaysRcvd = 49;
inline constexpr std::size_t MaxMsgs = 50;
inline constexpr std::size_t ReadSecurity = 52;
inline constexpr std::size_t ReadFlagsX = 54;
inline constexpr std::size_t ReadFlagsO = 58;
inline constexpr std::size_t WriteSecurity = 62;
inline constexpr std::size_t WriteFlagsX = 64;
inline constexpr std::size_t WriteFlagsO = 68;
inline constexpr std::size_t SysopSecurity = 72;
inline constexpr std::size_t SysopFlagsX = 74;
inline constexpr std::size_t SysopFlagsO = 78;
inline constexpr std::size_t Origin = 82;  // capacity 60
inline constexpr std::size_t Aka = 143;
inline constexpr std::size_t Age = 144;
inline constexpr std::size_t JAMbase = 145;  // capacity 60
inline constexpr std::size_t Group = 206;
inline constexpr std::size_t AltGroup = 208;  // three words
inline constexpr std::size_t Attribute2 = 214;
inline constexpr std::size_t NetReply = 215;
inline constexpr std::size_t Reserved2 = 217;  // seven bytes
}  // namespace offset

inline constexpr std::size_t kNameCapacity = 40;
inline constexpr std::size_t kOriginCapacity = 60;
inline constexpr std::size_t kJamBaseCapacity = 60;

// The three access kinds that carry flag letters.
enum class Access { kRead, kWrite, kSysop };

class AreaRecord {
public:
    using Bytes = std::array<std::uint8_t, kAreaRecordSize>;

    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

    std::uint8_t Byte(std::size_t at) const { return bytes_[at]; }
    void SetByte(std::size_t at, std::uint8_t v) { bytes_[at] = v; }
    // Little-endian 16-bit words.
    std::uint16_t Word(std::size_t at) const { return platform::LittleWord(bytes_.data() + at); }
    void SetWord(std::size_t at, std::uint16_t v) { platform::PutLittleWord(bytes_.data() + at, v); }
    // Length-prefixed strings; a longer text keeps its first `capacity`
    // characters, and the bytes past the new length are left as they are.
    std::string String(std::size_t at, std::size_t capacity) const;
    void SetString(std::size_t at, std::size_t capacity, std::string_view text);

    std::string Name() const { return String(offset::Name, kNameCapacity); }
    void SetName(std::string_view t) { SetString(offset::Name, kNameCapacity, t); }
    std::string Origin() const { return String(offset::Origin, kOriginCapacity); }
    void SetOrigin(std::string_view t) { SetString(offset::Origin, kOriginCapacity, t); }
    std::string JAMbase() const { return String(offset::JAMbase, kJamBaseCapacity); }
    void SetJAMbase(std::string_view t) { SetString(offset::JAMbase, kJamBaseCapacity, t); }

    // Offsets of the X byte and the O byte of flag letter 0..3 (A..D).
    static std::size_t FlagsXOffset(Access a, int letter);
    static std::size_t FlagsOOffset(Access a, int letter) { return FlagsXOffset(a, letter) + 4; }

    friend bool operator==(const AreaRecord&, const AreaRecord&) = default;

private:
    Bytes bytes_{};
};

// Eight state characters, 'X', 'O' or '-', for flags 1 to 8 of one letter.
std::string FlagsToText(std::uint8_t x, std::uint8_t o);
// Sets both bytes from a flag text; only capital 'X' and 'O' set a bit.
void TextToFlags(std::string_view text, std::uint8_t& x, std::uint8_t& o);

}  // namespace af::area
