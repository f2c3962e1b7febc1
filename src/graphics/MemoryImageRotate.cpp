// Rotated and sub-pixel blits into a software image: bilinear samples weighted by alpha, walked
// in 16.16 fixed point.
#include "graphics/MemoryImage.h"

#include "graphics/ImageRegistry.h"
#include "graphics/RotateKernel.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

// Turns the four source corners about the pivot and cuts their bounding box to the clip. A 10x4
// source at (20, 20), pivot (0, 0), turned a quarter, covers x 20 to 24 and y 10 to 20: positive
// angles lift the right side towards smaller y.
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
    // Intersection keeps a zero-size overlap for touching rectangles, so the size itself has to be
    // tested.
    return out->mWidth > 0 && out->mHeight > 0;
}

namespace {

const uint8_t* const T = gAddClampTable;

// Premultiplied over, then divided by the new alpha; opaque above a sum of 250.
inline uint32_t OverSample(uint32_t d, uint32_t W, uint32_t r8, uint32_t g8, uint32_t b8)
{
    // Each of the four weights is rounded down, so an opaque source can sum to less than 255:
    // midway between four pixels it gives 4 * 63 = 252.
    if (W > 250)
        return 0xFF000000u | ((r8 & 0xFF) << 16) | ((g8 & 0xFF) << 8) | (b8 & 0xFF);
    uint32_t da = d >> 24, t = 256 - W;
    // W must not be 0, or q is 0 over a transparent pixel and the division fails. With da 0 and W
    // 128, q is 128, so a premultiplied 100 is divided back to 200 and the alpha becomes 127.
    uint32_t q = 256 - (((256 - da) * t) >> 8);
    auto ch = [&](uint32_t dc, uint32_t sc) { return (((((dc * da) >> 8) * t) + sc * 256) / q) & 0xFF; };
    return ((q - 1) << 24) | (ch((d >> 16) & 0xFF, r8) << 16) | (ch((d >> 8) & 0xFF, g8) << 8) | ch(d & 0xFF, b8);
}

} // namespace

void MemoryImage::BltRotated(Image* srcImage, float x, float y, const Rect& srcRectIn, const Rect& clipIn,
                             const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    // Set even when the blit turns out to be empty or the source is not a memory image.
    srcImage->mDrawn = true;
    RotateKernel::Walk walk;
    if (!walk.Setup(srcImage->mWidth, srcImage->mHeight, mWidth, mHeight, srcRectIn, clipIn, x, y, angle, centerX,
                    centerY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src)
        return;

    // ForEachRow counts its columns from the same truncated bounds.mX; rounding differently here
    // would shift the picture sideways.
    const int bx = int(walk.bounds.mX);
    const int sw = src->mWidth;
    // Samples are addressed relative to the cut source rectangle, so base is the index of its top
    // left pixel.
    const size_t base = size_t(walk.srcRect.mY) * size_t(sw) + size_t(walk.srcRect.mX);
    const bool white = color == Color::White;
    const bool normal = drawMode == DrawMode::Normal;
    const uint32_t ca = uint32_t(color.mAlpha);
    // With the + 1, a channel of 255 multiplies by 256 and the later shift by 8 leaves the sample
    // unchanged.
    const uint32_t cr1 = uint32_t(color.mRed) + 1, cg1 = uint32_t(color.mGreen) + 1, cb1 = uint32_t(color.mBlue) + 1;
    // The additive tint already contains the alpha, which is why Take scales the weights by ca
    // only in normal mode.
    const uint32_t mr = uint32_t(color.mRed) * ca / 255, mg = uint32_t(color.mGreen) * ca / 255,
                   mb = uint32_t(color.mBlue) * ca / 255;
    uint32_t* dst = GetBits();

    auto draw = [&](const auto& sample) {
        walk.ForEachRow([&](int row, int64_t first, int64_t last, int32_t u, int32_t v, int32_t du, int32_t dv) {
            uint32_t* d = dst + size_t(row) * size_t(mWidth) + size_t(bx);
            // u and v advance in the loop header, so skipped pixels still move the sampling point.
            for (int64_t i = first; i <= last; ++i, u += du, v += dv) {
                RotateKernel::Sample sm = RotateKernel::Take(sample, base, sw, u, v, ca, normal && !white);
                uint32_t& p = d[i];
                if (normal) {
                    // A zero weight would let OverSample divide by zero on a transparent pixel.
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
                    // Adding keeps the destination's alpha byte; only the colour channels go
                    // through the table.
                    p = (p & 0xFF000000u) | (uint32_t(T[((p >> 16) & 0xFF) + (sm.r >> 8)]) << 16) |
                        (uint32_t(T[((p >> 8) & 0xFF) + (sm.g >> 8)]) << 8) | T[(p & 0xFF) + (sm.b >> 8)];
                } else {
                    p = (p & 0xFF000000u) |
                        (uint32_t(T[((p >> 16) & 0xFF) + ((((sm.r >> 8) * mr) >> 8))]) << 16) |
                        (uint32_t(T[((p >> 8) & 0xFF) + ((sm.g * 256 * mg) >> 24)]) << 8) |
                        T[(p & 0xFF) + ((sm.b * mb) >> 16)];
                }
            }
        });
    };
    // The source type is picked once per blit, and draw is instantiated for each, so the pixel
    // loop does not test for a palette.
    if (src->mPalette && src->mPaletteIndices && !src->mBits)
        draw(RotateKernel::PaletteSource{src->mPaletteIndices, src->mPalette});
    else
        draw(RotateKernel::ArgbSource{src->GetBits()});
    NotifyBitsChanged();
}

} // namespace Orvo
