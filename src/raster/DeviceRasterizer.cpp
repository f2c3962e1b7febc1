#include "raster/DeviceRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/EdgeWalker.h"
#include "raster/TriangleClipper.h"


#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVO_DEVICE_AVX2 1
#endif

namespace Orvo {

namespace {

constexpr int kChunk = 256;

inline uint32_t Div255(uint32_t x) { return (x + 127) / 255; }

inline int32_t ToFixed(float value)
{
    // Keeps far-off coordinates inside the 16.16 range instead of overflowing.
    const float f = value * 65536.0f;
    if (!(f > -1073741824.0f))
        return -1073741824;
    if (f > 1073741824.0f)
        return 1073741824;
    // Rounds half away from zero as lround does: f +- 0.5 is exact in a double and the
    // conversion truncates toward zero (a library call no more, four per vertex).
    const double d = double(f);
    return int32_t(d + (d < 0.0 ? -0.5 : 0.5));
}

inline int Clamp255(int32_t fixedChannel)
{
    int v = fixedChannel >> 16;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline int Address(int i, int size, uint32_t mode)
{
    if (mode == D3DTADDRESS_WRAP) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

enum class TexKind { None, Argb32, Other };

template <TexKind kTex>
inline uint32_t Texel(const D3DRasterSurface& t, int x, int y)
{
    const uint8_t* row = t.bits + size_t(y) * t.pitch;
    if (kTex == TexKind::Argb32)
        return reinterpret_cast<const uint32_t*>(row)[x];
    return Direct3DReadPixel(t.layout, row + size_t(x) * Direct3DBytesPerPixel(t.layout), t.palette);
}

inline uint32_t Lerp4(uint32_t t00, uint32_t t01, uint32_t t10, uint32_t t11, uint32_t fx, uint32_t fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (t00 >> shift) & 0xFF, b = (t01 >> shift) & 0xFF;
        const uint32_t c = (t10 >> shift) & 0xFF, d = (t11 >> shift) & 0xFF;
        const uint32_t top = a * (256 - fx) + b * fx;
        const uint32_t bottom = c * (256 - fx) + d * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
    }
    return out;
}

#if defined(ORVO_DEVICE_AVX2)
// A flat draw's corner as the walker takes it: ToFixed of x, y, u * tw and v * th, four at once
// (a triangle's twelve conversions were a tenth of a small one's set-up). Clamping first gives
// the same limits: max takes its second operand for a NaN, and a clamped limit rounds to itself.
// The half added carries the value's sign bit; for -0 that rounds to 0 as +0.5 does.
__attribute__((target("avx2"))) inline WalkVertex<2> FlatWalkVertexAvx2(const TexturedVertex& v, float tw, float th)
{
    __m128 f = _mm_mul_ps(_mm_setr_ps(v.x, v.y, v.u * tw, v.v * th), _mm_set1_ps(65536.0f));
    f = _mm_min_ps(_mm_max_ps(f, _mm_set1_ps(-1073741824.0f)), _mm_set1_ps(1073741824.0f));
    const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5);
    const __m128d lo = _mm_cvtps_pd(f), hi = _mm_cvtps_pd(_mm_movehl_ps(f, f));
    const __m128i a = _mm_cvttpd_epi32(_mm_add_pd(lo, _mm_or_pd(_mm_and_pd(lo, sign), half)));
    const __m128i b = _mm_cvttpd_epi32(_mm_add_pd(hi, _mm_or_pd(_mm_and_pd(hi, sign), half)));
    return WalkVertex<2>{_mm_cvtsi128_si32(a), _mm_extract_epi32(a, 1), {_mm_cvtsi128_si32(b), _mm_extract_epi32(b, 1)}};
}

// Every corner of a clipped polygon in one call (a call per corner cost as much as its work).
__attribute__((target("avx2"))) void FlatWalkVerticesAvx2(TexturedVertex* const* clipped, int n, float tw, float th,
                                                         WalkVertex<2>* out)
{
    for (int k = 0; k < n; ++k)
        out[k] = FlatWalkVertexAvx2(*clipped[k], tw, th);
}
#endif

// Everything one draw needs per pixel, resolved once.
struct Shader {
    const D3DRasterSurface* target;
    const D3DRasterSurface* texture;
    D3DRasterState state;
    D3DRasterRect viewport;
    bool linear;
};

inline uint32_t Arg(uint32_t arg, uint32_t tex, uint32_t diffuse)
{
    return (arg & 0xF) == D3DTA_TEXTURE ? tex : diffuse;
}

inline uint32_t Modulate(uint32_t a, uint32_t b, int shift)
{
    return Div255(((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) << shift;
}

inline uint32_t Op(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t diffuse, uint32_t mask, bool colour)
{
    switch (op) {
    case D3DTOP_DISABLE: return diffuse & mask;
    case D3DTOP_SELECTARG1: return arg1 & mask;
    case D3DTOP_SELECTARG2: return arg2 & mask;
    default:
        if (colour)
            return Modulate(arg1, arg2, 0) | Modulate(arg1, arg2, 8) | Modulate(arg1, arg2, 16);
        return Modulate(arg1, arg2, 24);
    }
}

#if defined(ORVO_DEVICE_AVX2)
const bool gHasAvx2 = __builtin_cpu_supports("avx2");
bool gUseAvx2 = gHasAvx2;
const bool gHasAvx512 = gHasAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl");
bool gAllowAvx512 = true;
bool gUseAvx512 = gHasAvx512;

// start + i * step in lane i, with the same wrapping sums as the per-pixel loop.
__attribute__((target("avx2"))) inline __m256i LaneStepsAvx2(int32_t start, int32_t step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(start),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step)));
}

// Eight steps at once, wrapping as eight single steps do.
__attribute__((target("avx2"))) inline __m256i EightStepsAvx2(int32_t step)
{
    return _mm256_set1_epi32(int32_t(uint32_t(step) * 8u));
}

// Whether every lane holds the same value.
__attribute__((target("avx2"))) inline bool AllLanesEqualAvx2(__m256i v)
{
    const __m256i first = _mm256_permutevar8x32_epi32(v, _mm256_setzero_si256());
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(v, first)) == -1;
}

// Filtered texels of an ARGB texture with clamped addressing, eight pixels a step: the same
// integers as the per-pixel path (coordinates stepped with wrapping adds, Lerp4 per channel).
// The texels at index and index + 1 of eight lanes, gathered as four 64-bit pairs twice and
// split into the left and the right texels in lane order. lowHalf gathers lanes 0-3 only (the
// others come out 0): the last step of a span of four pixels or fewer.
__attribute__((target("avx2"))) inline void GatherPairsAvx2(const uint32_t* bits, __m256i index, __m256i& left,
                                                            __m256i& right, bool lowHalf)
{
    const long long* pairs = reinterpret_cast<const long long*>(bits);
    const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(index), 4));
    const __m256 high =
        lowHalf ? _mm256_setzero_ps()
                : _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(index, 1), 4));
    left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, 0x88)), 0xD8);
    right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, 0xDD)), 0xD8);
}

// Lerp4 per channel of four pixels' taps widened to 16-bit lanes (a b above, c d below), with
// each pixel's weights wx, wy of 0-256 in its channels' lanes. The rows are mixed first:
// a * (256 - wy) + c * wy is at most 255 * 256, exact in 16 bits, and mixing rows then columns
// gives the same sum as columns then rows. The columns' sum, below 2^24, is
// (hi0 + hi1) * 65536 + lo0 + lo1 from the products' high and low halves; adding 32768 and
// shifting by 16 carries one when lo0 + lo1 wraps and one more when their 16-bit sum is 32768 or
// more.
__attribute__((target("avx2"))) inline __m256i BilinearLanesAvx2(__m256i a, __m256i b, __m256i c, __m256i d,
                                                                 __m256i wx, __m256i wy)
{
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i iwx = _mm256_sub_epi16(k256, wx), iwy = _mm256_sub_epi16(k256, wy);
    const __m256i left = _mm256_add_epi16(_mm256_mullo_epi16(a, iwy), _mm256_mullo_epi16(c, wy));
    const __m256i right = _mm256_add_epi16(_mm256_mullo_epi16(b, iwy), _mm256_mullo_epi16(d, wy));
    const __m256i lo0 = _mm256_mullo_epi16(left, iwx);
    const __m256i lo = _mm256_add_epi16(lo0, _mm256_mullo_epi16(right, wx));
    const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(left, iwx), _mm256_mulhi_epu16(right, wx));
    // All ones where lo0 + lo1 did not wrap (lo >= lo0): noWrap + 1 is the carry.
    const __m256i noWrap = _mm256_cmpeq_epi16(_mm256_max_epu16(lo, lo0), lo);
    return _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(lo, 15)),
                            _mm256_add_epi16(noWrap, _mm256_set1_epi16(1)));
}

// Lerp4 of eight pixels' taps (t00 t01 above, t10 t11 below) with weights fx, fy of 0-256 in
// 32-bit lanes: the same integers as Lerp4, in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i BilinearMixAvx2(__m256i t00, __m256i t01, __m256i t10, __m256i t11,
                                                               __m256i fx, __m256i fy)
{
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's weight in the four lanes of its channels, in the order unpacklo and unpackhi
    // leave the pixels (0 1 4 5 and 2 3 6 7).
    const __m256i pickLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                            4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i pickHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                            9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i low = BilinearLanesAvx2(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t01, zero),
                                          _mm256_unpacklo_epi8(t10, zero), _mm256_unpacklo_epi8(t11, zero),
                                          _mm256_shuffle_epi8(fx, pickLo), _mm256_shuffle_epi8(fy, pickLo));
    const __m256i high = BilinearLanesAvx2(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t01, zero),
                                           _mm256_unpackhi_epi8(t10, zero), _mm256_unpackhi_epi8(t11, zero),
                                           _mm256_shuffle_epi8(fx, pickHi), _mm256_shuffle_epi8(fy, pickHi));
    return _mm256_packus_epi16(low, high);
}

