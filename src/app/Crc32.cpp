#include "app/Crc32.h"

namespace Orvo {

namespace {

struct Crc32Table {
    uint32_t mEntries[256];
    Crc32Table()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            mEntries[i] = c;
        }
    }
};

} // namespace

uint32_t Crc32Update(const char* data, int length, uint32_t crc)
{
    // Built on first use; thread-safe through the function-local static.
    static const Crc32Table table;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    for (int i = 0; i < length; ++i)
        crc = (crc << 8) ^ table.mEntries[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

} // namespace Orvo
