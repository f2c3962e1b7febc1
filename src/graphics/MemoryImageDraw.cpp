// Rectangles, lines and coverage spans drawn into a software image's ARGB pixels.
#include "graphics/MemoryImage.h"

#include "graphics/ImageRegistry.h"
#include "graphics/LineWalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orvo {

namespace {

// Source over destination with effective alpha a, divided back by the new alpha.
inline uint32_t ComposeOver(uint32_t d, uint32_t s, uint32_t a)
{
    // The caller must pass a nonzero a: over a fully transparent pixel the new alpha equals a, and
    // the next division would be by zero. The alpha byte of s is not used. With da 128 and a 128,
    // nA is 191 and f is 170, so the source supplies 170/256 of the colour.
    uint32_t da = d >> 24;
    uint32_t nA = da + ((255 - da) * a) / 255;
    uint32_t f = (a * 255) / nA;
    // Red and blue are blended in one word. The weights f and 256 - f add up to 256, so blue
    // cannot carry into red's bits.
    uint32_t rb = (((s & 0x00FF00FF) * f + (d & 0x00FF00FF) * (256 - f)) >> 8) & 0x00FF00FF;
    uint32_t g = (((s & 0x0000FF00) * f + (d & 0x0000FF00) * (256 - f)) >> 8) & 0x0000FF00;
    return (nA << 24) | rb | g;
}

using LineWalk::Trunc;

} // namespace

void MemoryImage::FillRect(const Rect& rectIn, const Color& color, int)
{
    uint32_t* bits = GetBits();
    // Kept inside the image whatever the caller cut.
    Rect r = rectIn.Intersection(Rect(0, 0, mWidth, mHeight));
    if (!bits)
        return;
    const uint32_t packed = color.ToInt();
    const uint32_t a = uint32_t(color.mAlpha) & 0xFF;
    // An empty overlap has zero size, so nothing is written, but the change notice is still sent.
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* p = bits + size_t(y) * size_t(mWidth) + size_t(r.mX);
        // An opaque colour replaces the pixels without reading them. Alpha 0 has to skip the blend
        // because ComposeOver could then divide by zero.
        if (color.mAlpha == 255) {
            std::fill(p, p + r.mWidth, packed);
        } else if (a != 0) {
            for (int x = 0; x < r.mWidth; ++x)
                p[x] = ComposeOver(p[x], packed, a);
        }
    }
    NotifyBitsChanged();
}

void MemoryImage::ClearRect(const Rect& rectIn)
{
    uint32_t* bits = GetBits();
    // The 3D screen has no memory pixels to clear.
    if (!bits)
        return;
    Rect r = rectIn.Intersection(Rect(0, 0, mWidth, mHeight));
    // Zero clears the alpha byte too, so the area becomes fully transparent rather than opaque
    // black.
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        std::fill(bits + size_t(y) * size_t(mWidth) + size_t(r.mX),
                  bits + size_t(y) * size_t(mWidth) + size_t(r.mX + r.mWidth), 0u);
    NotifyBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // Both ends are drawn, hence the + 1: x from 2 to 5 fills 4 pixels. A line whose ends coincide
    // also lands here and becomes a single pixel.
    if (y1 == y2) {
        int l = Trunc(std::min(x1, x2)), r = Trunc(std::max(x1, x2));
        FillRect(Rect(l, Trunc(y1), r - l + 1, Trunc(y2 - y1 + 1)), color, drawMode);
        return;
    }
    if (x1 == x2) {
        int t = Trunc(std::min(y1, y2)), b = Trunc(std::max(y1, y2));
        FillRect(Rect(Trunc(x1), t, Trunc(x2 - x1 + 1), b - t + 1), color, drawMode);
        return;
    }
    if (drawMode == DrawMode::Normal)
        DrawLineNormalKernel(x1, y1, x2, y2, color);
    else if (drawMode == DrawMode::Additive)
        DrawLineAdditiveKernel(x1, y1, x2, y2, color);
    // The kernels send no change notice themselves; the straight cases above leave it to FillRect.
    NotifyBitsChanged();
}

void MemoryImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (drawMode == DrawMode::Normal)
        DrawLineAAKernel(x1, y1, x2, y2, color);
    NotifyBitsChanged();
}