// The eight pixels from i on of a span that starts at (u, v); U and V hold their coordinates.
// Every lane's taps are clamped into the texture whatever its coordinates, so lanes past the
// span's end read safely. lowHalf: only lanes 0-3 are wanted (the rest are not stored).
// alongSpan false: the lanes are not eight steps of one span (two short spans side by side), and
// only U and V tell where they are.
__attribute__((target("avx2"))) inline __m256i FilterEightAvx2(const uint32_t* bits, int pitch, int width,
                                                               int height, __m256i U, __m256i V, int32_t u,
                                                               int32_t du, int32_t dv, int i, bool lowHalf,
                                                               bool alongSpan = true)
{
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i r128 = _mm256_set1_epi32(128);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i maxX = _mm256_set1_epi32(width - 1), maxY = _mm256_set1_epi32(height - 1);
    const __m256i pitchV = _mm256_set1_epi32(pitch);
    const __m256i uc = _mm256_sub_epi32(U, half), vc = _mm256_sub_epi32(V, half);
    const __m256i x0 = _mm256_srai_epi32(uc, 16), y0 = _mm256_srai_epi32(vc, 16);
    const __m256i fx = _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(uc, low16), r128), 8);
    const __m256i fy = _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(vc, low16), r128), 8);
    __m256i t00, t01, t10, t11;
    // Along one texture row, eight pixels whose taps all lie in a run of nine texels inside
    // the texture (an unscaled, enlarged or only vertically scaled draw) pick them out of
    // plain loads of the two rows: the texels at the lanes' addresses, without gathering.
    // A span turned by a hair (a flake's v steps by a unit or so) often stays on one row too.
    const int32_t first = int32_t(uint32_t(u) + uint32_t(i) * uint32_t(du)) - 0x8000;
    const int xFirst = first >> 16;
    const int xLast = int32_t(uint32_t(first) + 7u * uint32_t(du)) >> 16;
    if (alongSpan && du >= 0 && xLast >= xFirst && xLast - xFirst <= 7 && xFirst >= 0 && xFirst + 8 < width &&
        (dv == 0 || AllLanesEqualAvx2(y0))) {
        const int yv = _mm256_cvtsi256_si32(y0);
        const int rowA = std::min(std::max(yv, 0), height - 1), rowB = std::min(std::max(yv + 1, 0), height - 1);
        const uint32_t* a = bits + size_t(rowA) * size_t(pitch) + xFirst;
        const uint32_t* b = bits + size_t(rowB) * size_t(pitch) + xFirst;
        const __m256i index = _mm256_sub_epi32(x0, _mm256_set1_epi32(xFirst));
        t00 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), index);
        t01 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 1)), index);
        t10 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), index);
        t11 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 1)), index);
    } else {
        const __m256i xa = _mm256_min_epi32(_mm256_max_epi32(x0, zero), maxX);
        const __m256i xb = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x0, one), zero), maxX);
        const __m256i ya = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(y0, zero), maxY), pitchV);
        const __m256i yb =
            _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y0, one), zero), maxY), pitchV);
        const int* base = reinterpret_cast<const int*>(bits);
        if (width >= 2) {
            // Each lane's two taps as one 64-bit pair, half as many gathered elements as texel
            // by texel. A lane at or past either end of the row (a flake's edge) clamps both
            // taps to the end texel: the nearest pair inside the row holds it on that side.
            const __m256i lastPair = _mm256_set1_epi32(width - 2);
            const __m256i pair = _mm256_min_epi32(_mm256_max_epi32(x0, zero), lastPair);
            __m256i a0, a1, b0, b1;
            GatherPairsAvx2(bits, _mm256_add_epi32(ya, pair), a0, a1, lowHalf);
            GatherPairsAvx2(bits, _mm256_add_epi32(yb, pair), b0, b1, lowHalf);
            const __m256i before = _mm256_cmpgt_epi32(zero, x0), past = _mm256_cmpgt_epi32(x0, lastPair);
            t00 = _mm256_blendv_epi8(a0, a1, past);
            t01 = _mm256_blendv_epi8(a1, a0, before);
            t10 = _mm256_blendv_epi8(b0, b1, past);
            t11 = _mm256_blendv_epi8(b1, b0, before);
        } else {
            t00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ya, xa), 4);
            t01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ya, xb), 4);
            t10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(yb, xa), 4);
            t11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(yb, xb), 4);
        }
    }
    return BilinearMixAvx2(t00, t01, t10, t11, fx, fy);
}

__attribute__((target("avx2"))) int ShadeLinearTexelsAvx2(const uint32_t* bits, int pitch, int width, int height,
                                                          int32_t u, int32_t v, int32_t du, int32_t dv, int n,
                                                          uint32_t* out)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = LaneStepsAvx2(u, du), V = LaneStepsAvx2(v, dv);
    const __m256i stepU = EightStepsAvx2(du), stepV = EightStepsAvx2(dv);
    // The last step may have fewer than eight pixels left; the spare lanes are not stored.
    for (int i = 0; i < n; i += 8) {
        const __m256i result = FilterEightAvx2(bits, pitch, width, height, U, V, u, du, dv, i, n - i <= 4);
        if (i + 8 <= n) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, result);
        }
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);
    }
    return n;
}
#endif

// How many of the n texels from (u, v) the wide loop filtered into out; the caller does the rest.
int ShadeLinearTexels(const D3DRasterSurface& t, const D3DRasterState& st, int32_t u, int32_t v, int32_t du,
                      int32_t dv, int n, uint32_t* out)
{
#if defined(ORVO_DEVICE_AVX2)
    // Wrapping addresses and textures whose texel offsets could pass 2^31 bytes stay per pixel.
    if (gUseAvx2 && st.addressU == D3DTADDRESS_CLAMP && st.addressV == D3DTADDRESS_CLAMP && t.pitch % 4 == 0 &&
        t.width > 0 && t.height > 0 && int64_t(t.height) * t.pitch < (int64_t(1) << 31))
        return ShadeLinearTexelsAvx2(reinterpret_cast<const uint32_t*>(t.bits), t.pitch / 4, t.width, t.height, u, v,
                                     du, dv, n, out);
#endif
    (void)t, (void)st, (void)u, (void)v, (void)du, (void)dv, (void)n, (void)out;
    return 0;
}

// Row loops that are plain C++ (no SIMD) but go with the wide ones for the tests' comparison.
bool gUseRowKernels = true;

#if defined(ORVO_DEVICE_AVX2)
// A run of R5G6B5 texels widened to ARGB eight at a time, with the same top-bit replication as
// the per-pixel read. Returns how many it did.
__attribute__((target("avx2"))) int Widen565Avx2(const uint8_t* from, int n, uint32_t* out)
{
    const __m256i five = _mm256_set1_epi32(31), six = _mm256_set1_epi32(63);
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(i) * 2)));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(v, 11), five);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 5), six);
        const __m256i b = _mm256_and_si256(v, five);
        const __m256i r8 = _mm256_or_si256(_mm256_slli_epi32(r, 3), _mm256_srli_epi32(r, 2));
        const __m256i g8 = _mm256_or_si256(_mm256_slli_epi32(g, 2), _mm256_srli_epi32(g, 4));
        const __m256i b8 = _mm256_or_si256(_mm256_slli_epi32(b, 3), _mm256_srli_epi32(b, 2));
        const __m256i argb = _mm256_or_si256(_mm256_or_si256(opaque, _mm256_slli_epi32(r8, 16)),
                                             _mm256_or_si256(_mm256_slli_epi32(g8, 8), b8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), argb);
    }
    return i;
}

// GCC 12's 512-bit shift and widen intrinsics pass an "undefined" vector it then warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The same sixteen at a time, the whole run: the head up to the output's next 64-byte line and the
// tail go through masks, every full line in between is one aligned store.
__attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i Widen565Sixteen(__m256i words)
{
    const __m512i v = _mm512_cvtepu16_epi32(words);
    // Each channel's top bits replicated into its low ones: red 15..11 -> 23..19 and 15..13 -> 18..16,
    // green 10..5 -> 15..10 and 10..9 -> 9..8, blue 4..0 -> 7..3 and 4..2 -> 2..0.
    __m512i argb = _mm512_ternarylogic_epi32(_mm512_set1_epi32(int32_t(0xFF000000u)), _mm512_slli_epi32(v, 3),
                                             _mm512_set1_epi32(0x0700F8), 0xF8);
    argb = _mm512_ternarylogic_epi32(argb, _mm512_slli_epi32(v, 8), _mm512_set1_epi32(0xF80000), 0xF8);
    argb = _mm512_ternarylogic_epi32(argb, _mm512_slli_epi32(v, 5), _mm512_set1_epi32(0x00FC00), 0xF8);
    argb = _mm512_ternarylogic_epi32(argb, _mm512_srli_epi32(v, 1), _mm512_set1_epi32(0x000300), 0xF8);
    return _mm512_ternarylogic_epi32(argb, _mm512_srli_epi32(v, 2), _mm512_set1_epi32(0x000007), 0xF8);
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) int Widen565Avx512(const uint8_t* from, int n, uint32_t* out)
{
    int i = 0;
    if (reinterpret_cast<uintptr_t>(out) % 4 == 0) {
        const int head = std::min(n, int((64 - reinterpret_cast<uintptr_t>(out) % 64) % 64 / 4));
        if (head > 0) {
            const __mmask16 k = __mmask16((1u << head) - 1u);
            _mm512_mask_storeu_epi32(out, k, Widen565Sixteen(_mm256_maskz_loadu_epi16(k, from)));
            i = head;
        }
        for (; i + 32 <= n; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + size_t(i) * 2));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + size_t(i) * 2 + 32));
            _mm512_store_si512(out + i, Widen565Sixteen(a));
            _mm512_store_si512(out + i + 16, Widen565Sixteen(b));
        }
    }
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(out + i,
                            Widen565Sixteen(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + size_t(i) * 2))));
    if (i < n) {
        const __mmask16 k = __mmask16((1u << (n - i)) - 1u);
        _mm512_mask_storeu_epi32(out + i, k, Widen565Sixteen(_mm256_maskz_loadu_epi16(k, from + size_t(i) * 2)));
        i = n;
    }
    return i;
}
#pragma GCC diagnostic pop
#endif

