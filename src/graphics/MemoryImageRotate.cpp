// Rotated and sub-pixel blits into a software image: bilinear samples weighted by alpha, walked
// in 16.16 fixed point.
#include "graphics/MemoryImage.h"

#include "graphics/ImageRegistry.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

bool RotatedBltBounds(float* x, float* y, const Rect& srcRect, const Rect& clip, double angle, FRect* out,
                      float centerX, float centerY)
{
    float a = float(angle);
    float c = std::cos(a), s = std::sin(a);
    float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
    const float corners[4][2] = {{0, 0},
                                 {float(srcRect.mWidth), 0},
                                 {float(srcRect.mWidth), float(srcRect.mHeight)},
                                 {0, float(srcRect.mHeight)}};
    for (const auto& p : corners) {
        float u = p[0] - centerX, v = p[1] - centerY;
        float X = *x + centerX + u * c + v * s;
        float Y = *y + centerY + v * c - u * s;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    *out = FRect(minX, minY, maxX - minX, maxY - minY)
               .Intersection(FRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return out->mWidth > 0 && out->mHeight > 0;
}

namespace {

const uint8_t* const T = gAddClampTable;

struct Sample {
    uint32_t w;          // sum of the weights: the sample's alpha
    uint32_t r, g, b;    // premultiplied sums
};

template <typename Src>
inline Sample TakeSample(const Src& s, size_t base, int sw, int32_t u, int32_t v, uint32_t ca, bool modulate)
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

// Premultiplied over, then divided by the new alpha; opaque above a sum of 250.
inline uint32_t OverSample(uint32_t d, uint32_t W, uint32_t r8, uint32_t g8, uint32_t b8)
{
    if (W > 250)
        return 0xFF000000u | ((r8 & 0xFF) << 16) | ((g8 & 0xFF) << 8) | (b8 & 0xFF);
    uint32_t da = d >> 24, t = 256 - W;
    uint32_t q = 256 - (((256 - da) * t) >> 8);
    auto ch = [&](uint32_t dc, uint32_t sc) { return (((((dc * da) >> 8) * t) + sc * 256) / q) & 0xFF; };
    return ((q - 1) << 24) | (ch((d >> 16) & 0xFF, r8) << 16) | (ch((d >> 8) & 0xFF, g8) << 8) | ch(d & 0xFF, b8);
}

} // namespace

void MemoryImage::BltRotated(Image* srcImage, float x, float y, const Rect& srcRectIn, const Rect& clipIn,
                             const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    srcImage->mDrawn = true;
    // A source rectangle reaching outside the source is cut to it; the pivot stays where it was.
    Rect srcRect = srcRectIn.Intersection(Rect(0, 0, srcImage->mWidth, srcImage->mHeight));
    float dx = float(srcRect.mX - srcRectIn.mX), dy = float(srcRect.mY - srcRectIn.mY);
    x += dx;
    y += dy;
    centerX -= dx;
    centerY -= dy;
    Rect clip = clipIn.Intersection(Rect(0, 0, mWidth, mHeight));
    FRect bounds;
    if (!RotatedBltBounds(&x, &y, srcRect, clip, angle, &bounds, centerX, centerY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src)
        return;

    const double c = std::cos(angle), s = std::sin(angle);
    const int32_t du = int32_t(c * 65536), dv = int32_t(s * 65536);
    const int bx = int(bounds.mX), by = int(bounds.mY);
    const int lastCol = int(bounds.mWidth - 1);
    const int64_t W = srcRect.mWidth, H = srcRect.mHeight;
    const float U = float(bx) - centerX - x;
    const int sw = src->mWidth;
    const size_t base = size_t(srcRect.mY) * size_t(sw) + size_t(srcRect.mX);
    const bool white = color == Color::White;
    const bool normal = drawMode == DrawMode::Normal;
    const uint32_t ca = uint32_t(color.mAlpha);
    const uint32_t cr1 = uint32_t(color.mRed) + 1, cg1 = uint32_t(color.mGreen) + 1, cb1 = uint32_t(color.mBlue) + 1;
    const uint32_t mr = uint32_t(color.mRed) * ca / 255, mg = uint32_t(color.mGreen) * ca / 255,
                   mb = uint32_t(color.mBlue) * ca / 255;
    uint32_t* dst = GetBits();

    auto draw = [&](const auto& sample) {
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
            int32_t u = int32_t(uStart + first * du), v = int32_t(vStart + first * dv);
            uint32_t* d = dst + size_t(by + r) * size_t(mWidth) + size_t(bx);
            for (int64_t i = first; i <= last; ++i, u += du, v += dv) {
                Sample sm = TakeSample(sample, base, sw, u, v, ca, normal && !white);
                uint32_t& p = d[i];
                if (normal) {
                    if (sm.w == 0)
                        continue;
                    if (white)
                        p = OverSample(p, sm.w, sm.r >> 8, sm.g >> 8, sm.b >> 8);
                    else
                        p = OverSample(p, sm.w, (sm.r * cr1) >> 16, ((sm.g >> 8) * cg1) >> 8,
                                       ((sm.b >> 8) * cb1) >> 8);
                } else if (white) {
                    if (sm.w == 0)
                        continue;
                    p = (p & 0xFF000000u) | (uint32_t(T[((p >> 16) & 0xFF) + (sm.r >> 8)]) << 16) |
                        (uint32_t(T[((p >> 8) & 0xFF) + (sm.g >> 8)]) << 8) | T[(p & 0xFF) + (sm.b >> 8)];
                } else {
                    p = (p & 0xFF000000u) |
                        (uint32_t(T[((p >> 16) & 0xFF) + ((((sm.r >> 8) * mr) >> 8))]) << 16) |
                        (uint32_t(T[((p >> 8) & 0xFF) + ((sm.g * 256 * mg) >> 24)]) << 8) |
                        T[(p & 0xFF) + ((sm.b * mb) >> 16)];
                }
            }
        }
    };
    if (src->mPalette && src->mPaletteIndices && !src->mBits) {
        const uint8_t* idx = src->mPaletteIndices;
        const uint32_t* pal = src->mPalette;
        struct Pal {
            const uint8_t* idx;
            const uint32_t* pal;
            uint32_t operator[](size_t i) const { return pal[idx[i]]; }
        } p{idx, pal};
        draw(p);
    } else {
        struct Argb {
            const uint32_t* bits;
            uint32_t operator[](size_t i) const { return bits[i]; }
        } a{src->GetBits()};
        draw(a);
    }
    NotifyBitsChanged();
}

} // namespace Orvo
