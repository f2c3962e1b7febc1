// Row kernels of the software blits. Each row function gives exactly the pixels of its per-pixel
// formula below (the rounding of every blend is fixed behaviour); where the CPU has SSE2 the rows
// are done several pixels at a time, and the per-pixel formula does the rest.
#pragma once

#include "graphics/ImageRegistry.h"

#include <cstdint>

namespace Orvo {
namespace BlitKernels {

// Source over an opaque destination with the source's alpha a: red and blue share one multiply
// (red rounds on the sum, blue per term), green rounds on the sum; the result is opaque.
inline uint32_t BlendOntoOpaque(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    uint32_t rb = ((((d & 0x00FF00FF) * (256 - a)) >> 8) + (((s & 0x00FF00FF) * a) >> 8)) & 0x00FF00FF;
    uint32_t g = ((((d & 0xFF00) * (256 - a)) >> 8) + (((s & 0xFF00) * a) >> 8)) & 0xFF00;
    return 0xFF000000u | rb | g;
}

// Additive, unmodulated, source with translucent pixels: each colour channel is
// clamp(d + ((s * sa) >> 8)); the destination alpha is kept.
inline uint32_t AddWithAlpha(uint32_t d, uint32_t s)
{
    uint32_t sa = s >> 24;
    uint32_t r = gAddClampTable[((d >> 16) & 0xFF) + ((((s >> 16) & 0xFF) * sa) >> 8)];
    uint32_t g = gAddClampTable[((d >> 8) & 0xFF) + ((((s >> 8) & 0xFF) * sa) >> 8)];
    uint32_t b = gAddClampTable[(d & 0xFF) + (((s & 0xFF) * sa) >> 8)];
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Additive, unmodulated, source without translucent pixels: clamp(d + s); alpha kept.
inline uint32_t AddPlain(uint32_t d, uint32_t s)
{
    uint32_t r = gAddClampTable[((d >> 16) & 0xFF) + ((s >> 16) & 0xFF)];
    uint32_t g = gAddClampTable[((d >> 8) & 0xFF) + ((s >> 8) & 0xFF)];
    uint32_t b = gAddClampTable[(d & 0xFF) + (s & 0xFF)];
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Source over destination modulated by a colour whose channels differ, with m = (sa * ca) / 255
// already taken: outA = da + ((255 - da) * m) / 255, k = (m * 255) / outA. The caller skips m = 0.
inline uint32_t BlendColoured(uint32_t d, uint32_t s, uint32_t m, uint32_t cr, uint32_t cg, uint32_t cb)
{
    uint32_t da = d >> 24;
    uint32_t outA = 255, k = m;
    // An opaque destination stays opaque and k is m; the divisions give the same.
    if (da != 255) {
        outA = da + ((255 - da) * m) / 255;
        k = (m * 255) / outA;
    }
    uint32_t r = ((((((s & 0xFF0000) * k) >> 8) * cr) >> 8) + (((d & 0xFF0000) * (256 - k)) >> 8)) & 0xFF0000;
    uint32_t g = ((((s & 0xFF00) * k * cg) >> 16) + (((d & 0xFF00) * (256 - k)) >> 8)) & 0xFF00;
    uint32_t b = (((((s & 0xFF) * k * cb) >> 16) + (((d & 0xFF) * (256 - k)) >> 8))) & 0xFF;
    return (outA << 24) | r | g | b;
}

// A filtered stretch's pixel: the accumulated channels (16.16) composed over d with the
// accumulated alpha as weight; the colour channels are not premultiplied.
inline uint32_t ComposeFiltered(uint32_t d, const int32_t* cell)
{
    uint32_t B = uint32_t(cell[0]) >> 16, G = uint32_t(cell[1]) >> 16, R = uint32_t(cell[2]) >> 16,
             A = uint32_t(cell[3]) >> 16;
    if (A == 0)
        return d;
    uint32_t m = A, da = d >> 24;
    uint32_t red = ((((d & 0xFF0000) * (256 - m)) >> 8) & 0xFF0000) + (((m * R) & 0xFFFFFF00u) << 8);
    uint32_t green = ((((d & 0xFF00) * (256 - m)) >> 8) & 0xFF00) + ((m * G) & 0xFFFFFF00u);
    uint32_t blue = ((m * B) >> 8) + ((((d & 0xFF) * (256 - m)) >> 8) & 0xFF);
    uint32_t alpha = da + ((255 - da) * m) / 255;
    return red | green | blue | (alpha << 24);
}

// The widest vectors the row kernels use; tests lower it to check each form against the others.
enum class SimdLevel { Scalar, Sse2, Avx2 };
SimdLevel GetSimdLevel();
SimdLevel GetSupportedSimdLevel();
// Capped at what the CPU supports.
void SetSimdLevel(SimdLevel level);

void BlendRowOntoOpaque(uint32_t* d, const uint32_t* s, int n);
void AddRowWithAlpha(uint32_t* d, const uint32_t* s, int n);
void AddRowPlain(uint32_t* d, const uint32_t* s, int n);
// BlendColoured for every pixel whose m = (sa * ca) / 255 is not 0.
void BlendRowColoured(uint32_t* d, const uint32_t* s, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca);

// Cells of an enlarging filtered stretch's row: cell j is row[columns[j]] * weights[j] +
// row[columns[j] + 1] * (257 - weights[j]) per channel (blue, green, red, alpha).
void FilterRowEnlarged(int32_t* cells, const uint32_t* row, const int32_t* columns, const int32_t* weights, int n);
// ComposeFiltered of n cells (four accumulators each) onto d.
void ComposeFilteredRow(uint32_t* d, const int32_t* cells, int n);
// The same for cells mixed from two rows as h0 * k + h1 * (256 - k), with k in 0..256 and
// every accumulator below 65536.
void MixFilteredRow(uint32_t* d, const int32_t* h0, const int32_t* h1, int32_t k, int n);

} // namespace BlitKernels
} // namespace Orvo
