/*
 * Checks texts that are kept scrambled and turned back when called: each stored byte is the plain
 * byte plus the next number of a generator, and Unscramble subtracts the same sequence.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "screen/stored_text.h"

namespace af::screen {
namespace {

constexpr StoredText kName{"AreaForge"};
constexpr StoredText kSameLength{"ZZZZZZZZZ"};
constexpr StoredText kEmpty{""};
constexpr StoredText kHigh{"\x80 \x9F"};  // bytes up to 9Fh fit whatever is added

TEST(StoredText, RoundTrips) {
    EXPECT_EQ(kName(), "AreaForge");
    EXPECT_EQ(kName.Length(), 9u);
    EXPECT_EQ(kEmpty(), "");
    EXPECT_EQ(kHigh(), "\x80 \x9F");
    // The length comes from the literal's array, so a NUL inside does not end the text.
    constexpr StoredText withNul{"a\0b"};
    EXPECT_EQ(withNul(), std::string("a\0b", 3));
}

TEST(StoredText, StoredBytesAreNotThePlainText) {
    const auto& stored = kName.Scrambled();
    EXPECT_NE(std::memcmp(stored.data(), "AreaForge", stored.size()), 0);
    int same = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) same += stored[i] == static_cast<std::uint8_t>("AreaForge"[i]);
    // A generated number of 0 leaves its byte unchanged, so one match is allowed.
    EXPECT_LE(same, 1);
}

TEST(StoredText, EveryTextUsesTheSameSequence) {
    ScrambleGenerator g;
    for (std::size_t i = 0; i < kName.Length(); ++i) {
        const std::uint8_t r = g.Next();
        EXPECT_LT(r, kScrambleBound);
        // The difference is taken as int, so a sum that had wrapped past 255 would show as a
        // negative number.
        EXPECT_EQ(kName.Scrambled()[i] - static_cast<std::uint8_t>("AreaForge"[i]), r) << i;
        EXPECT_EQ(kSameLength.Scrambled()[i] - std::uint8_t{'Z'}, r) << i;
    }
}

TEST(StoredText, UnscrambleUndoesTheScramble) {
    ScrambleGenerator g;
    std::uint8_t bytes[4];
    const char plain[] = "DOS!";
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(plain[i] + g.Next());
    EXPECT_EQ(Unscramble(bytes, 4), "DOS!");
}

}  // namespace
}  // namespace af::screen