void MemoryImage::DrawLineNormalKernel(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetBits();
    const int w = mWidth, h = mHeight;
    const uint32_t a = uint32_t(color.mAlpha);
    const uint32_t c[3] = {uint32_t(color.mRed), uint32_t(color.mGreen), uint32_t(color.mBlue)};
    uint32_t opaque = 0xFF000000u;
    uint32_t s[3];
    // The source share is worked out once, before the walk. Alpha 128 and channel 200 give s =
    // 100; a destination channel of 100 then adds 50, making 150. The rounding turns an opaque 255
    // into 254.
    for (int i = 0; i < 3; ++i) {
        opaque |= ((c[i] * 255 + 127) >> 8) << (16 - 8 * i);
        s[i] = ((((a * c[i] + 128) >> 8) * 255 + 127) >> 8);
    }
    LineWalk::Step(x1, y1, x2, y2, true, [&](int x, int y) {
        // The end points are not cut to the image beforehand, so each pixel must be tested before
        // it is indexed.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        if (a == 255) {
            p = opaque;
            return;
        }
        // The result is opaque whatever alpha the pixel had, unlike ComposeOver, which keeps track
        // of it.
        uint32_t out = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            int shift = 16 - 8 * i;
            uint32_t d = (p >> shift) & 0xFF;
            out |= ((((d * (256 - a) + 127) >> 8) + s[i]) & 0xFF) << shift;
        }
        p = out;
    });
}

void MemoryImage::DrawLineAdditiveKernel(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetBits();
    const int w = mWidth, h = mHeight;
    const uint32_t a = uint32_t(color.mAlpha);
    // Alpha scales the colour before it is added: red 200 at alpha 128 adds 100, so a pixel with
    // red 180 looks up entry 280 of the clamp table.
    const uint32_t add[3] = {uint32_t(color.mRed) * a / 255, uint32_t(color.mGreen) * a / 255,
                             uint32_t(color.mBlue) * a / 255};
    LineWalk::Step(x1, y1, x2, y2, false, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        uint32_t out = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            int shift = 16 - 8 * i;
            out |= uint32_t(gAddClampTable[std::min<uint32_t>(511, ((p >> shift) & 0xFF) + add[i])]) << shift;
        }
        p = out;
    });
}

void MemoryImage::DrawLineAAKernel(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetBits();
    const int w = mWidth, h = mHeight;
    const uint32_t alpha = uint32_t(color.mAlpha);
    const uint32_t packed = color.ToInt();
    auto plot = [&](int x, int y, int k) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Coverage k is scaled by the colour's alpha: alpha 127 with k 255 gives 128 * 255 >> 8 =
        // 127. A zero result must stop here, before ComposeOver divides.
        uint32_t a = alpha == 255 ? uint32_t(k) : ((alpha + 1) * uint32_t(k)) >> 8;
        if (a == 0)
            return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        p = ComposeOver(p, packed, a);
    };
    LineWalk::StepAA(x1, y1, x2, y2, plot);
}

void MemoryImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int,
                                        const uint8_t* coverage, int left, int top, int pitch, int rows)
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    const uint32_t alpha = uint32_t(color.mAlpha) & 0xFF;
    const uint32_t packed = color.ToInt();
    for (int i = 0; i < count; ++i) {
        const Span& sp = spans[i];
        // The coverage block's first byte belongs to pixel (left, top). Rows outside the image or
        // the block are skipped, and columns are tested the same way below, with pitch as the
        // block's width.
        if (sp.y < 0 || sp.y >= mHeight || sp.y - top < 0 || sp.y - top >= rows)
            continue;
        uint32_t* row = bits + size_t(sp.y) * size_t(mWidth);
        const uint8_t* cov = coverage + size_t(sp.y - top) * size_t(pitch);
        for (int x = sp.x; x < sp.x + sp.width; ++x) {
            if (x < 0 || x >= mWidth || x - left < 0 || x - left >= pitch)
                continue;
            // The + 1 lets coverage 255 keep the full alpha, while coverage 0 still gives 0. Alpha
            // 200 with coverage 127 gives 100.
            uint32_t a = (alpha * (uint32_t(cov[x - left]) + 1)) >> 8;
            if (a == 0)
                continue;
            // Pixels shared by overlapping spans are blended once per span.
            row[x] = ComposeOver(row[x], packed, a);
        }
    }
    NotifyBitsChanged();
}

} // namespace Orvo
