// What each destination format does with a pixel: its opaque writes and its blends. The span
// filler template is the same for every format; only these policies differ.
//
// Colours arrive either as 16.16 interpolated channels (the untextured Gouraud path) or as a
// packed 0x??RRGGBB word (the textured path, where bits above 23 are ignored).
#pragma once

#include <cstdint>

namespace Orvo {

// 32-bit ARGB: the destination's alpha takes part in the blend and is written back.
struct PixelFormatArgb32 {
    using Pixel = uint32_t;
    static constexpr int kRowShift = 2;

    static void GouraudOpaque(Pixel* p, uint32_t r, uint32_t g, uint32_t b)
    {
        *p = 0xFF000000u | (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu);
    }

    // a is 16.16 and lies above 8.0 and up to 240.0 here, so the divisor is at least 8.
    static void GouraudBlend(Pixel* p, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t d = *p;
        const uint32_t alpha = a >> 16;
        const uint32_t da = d >> 24;
        const uint32_t inv = 256 - alpha;
        const uint32_t q = 256 - (((256 - da) * inv) >> 8);
        const uint32_t sB = ((b >> 16) * alpha) >> 8;
        const uint32_t sG = ((g >> 8) * alpha) >> 16;
        const uint32_t sR = (r * alpha) >> 24;
        auto channel = [&](uint32_t dc, uint32_t s) {
            return ((((dc * da) >> 8) * inv + 256 * s) / q) & 0xFFu;
        };
        *p = ((q - 1) << 24) | (channel((d >> 16) & 0xFF, sR) << 16) | (channel((d >> 8) & 0xFF, sG) << 8) |
             channel(d & 0xFF, sB);
    }

    static void Opaque(Pixel* p, uint32_t x) { *p = 0xFF000000u | x; }

