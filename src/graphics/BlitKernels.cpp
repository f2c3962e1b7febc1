// SSE2 forms of the blit row kernels. Every lane computes the per-pixel formula's exact integer
// result; the notes at each kernel say why the 16-bit lane arithmetic cannot differ from it.
#include "graphics/BlitKernels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVO_BLIT_AVX2 1
#endif

namespace Orvo {
namespace BlitKernels {

namespace {

SimdLevel DetectSimd()
{
#if defined(ORVO_BLIT_AVX2)
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::Avx2;
#endif
#if defined(__SSE2__)
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

const SimdLevel gSupported = DetectSimd();
SimdLevel gLevel = gSupported;

} // namespace

SimdLevel GetSimdLevel() { return gLevel; }
SimdLevel GetSupportedSimdLevel() { return gSupported; }
void SetSimdLevel(SimdLevel level) { gLevel = std::min(level, gSupported); }

#if defined(ORVO_BLIT_AVX2)
namespace {

// The SSE2 kernels below with eight pixels a step; the same lane arithmetic.
__attribute__((target("avx2"))) int BlendRowOntoOpaqueAvx2(uint32_t* d, const uint32_t* s, int n)
{
    const __m256i maskRB = _mm256_set1_epi32(0x00FF00FF);
    const __m256i maskG = _mm256_set1_epi32(0x0000FF00);
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i keep = _mm256_set1_epi32(int(0xFFFFFF00u));
    const __m256i alphaOut = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i a = _mm256_srli_epi32(sp, 24);
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        __m256i na = _mm256_sub_epi16(k256, a);
        __m256i rbD = _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(dp, maskRB), na), keep);
        __m256i rbS = _mm256_mullo_epi16(_mm256_and_si256(sp, maskRB), a);
        __m256i gD = _mm256_mullo_epi16(_mm256_srli_epi16(dp, 8), na);
        __m256i gS = _mm256_mullo_epi16(_mm256_srli_epi16(sp, 8), a);
        __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(rbD, rbS), 8);
        __m256i g = _mm256_and_si256(_mm256_add_epi16(gD, gS), maskG);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_or_si256(rb, g), alphaOut));
    }
    return i;
}

__attribute__((target("avx2"))) int AddRowWithAlphaAvx2(uint32_t* d, const uint32_t* s, int n)
{
    const __m256i maskRB = _mm256_set1_epi32(0x00FF00FF);
    const __m256i maskG = _mm256_set1_epi32(0x0000FF00);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i a = _mm256_srli_epi32(sp, 24);
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(sp, maskRB), a), 8);
        __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(sp, 8), a), maskG);
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(dp, _mm256_or_si256(rb, g)));
    }
    return i;
}

// Four pixels of 16-bit lanes (blue, green, red, alpha each) of the coloured blend; the SSE2
// kernel's lane arithmetic, see there.
__attribute__((target("avx2"))) inline __m256i BlendColouredLanes(__m256i s16, __m256i d16, __m256i caV,
                                                                   __m256i colour, __m256i carryLanes)
{
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i div255 = _mm256_set1_epi16(int16_t(0x8081));
    __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    __m256i k = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(sa, caV), div255), 7);
    __m256i x = _mm256_mullo_epi16(s16, colour);
    __m256i xkHi = _mm256_mulhi_epu16(x, k);
    __m256i xkLo = _mm256_mullo_epi16(x, k);
    __m256i y = _mm256_mullo_epi16(d16, _mm256_sub_epi16(k256, k));
    __m256i yLo = _mm256_slli_epi16(y, 8);
    __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(xkLo, yLo), _mm256_add_epi16(xkLo, yLo));
    __m256i carry = _mm256_andnot_si256(noCarry, carryLanes);
    return _mm256_add_epi16(_mm256_add_epi16(xkHi, _mm256_srli_epi16(y, 8)), carry);
}

