// Fixed texts kept scrambled in the program's data and unscrambled on use,
// so the binary holds no plain copy of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace af::screen {

// The generator's fixed seed and bound; every text uses the same sequence.
inline constexpr std::uint32_t kScrambleSeed = 0x41524541u;
inline constexpr std::uint32_t kScrambleBound = 97;

// The run-time generator and its compile-time twin draw the same numbers.
struct ScrambleGenerator {
    std::uint32_t state = kScrambleSeed;
    constexpr std::uint8_t Next() {
        state = state * 134775813u + 1u;
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(state) * kScrambleBound) >> 32);
    }
};

// Defined out of line so the optimiser cannot fold the plain text back in.
std::string Unscramble(const std::uint8_t* bytes, std::size_t length);

template <std::size_t N>
class StoredText {
public:
    template <std::size_t M>
    consteval StoredText(const char (&plain)[M]) : bytes_{} {
        static_assert(M == N + 1);
        ScrambleGenerator g;
        for (std::size_t i = 0; i < N; ++i) {
            unsigned v = static_cast<unsigned char>(plain[i]) + g.Next();
            if (v > 255) throw "text byte too large to scramble";
            bytes_[i] = static_cast<std::uint8_t>(v);
        }
    }
    std::string operator()() const { return Unscramble(bytes_.data(), N); }
    static constexpr std::size_t Length() { return N; }
    const std::array<std::uint8_t, N>& Scrambled() const { return bytes_; }

private:
    std::array<std::uint8_t, N> bytes_;
};

template <std::size_t M>
StoredText(const char (&)[M]) -> StoredText<M - 1>;

}  // namespace af::screen