#if defined(ORVO_DEVICE_AVX2)
// The same along one texture row (every lane on the same row: v the same, or turned by a hair)
// when the eight texels lie in a run of eight inside the texture (an unscaled or enlarged draw):
// picked out of one plain load.
// Returns false, leaving texel alone, otherwise.
__attribute__((target("avx2"))) inline bool PointEightAlongRowAvx2(const uint32_t* bits, int pitch, int width,
                                                                   int height, __m256i U, __m256i V, int32_t u,
                                                                   int32_t du, int32_t dv, int i, __m256i& texel)
{
    const int32_t first = int32_t(uint32_t(u) + uint32_t(i) * uint32_t(du));
    const int xFirst = first >> 16;
    const int xLast = int32_t(uint32_t(first) + 7u * uint32_t(du)) >> 16;
    if (!(du >= 0 && xLast >= xFirst && xLast - xFirst <= 7 && xFirst >= 0 && xFirst + 8 <= width))
        return false;
    const __m256i y = _mm256_srai_epi32(V, 16);
    if (dv != 0 && !AllLanesEqualAvx2(y))
        return false;
    const int row = std::min(std::max(_mm256_cvtsi256_si32(y), 0), height - 1);
    const __m256i run =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + size_t(row) * size_t(pitch) + xFirst));
    texel = _mm256_permutevar8x32_epi32(run, _mm256_sub_epi32(_mm256_srai_epi32(U, 16), _mm256_set1_epi32(xFirst)));
    return true;
}

// Eight point-sampled texels of an ARGB texture at the lanes' coordinates, both clamped.
// lowHalf gathers lanes 0-3 only (the others come out 0).
__attribute__((target("avx2"))) inline __m256i PointEightAvx2(const uint32_t* bits, int pitch, int width, int height,
                                                              __m256i U, __m256i V, bool lowHalf = false)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(U, 16), zero), _mm256_set1_epi32(width - 1));
    const __m256i y =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(V, 16), zero), _mm256_set1_epi32(height - 1));
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(pitch)), x);
    if (lowHalf)
        return _mm256_zextsi128_si256(
            _mm_i32gather_epi32(reinterpret_cast<const int*>(bits), _mm256_castsi256_si128(index), 4));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(bits), index, 4);
}

// Point-sampled texels of an ARGB texture along a turned span (a rotated sprite such as a
// weather flake), both addresses clamped, eight at a time by gathering. Each lane's u and v are
// the start plus i steps with the same wrapping sums as the per-pixel loop. Returns how many it did.
__attribute__((target("avx2"))) int ClampedTexels32Avx2(const uint8_t* bits, int pitch, int width, int height,
                                                       int32_t u, int32_t v, int32_t du, int32_t dv, int n,
                                                       uint32_t* out)
{
    __m256i U = LaneStepsAvx2(u, du), V = LaneStepsAvx2(v, dv);
    const __m256i stepU = EightStepsAvx2(du), stepV = EightStepsAvx2(dv);
    const uint32_t* base = reinterpret_cast<const uint32_t*>(bits);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i texel = PointEightAvx2(base, pitch / 4, width, height, U, V);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), texel);
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);
    }
    return i;
}
#endif

// Point-sampled texels of a texture in one layout, the layout's switch resolved once per span.
// A span along a texture row (every unturned blit) finds its row once, and one that stays
// inside the texture reads along the row without the addressing mode.
template <D3DPixelLayout kLayout>
void PointTexelsOf(const D3DRasterSurface& t, const D3DRasterState& st, int32_t u, int32_t v, int32_t du,
                   int32_t dv, int n, uint32_t* out)
{
    const int bytes = Direct3DBytesPerPixel(kLayout);
    if (dv != 0) {
        int i = 0;
#if defined(ORVO_DEVICE_AVX2)
        // Word offsets within 2^31 bytes, so the gather's 32-bit indices cannot overflow.
        if (kLayout == D3DPixelLayout::A8R8G8B8 && gUseAvx2 &&
            st.addressU == D3DTADDRESS_CLAMP && st.addressV == D3DTADDRESS_CLAMP && t.pitch % 4 == 0 &&
            t.width > 0 && t.height > 0 && int64_t(t.height) * t.pitch < (int64_t(1) << 31)) {
            i = ClampedTexels32Avx2(t.bits, t.pitch, t.width, t.height, u, v, du, dv, n, out);
            u = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(i));
            v = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(i));
        }
#endif
        for (; i < n; ++i) {
            const uint8_t* row = t.bits + size_t(Address(v >> 16, t.height, st.addressV)) * t.pitch;
            out[i] = Direct3DReadPixel(kLayout, row + size_t(Address(u >> 16, t.width, st.addressU)) * bytes,
                                       t.palette);
            u = Fixed::Add(u, du);
            v = Fixed::Add(v, dv);
        }
        return;
    }
    const uint8_t* row = t.bits + size_t(Address(v >> 16, t.height, st.addressV)) * t.pitch;
    // Every step inside the texture: no addressing mode applies, and the sums cannot wrap.
    const int64_t last = int64_t(u) + int64_t(du) * (n - 1);
    if (n > 0 && du >= 0 && u >= 0 && last < (int64_t(t.width) << 16)) {
        // Steps of at most one texel that cover n texels in n - 1 steps are steps of exactly one
        // (an unscaled blit, whose step often comes out a hair under one): the row read straight.
        if (du <= 0x10000 && (last >> 16) - (u >> 16) == n - 1) {
            const uint8_t* p = row + size_t(u >> 16) * bytes;
            int i = 0;
#if defined(ORVO_DEVICE_AVX2)
            if (kLayout == D3DPixelLayout::R5G6B5 && gUseAvx512)
                i = Widen565Avx512(p, n, out);
            else if (kLayout == D3DPixelLayout::R5G6B5 && gUseAvx2)
                i = Widen565Avx2(p, n, out);
#endif
            for (; i < n; ++i)
                out[i] = Direct3DReadPixel(kLayout, p + size_t(i) * bytes, t.palette);
            return;
        }
        for (int i = 0; i < n; ++i, u += du)
            out[i] = Direct3DReadPixel(kLayout, row + size_t(u >> 16) * bytes, t.palette);
        return;
    }
    for (int i = 0; i < n; ++i) {
        out[i] = Direct3DReadPixel(kLayout, row + size_t(Address(u >> 16, t.width, st.addressU)) * bytes, t.palette);
        u = Fixed::Add(u, du);
    }
}

// False for a layout without its own loop.
bool PointTexels(const D3DRasterSurface& t, const D3DRasterState& st, int32_t u, int32_t v, int32_t du, int32_t dv,
                 int n, uint32_t* out)
{
    switch (t.layout) {
    case D3DPixelLayout::A8R8G8B8: PointTexelsOf<D3DPixelLayout::A8R8G8B8>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::X8R8G8B8: PointTexelsOf<D3DPixelLayout::X8R8G8B8>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::A4R4G4B4: PointTexelsOf<D3DPixelLayout::A4R4G4B4>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::R5G6B5: PointTexelsOf<D3DPixelLayout::R5G6B5>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::X1R5G5B5: PointTexelsOf<D3DPixelLayout::X1R5G5B5>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::A1R5G5B5: PointTexelsOf<D3DPixelLayout::A1R5G5B5>(t, st, u, v, du, dv, n, out); return true;
    case D3DPixelLayout::Palette8: PointTexelsOf<D3DPixelLayout::Palette8>(t, st, u, v, du, dv, n, out); return true;
    default: return false;
    }
}

// Every texel of a row modulated by one diffuse colour, channel by channel as Modulate does.
#if defined(ORVO_DEVICE_AVX2)
// Eight pixels a step in 16-bit lanes; (x + 127) / 255 is (t + (t >> 8)) >> 8 with t = x + 128
// for every product of two bytes.
// d is the diffuse colour's bytes widened to 16-bit lanes, twice (unpacklo of it with zero).
__attribute__((target("avx2"))) inline __m256i ModulateEightAvx2(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), d), half);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), d), half);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    return _mm256_packus_epi16(lo, hi);
}