// The SSE2 coloured kernel below with eight pixels a step: unpacking and packing stay inside each
// 128-bit half, so every half is exactly the SSE2 step on its four pixels.
__attribute__((target("avx2"))) int BlendRowColouredAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t cr,
                                                         uint32_t cg, uint32_t cb, uint32_t ca)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i caV = _mm256_set1_epi16(int16_t(ca));
    const __m256i colour = _mm256_set_epi16(0, int16_t(cr), int16_t(cg), int16_t(cb), 0, int16_t(cr), int16_t(cg),
                                            int16_t(cb), 0, int16_t(cr), int16_t(cg), int16_t(cb), 0, int16_t(cr),
                                            int16_t(cg), int16_t(cb));
    const __m256i carryLanes = _mm256_set_epi16(0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i opaqueTest = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i ones = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(dp, opaqueTest), ones)) != -1) {
            for (int j = i; j < i + 8; ++j) {
                uint32_t m = ((s[j] >> 24) * ca) / 255;
                if (m != 0)
                    d[j] = BlendColoured(d[j], s[j], m, cr, cg, cb);
            }
            continue;
        }
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i lo = BlendColouredLanes(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), caV, colour,
                                        carryLanes);
        __m256i hi = BlendColouredLanes(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), caV, colour,
                                        carryLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
    }
    return i;
}

} // namespace
#endif

#if defined(__SSE2__)
namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each pixel's alpha spread over its four 16-bit lanes (lanes per pixel: blue, green, red, alpha).
inline __m128i SpreadAlpha(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

// Per pixel lanes blue, green, red, alpha.
inline __m128i Lanes(int16_t b, int16_t g, int16_t r, int16_t a) { return _mm_set_epi16(a, r, g, b, a, r, g, b); }

} // namespace
#endif

// Red and green are floor((d * (256 - a) + s * a) / 256) and blue is the sum of the two floors.
// Four pixels go as two vectors of 16-bit lanes, red and blue (masked) and green and alpha
// (shifted down); every product fits 16 bits unsigned (at most 255 * 256). Clearing the low byte
// of the destination product in the blue lanes makes the floored sum the sum of the floors.
void BlendRowOntoOpaque(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        i = BlendRowOntoOpaqueAvx2(d, s, n);
#endif
#if defined(__SSE2__)
    const int wideEnd = gLevel >= SimdLevel::Sse2 ? n : 0;
    const __m128i maskRB = _mm_set1_epi32(0x00FF00FF);
    const __m128i maskG = _mm_set1_epi32(0x0000FF00);
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i keep = _mm_set1_epi32(int(0xFFFFFF00u));
    const __m128i alphaOut = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= wideEnd; i += 4) {
        __m128i sp = Load4(s + i);
        __m128i dp = Load4(d + i);
        __m128i a = _mm_srli_epi32(sp, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i na = _mm_sub_epi16(k256, a);
        __m128i rbD = _mm_and_si128(_mm_mullo_epi16(_mm_and_si128(dp, maskRB), na), keep);
        __m128i rbS = _mm_mullo_epi16(_mm_and_si128(sp, maskRB), a);
        __m128i gD = _mm_mullo_epi16(_mm_srli_epi16(dp, 8), na);
        __m128i gS = _mm_mullo_epi16(_mm_srli_epi16(sp, 8), a);
        __m128i rb = _mm_srli_epi16(_mm_add_epi16(rbD, rbS), 8);
        __m128i g = _mm_and_si128(_mm_add_epi16(gD, gS), maskG);
        Store4(d + i, _mm_or_si128(_mm_or_si128(rb, g), alphaOut));
    }
#endif
    for (; i < n; ++i)
        d[i] = BlendOntoOpaque(d[i], s[i]);
}

