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

// What the additive blend adds to eight pixels, alpha byte 0. With a * 256 in every 16-bit lane
// (the alpha byte shuffled into each lane's high byte), the high half of the product with a lane
// holding c is (c * a) >> 8, and with a lane holding c * 256 it is c * a itself, whose high byte
// is (c * a) >> 8 already in the green position.
__attribute__((target("avx2"))) inline __m256i AddedWithAlpha(__m256i sp)
{
    const __m256i maskRB = _mm256_set1_epi32(0x00FF00FF);
    const __m256i maskG = _mm256_set1_epi32(0x0000FF00);
    const __m256i alphaHigh = _mm256_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                               -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
    __m256i a = _mm256_shuffle_epi8(sp, alphaHigh);
    __m256i rb = _mm256_mulhi_epu16(_mm256_and_si256(sp, maskRB), a);
    __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(sp, maskG), a), maskG);
    return _mm256_or_si256(rb, g);
}

__attribute__((target("avx2"))) inline __m256i AddedPlain(__m256i sp)
{
    return _mm256_and_si256(sp, _mm256_set1_epi32(0x00FFFFFF));
}

// The saturating add of Added(source) to the destination, 32 pixels a step. A row of 64 pixels
// or more is done from its first 64-byte boundary on, so the stores fill whole cache lines (a
// store straddling two lines costs about two); its first 16 pixels are taken from the pixels as
// they were before any store and written after the aligned steps, which wrote the same values to
// the part of them past the boundary (each pixel's result depends on its own two pixels alone).
template <__m256i (*Added)(__m256i)>
__attribute__((target("avx2"))) int AddRowAvx2(uint32_t* d, const uint32_t* s, int n)
{
    auto added = [d, s](int at) __attribute__((target("avx2"))) {
        __m256i add = Added(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at)));
        return _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at)), add);
    };
    auto store = [d](int at, __m256i v) __attribute__((target("avx2"))) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + at), v);
    };
    int i = 0;
    __m256i head0 = _mm256_setzero_si256(), head1 = _mm256_setzero_si256();
    const bool aligned = n >= 64;
    if (aligned) {
        head0 = added(0);
        head1 = added(8);
        i = int((0u - unsigned(reinterpret_cast<uintptr_t>(d))) >> 2 & 15u);
    }
    for (; i + 32 <= n; i += 32) {
        __m256i v0 = added(i), v1 = added(i + 8), v2 = added(i + 16), v3 = added(i + 24);
        store(i, v0);
        store(i + 8, v1);
        store(i + 16, v2);
        store(i + 24, v3);
    }
    for (; i + 8 <= n; i += 8)
        store(i, added(i));
    if (aligned) {
        store(0, head0);
        store(8, head1);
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
        __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Transparent source pixels have m = 0 and leave the destination as it is.
        if (_mm256_testz_si256(sp, alpha))
            continue;
        __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(dp, opaqueTest), ones)) != -1) {
            for (int j = i; j < i + 8; ++j) {
                uint32_t m = ((s[j] >> 24) * ca) / 255;
                if (m != 0)
                    d[j] = BlendColoured(d[j], s[j], m, cr, cg, cb);
            }
            continue;
        }
        __m256i lo = BlendColouredLanes(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), caV, colour,
                                        carryLanes);
        __m256i hi = BlendColouredLanes(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), caV, colour,
                                        carryLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
    }
    return i;
}

// FilterRowEnlarged two cells per vector: the two taps' pixels widened to 32-bit lanes.
__attribute__((target("avx2"))) int FilterRowEnlargedAvx2(int32_t* cells, const uint32_t* row,
                                                          const int32_t* columns, const int32_t* weights, int n)
{
    const __m256i k257 = _mm256_set1_epi32(257);
    int j = 0;
    for (; j + 2 <= n; j += 2) {
        const uint32_t* a = row + columns[j];
        const uint32_t* b = row + columns[j + 1];
        __m256i p0 = _mm256_cvtepu8_epi32(_mm_set_epi32(0, 0, int(b[0]), int(a[0])));
        __m256i p1 = _mm256_cvtepu8_epi32(_mm_set_epi32(0, 0, int(b[1]), int(a[1])));
        __m256i w = _mm256_setr_m128i(_mm_set1_epi32(weights[j]), _mm_set1_epi32(weights[j + 1]));
        __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(p0, w), _mm256_mullo_epi32(p1, _mm256_sub_epi32(k257, w)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + size_t(j) * 4), v);
    }
    return j;
}

