/*
 * Pins the edge cases of the small text, flag and bit-field helpers, mostly as tables of input and
 * result.
 */
#include <gtest/gtest.h>

#include "screen/text_helpers.h"

namespace af::screen {
namespace {

// Leading blanks are skipped, trailing ones are an error, and $ starts a hexadecimal number.
// Errors give -1, which a caller cannot tell from a valid "$FFFFFFFF". Hexadecimal digits fill 32
// bits, so $80000000 is INT32_MIN, while decimal 2147483648 is out of range.
TEST(StrToLong, Table) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {" 42", 42}, {"", -1}, {"   ", -1}, {"4x2", -1}, {"2147483648", -1}, {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"$FF", 255}, {"$ff", 255}, {"42 ", -1}, {"+7", 7}, {"-", -1},
        {"$", -1}, {"$FFFFFFFF", -1}, {"$00000000FF", 255}, {"$123456789", -1}, {"0", 0}, {"65536", 65536},
        {"$80000000", INT32_MIN}, {"-$10", -16}, {"+$10", 16}, {"  -42", -42}, {"- 4", -1}, {"$12G", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToLong(c.text), c.value) << '"' << c.text << '"';
}

TEST(WordToStr, Bounds) {
    EXPECT_EQ(WordToStr(0), "0");
    EXPECT_EQ(WordToStr(65535), "65535");
    EXPECT_EQ(WordToStr(100), "100");
}

TEST(TrimSpaces, RemovesOnlyOuterSpaces) {
    std::string s = "   two words  ";
    TrimSpaces(s);
    EXPECT_EQ(s, "two words");
    std::string blank = "    ";
    TrimSpaces(blank);
    EXPECT_EQ(blank, "");
    std::string tab = "\tx\t";
    TrimSpaces(tab);
    EXPECT_EQ(tab, "\tx\t");
}

TEST(UpperCase, OnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("abz09-_\x84\xE1Q"), "ABZ09-_\x84\xE1Q");
}

// Flags are numbered from 1 at the lowest bit, so flag 3 is 0x04 and flag 8 is 0x80. Numbers 0 and
// 9 lie outside the byte and change nothing.
TEST(Flags, SetClearTest) {
    std::uint8_t b = 0;
    SetFlag(b, 8);
    EXPECT_EQ(b, 0x80);
    b = 0xFF;
    ClearFlag(b, 1);
    EXPECT_EQ(b, 0xFE);
    EXPECT_TRUE(FlagIsSet(0x04, 3));
    EXPECT_FALSE(FlagIsSet(0x04, 2));
    b = 0x12;
    SetFlag(b, 0);
    SetFlag(b, 9);
    ClearFlag(b, 0);
    ClearFlag(b, 9);
    EXPECT_EQ(b, 0x12);
}

// The arguments are first bit, counted from 1, then width and value: 8 bits from bit 9 of 0x1234
// are 0x12.
TEST(BitField, Table) {
    EXPECT_EQ(BitField(1, 4, 0x1234), 4);
    EXPECT_EQ(BitField(9, 8, 0x1234), 0x12);
    EXPECT_EQ(BitField(1, 16, 0xBEEF), 0xBEEF);
    EXPECT_EQ(BitField(1, 4, 0x0013), 3);
    EXPECT_EQ(BitField(9, 8, 0x0105), 1);
    EXPECT_EQ(BitField(16, 1, 0x8000), 1);
}

}  // namespace
}  // namespace af::screen
