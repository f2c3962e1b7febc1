// The walk of a rotated or sub-pixel blit, shared by software and surface images: which
// destination pixels of each row sample inside the source, and the alpha-weighted bilinear
// samples, in 16.16 fixed point. Only the writing of the pixels differs between the two.
#pragma once

#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Orvo {
namespace RotateKernel {

struct Sample {
    uint32_t w;       // sum of the weights: the sample's alpha
    uint32_t r, g, b; // premultiplied sums
};

// Source pixels as ARGB, from palette indices or from ARGB bits.
struct PaletteSource {
    const uint8_t* idx;
    const uint32_t* pal;
    uint32_t operator[](size_t i) const { return pal[idx[i]]; }
};

struct ArgbSource {
    const uint32_t* bits;
    uint32_t operator[](size_t i) const { return bits[i]; }
};

template <typename Src>
inline Sample Take(const Src& s, size_t base, int sw, int32_t u, int32_t v, uint32_t ca, bool modulate)
{
    size_t i00 = base + size_t(v >> 16) * size_t(sw) + size_t(u >> 16);
    uint32_t p00 = s[i00], p10 = s[i00 + 1], p01 = s[i00 + size_t(sw)], p11 = s[i00 + size_t(sw) + 1];
    uint32_t fx = (uint32_t(u) & 0xFFFE) + 1, fy = (uint32_t(v) & 0xFFFE) + 1;
    uint32_t w00 = ((((65536 - fx) * (65536 - fy)) >> 16) * (p00 >> 24)) >> 16;
    uint32_t w10 = (((fx * (65536 - fy)) >> 16) * (p10 >> 24)) >> 16;
    uint32_t w01 = ((((65536 - fx) * fy) >> 16) * (p01 >> 24)) >> 16;
    uint32_t w11 = (((fx * fy) >> 16) * (p11 >> 24)) >> 16;
    if (modulate) {
        w00 = (w00 * ca) >> 8;
        w10 = (w10 * ca) >> 8;
        w01 = (w01 * ca) >> 8;
        w11 = (w11 * ca) >> 8;
    }
    Sample r;
    r.w = w00 + w10 + w01 + w11;
    r.r = ((p00 >> 16) & 0xFF) * w00 + ((p10 >> 16) & 0xFF) * w10 + ((p01 >> 16) & 0xFF) * w01 +
          ((p11 >> 16) & 0xFF) * w11;
    r.g = ((p00 >> 8) & 0xFF) * w00 + ((p10 >> 8) & 0xFF) * w10 + ((p01 >> 8) & 0xFF) * w01 +
          ((p11 >> 8) & 0xFF) * w11;
    r.b = (p00 & 0xFF) * w00 + (p10 & 0xFF) * w10 + (p01 & 0xFF) * w01 + (p11 & 0xFF) * w11;
    return r;
}

struct Walk {
    Rect srcRect;
    FRect bounds;
    float x = 0, y = 0, centerX = 0, centerY = 0;
    double angle = 0;

    // Cuts a source rectangle reaching outside the source to it, keeping the pivot where it
    // was, so samples never leave the source; false when nothing lands inside the clip.
    bool Setup(int srcWidth, int srcHeight, int dstWidth, int dstHeight, const Rect& srcRectIn, const Rect& clipIn,
               float xIn, float yIn, double angleIn, float centerXIn, float centerYIn)
    {
        srcRect = srcRectIn.Intersection(Rect(0, 0, srcWidth, srcHeight));
        float dx = float(srcRect.mX - srcRectIn.mX), dy = float(srcRect.mY - srcRectIn.mY);
        x = xIn + dx;
        y = yIn + dy;
        centerX = centerXIn - dx;
        centerY = centerYIn - dy;
        angle = angleIn;
        Rect clip = clipIn.Intersection(Rect(0, 0, dstWidth, dstHeight));
        return RotatedBltBounds(&x, &y, srcRect, clip, angle, &bounds, centerX, centerY);
    }

    // row(destY, first, last, u, v, du, dv) for each destination row with pixels to draw: the
    // columns first..last past bounds.mX, the first one sampling at (u, v), each next one
    // (du, dv) further.
    template <class Row>
    void ForEachRow(Row row) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        const int32_t du = int32_t(c * 65536), dv = int32_t(s * 65536);
        const int bx = int(bounds.mX), by = int(bounds.mY);
        const int lastCol = int(bounds.mWidth - 1);
        const int64_t W = srcRect.mWidth, H = srcRect.mHeight;
        const float U = float(bx) - centerX - x;
        for (int r = 0; r < bounds.mHeight; ++r) {
            float V = float(by + r) - centerY - y;
            int64_t uStart = int64_t(65536 * (U * c - V * s + centerX));
            int64_t vStart = int64_t(65536 * (U * s + V * c + centerY));
            int64_t first = 0, last = lastCol;
            if (du > 0) {
                if ((uStart >> 16) >= W - 1)
                    continue;
                int64_t f = (65536 - uStart) / du;
                if (f > 0)
                    first = std::max(first, f);
                last = std::min(last, (W * 65536 - uStart - 0x17FFF) / du);
            } else if (du < 0) {
                if ((uStart >> 16) < 0)
                    continue;
                int64_t f = (W * 65536 - uStart - 0x27FFF) / du;
                if (f >= 0)
                    first = f;
                last = std::min(last, (0x7FFF - uStart) / du);
            } else if (uStart < 0 || uStart >= W * 65536 - 65536) {
                continue;
            }
            if (dv > 0) {
                if ((vStart >> 16) >= H - 1)
                    continue;
                first = std::max(first, (65536 - vStart) / dv);
                last = std::min(last, (H * 65536 - vStart - 0x17FFF) / dv);
            } else if (dv < 0) {
                if ((vStart >> 16) < 0)
                    continue;
                first = std::max(first, (H * 65536 - vStart - 0x27FFF) / dv);
                last = std::min(last, -(vStart / dv));
            } else if (vStart < 0 || vStart >= H * 65536 - 65536) {
                continue;
            }
            if (first > last)
                continue;
            row(by + r, first, last, int32_t(uStart + first * du), int32_t(vStart + first * dv), du, dv);
        }
    }
};

} // namespace RotateKernel
} // namespace Orvo
