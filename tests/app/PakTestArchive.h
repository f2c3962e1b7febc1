// Builds archive bytes in memory so tests can shape directories that the pack tool never writes.
#pragma once

#include "app/PakInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PakTest {

struct Entry {
    std::string mName;
    std::string mData;
    uint64_t mTime = 0;
};

// Least significant byte first, whatever the host's byte order: 0x01020304 is appended as 04 03 02
// 01.
inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(v >> (8 * i)));
}

inline void PutU64(std::string& out, uint64_t v)
{
    // Low half first, so the eight bytes together are still little-endian.
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}

// XOR with one fixed byte undoes itself, so the same call also turns stored bytes back into plain
// ones.
inline std::string Scramble(std::string plain)
{
    for (char& c : plain)
        c = char(uint8_t(c) ^ kPakScrambleByte);
    return plain;
}

inline std::string Header(uint32_t magic = kPakMagic, uint32_t version = kPakVersion)
{
    std::string out;
    PutU32(out, magic);
    PutU32(out, version);
    return out;
}

// One directory entry as stored (descrambled form).
inline std::string DirEntry(const std::string& name, uint32_t size, uint64_t time = 0)
{
    std::string out;
    out += char(0);
    // One byte holds the length, so callers must keep names to 255 bytes or fewer.
    out += char(uint8_t(name.size()));
    out += name;
    PutU32(out, size);
    PutU64(out, time);
    return out;
}

// The plain (descrambled) bytes of a well-formed archive.
inline std::string PlainArchive(const std::vector<Entry>& entries, uint32_t magic = kPakMagic,
                                uint32_t version = kPakVersion)
{
    std::string out = Header(magic, version);
    for (const Entry& e : entries)
        out += DirEntry(e.mName, uint32_t(e.mData.size()), e.mTime);
    out += char(kPakEndFlag);
    // Data follows in directory order with no offsets stored, so each position is the sum of the
    // sizes before it: after a 3-byte entry, the second starts 3 bytes past the end flag.
    for (const Entry& e : entries)
        out += e.mData;
    return out;
}

inline std::string Archive(const std::vector<Entry>& entries, uint32_t magic = kPakMagic,
                           uint32_t version = kPakVersion)
{
    return Scramble(PlainArchive(entries, magic, version));
}

} // namespace PakTest