    // Source over a destination that may itself be translucent; the stored colour is divided
    // by the combined alpha. A blend alpha of 0 over a fully transparent pixel has no
    // combined alpha to divide by, and changes nothing.
    static void BlendPremultiplied(Pixel* p, uint32_t src, uint32_t a)
    {
        const uint32_t d = *p;
        const uint32_t da = d >> 24;
        const uint32_t k = 256 - a;
        const uint32_t t = 256 - (((256 - da) * k) >> 8);
        if (t == 0)
            return;
        auto channel = [&](uint32_t pc, uint32_t dc) { return ((pc * 256 + ((dc * da) >> 8) * k) / t) & 0xFFu; };
        *p = ((t - 1) << 24) | (channel((src >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) |
             (channel((src >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) | channel(src & 0xFF, d & 0xFF);
    }

    // a < 240, so no channel product spills into its neighbour.
    static uint32_t Scale(uint32_t x, uint32_t a)
    {
        return ((((x & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((x & 0xFF00u) * a) >> 8) & 0xFF00u);
    }

    static void BlendStraight(Pixel* p, uint32_t x, uint32_t a) { BlendPremultiplied(p, Scale(x, a), a); }
};

// 32-bit RGB: the top byte is no alpha; it is never read and always written as 0xFF.
struct PixelFormatRgb32 {
    using Pixel = uint32_t;
    static constexpr int kRowShift = 2;

    static void GouraudOpaque(Pixel* p, uint32_t r, uint32_t g, uint32_t b)
    {
        PixelFormatArgb32::GouraudOpaque(p, r, g, b);
    }

    static void GouraudBlend(Pixel* p, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t d = *p;
        const uint32_t alpha = a >> 16;
        const uint32_t k = 255 - alpha;
        const uint32_t outR = ((((d >> 16) & 0xFF) * k) >> 8) + ((((r >> 16) & 0xFF) * alpha) >> 8);
        const uint32_t outG = ((((d >> 8) & 0xFF) * k) >> 8) + ((((g >> 16) & 0xFF) * alpha) >> 8);
        const uint32_t outB = (((d & 0xFF) * k) >> 8) + (((b >> 16) * alpha) >> 8);
        *p = 0xFF000000u | (outR << 16) | (outG << 8) | outB;
    }

    static void Opaque(Pixel* p, uint32_t x) { *p = 0xFF000000u | x; }

    // Red and blue are weighted in one multiplication. The sums are kept in 16-bit lanes and
    // combined with OR, the same bits as combining the three channel sums one by one.
    static void BlendPremultiplied(Pixel* p, uint32_t src, uint32_t a)
    {
        const uint32_t d = *p;
        const uint32_t w = 255 - a;
        const uint32_t rb = (((d & 0xFF00FFu) * w) >> 8 & 0xFF00FFu) + (src & 0xFF00FFu);
        const uint32_t g = ((((d >> 8) & 0xFFu) * w) >> 8) + ((src >> 8) & 0xFFu);
        *p = 0xFF000000u | rb | (g << 8);
    }

    static void BlendStraight(Pixel* p, uint32_t x, uint32_t a)
    {
        BlendPremultiplied(p, PixelFormatArgb32::Scale(x, a), a);
    }
};

// 16-bit targets hold no alpha. The destination's fields are weighted in place in 32nds; the
// source is cut to the width of each field and added. Sums never carry between fields.
template <bool k565>
struct PixelFormat16 {
    using Pixel = uint16_t;
    static constexpr int kRowShift = 1;
    static constexpr uint32_t kRedBlueMask = k565 ? 0xF81Fu : 0x7C1Fu;
    static constexpr uint32_t kGreenMask = k565 ? 0x07E0u : 0x03E0u;

    static uint32_t Pack(uint32_t x)
    {
        if constexpr (k565)
            return ((x >> 8) & 0xF800u) | ((x >> 5) & 0x07E0u) | ((x >> 3) & 0x001Fu);
        else
            return ((x >> 9) & 0x7C00u) | ((x >> 6) & 0x03E0u) | ((x >> 3) & 0x001Fu);
    }

    static uint32_t DestinationPart(uint32_t d, uint32_t a)
    {
        const uint32_t w = (255 - a) >> 3;
        return ((((d & kRedBlueMask) * w) >> 5) & kRedBlueMask) | ((((d & kGreenMask) * w) >> 5) & kGreenMask);
    }

    // Red and blue are multiplied together as r << 16 | b.
    static uint32_t SourcePart(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        const uint32_t rb = ((((r << 16) | b) * a) >> 8) & 0xFF00FFu;
        if constexpr (k565)
            return (((rb >> 16) >> 3) << 11) | (((g * a) >> 10) << 5) | ((rb & 0xFF) >> 3);
        else
            return (((rb >> 16) >> 3) << 10) | (((g * a) >> 11) << 5) | ((rb & 0xFF) >> 3);
    }

    static void GouraudOpaque(Pixel* p, uint32_t r, uint32_t g, uint32_t b)
    {
        if constexpr (k565)
            *p = Pixel(((r >> 8) & 0xF800u) | ((g >> 13) & 0x07E0u) | ((b >> 19) & 0x001Fu));
        else
            *p = Pixel(((r >> 9) & 0x7C00u) | ((g >> 14) & 0x03E0u) | ((b >> 19) & 0x001Fu));
    }

    static void GouraudBlend(Pixel* p, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t alpha = a >> 16;
        *p = Pixel(DestinationPart(*p, alpha) + SourcePart((r >> 16) & 0xFF, (g >> 16) & 0xFF, b >> 16, alpha));
    }

    static void Opaque(Pixel* p, uint32_t x) { *p = Pixel(Pack(x)); }

    static void BlendPremultiplied(Pixel* p, uint32_t src, uint32_t a)
    {
        *p = Pixel(DestinationPart(*p, a) + Pack(src));
    }

    static void BlendStraight(Pixel* p, uint32_t x, uint32_t a)
    {
        *p = Pixel(DestinationPart(*p, a) + SourcePart((x >> 16) & 0xFF, (x >> 8) & 0xFF, x & 0xFF, a));
    }
};

using PixelFormatRgb565 = PixelFormat16<true>;
using PixelFormatRgb555 = PixelFormat16<false>;

} // namespace Orvo
