#include "app/Crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVO_CRC_CLMUL 1
#endif

namespace Orvo {

namespace {

constexpr uint32_t kPoly = 0x04C11DB7u;

// mEntries[k][i] is the CRC of byte i followed by k zero bytes, so sixteen bytes fold in one step.
struct Crc32Tables {
    uint32_t mEntries[16][256];
    Crc32Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ kPoly : c << 1;
            mEntries[0][i] = c;
        }
        for (int t = 1; t < 16; ++t)
            for (uint32_t i = 0; i < 256; ++i)
                mEntries[t][i] = (mEntries[t - 1][i] << 8) ^ mEntries[0][mEntries[t - 1][i] >> 24];
    }
};

const Crc32Tables& Tables()
{
    // Built on first use; thread-safe through the function-local static.
    static const Crc32Tables tables;
    return tables;
}

#ifdef ORVO_CRC_CLMUL

// x^n mod P, the fold constants of the carry-less form.
uint32_t PowerModPoly(int n)
{
    uint32_t r = 1;
    for (int i = 0; i < n; ++i)
        r = (r & 0x80000000u) ? (r << 1) ^ kPoly : r << 1;
    return r;
}

struct FoldConstants {
    __m128i mBy512;  // folds a 16-byte lane over 64 bytes: {x^512, x^576} mod P
    __m128i mBy128;  // folds a lane into the next one: {x^128, x^192} mod P
    FoldConstants()
    {
        mBy512 = _mm_set_epi64x(int64_t(PowerModPoly(576)), int64_t(PowerModPoly(512)));
        mBy128 = _mm_set_epi64x(int64_t(PowerModPoly(192)), int64_t(PowerModPoly(128)));
    }
};

const bool gHasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");

#define ORVO_CLMUL __attribute__((target("pclmul,ssse3")))

// a * x^d folded to under 96 bits (congruent modulo P): hi * (x^(d+64) mod P) + lo * (x^d mod P).
ORVO_CLMUL inline __m128i Fold(__m128i a, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

// Reads sixteen bytes as one big-endian 128-bit polynomial (first byte highest).
ORVO_CLMUL inline __m128i LoadBig(const uint8_t* p)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Needs length >= 64. Folds the bytes into a 128-bit remainder whose CRC (from zero),
// continued over the tail, is the CRC of the whole.
ORVO_CLMUL uint32_t Crc32Clmul(const uint8_t* p, int length, uint32_t crc)
{
    static const FoldConstants k;
    __m128i a0 = LoadBig(p), a1 = LoadBig(p + 16), a2 = LoadBig(p + 32), a3 = LoadBig(p + 48);
    // The running CRC enters as the first four bytes' XOR.
    a0 = _mm_xor_si128(a0, _mm_set_epi64x(int64_t(uint64_t(crc) << 32), 0));
    p += 64;
    length -= 64;
    for (; length >= 64; length -= 64, p += 64) {
        a0 = _mm_xor_si128(Fold(a0, k.mBy512), LoadBig(p));
        a1 = _mm_xor_si128(Fold(a1, k.mBy512), LoadBig(p + 16));
        a2 = _mm_xor_si128(Fold(a2, k.mBy512), LoadBig(p + 32));
        a3 = _mm_xor_si128(Fold(a3, k.mBy512), LoadBig(p + 48));
    }
    a1 = _mm_xor_si128(Fold(a0, k.mBy128), a1);
    a2 = _mm_xor_si128(Fold(a1, k.mBy128), a2);
    a3 = _mm_xor_si128(Fold(a2, k.mBy128), a3);
    for (; length >= 16; length -= 16, p += 16)
        a3 = _mm_xor_si128(Fold(a3, k.mBy128), LoadBig(p));
    alignas(16) uint8_t rest[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(a3, reverse));
    crc = Crc32UpdateTables(reinterpret_cast<const char*>(rest), 16, 0);
    return Crc32UpdateTables(reinterpret_cast<const char*>(p), length, crc);
}

#endif

} // namespace

uint32_t Crc32UpdateTables(const char* data, int length, uint32_t crc)
{
    const auto& t = Tables().mEntries;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    int i = 0;
    for (; i + 16 <= length; i += 16, p += 16) {
        crc ^= uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        crc = t[15][crc >> 24] ^ t[14][(crc >> 16) & 0xFF] ^ t[13][(crc >> 8) & 0xFF] ^ t[12][crc & 0xFF] ^
              t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^
              t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    }
    for (; i < length; ++i, ++p)
        crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xFF];
    return crc;
}

uint32_t Crc32Update(const char* data, int length, uint32_t crc)
{
#ifdef ORVO_CRC_CLMUL
    if (length >= 64 && gHasClmul)
        return Crc32Clmul(reinterpret_cast<const uint8_t*>(data), length, crc);
#endif
    return Crc32UpdateTables(data, length, crc);
}

} // namespace Orvo
