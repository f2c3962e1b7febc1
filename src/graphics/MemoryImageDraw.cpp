// Rectangles, lines and coverage spans drawn into a software image's ARGB pixels.
#include "graphics/MemoryImage.h"

#include "graphics/ImageRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orvo {

namespace {

// Source over destination with effective alpha a, divided back by the new alpha.
inline uint32_t ComposeOver(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t da = d >> 24;
    uint32_t nA = da + ((255 - da) * a) / 255;
    uint32_t f = (a * 255) / nA;
    uint32_t rb = (((s & 0x00FF00FF) * f + (d & 0x00FF00FF) * (256 - f)) >> 8) & 0x00FF00FF;
    uint32_t g = (((s & 0x0000FF00) * f + (d & 0x0000FF00) * (256 - f)) >> 8) & 0x0000FF00;
    return (nA << 24) | rb | g;
}

int Trunc(double v)
{
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    return int(v);
}

// The shared Bresenham-style stepping of the plain line kernels. Plot receives pixel positions.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, bool fractionalStart, Plot plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int sy = dy < 0 ? -1 : 1;
        double ax = dx, ay = std::fabs(dy);
        int x = Trunc(x1), y = Trunc(y1);
        plot(x, y);
        int stepNo = Trunc(2 * ay), stepYes = Trunc(2 * (ay - ax));
        int err = fractionalStart ? Trunc((y1 - y) * stepNo + Trunc(2 * ay - ax)) : Trunc(2 * ay - ax);
        for (int xp = x + 1; xp <= x2; ++xp) {
            if (err < 1) {
                err += stepNo;
            } else {
                if (xp < minX)
                    return;
                y += sy;
                if (y < minY || xp > maxX || y > maxY)
                    return;
                err += stepYes;
            }
            plot(xp, y);
        }
    } else {
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int sx = dx < 0 ? -1 : 1;
        double ax = std::fabs(dx), ay = dy;
        int x = Trunc(x1), y = Trunc(y1);
        plot(x, y);
        int stepNo = Trunc(2 * ax), stepYes = Trunc(2 * (ax - ay));
        int err = fractionalStart ? Trunc((x1 - x) * stepNo + Trunc(2 * ax - ay)) : Trunc(2 * ax - ay);
        for (int yp = y + 1; yp <= y2; ++yp) {
            if (err < 1) {
                err += stepNo;
            } else {
                x += sx;
                if (x < minX || yp < minY || x > maxX || yp > maxY)
                    return;
                err += stepYes;
            }
            plot(x, yp);
        }
    }
}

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
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* p = bits + size_t(y) * size_t(mWidth) + size_t(r.mX);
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
    Rect r = rectIn.Intersection(Rect(0, 0, mWidth, mHeight));
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        std::fill(bits + size_t(y) * size_t(mWidth) + size_t(r.mX),
                  bits + size_t(y) * size_t(mWidth) + size_t(r.mX + r.mWidth), 0u);
    NotifyBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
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
    for (int i = 0; i < 3; ++i) {
        opaque |= ((c[i] * 255 + 127) >> 8) << (16 - 8 * i);
        s[i] = ((((a * c[i] + 128) >> 8) * 255 + 127) >> 8);
    }
    StepLine(x1, y1, x2, y2, true, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        if (a == 255) {
            p = opaque;
            return;
        }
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
    const uint32_t add[3] = {uint32_t(color.mRed) * a / 255, uint32_t(color.mGreen) * a / 255,
                             uint32_t(color.mBlue) * a / 255};
    StepLine(x1, y1, x2, y2, false, [&](int x, int y) {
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
        uint32_t a = alpha == 255 ? uint32_t(k) : ((alpha + 1) * uint32_t(k)) >> 8;
        if (a == 0)
            return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        p = ComposeOver(p, packed, a);
    };
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };

    int ixs = Trunc(x1), iys = Trunc(y1), ixe = Trunc(x2), iye = Trunc(y2);
    double xs = x1, ys = y1, xe = x2, ye = y2;
    if (iye < iys) {
        std::swap(ixs, ixe);
        std::swap(iys, iye);
        std::swap(xs, xe);
        std::swap(ys, ye);
    }
    int sx = ixe >= ixs ? 1 : -1;
    int lx = std::abs(ixe - ixs), ly = iye - iys;
    int acc = Trunc(std::fabs(ys - iys) * std::fabs(xs - ixs) * 65536);
    int x = ixs, y = iys;
    plot(x, y, 255 - (acc >> 8));
    int r = (acc >> 8) & 255;
    if (lx < ly) {
        int stepY = Trunc(std::fabs(xe - xs) / (ye - ys) * 65536);
        for (int i = 0; i < ly - 1; ++i) {
            acc += stepY;
            if (acc >= 65536) {
                x += sx;
                acc &= 0xFFFF;
            }
            ++y;
            r = (acc >> 8) & 255;
            plot(x, y, 255 - r);
            if (inside(x + sx, y))
                plot(x + sx, y, r);
        }
    } else if (lx > 1) {
        int stepX = Trunc((ye - ys) / std::fabs(xe - xs) * 65536);
        for (int i = 0; i < lx - 1; ++i) {
            acc += stepX;
            if (acc >= 65536) {
                ++y;
                acc &= 0xFFFF;
            }
            x += sx;
            r = (acc >> 8) & 255;
            plot(x, y, 255 - r);
            if (inside(x, y + 1))
                plot(x, y + 1, r);
        }
    }
    plot(ixe, iye, 255 - r);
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
        if (sp.y < 0 || sp.y >= mHeight || sp.y - top < 0 || sp.y - top >= rows)
            continue;
        uint32_t* row = bits + size_t(sp.y) * size_t(mWidth);
        const uint8_t* cov = coverage + size_t(sp.y - top) * size_t(pitch);
        for (int x = sp.x; x < sp.x + sp.width; ++x) {
            if (x < 0 || x >= mWidth || x - left < 0 || x - left >= pitch)
                continue;
            uint32_t a = (alpha * (uint32_t(cov[x - left]) + 1)) >> 8;
            if (a == 0)
                continue;
            row[x] = ComposeOver(row[x], packed, a);
        }
    }
    NotifyBitsChanged();
}

} // namespace Orvo
