// A growable byte container with separate bit-level read and write positions. Bits are stored
// least significant first within each byte; multi-byte integers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class Buffer {
public:
    Buffer();
    virtual ~Buffer();

    void Clear();
    void SetData(const uint8_t* data, int length);
    void SetData(const std::vector<uint8_t>& data);
    void SeekFront();

    const uint8_t* GetDataPtr() const;
    int GetDataLen() const;
    int GetBitLength() const;
    bool AtEnd() const;
    bool ReadPastEnd() const;

    void WriteByte(uint8_t value);
    void WriteNumBits(int value, int count);
    void WriteBoolean(bool value);
    void WriteShort(int16_t value);
    void WriteLong(int32_t value);
    void WriteBytes(const uint8_t* data, int length);
    void WriteString(const std::string& text);
    void WriteUTF8String(const std::wstring& text);
    void WriteByteVector(const std::vector<uint8_t>& data);
    void WriteLine(const std::string& text);

    uint8_t ReadByte();
    int ReadNumBits(int count, bool signExtend);
    bool ReadBoolean();
    int16_t ReadShort();
    int32_t ReadLong();
    void ReadBytes(uint8_t* dest, int length);
    std::string ReadString();
    std::wstring ReadUTF8String();
    std::wstring ReadUTF8Text() const;
    std::string ReadLine();
    void ReadByteVector(std::vector<uint8_t>& data);

    uint32_t GetCrc32(uint32_t initial) const;
    std::string ToUrlSafeText();
    void FromUrlSafeText(const std::string& text);

    std::vector<uint8_t> mData;
    int32_t mDataBitSize = 0;
    int32_t mReadBitPos = 0;
    int32_t mWriteBitPos = 0;

private:
    void NoteWritten();
    // Whole bytes left between the read position and the last stored byte.
    int64_t BytesLeft() const;
    // A length that does not fit what is left reads as the end of the data.
    void SkipToEnd();
};

// Bits needed for the value's magnitude (complement for negatives), plus one for a sign.
int CountBitsNeeded(int value, bool isSigned);

// Decodes one UTF-8 sequence of at most `available` bytes; 0 on a malformed or cut-off sequence.
int DecodeUtf8Char(const char** cursor, int available, wchar_t* out);

} // namespace Orvo