// The same on pixels already widened to 16-bit lanes (four of them).
__attribute__((target("avx2"))) inline __m256i ModulateLanes(__m256i s16, __m256i d)
{
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(s16, d), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) int ModulateRowAvx2(uint32_t* p, int n, uint32_t diffuse)
{
    const __m256i d = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(diffuse)), _mm256_setzero_si256());
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), ModulateEightAvx2(s, d));
    }
    return i;
}
#endif

void ModulateRow(uint32_t* p, int n, uint32_t diffuse)
{
    int i = 0;
#if defined(ORVO_DEVICE_AVX2)
    if (gUseAvx2)
        i = ModulateRowAvx2(p, n, diffuse);
#endif
    for (; i < n; ++i) {
        const uint32_t tex = p[i];
        p[i] = Modulate(tex, diffuse, 0) | Modulate(tex, diffuse, 8) | Modulate(tex, diffuse, 16) |
               Modulate(tex, diffuse, 24);
    }
}

// Stage one: the source colour of n pixels into out.
template <TexKind kTex, bool kLinear, int N>
void ShadeSpan(const Shader& sh, std::array<int32_t, N> c, const std::array<int32_t, N>& step, int n, uint32_t* out)
{
    const D3DRasterState& st = sh.state;
    const bool modulateBoth = st.colorOp == D3DTOP_MODULATE && st.alphaOp == D3DTOP_MODULATE &&
                              (st.colorArg1 & 0xF) == D3DTA_TEXTURE && (st.alphaArg1 & 0xF) == D3DTA_TEXTURE &&
                              (st.colorArg2 & 0xF) != D3DTA_TEXTURE && (st.alphaArg2 & 0xF) != D3DTA_TEXTURE;
    if (kTex != TexKind::None && N == 6 && modulateBoth) {
        // A constant white diffuse leaves the texel as it is: the common blit.
        bool white = true;
        for (int k = 0; k < 4; ++k)
            white = white && step[k] == 0 && Clamp255(c[k]) == 255;
        if (white && !kLinear) {
            const D3DRasterSurface& t = *sh.texture;
            int32_t u = c[N == 6 ? 4 : 0], v = c[N == 6 ? 5 : 0];
            const int32_t du = step[N == 6 ? 4 : 0], dv = step[N == 6 ? 5 : 0];
            if (gUseRowKernels && PointTexels(t, st, u, v, du, dv, n, out))
                return;
            for (int i = 0; i < n; ++i) {
                out[i] = Texel<kTex>(t, Address(u >> 16, t.width, st.addressU), Address(v >> 16, t.height, st.addressV));
                u = Fixed::Add(u, du);
                v = Fixed::Add(v, dv);
            }
            return;
        }
        // One diffuse colour over the whole span (a flat-shaded triangle, such as a weather
        // flake): the texels come as a row, then each is modulated as below.
        bool flat = !white && !kLinear && gUseRowKernels;
        for (int k = 0; k < 4; ++k)
            flat = flat && step[k] == 0;
        if (flat && PointTexels(*sh.texture, st, c[N == 6 ? 4 : 0], c[N == 6 ? 5 : 0], step[N == 6 ? 4 : 0],
                                 step[N == 6 ? 5 : 0], n, out)) {
            const uint32_t diffuse = uint32_t(Clamp255(c[0])) << 24 | uint32_t(Clamp255(c[1])) << 16 |
                                     uint32_t(Clamp255(c[2])) << 8 | uint32_t(Clamp255(c[3]));
            if (diffuse != 0xFFFFFFFFu)
                ModulateRow(out, n, diffuse);
            return;
        }
        bool flatLinear = kLinear && kTex == TexKind::Argb32 && (white || gUseRowKernels);
        for (int k = 0; k < 4; ++k)
            flatLinear = flatLinear && step[k] == 0;
        if (flatLinear) {
            const D3DRasterSurface& t = *sh.texture;
            const int done = ShadeLinearTexels(t, st, c[N == 6 ? 4 : 0], c[N == 6 ? 5 : 0], step[N == 6 ? 4 : 0], step[N == 6 ? 5 : 0], n, out);
            if (!white) {
                // Filtered as for white, then modulated by the span's one colour as below.
                const uint32_t diffuse = uint32_t(Clamp255(c[0])) << 24 | uint32_t(Clamp255(c[1])) << 16 |
                                         uint32_t(Clamp255(c[2])) << 8 | uint32_t(Clamp255(c[3]));
                ModulateRow(out, done, diffuse);
            }
            if (done == n)
                return;
            // The rest goes the general way from where the wide loop stopped.
            for (int k = 0; k < N; ++k)
                c[k] = Fixed::Add(c[k], int32_t(uint32_t(step[k]) * uint32_t(done)));
            n -= done;
            out += done;
        }
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t diffuse = uint32_t(Clamp255(c[0])) << 24 | uint32_t(Clamp255(c[1])) << 16 |
                                 uint32_t(Clamp255(c[2])) << 8 | uint32_t(Clamp255(c[3]));
        uint32_t tex = 0xFFFFFFFFu;
        if (kTex != TexKind::None && N == 6) {
            const D3DRasterSurface& t = *sh.texture;
            if (kLinear) {
                const int32_t u = Fixed::Sub(c[N == 6 ? 4 : 0], 0x8000);
                const int32_t v = Fixed::Sub(c[N == 6 ? 5 : 0], 0x8000);
                const int x0 = u >> 16, y0 = v >> 16;
                const uint32_t fx = ((uint32_t(u) & 0xFFFF) + 128) >> 8;
                const uint32_t fy = ((uint32_t(v) & 0xFFFF) + 128) >> 8;
                const int xa = Address(x0, t.width, st.addressU), xb = Address(x0 + 1, t.width, st.addressU);
                const int ya = Address(y0, t.height, st.addressV), yb = Address(y0 + 1, t.height, st.addressV);
                tex = Lerp4(Texel<kTex>(t, xa, ya), Texel<kTex>(t, xb, ya), Texel<kTex>(t, xa, yb),
                            Texel<kTex>(t, xb, yb), fx, fy);
            } else {
                const int x = Address(c[N == 6 ? 4 : 0] >> 16, t.width, st.addressU);
                const int y = Address(c[N == 6 ? 5 : 0] >> 16, t.height, st.addressV);
                tex = Texel<kTex>(t, x, y);
            }
        }
        uint32_t colour;
        if (modulateBoth) {
            colour = diffuse == 0xFFFFFFFFu
                         ? tex
                         : Modulate(tex, diffuse, 0) | Modulate(tex, diffuse, 8) | Modulate(tex, diffuse, 16) |
                               Modulate(tex, diffuse, 24);
        } else {
            colour = Op(st.colorOp, Arg(st.colorArg1, tex, diffuse), Arg(st.colorArg2, tex, diffuse), diffuse,
                         0x00FFFFFFu, true) |
                     Op(st.alphaOp, Arg(st.alphaArg1, tex, diffuse), Arg(st.alphaArg2, tex, diffuse), diffuse,
                        0xFF000000u, false);
        }
        out[i] = colour;
        for (int k = 0; k < N; ++k)
            c[k] = Fixed::Add(c[k], step[k]);
    }
}

enum class BlendKind { Replace, Normal, Additive, Generic };

inline uint32_t Factor(uint32_t f, uint32_t s, uint32_t d, int shift)
{
    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    const uint32_t sa = s >> 24, da = d >> 24;
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return sc;
    case D3DBLEND_INVSRCCOLOR: return 255 - sc;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return dc;
    case D3DBLEND_INVDESTCOLOR: return 255 - dc;
    case D3DBLEND_SRCALPHASAT: return shift == 24 ? 255 : std::min(sa, 255 - da);
    default: return 255;
    }
}

template <BlendKind kBlend>
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t srcBlend, uint32_t destBlend)
{
    if (kBlend == BlendKind::Replace)
        return s;
    uint32_t out = 0;
    if (kBlend == BlendKind::Normal) {
        // Two channels per word: each lane stays below 2^16, and the rounding division by 255
        // is done lane by lane, matching Div255 exactly.
        const uint32_t a = s >> 24, ia = 255 - a;
        const uint32_t sag = (s >> 8) & 0x00FF00FFu;
        const uint32_t ag = (sag & 0x000000FFu) | (a << 16);
        uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
        uint32_t gaw = ag * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        gaw = ((gaw + ((gaw >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        return rb | (gaw << 8);
    }
    if (kBlend == BlendKind::Additive) {
        const uint32_t a = s >> 24;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sf = shift == 24 ? a : (s >> shift) & 0xFF;
            out |= std::min<uint32_t>(255, Div255(sf * a) + ((d >> shift) & 0xFF)) << shift;
        }
        return out;
    }
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((s >> shift) & 0xFF) * Factor(srcBlend, s, d, shift) +
                           ((d >> shift) & 0xFF) * Factor(destBlend, s, d, shift);
        out |= std::min<uint32_t>(255, Div255(v)) << shift;
    }
    return out;
}

#if defined(ORVO_DEVICE_AVX2)
// Source-alpha blending onto an ARGB row, eight pixels a step. Every channel, alpha included, is
// (s * a + d * (255 - a) + 128) divided by 255 as (x + (x >> 8)) >> 8, as Blend does two lanes
// to a word; in 16-bit lanes nothing passes 65535. a = 0 and a = 255 give d and s back.
__attribute__((target("avx2"))) inline __m256i BlendNormalLanes(__m256i s16, __m256i d16)
{
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, _mm256_sub_epi16(k255, a)));
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Eight ARGB pixels s over eight d. The formula gives d back for a = 0 and s for a = 255, so no
// lane needs its own case.
__attribute__((target("avx2"))) inline __m256i BlendNormalEightAvx2(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = BlendNormalLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = BlendNormalLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) int BlendNormalRowAvx2(uint32_t* p, const uint32_t* src, int n)
{
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Eight opaque pixels replace the target, eight clear ones leave it: as pixel by pixel.
        if (_mm256_testc_si256(s, alpha)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), s);
            continue;
        }
        if (_mm256_testz_si256(s, alpha))
            continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), BlendNormalEightAvx2(s, d));
    }
    if (i < n) {
        // The last few pixels (most of a small triangle's spans) under a lane mask.
        const __m256i mask =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(p + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p + i), mask, BlendNormalEightAvx2(s, d));
        i = n;
    }
    return i;
}

