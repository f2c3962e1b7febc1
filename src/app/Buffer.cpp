/*
 * Packs values into a byte vector bit by bit and takes them out again. The write methods all end
 * in WriteByte or WriteNumBits, which grow mData, advance mWriteBitPos and raise mDataBitSize
 * through NoteWritten; most readers go through ReadByte or ReadNumBits, which advance mReadBitPos
 * independently. The stream holds no type marks, so values must be read in the order and widths
 * they were written. Lengths read from the stream are checked against what is left before they are
 * used. The text form carries the same bits in 64 plain characters.
 */
#include "app/Buffer.h"

#include "app/Crc32.h"

#include <algorithm>
#include <cstdio>

namespace Orvo {

namespace {

const char kUrlSafeAlphabet[] = ".-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The position in the alphabet is the six-bit value: '.' is 0, '0' is 2, 'A' is 12, 'z' is 63. A
// '+' is also taken as 0, and -1 means the character is not in the alphabet.
int UrlSafeIndex(char c)
{
    for (int i = 0; i < 64; ++i)
        if (kUrlSafeAlphabet[i] == c)
            return i;
    return c == '+' ? 0 : -1;
}

int HexDigitOrZero(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

Buffer::Buffer() = default;

Buffer::~Buffer() = default;

void Buffer::Clear()
{
    mReadBitPos = 0;
    mWriteBitPos = 0;
    mDataBitSize = 0;
    mData.clear();
}

// Replaces the contents but moves neither position, so a reader that has already advanced needs
// SeekFront first.
void Buffer::SetData(const uint8_t* data, int length)
{
    if (!data || length <= 0) {
        mData.clear();
        mDataBitSize = 0;
        return;
    }
    mData.assign(data, data + length);
    // The product is formed in 64 bits because a length of 2^28 bytes or more has a bit count
    // beyond int32_t; the count is then capped.
    mDataBitSize = int32_t(std::min<int64_t>(int64_t(length) * 8, INT32_MAX));
}

void Buffer::SetData(const std::vector<uint8_t>& data)
{
    SetData(data.data(), int(std::min<size_t>(data.size(), INT32_MAX)));
}

void Buffer::SeekFront()
{
    mReadBitPos = 0;
}

const uint8_t* Buffer::GetDataPtr() const
{
    return mData.empty() ? nullptr : mData.data();
}

int Buffer::GetDataLen() const
{
    // Rounds up to whole bytes, so 9 bits count as 2 bytes; widening first keeps the + 7 from
    // overflowing.
    return int((int64_t(mDataBitSize) + 7) / 8);
}

int Buffer::GetBitLength() const
{
    return mDataBitSize;
}

bool Buffer::AtEnd() const
{
    return mReadBitPos >= mDataBitSize;
}

bool Buffer::ReadPastEnd() const
{
    return mReadBitPos > mDataBitSize;
}

void Buffer::NoteWritten()
{
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

int64_t Buffer::BytesLeft() const
{
    // Measured against the stored bytes, not mDataBitSize, and rounded down: at bit 3 of a 2-byte
    // buffer 13 bits remain, which is 1 whole byte.
    int64_t bits = int64_t(mData.size()) * 8 - mReadBitPos;
    return bits > 0 ? bits / 8 : 0;
}

void Buffer::SkipToEnd()
{
    // Taking the larger value keeps a position already past the end from moving back.
    mReadBitPos = std::max(mReadBitPos, mDataBitSize);
}

void Buffer::WriteByte(uint8_t value)
{
    int s = mWriteBitPos % 8;
    size_t index = size_t(mWriteBitPos / 8);
    // Writes normally land in the last byte or just after it; growing to the write position
    // keeps any other position inside the vector.
    if (mData.size() < index + (s ? 2 : 1))
        mData.resize(index + (s ? 2 : 1), 0);
    if (s == 0) {
        mData[index] |= value;
    } else {
        // An unaligned byte straddles two stored ones. With s = 3 and value 0xFF, the low five
        // bits go in as 0xF8 and the top three as 0x07 in the next byte. Bits are ORed in, so the
        // target bits must still be zero, as they are in freshly grown bytes.
        mData[index] |= uint8_t(value << s);
        mData[index + 1] |= uint8_t(value >> (8 - s));
    }
    mWriteBitPos += 8;
    NoteWritten();
}

void Buffer::WriteNumBits(int value, int count)
{
    count = std::clamp(count, 0, 32);
    for (int i = 0; i < count; ++i) {
        size_t index = size_t(mWriteBitPos / 8);
        if (mData.size() <= index)
            mData.resize(index + 1, 0);
        // Only set bits are stored; a zero bit just advances the position and relies on the target
        // bit being zero already.
        if ((uint32_t(value) >> i) & 1)
            mData[index] |= uint8_t(1u << (mWriteBitPos % 8));
        ++mWriteBitPos;
    }
    NoteWritten();
}

void Buffer::WriteBoolean(bool value)
{
    WriteByte(value ? 1 : 0);
}

void Buffer::WriteShort(int16_t value)
{
    WriteByte(uint8_t(uint16_t(value)));
    WriteByte(uint8_t(uint16_t(value) >> 8));
}

void Buffer::WriteLong(int32_t value)
{
    for (int i = 0; i < 4; ++i)
        WriteByte(uint8_t(uint32_t(value) >> (8 * i)));
}

void Buffer::WriteBytes(const uint8_t* data, int length)
{
    if (!data)
        return;
    for (int i = 0; i < length; ++i)
        WriteByte(data[i]);
}

void Buffer::WriteString(const std::string& text)
{
    WriteShort(int16_t(uint16_t(text.size())));
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
}

void Buffer::WriteUTF8String(const std::wstring& text)
{
    // Text starts on a byte boundary, and ReadUTF8String skips the same padding bits before
    // reading the count; the two must stay in step.
    if (mWriteBitPos % 8)
        mWriteBitPos += 8 - mWriteBitPos % 8;
    // wchar_t is 32 bits here; the stream counts and encodes 16-bit units.
    std::vector<uint32_t> units;
    units.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = uint32_t(wc);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            // A character above 0xFFFF becomes two units and counts twice: 0x1F600 less 0x10000 is
            // 0xF600, giving 0xD83D and 0xDE00.
            units.push_back(0xD800 + (c >> 10));
            units.push_back(0xDC00 + (c & 0x3FF));
        } else {
            units.push_back(c & 0xFFFF);
        }
    }
    WriteShort(int16_t(uint16_t(units.size())));
    for (uint32_t c : units) {
        if (c < 0x80) {
            WriteByte(uint8_t(c));
        } else if (c < 0x800) {
            WriteByte(uint8_t(0xC0 | (c >> 6)));
            WriteByte(uint8_t(0x80 | (c & 0x3F)));
        } else {
            WriteByte(uint8_t(0xE0 | (c >> 12)));
            WriteByte(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            WriteByte(uint8_t(0x80 | (c & 0x3F)));
        }
    }
    NoteWritten();
}

void Buffer::WriteByteVector(const std::vector<uint8_t>& data)
{
    WriteLong(int32_t(data.size()));
    WriteBytes(data.data(), int(data.size()));
}

void Buffer::WriteLine(const std::string& text)
{
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    WriteByte('\r');
    WriteByte('\n');
}

uint8_t Buffer::ReadByte()
{
    if (mReadBitPos < 0)
        return 0;
    int64_t p = mReadBitPos;
    // Rounding up makes an unaligned read require the following byte too: at bit 1 a one-byte
    // buffer gives 0, while a two-byte one can be read. A refused read leaves the position where
    // it was, so a 0 result alone does not tell missing data from a stored zero.
    if ((p + 7) / 8 >= int64_t(mData.size()))
        return 0;
    uint8_t result;
    int s = int(p % 8);
    if (s == 0)
        result = mData[size_t(p / 8)];
    else
        result = uint8_t((mData[size_t(p / 8)] >> s) | (mData[size_t(p / 8 + 1)] << (8 - s)));
    mReadBitPos += 8;
    return result;
}

int Buffer::ReadNumBits(int count, bool signExtend)
{
    uint32_t result = 0;
    int lastBit = 0;
    count = std::clamp(count, 0, 32);
    for (int i = 0; i < count; ++i) {
        if (mReadBitPos < 0 || mReadBitPos / 8 >= int64_t(mData.size()))
            break;
        lastBit = (mData[size_t(mReadBitPos / 8)] >> (mReadBitPos % 8)) & 1;
        result |= uint32_t(lastBit) << i;
        ++mReadBitPos;
    }
    // The last bit read is the sign. Four bits holding 14 (binary 1110) end in a 1, so every
    // higher bit is set and the result is -2. The count < 32 test avoids a shift by the full
    // width, which is undefined.
    if (signExtend && count < 32 && lastBit)
        result |= ~uint32_t(0) << count;
    return int(result);
}

bool Buffer::ReadBoolean()
{
    return ReadByte() != 0;
}

int16_t Buffer::ReadShort()
{
    uint16_t lo = ReadByte();
    uint16_t hi = ReadByte();
    return int16_t(uint16_t(lo | (hi << 8)));
}

int32_t Buffer::ReadLong()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(ReadByte()) << (8 * i);
    return int32_t(v);
}

void Buffer::ReadBytes(uint8_t* dest, int length)
{
    if (!dest)
        return;
    for (int i = 0; i < length; ++i)
        dest[i] = ReadByte();
}

std::string Buffer::ReadString()
{
    int length = ReadShort();
    if (length <= 0)
        return std::string();
    // A length beyond the remaining bytes is rejected before the string is allocated, and the read
    // position goes to the end so that later reads do not take the text for other values.
    if (length > BytesLeft()) {
        SkipToEnd();
        return std::string();
    }
    std::string text(size_t(length), '\0');
    ReadBytes(reinterpret_cast<uint8_t*>(&text[0]), length);
    return text;
}

std::wstring Buffer::ReadUTF8String()
{
    if (mReadBitPos % 8)
        mReadBitPos += 8 - mReadBitPos % 8;
    int count = ReadShort();
    std::wstring text;
    int64_t start = mReadBitPos / 8;
    int64_t limit = std::min<int64_t>(GetDataLen(), int64_t(mData.size()));
    if (mReadBitPos < 0 || start >= limit)
        return text;
    const char* begin = reinterpret_cast<const char*>(mData.data()) + start;
    const char* cursor = begin;
    int available = int(limit - start);
    for (int i = 0; i < count && available > 0; ++i) {
        wchar_t c;
        int used = DecodeUtf8Char(&cursor, available, &c);
        if (used == 0)
            break;
        available -= used;
        text += c;
    }
    // Advances by the bytes actually decoded, so after a malformed sequence the position stands
    // right behind the last good character.
    mReadBitPos += int32_t(cursor - begin) * 8;
    return text;
}

std::wstring Buffer::ReadUTF8Text() const
{
    std::wstring text;
    const char* cursor = reinterpret_cast<const char*>(mData.data());
    int available = int(mData.size());
    bool first = true;
    while (available > 0) {
        wchar_t c;
        int used = DecodeUtf8Char(&cursor, available, &c);
        if (used == 0)
            break;
        available -= used;
        // A byte order mark is dropped only as the very first character; later ones are kept as
        // text.
        if (!(first && c == 0xFEFF))
            text += c;
        first = false;
    }
    return text;
}

std::string Buffer::ReadLine()
{
    std::string line;
    for (;;) {
        uint8_t c = ReadByte();
        // ReadByte gives 0 once the data runs out, so this test also ends the loop there; a stored
        // zero byte ends the line in the same way.
        if (c == 0 || c == '\n')
            break;
        if (c != '\r')
            line += char(c);
    }
    return line;
}

void Buffer::ReadByteVector(std::vector<uint8_t>& data)
{
    data.clear();
    int32_t count = ReadLong();
    if (count == 0)
        return;
    if (count < 0 || count > BytesLeft()) {
        SkipToEnd();
        return;
    }
    data.resize(size_t(count), 0);
    ReadBytes(data.data(), count);
}

uint32_t Buffer::GetCrc32(uint32_t initial) const
{
    if (mData.empty())
        return initial;
    // Covers all stored bytes, including the unused bits of a partly filled last one.
    return Crc32Update(reinterpret_cast<const char*>(mData.data()), int(mData.size()), initial);
}

std::string Buffer::ToUrlSafeText()
{
    char head[16];
    std::snprintf(head, sizeof(head), "%08X", unsigned(mWriteBitPos));
    std::string text = head;
    int32_t saved = mReadBitPos;
    mReadBitPos = 0;
    // The length comes from the write position. Two written bytes give the head 00000010 and (16 +
    // 5) / 6 = 3 characters; the third holds the last 4 bits, topped up with zeros because
    // ReadNumBits stops at the end of the data.
    int64_t groups = (int64_t(mWriteBitPos) + 5) / 6;
    for (int64_t i = 0; i < groups; ++i)
        text += kUrlSafeAlphabet[ReadNumBits(6, false) & 63];
    // The read position was only borrowed for the encoding; a caller in the middle of reading gets
    // it back.
    mReadBitPos = saved;
    return text;
}

void Buffer::FromUrlSafeText(const std::string& text)
{
    Clear();
    if (text.size() < 8)
        return;
    uint32_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 4) | uint32_t(HexDigitOrZero(text[size_t(i)]));
    int64_t remaining = int32_t(bits);
    for (size_t i = 8; i < text.size() && remaining > 0; ++i) {
        // The last character may carry fewer than six bits; writing only the remaining ones
        // restores the exact bit length. For 16 bits the steps are 6, 6 and 4.
        int n = int(std::min<int64_t>(6, remaining));
        WriteNumBits(UrlSafeIndex(text[i]), n);
        remaining -= n;
    }
    SeekFront();
}

int CountBitsNeeded(int value, bool isSigned)
{
    // Complementing a negative value gives the bits that differ from its sign: -8 becomes 7 and
    // needs 3 bits, or 4 with the sign. Both 0 and -1 need none besides the sign.
    uint32_t magnitude = value < 0 ? ~uint32_t(value) : uint32_t(value);
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    bits = std::min(bits, 31);
    return bits + (isSigned ? 1 : 0);
}

// The lead byte fixes the number k of continuation bytes, each adding six bits: E2 82 AC starts
// with 2 and ends as 0x20AC. The cursor moves only on success, so the caller can tell where
// decoding stopped.
int DecodeUtf8Char(const char** cursor, int available, wchar_t* out)
{
    if (available <= 0)
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(*cursor);
    uint8_t lead = p[0];
    if (lead < 0x80) {
        *out = wchar_t(lead);
        ++*cursor;
        return 1;
    }
    int k;
    uint32_t value;
    if ((lead & 0xC0) == 0x80)
        return 0;
    if ((lead & 0xE0) == 0xC0) {
        k = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        k = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        k = 3;
        value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        k = 4;
        value = lead & 0x03;
    } else {
        return 0;
    }
    if (available < k + 1)
        return 0;
    for (int i = 1; i <= k; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, where a longer sequence encodes a value that fits a shorter one,
    // such as C0 80 for zero.
    if ((k == 1 && lead < 0xC2) || (k == 2 && lead == 0xE0 && p[1] < 0xA0) ||
        (k == 3 && lead == 0xF0 && p[1] < 0x90) || (k == 4 && lead == 0xF8 && p[1] < 0x88))
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;
    *out = wchar_t(value & 0xFFFF);
    *cursor += k + 1;
    return k + 1;
}

} // namespace Orvo
