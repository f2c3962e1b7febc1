// Pixel formats of the DirectDraw stand-in's surfaces: their layouts, and pixels read, written and
// converted through them. Inline, since blits and frame conversions call them for every pixel.
#pragma once

#include <cstdint>

#include "platform/DirectDraw.h"

namespace DirectDrawDetail {

// Alpha counts only when its mask is nonzero: the default of 0 leaves DDPF_ALPHAPIXELS clear, and
// Layout and SameFormat then ignore the alpha mask.
inline DDPIXELFORMAT MakeFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

// None of these layouts carries alpha. Masks apply to the little-endian value ReadRaw builds, so a
// red mask of 0xFF0000 means red is the third byte in memory.
inline DDPIXELFORMAT DesktopFormatFor(DDDesktopFormat format)
{
    switch (format) {
    case DDDesktopFormat::X8B8G8R8:
        return MakeFormat(32, 0x0000FF, 0x00FF00, 0xFF0000);
    case DDDesktopFormat::R5G6B5:
        return MakeFormat(16, 0xF800, 0x07E0, 0x001F);
    case DDDesktopFormat::X1R5G5B5:
        return MakeFormat(16, 0x7C00, 0x03E0, 0x001F);
    case DDDesktopFormat::R8G8B8:
        return MakeFormat(24, 0xFF0000, 0x00FF00, 0x0000FF);
    case DDDesktopFormat::X8R8G8B8:
    default:
        return MakeFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
    }
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// Finds the lowest set bit, then counts the unbroken run of ones above it: 0x07E0 gives shift 5
// and bits 6. Bits of the mask beyond a gap are not counted.
inline Channel MakeChannel(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    // An empty mask has no set bit to stop the shift loop below.
    if (mask == 0)
        return c;
    while (!((mask >> c.shift) & 1))
        c.shift++;
    // The bound of 32 comes first because a mask reaching the top bit, such as 0xFF000000, would
    // otherwise be shifted by its full width, which is undefined.
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1))
        c.bits++;
    return c;
}

inline uint32_t ExpandTo8(uint32_t v, int bits)
{
    if (bits >= 8)
        return v >> (bits - 8);
    // Bit replication, so that full scale stays full scale (31 of 5 bits becomes 255).
    uint32_t out = v << (8 - bits);
    // For 31 of 5 bits, 248 is combined with 248 >> 5 = 7 to give 255. The loop advances by bits,
    // so bits must not be 0.
    for (int filled = bits; filled < 8; filled += bits)
        out |= out >> bits;
    return out & 0xFF;
}

struct Layout {
    int bytes = 4;
    bool palettized = false;
    Channel r, g, b, a;

    // Works the masks out once, so that converting each pixel needs only masking and shifting.
    explicit Layout(const DDPIXELFORMAT& f)
    {
        bytes = int(f.dwRGBBitCount / 8);
        palettized = (f.dwFlags & DDPF_PALETTEINDEXED8) != 0;
        r = MakeChannel(f.dwRBitMask);
        g = MakeChannel(f.dwGBitMask);
        b = MakeChannel(f.dwBBitMask);
        a = MakeChannel((f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0);
    }
};

// Assembling single bytes needs no alignment, and a 3-byte pixel never touches the byte after it,
// which may lie past the row's end.
inline uint32_t ReadRaw(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    case 3:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    default:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

inline void WriteRaw(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

inline uint32_t ChannelTo8(uint32_t raw, const Channel& c)
{
    return ExpandTo8((raw & c.mask) >> c.shift, c.bits);
}

inline uint32_t RawToArgb(uint32_t raw, const Layout& l, const PALETTEENTRY* palette)
{
    if (l.palettized) {
        if (!palette)
            return 0xFF000000u;
        const PALETTEENTRY& e = palette[raw & 0xFF];
        return 0xFF000000u | (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // Without an alpha mask the pixel is opaque; the test also keeps a zero-width channel out of
    // ExpandTo8.
    uint32_t a = l.a.mask ? ChannelTo8(raw, l.a) : 0xFF;
    return (a << 24) | (ChannelTo8(raw, l.r) << 16) | (ChannelTo8(raw, l.g) << 8) | ChannelTo8(raw, l.b);
}

// Narrowing drops the low bits without rounding: 0x87 into 5 bits gives 16. Values widened by
// ExpandTo8 come back unchanged, since replication keeps their top bits.
inline uint32_t ChannelFrom8(uint32_t v8, const Channel& c)
{
    if (c.bits == 0)
        return 0;
    uint32_t v = c.bits >= 8 ? (v8 << (c.bits - 8)) : (v8 >> (8 - c.bits));
    return (v << c.shift) & c.mask;
}

inline uint32_t ArgbToRaw(uint32_t argb, const Layout& l)
{
    if (l.palettized)
        return 0; // no colour matching into palettes; nothing here blits into them
    return ChannelFrom8(argb >> 24, l.a) | ChannelFrom8((argb >> 16) & 0xFF, l.r) |
           ChannelFrom8((argb >> 8) & 0xFF, l.g) | ChannelFrom8(argb & 0xFF, l.b);
}

// Alpha is not examined, so a format with an alpha mask over the top byte passes too.
inline bool IsXrgb(const Layout& l)
{
    return l.bytes == 4 && l.r.mask == 0xFF0000 && l.g.mask == 0xFF00 && l.b.mask == 0xFF;
}

// Alpha masks are compared only where the flag makes them valid; palette contents play no part.
inline bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask && (a.dwFlags & DDPF_PALETTEINDEXED8) == (b.dwFlags & DDPF_PALETTEINDEXED8) &&
           ((a.dwFlags & DDPF_ALPHAPIXELS) ? a.dwRGBAlphaBitMask : 0) ==
               ((b.dwFlags & DDPF_ALPHAPIXELS) ? b.dwRGBAlphaBitMask : 0);
}

} // namespace DirectDrawDetail