// The first count (1-4) pixels of v stored at p by plain stores: a masked store is many times
// slower on some CPUs, and short spans end in one.
__attribute__((target("avx2"))) inline void StoreFirstAvx2(uint32_t* p, __m128i v, int count)
{
    if (count >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
    if (count >= 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        if (count == 3)
            p[2] = uint32_t(_mm_extract_epi32(v, 2));
        return;
    }
    p[0] = uint32_t(_mm_cvtsi128_si32(v));
}

// The first count (1-8) pixels of v at p.
__attribute__((target("avx2"))) inline void StoreFirstEightAvx2(uint32_t* p, __m256i v, int count)
{
    if (count >= 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    } else if (count > 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
        StoreFirstAvx2(p + 4, _mm256_extracti128_si256(v, 1), count - 4);
    } else {
        StoreFirstAvx2(p, _mm256_castsi256_si128(v), count);
    }
}

// A flat-coloured draw of a clamped ARGB texture, resolved once per triangle.
struct FlatSpanSource {
    const uint32_t* bits;
    int pitch; // in texels
    int width;
    int height;
    uint32_t diffuse;
};

// One span of such a draw over an ARGB target with the normal blend: sampled, modulated and
// blended eight pixels a step in registers, the same integers as the three stages one after
// another (the texels, ModulateRow, BlendNormalRowAvx2) but without their row buffer, whose
// words written one by one stalled the next stage's wide loads, and without their set-up per
// stage. Most spans of a small triangle (a weather flake) are shorter than eight pixels.
template <bool kLinear, bool kModulate>
__attribute__((target("avx2"))) void BlendFlatSpanAvx2(const FlatSpanSource& s, uint32_t* p, int32_t u, int32_t v,
                                                       int32_t du, int32_t dv, int n)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = LaneStepsAvx2(u, du), V = LaneStepsAvx2(v, dv);
    const __m256i d = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(s.diffuse)), _mm256_setzero_si256());
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    for (int i = 0; i < n; i += 8) {
        // Most flake spans end in a step of four pixels or fewer: half the gathers.
        const bool lowHalf = n - i <= 4;
        __m256i texel;
        if (kLinear)
            texel = FilterEightAvx2(s.bits, s.pitch, s.width, s.height, U, V, u, du, dv, i, lowHalf);
        else if (!PointEightAlongRowAvx2(s.bits, s.pitch, s.width, s.height, U, V, u, du, dv, i, texel))
            texel = PointEightAvx2(s.bits, s.pitch, s.width, s.height, U, V, lowHalf);
        if (lowHalf) {
            // Four pixels or fewer: modulated and blended in one set of 16-bit lanes.
            const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(n - i), _mm_setr_epi32(0, 1, 2, 3));
            const __m128i dest = _mm_maskload_epi32(reinterpret_cast<const int*>(p + i), mask);
            __m256i s16 = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(texel));
            if (kModulate)
                s16 = ModulateLanes(s16, d);
            const __m256i out = BlendNormalLanes(s16, _mm256_cvtepu8_epi16(dest));
            StoreFirstAvx2(p + i, _mm_packus_epi16(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1)),
                           n - i);
            break;
        }
        if (kModulate)
            texel = ModulateEightAvx2(texel, d);
        // Eight opaque pixels replace the target, eight clear ones leave it (spare lanes of the
        // last step included: they are neither loaded nor stored).
        if (i + 8 <= n) {
            if (_mm256_testc_si256(texel, alpha)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), texel);
            } else if (!_mm256_testz_si256(texel, alpha)) {
                const __m256i dest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), BlendNormalEightAvx2(texel, dest));
            }
        } else {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
            const __m256i dest = _mm256_maskload_epi32(reinterpret_cast<const int*>(p + i), mask);
            StoreFirstEightAvx2(p + i, BlendNormalEightAvx2(texel, dest), n - i);
        }
        U = _mm256_add_epi32(U, EightStepsAvx2(du));
        V = _mm256_add_epi32(V, EightStepsAvx2(dv));
    }
}

using FlatSpanFn = void (*)(const FlatSpanSource&, uint32_t*, int32_t, int32_t, int32_t, int32_t, int);

// Two spans of one triangle of four pixels or fewer each (the rows of a small triangle's tip),
// drawn as one step of eight lanes: the first span in lanes 0-3, the second in lanes 4-7. The
// same integers as each span on its own: every lane is sampled, modulated and blended alone, and
// a triangle covers no pixel twice.
template <bool kLinear, bool kModulate>
__attribute__((target("avx2"))) void BlendFlatSpanPairAvx2(const FlatSpanSource& s, uint32_t* pa, int32_t ua,
                                                           int32_t va, int na, uint32_t* pb, int32_t ub, int32_t vb,
                                                           int nb, int32_t du, int32_t dv)
{
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
    const __m256i U = _mm256_add_epi32(_mm256_setr_epi32(ua, ua, ua, ua, ub, ub, ub, ub),
                                       _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
    const __m256i V = _mm256_add_epi32(_mm256_setr_epi32(va, va, va, va, vb, vb, vb, vb),
                                       _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
    __m256i texel = kLinear ? FilterEightAvx2(s.bits, s.pitch, s.width, s.height, U, V, 0, du, dv, 0, false, false)
                            : PointEightAvx2(s.bits, s.pitch, s.width, s.height, U, V);
    if (kModulate)
        texel = ModulateEightAvx2(texel, _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(s.diffuse)),
                                                              _mm256_setzero_si256()));
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i maskA = _mm_cmpgt_epi32(_mm_set1_epi32(na), lane);
    const __m128i maskB = _mm_cmpgt_epi32(_mm_set1_epi32(nb), lane);
    const __m256i dest = _mm256_set_m128i(_mm_maskload_epi32(reinterpret_cast<const int*>(pb), maskB),
                                          _mm_maskload_epi32(reinterpret_cast<const int*>(pa), maskA));
    const __m256i out = BlendNormalEightAvx2(texel, dest);
    StoreFirstAvx2(pa, _mm256_castsi256_si128(out), na);
    StoreFirstAvx2(pb, _mm256_extracti128_si256(out, 1), nb);
}

using FlatPairFn = void (*)(const FlatSpanSource&, uint32_t*, int32_t, int32_t, int, uint32_t*, int32_t, int32_t, int,
                            int32_t, int32_t);
#endif

// Stage two: n source colours onto the target row from column x.
template <BlendKind kBlend, bool kArgbTarget>
void WriteSpan(const Shader& sh, int y, int x, int n, const uint32_t* src)
{
    const D3DRasterSurface& t = *sh.target;
    uint8_t* row = t.bits + size_t(y) * t.pitch;
    const uint32_t sb = sh.state.srcBlend, db = sh.state.destBlend;
    if (kArgbTarget) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
        int i = 0;
#if defined(ORVO_DEVICE_AVX2)
        if (kBlend == BlendKind::Normal && gUseAvx2)
            i = BlendNormalRowAvx2(p, src, n);
#endif
        for (; i < n; ++i) {
            const uint32_t s = src[i];
            if (kBlend == BlendKind::Normal) {
                const uint32_t a = s >> 24;
                if (a == 0)
                    continue;
                if (a == 255) {
                    p[i] = s;
                    continue;
                }
            }
            p[i] = Blend<kBlend>(s, p[i], sb, db);
        }
        return;
    }
    const int bpp = Direct3DBytesPerPixel(t.layout);
    uint8_t* p = row + size_t(x) * bpp;
    for (int i = 0; i < n; ++i, p += bpp) {
        const uint32_t d = kBlend == BlendKind::Replace ? 0 : Direct3DReadPixel(t.layout, p, nullptr);
        Direct3DWritePixel(t.layout, p, Blend<kBlend>(src[i], d, sb, db));
    }
}

using ShadeFn6 = void (*)(const Shader&, std::array<int32_t, 6>, const std::array<int32_t, 6>&, int, uint32_t*);
using ShadeFn4 = void (*)(const Shader&, std::array<int32_t, 4>, const std::array<int32_t, 4>&, int, uint32_t*);
using WriteFn = void (*)(const Shader&, int, int, int, const uint32_t*);

template <BlendKind kBlend>
WriteFn PickWriteFor(bool argb)
{
    return argb ? &WriteSpan<kBlend, true> : &WriteSpan<kBlend, false>;
}

WriteFn PickWrite(const Shader& sh)
{
    const D3DRasterState& st = sh.state;
    const D3DPixelLayout l = sh.target->layout;
    const bool argb = l == D3DPixelLayout::A8R8G8B8 || l == D3DPixelLayout::X8R8G8B8;
    if (!st.blend || st.faultIgnoreBlend || (st.srcBlend == D3DBLEND_ONE && st.destBlend == D3DBLEND_ZERO))
        return PickWriteFor<BlendKind::Replace>(argb);
    if (st.srcBlend == D3DBLEND_SRCALPHA && st.destBlend == D3DBLEND_INVSRCALPHA)
        return PickWriteFor<BlendKind::Normal>(argb);
    if (st.srcBlend == D3DBLEND_SRCALPHA && st.destBlend == D3DBLEND_ONE)
        return PickWriteFor<BlendKind::Additive>(argb);
    return PickWriteFor<BlendKind::Generic>(argb);
}

