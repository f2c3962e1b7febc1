/*
 * Checks a byte buffer that packs values bit by bit, lowest bit first, and keeps separate read and
 * write positions. Each test fills its own buffers, by writing values or loading raw bytes, and
 * reads them back in the order written, because the data carries no type information. The later
 * tests feed it lengths and text that do not fit and pin down both the result and where the read
 * position stops.
 */
#include "app/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BufferTest {

using Orvo::Buffer;

namespace {

std::vector<uint8_t> Bytes(const Buffer& b)
{
    return std::vector<uint8_t>(b.mData.begin(), b.mData.end());
}

TEST(BufferTest, FreshBufferReadsAsEmpty)
{
    Buffer b;
    EXPECT_TRUE(b.AtEnd());
    EXPECT_FALSE(b.ReadPastEnd());
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.ReadLong(), 0);
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.ReadLine(), "");
    EXPECT_EQ(b.mReadBitPos, 0);
}

TEST(BufferTest, WriteLayouts)
{
    // In the first row 5 fills bits 0 to 2 with 101, and five ones of 0xFF complete the byte as
    // 11111101, or 0xFD. The other three ones land in the next byte as 0x07, 11 bits in all. The
    // UTF-8 row skips to a byte boundary first, and its length counts characters, so one two-byte
    // character is stored with length 1.
    struct Case {
        const char* mWhat;
        void (*mWrite)(Buffer&);
        std::vector<uint8_t> mBytes;
        int mBits;
    } cases[] = {
        {"3 bits then a byte", [](Buffer& b) { b.WriteNumBits(5, 3); b.WriteByte(0xFF); }, {0xFD, 0x07}, 11},
        {"short", [](Buffer& b) { b.WriteShort(0x1234); }, {0x34, 0x12}, 16},
        {"long -2", [](Buffer& b) { b.WriteLong(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}, 32},
        {"string", [](Buffer& b) { b.WriteString("abc"); }, {0x03, 0x00, 'a', 'b', 'c'}, 40},
        {"utf8 string aligns", [](Buffer& b) { b.WriteNumBits(1, 1); b.WriteUTF8String(L"\u00E9"); },
         {0x01, 0x01, 0x00, 0xC3, 0xA9}, 40},
        {"utf8 three bytes", [](Buffer& b) { b.WriteUTF8String(L"\u20AC"); }, {0x01, 0x00, 0xE2, 0x82, 0xAC}, 40},
        {"boolean", [](Buffer& b) { b.WriteBoolean(true); b.WriteBoolean(false); }, {0x01, 0x00}, 16},
        {"byte vector", [](Buffer& b) { b.WriteByteVector({9, 8}); }, {2, 0, 0, 0, 9, 8}, 48},
        {"line", [](Buffer& b) { b.WriteLine("hi"); }, {'h', 'i', '\r', '\n'}, 32},
        {"one bit", [](Buffer& b) { b.WriteNumBits(1, 1); }, {0x01}, 1},
        {"32 bits", [](Buffer& b) { b.WriteNumBits(-1, 32); }, {0xFF, 0xFF, 0xFF, 0xFF}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Buffer b;
        c.mWrite(b);
        EXPECT_EQ(Bytes(b), c.mBytes);
        EXPECT_EQ(b.GetBitLength(), c.mBits);
        // The byte length rounds the bit length up: 11 bits take 2 bytes.
        EXPECT_EQ(b.GetDataLen(), int(c.mBytes.size()));
    }
}

TEST(BufferTest, ValuesReadBackAtAnyBitOffset)
{
    for (int offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(offset);
        Buffer b;
        // Offset 0 writes no bits at all. Offset 3 keeps only the low three bits of 0x55, which
        // are 101, so 5 comes back below.
        b.WriteNumBits(0x55, offset);
        b.WriteByte(0xA7);
        b.WriteShort(-12345);
        b.WriteLong(0x7EADBEEF);
        b.WriteBoolean(true);
        b.WriteString("text");
        b.WriteNumBits(-3, 5);
        // The writer pads to a byte boundary here after the five odd bits, so the reader has to
        // skip the same padding or everything after it shifts.
        b.WriteUTF8String(L"A\u00E9\u20AC");
        b.WriteByteVector({1, 2, 3});
        EXPECT_EQ(b.ReadNumBits(offset, false), offset ? (0x55 & ((1 << offset) - 1)) : 0);
        EXPECT_EQ(b.ReadByte(), 0xA7);
        EXPECT_EQ(b.ReadShort(), -12345);
        EXPECT_EQ(b.ReadLong(), 0x7EADBEEF);
        EXPECT_TRUE(b.ReadBoolean());
        EXPECT_EQ(b.ReadString(), "text");
        EXPECT_EQ(b.ReadNumBits(5, true), -3);
        EXPECT_EQ(b.ReadUTF8String(), L"A\u00E9\u20AC");
        std::vector<uint8_t> v;
        b.ReadByteVector(v);
        EXPECT_EQ(v, (std::vector<uint8_t>{1, 2, 3}));
        // The two checks together mean that the reader stopped exactly on the last written bit.
        EXPECT_TRUE(b.AtEnd());
        EXPECT_FALSE(b.ReadPastEnd());
    }
}

TEST(BufferTest, ReadingPastTheWrittenBits)
{
    Buffer b;
    b.WriteNumBits(1, 1);
    EXPECT_EQ(b.GetDataLen(), 1);
    // The limit on reading is whole bytes, not written bits. One bit occupies a byte, so eight
    // bits can be read, and the position ends at 8, beyond the single bit written.
    EXPECT_EQ(b.ReadNumBits(8, false), 1);
    EXPECT_EQ(b.mReadBitPos, 8);
    EXPECT_TRUE(b.AtEnd());
    EXPECT_TRUE(b.ReadPastEnd());

    Buffer one;
    const uint8_t byte = 0xAB;
    one.SetData(&byte, 1);
    // Five bits are left in the byte. A read of eight gives 0 and leaves the position alone
    // instead of returning part of the value.
    one.mReadBitPos = 3;
    EXPECT_EQ(one.ReadByte(), 0);
    EXPECT_EQ(one.mReadBitPos, 3);
}

TEST(BufferTest, SignExtension)
{
    struct Case {
        int mBits; // first bit in bit 0
        int mCount;
        bool mSigned;
        int mExpected;
    } cases[] = {{0b101, 3, true, -3}, {0b001, 3, true, 1}, {0b101, 3, false, 5}, {0b1, 1, true, -1}};
    // With a signed read the top bit of the field weighs negative: 101 in three bits is 5 - 8 =
    // -3, and a lone set bit is -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBits);
        Buffer b;
        b.WriteNumBits(c.mBits, c.mCount);
        EXPECT_EQ(b.ReadNumBits(c.mCount, c.mSigned), c.mExpected);
    }
}

TEST(BufferTest, SetDataKeepsPositions)
{
    Buffer b;
    b.WriteLong(1);
    b.ReadShort();
    const uint8_t data[] = {1, 2, 3, 4, 5};
    b.SetData(data, 5);
    // Loading new bytes replaces the content and the length but not the read position, so the next
    // read takes the third byte. Only Clear sets the positions back to 0.
    EXPECT_EQ(b.mReadBitPos, 16);
    EXPECT_EQ(b.GetBitLength(), 40);
    EXPECT_EQ(b.ReadByte(), 3);
    b.SetData(std::vector<uint8_t>{7, 7});
    EXPECT_EQ(b.GetDataLen(), 2);
    b.Clear();
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.mReadBitPos, 0);
    EXPECT_EQ(b.mWriteBitPos, 0);
}