// The clamp table is a saturated sum, which is what the unsigned saturating byte add does;
// (s * sa) >> 8 fits 8 bits. The added alpha byte is 0, so the destination alpha stays.
void AddRowWithAlpha(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        i = AddRowWithAlphaAvx2(d, s, n);
#endif
#if defined(__SSE2__)
    const int wideEnd = gLevel >= SimdLevel::Sse2 ? n : 0;
    const __m128i maskRB = _mm_set1_epi32(0x00FF00FF);
    const __m128i maskG = _mm_set1_epi32(0x0000FF00);
    for (; i + 4 <= wideEnd; i += 4) {
        __m128i sp = Load4(s + i);
        __m128i a = _mm_srli_epi32(sp, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(sp, maskRB), a), 8);
        __m128i g = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(sp, 8), a), maskG);
        Store4(d + i, _mm_adds_epu8(Load4(d + i), _mm_or_si128(rb, g)));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddWithAlpha(d[i], s[i]);
}

void AddRowPlain(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const int wideEnd = gLevel >= SimdLevel::Sse2 ? n : 0;
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= wideEnd; i += 4)
        Store4(d + i, _mm_adds_epu8(Load4(d + i), _mm_and_si128(Load4(s + i), colour)));
#endif
    for (; i < n; ++i)
        d[i] = AddPlain(d[i], s[i]);
}

// Four pixels at a time when all four destination pixels are opaque, so outA = 255 and k = m.
// Then red and green are floor((X * k + Y * 256) / 65536) with X = s_c * C_c and
// Y = d_c * (256 - k), both below 65536, and blue is floor(X * k / 65536) + floor(Y / 256).
// X * k is split into its high and low 16 bits, Y * 256 into Y >> 8 and (Y << 8) mod 65536, and
// the carry out of the two low halves is added in the red and green lanes. m = 0 leaves the pixel
// as it was (k = 0 gives back d), so those pixels need no skipping. m = (sa * ca) / 255 is taken
// as (x * 0x8081) >> 23, exact for every x below 65536.
void BlendRowColoured(uint32_t* d, const uint32_t* s, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca)
{
    int i = 0;
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        i = BlendRowColouredAvx2(d, s, n, cr, cg, cb, ca);
#endif
#if defined(__SSE2__)
    const int wideEnd = gLevel >= SimdLevel::Sse2 ? n : 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i caV = _mm_set1_epi16(int16_t(ca));
    const __m128i div255 = _mm_set1_epi16(int16_t(0x8081));
    const __m128i colour = Lanes(int16_t(cb), int16_t(cg), int16_t(cr), 0);
    const __m128i carryLanes = Lanes(0, 1, 1, 0);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    auto blend2 = [&](__m128i s16, __m128i d16) {
        __m128i k = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(SpreadAlpha(s16), caV), div255), 7);
        __m128i x = _mm_mullo_epi16(s16, colour);
        __m128i xkHi = _mm_mulhi_epu16(x, k);
        __m128i xkLo = _mm_mullo_epi16(x, k);
        __m128i y = _mm_mullo_epi16(d16, _mm_sub_epi16(k256, k));
        __m128i yLo = _mm_slli_epi16(y, 8);
        __m128i noCarry = _mm_cmpeq_epi16(_mm_adds_epu16(xkLo, yLo), _mm_add_epi16(xkLo, yLo));
        __m128i carry = _mm_andnot_si128(noCarry, carryLanes);
        return _mm_add_epi16(_mm_add_epi16(xkHi, _mm_srli_epi16(y, 8)), carry);
    };
    for (; i + 4 <= wideEnd; i += 4) {
        __m128i dp = Load4(d + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(dp, _mm_set1_epi32(0x00FFFFFF)),
                                              _mm_set1_epi32(-1))) != 0xFFFF) {
            for (int j = i; j < i + 4; ++j) {
                uint32_t m = ((s[j] >> 24) * ca) / 255;
                if (m != 0)
                    d[j] = BlendColoured(d[j], s[j], m, cr, cg, cb);
            }
            continue;
        }
        __m128i sp = Load4(s + i);
        __m128i lo = blend2(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
        __m128i hi = blend2(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
        Store4(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
    }
#endif
    for (; i < n; ++i) {
        uint32_t m = ((s[i] >> 24) * ca) / 255;
        if (m != 0)
            d[i] = BlendColoured(d[i], s[i], m, cr, cg, cb);
    }
}

} // namespace BlitKernels
} // namespace Orvo