ShadeFn6 PickShade6(const Shader& sh)
{
    const bool argb = sh.texture->layout == D3DPixelLayout::A8R8G8B8;
    if (sh.linear)
        return argb ? &ShadeSpan<TexKind::Argb32, true, 6> : &ShadeSpan<TexKind::Other, true, 6>;
    return argb ? &ShadeSpan<TexKind::Argb32, false, 6> : &ShadeSpan<TexKind::Other, false, 6>;
}

// An opaque texture drawn white and point sampled, over or into an ARGB target: its texels are
// the target's new pixels as they are (a normal blend of an opaque pixel is the pixel), so they
// are read straight into the row. False when the span is not such a one.
template <int N>
bool WriteOpaqueTexelsDirectly(const Shader& sh, WriteFn write, int y, int x, int n, const std::array<int32_t, N>& c,
                               const std::array<int32_t, N>& step)
{
    if (N != 6 || !gUseRowKernels || sh.linear || !sh.texture || sh.texture->bits == sh.target->bits)
        return false;
    if (write != &WriteSpan<BlendKind::Normal, true> && write != &WriteSpan<BlendKind::Replace, true>)
        return false;
    const D3DPixelLayout l = sh.texture->layout;
    if (l != D3DPixelLayout::R5G6B5 && l != D3DPixelLayout::X8R8G8B8 && l != D3DPixelLayout::X1R5G5B5)
        return false;
    const D3DRasterState& st = sh.state;
    const bool modulateBoth = st.colorOp == D3DTOP_MODULATE && st.alphaOp == D3DTOP_MODULATE &&
                              (st.colorArg1 & 0xF) == D3DTA_TEXTURE && (st.alphaArg1 & 0xF) == D3DTA_TEXTURE &&
                              (st.colorArg2 & 0xF) != D3DTA_TEXTURE && (st.alphaArg2 & 0xF) != D3DTA_TEXTURE;
    if (!modulateBoth)
        return false;
    for (int k = 0; k < 4; ++k)
        if (step[k] != 0 || Clamp255(c[k]) != 255)
            return false;
    uint32_t* row = reinterpret_cast<uint32_t*>(sh.target->bits + size_t(y) * sh.target->pitch) + x;
    return PointTexels(*sh.texture, st, c[N == 6 ? 4 : 0], c[N == 6 ? 5 : 0], step[N == 6 ? 4 : 0],
                       step[N == 6 ? 5 : 0], n, row);
}

// A large textured triangle drawn again exactly as before (same corners, states, viewport, target
// size and texture pixels) gets the same colours out of stage one: they are kept from an earlier
// draw and only stage two runs again. A still picture stretched under something that moves (the
// blurred backdrop behind a dialog) then costs one blend a frame. Colours are kept from the
// second identical draw on, so a triangle that changes every frame costs only the comparison of
// its key; a texture that changes every frame (a video) costs a sparse sample of its bytes.
class ShadeMemo {
public:
    static constexpr int64_t kMinArea = 32768; // pixels, twice the triangle's area from its corners
    static constexpr size_t kEntries = 8;
    // Scenes an entry outlives its last draw: a frame that redraws only something else keeps it,
    // a dialog closed for good lets its backdrop's colours go.
    static constexpr uint64_t kIdleScenes = 4;

    // States, viewport, target and texture sizes and the corners, byte for byte.
    using Key = std::array<uint8_t, sizeof(D3DRasterState) + sizeof(D3DRasterRect) + 7 * sizeof(int) +
                                        3 * sizeof(D3DTLVERTEX)>;
    struct Entry {
        Key key;
        std::vector<uint8_t> texels; // the texture's rows when the colours were kept
        std::vector<uint32_t> colours;
        uint64_t sample = 0; // of the texture at the last draw, while no colours are kept
        bool kept = false;
        uint64_t used = 0;
        uint64_t scene = 0; // the scene it was last drawn in
    };
    // What one draw does with the memo: keep colours into an entry, or read them back.
    struct Use {
        Entry* entry = nullptr;
        bool replay = false;
        size_t at = 0;
        bool broken = false;
    };

    static Key MakeKey(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                       const D3DRasterSurface& texture, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                       const D3DTLVERTEX& c)
    {
        Key k{};
        size_t at = 0;
        auto put = [&](const void* from, size_t n) {
            std::memcpy(k.data() + at, from, n);
            at += n;
        };
        const int sizes[7] = {target.width,  target.height, int(target.layout), texture.width,
                              texture.height, texture.pitch, int(texture.layout)};
        put(&state, sizeof state);
        put(&viewport, sizeof viewport);
        put(sizes, sizeof sizes);
        put(&a, sizeof a);
        put(&b, sizeof b);
        put(&c, sizeof c);
        return k;
    }

    // A cheap look at a texture's bytes: whether it changed since the last draw, most likely.
    static uint64_t Sample(const D3DRasterSurface& texture, size_t bytes)
    {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i + 8 <= bytes; i += 64 * 8) {
            uint64_t word;
            std::memcpy(&word, texture.bits + i, 8);
            h = (h ^ word) * 1099511628211ull;
        }
        return h;
    }

    Use Begin(const Key& key, const D3DRasterSurface& texture)
    {
        ++mClock;
        const size_t bytes = size_t(texture.pitch) * size_t(texture.height);
        Entry* oldest = nullptr;
        for (Entry& e : mEntries) {
            if (e.key != key) {
                if (!oldest || e.used < oldest->used)
                    oldest = &e;
                continue;
            }
            e.used = mClock;
            e.scene = mScene;
            Use use;
            use.entry = &e;
            if (e.kept && e.texels.size() == bytes && std::memcmp(e.texels.data(), texture.bits, bytes) == 0) {
                use.replay = true;
                return use;
            }
            // Seen before with a texture that looks the same: keep this draw's colours with the
            // texture they came from. A texture that moved on is only looked at again.
            const uint64_t sample = Sample(texture, bytes);
            const bool still = !e.kept && e.sample == sample;
            e.kept = false;
            e.colours.clear();
            if (!still) {
                e.sample = sample;
                e.texels.clear();
                e.texels.shrink_to_fit();
                return Use{};
            }
            e.texels.assign(texture.bits, texture.bits + bytes);
            return use;
        }
        // First sighting: only the key is kept.
        if (mEntries.size() < kEntries) {
            mEntries.reserve(kEntries);
            mEntries.emplace_back();
            oldest = &mEntries.back();
        }
        oldest->key = key;
        oldest->texels.clear();
        oldest->texels.shrink_to_fit();
        oldest->colours.clear();
        oldest->colours.shrink_to_fit();
        oldest->sample = Sample(texture, bytes);
        oldest->kept = false;
        oldest->used = mClock;
        oldest->scene = mScene;
        return Use{};
    }

    void SceneEnded()
    {
        ++mScene;
        mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                      [&](const Entry& e) { return e.scene + kIdleScenes < mScene; }),
                       mEntries.end());
        if (mEntries.empty())
            std::vector<Entry>().swap(mEntries);
    }

    size_t KeptBytes() const
    {
        size_t bytes = 0;
        for (const Entry& e : mEntries)
            bytes += e.texels.capacity() + e.colours.capacity() * sizeof(uint32_t);
        return bytes;
    }

    // After the draw: what was kept is complete only when nothing went amiss.
    static void End(Use& use)
    {
        if (!use.entry)
            return;
        if (use.broken || (use.replay && use.at != use.entry->colours.size())) {
            use.entry->kept = false;
            use.entry->colours.clear();
            return;
        }
        if (!use.replay)
            use.entry->kept = true;
    }

private:
    std::vector<Entry> mEntries;
    uint64_t mClock = 0;
    uint64_t mScene = 0;
};

// One rasterizer serves every device; each drawing thread keeps its own memo.
ShadeMemo& ThreadMemo()
{
    thread_local ShadeMemo memo;
    return memo;
}

// Runs both stages over one covered run, cut to the viewport. start is the walker's own array,
// used up here: a copy by value read its words, just stored one by one, as one wide load, which
// the CPU cannot forward from the stores and waited for on every span.
template <int N, class ShadeFn>
void EmitSpan(const Shader& sh, ShadeFn shade, WriteFn write, int y, int x, int n, std::array<int32_t, N>& start,
              const std::array<int32_t, N>& step, ShadeMemo::Use* memo = nullptr)
{
    const D3DRasterRect& vp = sh.viewport;
    if (y < vp.y || y >= vp.y + vp.height)
        return;
    if (x < vp.x) {
        const int skip = vp.x - x;
        for (int k = 0; k < N; ++k)
            start[k] = Fixed::Add(start[k], int32_t(uint32_t(step[k]) * uint32_t(skip)));
        n -= skip;
        x = vp.x;
    }
    n = std::min(n, vp.x + vp.width - x);
    if (n > 0 && WriteOpaqueTexelsDirectly<N>(sh, write, y, x, n, start, step))
        return;
    uint32_t buffer[kChunk];
    while (n > 0) {
        const int m = std::min(n, kChunk);
        if (memo && memo->replay && !memo->broken) {
            const std::vector<uint32_t>& kept = memo->entry->colours;
            if (memo->at + size_t(m) <= kept.size()) {
                write(sh, y, x, m, kept.data() + memo->at);
                memo->at += size_t(m);
                for (int k = 0; k < N; ++k)
                    start[k] = Fixed::Add(start[k], int32_t(uint32_t(step[k]) * uint32_t(m)));
                x += m;
                n -= m;
                continue;
            }
            memo->broken = true; // cannot happen for an equal key; shaded afresh all the same
        }
        shade(sh, start, step, m, buffer);
        if (memo && !memo->replay)
            memo->entry->colours.insert(memo->entry->colours.end(), buffer, buffer + m);
        write(sh, y, x, m, buffer);
        for (int k = 0; k < N; ++k)
            start[k] = Fixed::Add(start[k], int32_t(uint32_t(step[k]) * uint32_t(m)));
        x += m;
        n -= m;
    }
}