// MixFilteredRow eight pixels a step. The mix h0 * k + h1 * (256 - k) is (h0 - h1) * k + h1 * 256,
// in 32-bit lanes; its top byte is a channel below 256, so the composing is done four pixels to a
// vector in 16-bit lanes (blue, green, red, alpha). With m the pixel's mixed alpha, each colour
// channel of ComposeFiltered is ((d * (256 - m)) >> 8) + ((m * c) >> 8): the masks there only take
// these floors and the sum stays below 256, so no channel carries into the next. Alpha is
// da + ((255 - da) * m) / 255, the division taken as (x * 0x8081) >> 23 (exact below 65536).
// m = 0 gives d back unchanged.
__attribute__((target("avx2"))) inline __m256i MixCells(const int32_t* h0, const int32_t* h1, __m256i kv)
{
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1));
    __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(a, b), kv), _mm256_slli_epi32(b, 8));
    return _mm256_srli_epi32(v, 16);
}

__attribute__((target("avx2"))) inline __m256i ComposeLanes(__m256i v, __m256i dp)
{
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i div255 = _mm256_set1_epi16(int16_t(0x8081));
    __m256i m = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
    __m256i colour = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(dp, _mm256_sub_epi16(k256, m)), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(m, v), 8));
    __m256i rest = _mm256_mullo_epi16(_mm256_sub_epi16(k255, dp), m);
    __m256i alpha = _mm256_add_epi16(dp, _mm256_srli_epi16(_mm256_mulhi_epu16(rest, div255), 7));
    return _mm256_blend_epi16(colour, alpha, 0x88);
}

__attribute__((target("avx2"))) int MixFilteredRowAvx2(uint32_t* d, const int32_t* h0, const int32_t* h1,
                                                       int32_t k, int n)
{
    const __m256i kv = _mm256_set1_epi32(k);
    const __m256i zero = _mm256_setzero_si256();
    // 32-to-16-bit packing works inside each 128-bit half, so the mixed pixels come in the order
    // 0 2 | 1 3 and 4 6 | 5 7; the destination is brought into the same order, and the packed
    // bytes (0 2 4 6 | 1 3 5 7) back into pixel order.
    const __m256i spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const size_t c = size_t(i) * 4;
        __m256i v01 = _mm256_packus_epi32(MixCells(h0 + c, h1 + c, kv), MixCells(h0 + c + 8, h1 + c + 8, kv));
        __m256i v23 = _mm256_packus_epi32(MixCells(h0 + c + 16, h1 + c + 16, kv), MixCells(h0 + c + 24, h1 + c + 24, kv));
        __m256i dp = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), spread);
        __m256i lo = ComposeLanes(v01, _mm256_unpacklo_epi8(dp, zero));
        __m256i hi = ComposeLanes(v23, _mm256_unpackhi_epi8(dp, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order));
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
        i = AddRowAvx2<AddedWithAlpha>(d, s, n);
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
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        i = AddRowAvx2<AddedPlain>(d, s, n);
#endif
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

void FilterRowEnlarged(int32_t* cells, const uint32_t* row, const int32_t* columns, const int32_t* weights, int n)
{
    int j = 0;
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        j = FilterRowEnlargedAvx2(cells, row, columns, weights, n);
#endif
    for (; j < n; ++j) {
        const uint32_t p = row[columns[j]], q = row[columns[j] + 1];
        const int32_t w = weights[j];
        int32_t* cell = cells + size_t(j) * 4;
        for (int c = 0; c < 4; ++c)
            cell[c] = int32_t((p >> (8 * c)) & 0xFF) * w + int32_t((q >> (8 * c)) & 0xFF) * (257 - w);
    }
}

void ComposeFilteredRow(uint32_t* d, const int32_t* cells, int n)
{
    for (int j = 0; j < n; ++j)
        d[j] = ComposeFiltered(d[j], cells + size_t(j) * 4);
}

void MixFilteredRow(uint32_t* d, const int32_t* h0, const int32_t* h1, int32_t k, int n)
{
    int i = 0;
#if defined(ORVO_BLIT_AVX2)
    if (gLevel >= SimdLevel::Avx2)
        i = MixFilteredRowAvx2(d, h0, h1, k, n);
#endif
    for (; i < n; ++i) {
        const size_t c = size_t(i) * 4;
        const int32_t cell[4] = {h0[c] * k + h1[c] * (256 - k), h0[c + 1] * k + h1[c + 1] * (256 - k),
                                 h0[c + 2] * k + h1[c + 2] * (256 - k), h0[c + 3] * k + h1[c + 3] * (256 - k)};
        d[i] = ComposeFiltered(d[i], cell);
    }
}

} // namespace BlitKernels
} // namespace Orvo