TEST(BufferTest, LongStringLengthReadsAsNegative)
{
    Buffer b;
    // 40000 does not fit a signed 16-bit length and reads as 40000 - 65536 = -25536. The reader
    // then consumes the length alone and leaves the characters unread.
    b.WriteString(std::string(40000, 'x'));
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.mReadBitPos, 16);
    EXPECT_FALSE(b.AtEnd());
}

// Lengths read from the data are checked against what is left before anything is allocated.
TEST(BufferTest, LengthsBeyondTheDataReadAsTheEnd)
{
    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        bool mVector;
    } cases[] = {
        {"string claims 100 bytes", {100, 0, 'a', 'b'}, false},
        {"string claims 32767 bytes", {0xFF, 0x7F}, false},
        {"vector claims 2^31-1 bytes", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, true},
        {"vector claims a negative count", {0x00, 0x00, 0x00, 0x80, 1}, true},
        {"vector claims 5 of 4", {5, 0, 0, 0, 1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Buffer b;
        b.SetData(c.mBytes);
        if (c.mVector) {
            // The old element shows that a refused count empties the caller's vector rather than
            // leaving it as it was.
            std::vector<uint8_t> v{42};
            b.ReadByteVector(v);
            EXPECT_TRUE(v.empty());
        } else {
            EXPECT_EQ(b.ReadString(), "");
        }
        // A length that cannot be met uses up the rest of the data, unlike the negative string
        // length above, which stops right after its 16 bits.
        EXPECT_TRUE(b.AtEnd());
    }

    // Exactly enough is fine.
    Buffer exact;
    exact.SetData(std::vector<uint8_t>{2, 0, 0, 0, 8, 9});
    std::vector<uint8_t> v;
    exact.ReadByteVector(v);
    EXPECT_EQ(v, (std::vector<uint8_t>{8, 9}));
}

TEST(BufferTest, Utf8Decoding)
{
    // A bad or cut sequence ends the decoding but keeps the text before it, so the valid 0x42
    // after the overlong pair is lost too. The four-byte row encodes 0x1F600, of which 0xF600
    // remains.
    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        std::wstring mText;
    } cases[] = {
        {"byte order mark dropped", {0xEF, 0xBB, 0xBF, 0x41}, L"A"},
        {"overlong ends decoding", {0x41, 0xC0, 0x80, 0x42}, L"A"},
        {"overlong three-byte", {0x41, 0xE0, 0x80, 0x80}, L"A"},
        {"surrogate refused", {0x41, 0xED, 0xA0, 0x80}, L"A"},
        {"FFFE refused", {0x41, 0xEF, 0xBF, 0xBE}, L"A"},
        {"cut sequence", {0x41, 0xE2, 0x82}, L"A"},
        {"stray continuation", {0x42, 0x80}, L"B"},
        {"four bytes keep the low 16 bits", {0xF0, 0x9F, 0x98, 0x80}, std::wstring(1, wchar_t(0xF600))},
        {"0xFE lead", {0x43, 0xFE}, L"C"},
        {"mark only first", {0x41, 0xEF, 0xBB, 0xBF}, L"A\uFEFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Buffer b;
        b.SetData(c.mBytes);
        // The text is decoded from the first byte whatever the read position is, and the position
        // is left where it was.
        b.mReadBitPos = 8;
        EXPECT_EQ(b.ReadUTF8Text(), c.mText);
        EXPECT_EQ(b.mReadBitPos, 8);
    }
}

TEST(BufferTest, Utf8StringIsLimitedByTheData)
{
    Buffer b;
    b.SetData(std::vector<uint8_t>{50, 0, 'a', 'b'});
    // A length of 50 is cut down to the two characters present, whereas ReadString returns nothing
    // for a length that is too large.
    EXPECT_EQ(b.ReadUTF8String(), L"ab");
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferTest, ReadLineDropsCarriageReturns)
{
    Buffer b;
    b.WriteLine("one");
    // The count is given because the literal holds a zero byte: 3 + 1 + 5 = 9. That zero ends a
    // line just as a line feed does, and the last line ends with the data.
    b.WriteBytes(reinterpret_cast<const uint8_t*>("two\0three"), 9);
    EXPECT_EQ(b.ReadLine(), "one");
    EXPECT_EQ(b.ReadLine(), "two");
    EXPECT_EQ(b.ReadLine(), "three");
    EXPECT_EQ(b.ReadLine(), "");
}

TEST(BufferTest, UrlSafeTextRoundTrip)
{
    Buffer b;
    b.WriteNumBits(1, 6);
    // Eight digits give the number of bits, then each character carries six bits. The bit count is
    // needed because the last character may be only partly used.
    EXPECT_EQ(b.ToUrlSafeText(), "00000006-");

    Buffer back;
    back.FromUrlSafeText("00000006-");
    EXPECT_EQ(back.GetBitLength(), 6);
    EXPECT_EQ(back.mReadBitPos, 0);
    EXPECT_EQ(back.ReadNumBits(6, false), 1);

    Buffer big;
    big.WriteLong(0x12345678);
    big.WriteNumBits(3, 3);
    // Moving the read position first shows that the text covers the buffer from its start and that
    // making it puts the position back.
    big.ReadByte();
    std::string text = big.ToUrlSafeText();
    EXPECT_EQ(big.mReadBitPos, 8);
    Buffer again;
    again.FromUrlSafeText(text);
    EXPECT_EQ(again.ReadLong(), 0x12345678);
    EXPECT_EQ(again.ReadNumBits(3, false), 3);
    EXPECT_TRUE(again.AtEnd());

    Buffer shortText;
    // Four characters cannot hold the eight-digit bit count, so nothing is loaded.
    shortText.FromUrlSafeText("0000");
    EXPECT_EQ(shortText.GetDataPtr(), nullptr);
}

TEST(BufferTest, CountBitsNeeded)
{
    struct Case {
        int mValue;
        bool mSigned;
        int mBits;
    } cases[] = {{0, false, 0}, {1, false, 1}, {5, false, 3}, {-1, false, 0}, {255, false, 8},
                 {-256, true, 9}, {0x7FFFFFFF, true, 32}, {int(0x80000000), false, 31}};
    // The negative rows agree with counting the bits of the complement: -256 becomes 255, which
    // takes 8 bits plus one for the sign. Without a sign, -1 becomes 0 and needs none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(Orvo::CountBitsNeeded(c.mValue, c.mSigned), c.mBits);
    }
}

TEST(BufferTest, Crc32OverAllBytes)
{
    Buffer b;
    // With no bytes to process, the starting value comes back unchanged. No final inversion is
    // applied, so the result below differs from the common CRC-32 of the same digits, 0xCBF43926.
    EXPECT_EQ(b.GetCrc32(0x1234u), 0x1234u);
    b.WriteBytes(reinterpret_cast<const uint8_t*>("123456789"), 9);
    EXPECT_EQ(b.GetCrc32(0xFFFFFFFFu), 0x0376E6E7u);
}

} // namespace

}  // namespace BufferTest