Shader MakeShader(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                  const D3DRasterSurface* texture)
{
    Shader sh;
    sh.target = &target;
    sh.texture = texture && texture->bits && texture->width > 0 && texture->height > 0 ? texture : nullptr;
    sh.state = state;
    sh.viewport = viewport;
    sh.linear = state.linearMag;
    return sh;
}

class DeviceRasterizerImpl : public Direct3DRasterizer {
public:
    void DrawTriangle(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                      const D3DRasterSurface* texture, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                      const D3DTLVERTEX& c) override
    {
        // Clipping on the pixel boundaries leaves the fill convention alone at the viewport edges.
        const float l = float(viewport.x) - 0.5f, r = float(viewport.x + viewport.width) - 0.5f;
        const float t = float(viewport.y) - 0.5f, btm = float(viewport.y + viewport.height) - 0.5f;
        float shift = 0.0f;
        if (state.faultClipShift != 0) {
            for (const D3DTLVERTEX* v : {&a, &b, &c})
                if (v->sx < l || v->sx > r || v->sy < t || v->sy > btm)
                    shift = float(state.faultClipShift);
        }
        TexturedVertex va = {a.sx + shift, a.sy + shift, a.tu, a.tv, a.color};
        TexturedVertex vb = {b.sx + shift, b.sy + shift, b.tu, b.tv, b.color};
        TexturedVertex vc = {c.sx + shift, c.sy + shift, c.tu, c.tv, c.color};
        // Wholly past one side (a flake off the screen): nothing to draw, known before any set-up.
        // The clipper drops such a triangle at that side's stage, or, past the top or the bottom,
        // may keep a sliver on that line whose rows all lie outside the viewport.
        if ((va.x < l && vb.x < l && vc.x < l) || (va.x > r && vb.x > r && vc.x > r) ||
            (va.y < t && vb.y < t && vc.y < t) || (va.y > btm && vb.y > btm && vc.y > btm))
            return;
        Shader sh = MakeShader(target, viewport, state, texture);
        TexturedVertex* clipped[kClipListSize];
        ClipVertexPool::Reset();
        const int n = ClipTriangleToRect(&va, &vb, &vc, clipped, l, r, t, btm);
        if (n < 3)
            return;
#if defined(ORVO_DEVICE_AVX2)
        // As early as can be: the set-up below runs while the lines come in.
        PrefetchSmallArea(target, viewport, clipped, n);
#endif
        const WriteFn write = PickWrite(sh);
        // Filtered draws only (point sampling is cheap to shade again); twice the area from the
        // corners as given; palette textures can change under their indices and are left out.
        ShadeMemo::Use memo;
        if (sh.texture && gUseRowKernels && shift == 0.0f && (state.linearMag || state.linearMin) &&
            sh.texture->layout != D3DPixelLayout::Palette8) {
            const double area2 = std::fabs(double(b.sx - a.sx) * double(c.sy - a.sy) -
                                           double(c.sx - a.sx) * double(b.sy - a.sy));
            if (area2 >= double(ShadeMemo::kMinArea)) {
                memo = ThreadMemo().Begin(ShadeMemo::MakeKey(target, viewport, state, *sh.texture, a, b, c), *sh.texture);
            }
        }
        ShadeMemo::Use* use = memo.entry ? &memo : nullptr;
#if defined(ORVO_DEVICE_AVX2)
        if (!use && DrawFlatSpans(sh, write, clipped, n))
            return;
#endif
        if (sh.texture) {
            // Minifying or magnifying picks the filter; the first triangle's u step tells which.
            const float tw = float(sh.texture->width), th = float(sh.texture->height);
            std::array<WalkVertex<6>, kClipListSize> w;
            for (int k = 0; k < n; ++k)
                w[size_t(k)] = WalkVertex<6>{ToFixed(clipped[k]->x), ToFixed(clipped[k]->y),
                                             {Channel(clipped[k]->color, 24), Channel(clipped[k]->color, 16),
                                              Channel(clipped[k]->color, 8), Channel(clipped[k]->color, 0),
                                              ToFixed(clipped[k]->u * tw), ToFixed(clipped[k]->v * th)}};
            for (int k = 1; k + 1 < n; ++k) {
                bool first = true;
                ShadeFn6 shade = nullptr;
                WalkTriangle<6>(w[0], w[size_t(k)], w[size_t(k) + 1],
                                [&](int y, int x, int count, std::array<int32_t, 6>& start,
                                    const std::array<int32_t, 6>& step) {
                                    if (first) {
                                        const bool minify = std::abs(int64_t(step[4])) > 0x10000 ||
                                                            std::abs(int64_t(step[5])) > 0x10000;
                                        sh.linear = minify ? state.linearMin : state.linearMag;
                                        shade = PickShade6(sh);
                                        first = false;
                                    }
                                    EmitSpan<6>(sh, shade, write, y, x, count, start, step, use);
                                });
            }
            ShadeMemo::End(memo);
        } else {
            std::array<WalkVertex<4>, kClipListSize> w;
            for (int k = 0; k < n; ++k)
                w[size_t(k)] = WalkVertex<4>{ToFixed(clipped[k]->x), ToFixed(clipped[k]->y),
                                             {Channel(clipped[k]->color, 24), Channel(clipped[k]->color, 16),
                                              Channel(clipped[k]->color, 8), Channel(clipped[k]->color, 0)}};
            const ShadeFn4 shade = &ShadeSpan<TexKind::None, false, 4>;
            for (int k = 1; k + 1 < n; ++k)
                WalkTriangle<4>(w[0], w[size_t(k)], w[size_t(k) + 1],
                                [&](int y, int x, int count, std::array<int32_t, 4>& start,
                                    const std::array<int32_t, 4>& step) {
                                    EmitSpan<4>(sh, shade, write, y, x, count, start, step);
                                });
        }
    }

    void DrawLine(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                  const D3DRasterSurface* texture, const D3DTLVERTEX& a, const D3DTLVERTEX& b) override
    {
        const double ax = a.sx, ay = a.sy, bx = b.sx, by = b.sy;
        const double dx = bx - ax, dy = by - ay;
        if (dx == 0.0 && dy == 0.0)
            return;
        // Direct3D's diamond rule: a pixel is drawn when the line leaves the diamond around its
        // centre, so the first pixel is drawn and the last is left to the next segment.
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const double major0 = xMajor ? ax : ay, major1 = xMajor ? bx : by;
        const double dMajor = xMajor ? dx : dy;
        const double span = std::fabs(major0) + std::fabs(major1);
        if (!(span < 1.0e7))
            return;
        const long from = long(std::floor(major0 + 0.5));
        const long to = long(std::floor(major1 + 0.5));
        const long stepDir = to >= from ? 1 : -1;
        for (long m = from; m != to; m += stepDir) {
            double t = (double(m) - major0) / dMajor;
            t = std::min(1.0, std::max(0.0, t));
            const double minor = xMajor ? ay + t * dy : ax + t * dx;
            const long mi = long(std::floor(minor + 0.5));
            const int px = int(xMajor ? m : mi);
            const int py = int(xMajor ? mi : m);
            Plot(target, viewport, state, texture, a, b, float(t), px, py);
        }
    }

    void SceneEnded() override { ThreadMemo().SceneEnded(); }

    void DrawPoint(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                   const D3DRasterSurface* texture, const D3DTLVERTEX& p) override
    {
        const double x = std::floor(double(p.sx) + 0.5), y = std::floor(double(p.sy) + 0.5);
        if (!(std::fabs(x) < 1.0e7 && std::fabs(y) < 1.0e7))
            return;
        Plot(target, viewport, state, texture, p, p, 0.0f, int(x), int(y));
    }

private:
    static int32_t Channel(uint32_t colour, int shift) { return int32_t(((colour >> shift) & 0xFF) << 16); }

#if defined(ORVO_DEVICE_AVX2)
    // The target rows under a small polygon (a weather flake), asked for all at once before the
    // first span reads any: thousands of flakes scattered over a frame too big for the caches
    // otherwise wait for their rows' lines one span after another.
    static void PrefetchSmallArea(const D3DRasterSurface& target, const D3DRasterRect& vp,
                                  TexturedVertex* const* clipped, int n)
    {
        constexpr float kMost = 64.0f; // wider or taller: the spans' own loads run ahead well enough
        float x0 = clipped[0]->x, x1 = x0, y0 = clipped[0]->y, y1 = y0;
        for (int k = 1; k < n; ++k) {
            x0 = std::min(x0, clipped[k]->x), x1 = std::max(x1, clipped[k]->x);
            y0 = std::min(y0, clipped[k]->y), y1 = std::max(y1, clipped[k]->y);
        }
        if (!(x1 - x0 <= kMost && y1 - y0 <= kMost))
            return;
        // The vertices lie inside the viewport's pixel edges; the limits keep every address inside
        // the target whatever the rounding.
        const int xLo = std::max(vp.x, 0), xHi = std::min(vp.x + vp.width, target.width) - 1;
        const int yLo = std::max(vp.y, 0), yHi = std::min(vp.y + vp.height, target.height) - 1;
        if (xLo > xHi || yLo > yHi)
            return;
        // Pixel centres from ceil(x0) to ceil(x1) - 1 are covered, rows likewise: each line under
        // them once (a prefetch too many, of a line asked for already or of a row not drawn, takes
        // a load's place all the same).
        const int left = std::clamp(int(std::ceil(x0)), xLo, xHi), right = std::clamp(int(std::ceil(x1)) - 1, xLo, xHi);
        const int top = std::clamp(int(std::ceil(y0)), yLo, yHi), bottom = std::clamp(int(std::ceil(y1)) - 1, yLo, yHi);
        for (int y = top; y <= bottom; ++y) {
            const uintptr_t row = uintptr_t(target.bits + size_t(y) * size_t(target.pitch));
            const uintptr_t last = row + size_t(right) * 4;
            for (uintptr_t line = (row + size_t(left) * 4) & ~uintptr_t(63); line <= last; line += 64)
                _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
        }
    }

