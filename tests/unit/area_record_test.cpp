/*
 * Pins down how an area record lies in its 224 bytes and how pairs of flag bytes turn into
 * eight-character text and back. One helper pokes bytes at literal indexes and the first test
 * reads them through the named offsets and accessors, so a wrong offset shows up as another
 * field's value. Further tests go the other way, setting fields and comparing the raw bytes. The
 * flag tests need no record: two tables cover each direction alone, and a last test chains the
 * two.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "area/area_record.h"

namespace af::area {
namespace {

// A record laid out by hand at the board's offsets, every value distinct.
AreaRecord HandBuilt() {
    AreaRecord r;
    // Must be a reference: the bytes are written into r itself, and a copy would leave the
    // returned record without them.
    auto& b = r.Raw();
    // Strings carry their length in the first byte and have no terminating zero, so sizeof is
    // exactly the length byte plus five characters.
    const std::uint8_t name[] = {5, 'M', 'a', 'i', 'n', 'X'};
    std::memcpy(&b[4], name, sizeof name);
    b[45] = 3;                      // Type
    b[46] = 4;                      // Status
    b[47] = 0xA5;                   // Attribute
    b[48] = 200;                    // DaysOld
    b[49] = 17;                     // DaysRcvd
    // Words are stored low byte first: 0x34 then 0x12 reads back as 0x1234.
    b[50] = 0x34, b[51] = 0x12;     // MaxMsgs
    b[52] = 0xFF, b[53] = 0xFF;     // ReadSecurity
    b[54] = 0x01, b[57] = 0x80;     // ReadFlagsX A, D
    b[58] = 0x02, b[61] = 0x40;     // ReadFlagsO A, D
    b[62] = 0x00, b[63] = 0x01;     // WriteSecurity
    b[64] = 0x11, b[68] = 0x22;     // WriteFlags A
    b[72] = 0x05, b[73] = 0x00;     // SysopSecurity
    b[77] = 0x33, b[81] = 0x44;     // SysopFlags D
    const std::uint8_t origin[] = {3, 'O', 'r', 'g'};
    std::memcpy(&b[82], origin, sizeof origin);
    b[143] = 9;                     // Aka
    b[144] = 18;                    // Age
    const std::uint8_t jam[] = {4, 'B', 'A', 'S', 'E'};
    std::memcpy(&b[145], jam, sizeof jam);
    b[206] = 0x02, b[207] = 0x01;   // Group
    b[208] = 0x01, b[209] = 0x00;   // AltGroup1
    b[210] = 0x00, b[211] = 0x02;   // AltGroup2
    b[212] = 0xFE, b[213] = 0xFF;   // AltGroup3
    b[214] = 0xFD;                  // Attribute2
    b[215] = 0xCD, b[216] = 0xAB;   // NetReply, at an odd offset
    b[223] = 0x77;                  // last byte of Reserved2
    return r;
}

TEST(AreaRecord, FieldsAtTheirOffsets) {
    const AreaRecord r = HandBuilt();
    EXPECT_EQ(kAreaRecordSize, 224u);
    EXPECT_EQ(r.Name(), "MainX");
    EXPECT_EQ(r.Byte(offset::kType), 3);
    EXPECT_EQ(r.Byte(offset::kStatus), 4);
    EXPECT_EQ(r.Byte(offset::kAttribute), 0xA5);
    EXPECT_EQ(r.Byte(offset::kDaysOld), 200);
    EXPECT_EQ(r.Byte(offset::kDaysRcvd), 17);
    EXPECT_EQ(r.Word(offset::kMaxMsgs), 0x1234);
    EXPECT_EQ(r.Word(offset::kReadSecurity), 65535);
    EXPECT_EQ(r.Word(offset::kWriteSecurity), 256);
    EXPECT_EQ(r.Word(offset::kSysopSecurity), 5);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsXOffset(Access::kRead, 0)), 0x01);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsOOffset(Access::kRead, 0)), 0x02);
    // Index 3 is flag byte D. The four X bytes start at 54 and the four O bytes follow at 58, so D
    // lies at 57 and 61.
    EXPECT_EQ(r.Byte(AreaRecord::FlagsXOffset(Access::kRead, 3)), 0x80);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsOOffset(Access::kRead, 3)), 0x40);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsXOffset(Access::kWrite, 0)), 0x11);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsOOffset(Access::kWrite, 0)), 0x22);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsXOffset(Access::kSysop, 3)), 0x33);
    EXPECT_EQ(r.Byte(AreaRecord::FlagsOOffset(Access::kSysop, 3)), 0x44);
    EXPECT_EQ(r.Origin(), "Org");
    EXPECT_EQ(r.Byte(offset::kAka), 9);
    EXPECT_EQ(r.Byte(offset::kAge), 18);
    EXPECT_EQ(r.JAMbase(), "BASE");
    EXPECT_EQ(r.Word(offset::kGroup), 0x0102);
    EXPECT_EQ(r.Word(offset::kAltGroup), 1);
    // The three alternative groups are consecutive words, so the second and third are reached by
    // adding 2 and 4 to the first one's offset.
    EXPECT_EQ(r.Word(offset::kAltGroup + 2), 0x0200);
    EXPECT_EQ(r.Word(offset::kAltGroup + 4), 0xFFFE);
    EXPECT_EQ(r.Byte(offset::kAttribute2), 0xFD);
    EXPECT_EQ(r.Word(offset::kNetReply), 0xABCD);
    // Ties the end of the layout to the record size: the last field starts at 217, right after
    // NetReply's two bytes, and its 7 bytes end at 224.
    EXPECT_EQ(offset::kReserved2 + 7, kAreaRecordSize);
}

TEST(AreaRecord, WritesTouchOnlyTheirOwnBytes) {
    AreaRecord r;
    // A filler that none of the writes produces, so a stray write, or padding after a short
    // string, would show in the comparison.
    r.Raw().fill(0xEE);
    r.SetWord(offset::kNetReply, 0x0102);
    r.SetOrigin("ab");
    r.SetJAMbase(std::string(70, 'j'));  // longer than its capacity
    r.SetName("n");
    auto expected = AreaRecord::Bytes{};
    expected.fill(0xEE);
    expected[215] = 0x02, expected[216] = 0x01;
    expected[82] = 2, expected[83] = 'a', expected[84] = 'b';
    expected[145] = 60;
    // Of the 70 characters 60 are kept, filling 146 to 205; byte 206, where Group begins, must
    // still hold the filler.
    for (std::size_t i = 146; i < 206; ++i) expected[i] = 'j';
    expected[4] = 1, expected[5] = 'n';
    EXPECT_EQ(r.Raw(), expected);
}

// A length byte read from disk can exceed the field. Reading must stop at the capacity, 60 for the
// origin and 40 for the name; 41 tests the first value past the limit.
TEST(AreaRecord, LengthByteBeyondCapacityIsCut) {
    AreaRecord r;
    r.Raw().fill('z');
    r.SetByte(offset::kOrigin, 200);
    EXPECT_EQ(r.Origin(), std::string(60, 'z'));
    r.SetByte(offset::kName, 41);
    EXPECT_EQ(r.Name(), std::string(40, 'z'));
}

// Bit 0 is the leftmost character: 0x05 puts X at the first and third places, 0x82 puts O at the
// second and eighth.
TEST(FlagsToText, Table) {
    struct Case {
        std::uint8_t x, o;
        const char* text;
    } cases[] = {
        {0x05, 0x82, "XOX----O"},
        {0x00, 0x00, "--------"},
        {0xFF, 0x00, "XXXXXXXX"},
        {0x00, 0xFF, "OOOOOOOO"},
        {0x01, 0x01, "X-------"},  // both bits set shows as X
        {0xF0, 0xFF, "OOOOXXXX"},
    };
    // The casts make a failure print numbers, since a std::uint8_t would be streamed as a
    // character.
    for (const auto& c : cases) EXPECT_EQ(FlagsToText(c.x, c.o), c.text) << int(c.x) << ' ' << int(c.o);
}

TEST(TextToFlags, Table) {
    struct Case {
        const char* text;
        std::uint8_t x, o;
    } cases[] = {
        {"X-O-----", 0x01, 0x04},
        {"XO", 0x01, 0x02},              // short text: the rest become '-'
        {"xo------", 0x00, 0x00},        // only capitals count
        {"", 0x00, 0x00},
        {"XOX----O", 0x05, 0x82},
        {"OOOOOOOOXXXX", 0x00, 0xFF},    // past the eighth character is ignored
        {"?X*O", 0x02, 0x08},
    };
    for (const auto& c : cases) {
        std::uint8_t x = 0xAA, o = 0x55;  // nothing of the old bytes survives
        TextToFlags(c.text, x, o);
        EXPECT_EQ(x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(o, c.o) << '"' << c.text << '"';
    }
}

// The round trip loses an O hidden under an X: 0x03 and 0x06 share bit 1, the text is "XXO-----",
// and O comes back as 0x04.
TEST(TextToFlags, BothBitsSetComesBackAsX) {
    std::uint8_t x = 0, o = 0;
    TextToFlags(FlagsToText(0x03, 0x06), x, o);
    EXPECT_EQ(x, 0x03);
    EXPECT_EQ(o, 0x04);
}

}  // namespace
}  // namespace af::area
