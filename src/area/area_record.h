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
inline constexpr std::size_t kReserved1 = 0;
inline constexpr std::size_t kName = 4;  // capacity 40
inline constexpr std::size_t kType = 45;
inline constexpr std::size_t kStatus = 46;
inline constexpr std::size_t kAttribute = 47;
inline constexpr std::size_t kDaysOld = 48;
inline constexpr std::size_t kDaysRcvd = 49;
inline constexpr std::size_t kMaxMsgs = 50;
inline constexpr std::size_t kReadSecurity = 52;
inline constexpr std::size_t kReadFlagsX = 54;
inline constexpr std::size_t kReadFlagsO = 58;
inline constexpr std::size_t kWriteSecurity = 62;
inline constexpr std::size_t kWriteFlagsX = 64;
inline constexpr std::size_t kWriteFlagsO = 68;
inline constexpr std::size_t kSysopSecurity = 72;
inline constexpr std::size_t kSysopFlagsX = 74;
inline constexpr std::size_t kSysopFlagsO = 78;
inline constexpr std::size_t kOrigin = 82;  // capacity 60
inline constexpr std::size_t kAka = 143;
inline constexpr std::size_t kAge = 144;
inline constexpr std::size_t kJAMbase = 145;  // capacity 60
inline constexpr std::size_t kGroup = 206;
inline constexpr std::size_t kAltGroup = 208;  // three words
inline constexpr std::size_t kAttribute2 = 214;
inline constexpr std::size_t kNetReply = 215;
inline constexpr std::size_t kReserved2 = 217;  // seven bytes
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

    std::string Name() const { return String(offset::kName, kNameCapacity); }
    void SetName(std::string_view t) { SetString(offset::kName, kNameCapacity, t); }
    std::string Origin() const { return String(offset::kOrigin, kOriginCapacity); }
    void SetOrigin(std::string_view t) { SetString(offset::kOrigin, kOriginCapacity, t); }
    std::string JAMbase() const { return String(offset::kJAMbase, kJamBaseCapacity); }
    void SetJAMbase(std::string_view t) { SetString(offset::kJAMbase, kJamBaseCapacity, t); }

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