    // A clamped ARGB texture modulated by one vertex colour and blended normally onto an ARGB
    // target (the weather's flakes, most sprites): every span in one pass (BlendFlatSpanAvx2).
    // The colour channels are not walked: three equal colours give steps of exactly zero and
    // the colour itself at every pixel. False, drawing nothing, when the draw is not such a one.
    static bool DrawFlatSpans(const Shader& sh, WriteFn write, TexturedVertex* const* clipped, int n)
    {
        if (!gUseAvx2 || !sh.texture || write != &WriteSpan<BlendKind::Normal, true>)
            return false;
        const D3DRasterSurface& t = *sh.texture;
        const D3DRasterSurface& target = *sh.target;
        const D3DRasterState& st = sh.state;
        if (t.layout != D3DPixelLayout::A8R8G8B8 || st.addressU != D3DTADDRESS_CLAMP ||
            st.addressV != D3DTADDRESS_CLAMP || t.pitch <= 0 || t.pitch % 4 != 0 ||
            int64_t(t.height) * t.pitch >= (int64_t(1) << 31) || target.pitch <= 0)
            return false;
        const bool modulateBoth = st.colorOp == D3DTOP_MODULATE && st.alphaOp == D3DTOP_MODULATE &&
                                  (st.colorArg1 & 0xF) == D3DTA_TEXTURE && (st.alphaArg1 & 0xF) == D3DTA_TEXTURE &&
                                  (st.colorArg2 & 0xF) != D3DTA_TEXTURE && (st.alphaArg2 & 0xF) != D3DTA_TEXTURE;
        if (!modulateBoth)
            return false;
        // Sampled and written in one pass: the texture must not lie in the target's memory.
        const uintptr_t t0 = uintptr_t(t.bits), t1 = t0 + size_t(t.pitch) * size_t(t.height);
        const uintptr_t d0 = uintptr_t(target.bits), d1 = d0 + size_t(target.pitch) * size_t(target.height);
        if (t0 < d1 && d0 < t1)
            return false;
        const uint32_t colour = clipped[0]->color;
        for (int k = 1; k < n; ++k)
            if (clipped[k]->color != colour)
                return false;

        const FlatSpanSource source{reinterpret_cast<const uint32_t*>(t.bits), t.pitch / 4, t.width, t.height, colour};
        const bool modulate = colour != 0xFFFFFFFFu;
        const float tw = float(t.width), th = float(t.height);
        std::array<WalkVertex<2>, kClipListSize> w;
        FlatWalkVerticesAvx2(clipped, n, tw, th, w.data());
        // In locals: the span calls could write anywhere as far as the compiler knows, and every
        // span would load these again.
        uint8_t* const bits = target.bits;
        const size_t pitch = size_t(target.pitch);
        const int vx0 = sh.viewport.x, vx1 = sh.viewport.x + sh.viewport.width;
        const int vy0 = sh.viewport.y, vy1 = sh.viewport.y + sh.viewport.height;
        for (int k = 1; k + 1 < n; ++k) {
            FlatSpanFn fn = nullptr;
            FlatPairFn pair = nullptr;
            // A span of four pixels or fewer waits here for another to share a step with.
            // Only row tells whether one waits (clearing the whole was a rep stos, slow to start).
            struct {
                uint32_t* row;
                int32_t u, v;
                int count;
            } waiting;
            waiting.row = nullptr;
            int32_t du = 0, dv = 0;
            WalkTriangle<2>(w[0], w[size_t(k)], w[size_t(k) + 1],
                            [&](int y, int x, int count, std::array<int32_t, 2>& start,
                                const std::array<int32_t, 2>& step) {
                                if (!fn) {
                                    // Minifying or magnifying picks the filter, from the first span.
                                    const bool minify = std::abs(int64_t(step[0])) > 0x10000 ||
                                                        std::abs(int64_t(step[1])) > 0x10000;
                                    const bool linear = minify ? st.linearMin : st.linearMag;
                                    fn = linear ? (modulate ? &BlendFlatSpanAvx2<true, true>
                                                            : &BlendFlatSpanAvx2<true, false>)
                                                : (modulate ? &BlendFlatSpanAvx2<false, true>
                                                            : &BlendFlatSpanAvx2<false, false>);
                                    pair = linear ? (modulate ? &BlendFlatSpanPairAvx2<true, true>
                                                              : &BlendFlatSpanPairAvx2<true, false>)
                                                  : (modulate ? &BlendFlatSpanPairAvx2<false, true>
                                                              : &BlendFlatSpanPairAvx2<false, false>);
                                    du = step[0], dv = step[1];
                                }
                                // Cut to the viewport as EmitSpan does.
                                if (y < vy0 || y >= vy1)
                                    return;
                                int32_t u = start[0], v = start[1];
                                if (x < vx0) {
                                    const uint32_t skip = uint32_t(vx0 - x);
                                    u = Fixed::Add(u, int32_t(uint32_t(step[0]) * skip));
                                    v = Fixed::Add(v, int32_t(uint32_t(step[1]) * skip));
                                    count -= int(skip);
                                    x = vx0;
                                }
                                count = std::min(count, vx1 - x);
                                if (count <= 0)
                                    return;
                                uint32_t* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * pitch) + x;
                                if (count > 4) {
                                    fn(source, row, u, v, step[0], step[1], count);
                                } else if (waiting.row) {
                                    pair(source, waiting.row, waiting.u, waiting.v, waiting.count, row, u, v, count,
                                         du, dv);
                                    waiting.row = nullptr;
                                } else {
                                    waiting = {row, u, v, count};
                                }
                            });
            if (waiting.row)
                fn(source, waiting.row, waiting.u, waiting.v, du, dv, waiting.count);
        }
        return true;
    }
#endif

    static void Plot(const D3DRasterSurface& target, const D3DRasterRect& viewport, const D3DRasterState& state,
                     const D3DRasterSurface* texture, const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t, int x,
                     int y)
    {
        if (x < viewport.x || x >= viewport.x + viewport.width || y < viewport.y || y >= viewport.y + viewport.height)
            return;
        Shader sh = MakeShader(target, viewport, state, texture);
        auto mix = [t](float p, float q) { return p + (q - p) * t; };
        auto channel = [&](int shift) {
            return int32_t(std::lround(mix(float((a.color >> shift) & 0xFF), float((b.color >> shift) & 0xFF)) *
                                       65536.0f));
        };
        std::array<int32_t, 6> c = {channel(24), channel(16), channel(8), channel(0), 0, 0};
        const std::array<int32_t, 6> zero = {};
        uint32_t colour;
        if (sh.texture) {
            c[4] = ToFixed(mix(a.tu, b.tu) * float(sh.texture->width));
            c[5] = ToFixed(mix(a.tv, b.tv) * float(sh.texture->height));
            PickShade6(sh)(sh, c, zero, 1, &colour);
        } else {
            const std::array<int32_t, 4> c4 = {c[0], c[1], c[2], c[3]};
            ShadeSpan<TexKind::None, false, 4>(sh, c4, {}, 1, &colour);
        }
        PickWrite(sh)(sh, y, x, 1, &colour);
    }
};

} // namespace

Direct3DRasterizer& DeviceRasterizer()
{
    static DeviceRasterizerImpl* rasterizer = new DeviceRasterizerImpl;
    return *rasterizer;
}

void SetDeviceRasterizerSimd(bool enabled)
{
    gUseRowKernels = enabled;
#if defined(ORVO_DEVICE_AVX2)
    gUseAvx2 = enabled && gHasAvx2;
    gUseAvx512 = enabled && gAllowAvx512 && gHasAvx512;
#else
    (void)enabled;
#endif
}

void SetDeviceRasterizerAvx512(bool allowed)
{
#if defined(ORVO_DEVICE_AVX2)
    gAllowAvx512 = allowed;
    gUseAvx512 = gUseAvx2 && allowed && gHasAvx512;
#else
    (void)allowed;
#endif
}

size_t DeviceRasterizerKeptBytes()
{
    return ThreadMemo().KeptBytes();
}

void InstallDirect3DDevice()
{
    Direct3DInstall(&DeviceRasterizer());
}

} // namespace Orvo
