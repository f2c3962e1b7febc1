#include "app/Crc32.h"

namespace Orvo {

namespace {

// mEntries[0] is the classic byte table; the other seven let eight bytes be folded per step
// (same result as one byte at a time, several times faster).
struct Crc32Tables {
    uint32_t mEntries[8][256];
    Crc32Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            mEntries[0][i] = c;
        }
        for (int t = 1; t < 8; ++t)
            for (uint32_t i = 0; i < 256; ++i)
                mEntries[t][i] = (mEntries[t - 1][i] << 8) ^ mEntries[0][mEntries[t - 1][i] >> 24];
    }
};

} // namespace

uint32_t Crc32Update(const char* data, int length, uint32_t crc)
{
    // Built on first use; thread-safe through the function-local static.
    static const Crc32Tables tables;
    const auto& t = tables.mEntries;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    int i = 0;
    for (; i + 8 <= length; i += 8, p += 8) {
        crc ^= uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; i < length; ++i, ++p)
        crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xFF];
    return crc;
}

} // namespace Orvo
