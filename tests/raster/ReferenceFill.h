// A slow span filler for the tests: runtime flags, one channel at a time, exact 128-bit
// products, each rule written out as the rasterizer's behaviour states it. The generated
// fillers must match it bit for bit.
#pragma once

#include "raster/RasterTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace RefRaster {

using Orvo::FixedVertex;
using Orvo::SpanColor;
using Orvo::TextureInfo;

// Rasterizes one triangle in fixed point, with the table index read at run time as flags and a
// format block. Fill sorts the vertices, derives steps along the long edge and across a row, then
// walks the rows above and below the middle vertex. For each pixel it either calls GouraudPixel or
// samples a texel, applies the colour factors and hands the result to OpaqueTexel or BlendTexel,
// which write through Dest. The helpers fix where values wrap to 32 bits and where they truncate,
// so changing a width or a shift changes the output bits.
inline int32_t Low32(__int128 v) { return int32_t(uint32_t(uint64_t((unsigned __int128)v))); }
// Rounds a 16.16 value up to a whole number: 0x18000 (1.5) gives 2 and 0x10000 gives 1. The 64-bit
// sum keeps values near the top of the range from overflowing.
inline int32_t Ceil16(int32_t y) { return int32_t((int64_t(y) + 0xFFFF) >> 16); }
// Reciprocal of a 16.16 value with 32 fraction bits: 2.0 is 0x20000 and gives 1 << 31, one half. d
// must not be zero; Fill returns early or skips the section where it would be.
inline int64_t R(int32_t d) { return (int64_t(1) << 48) / d; }
// Divides e by the value whose reciprocal is r: 1.0 with the reciprocal of 2.0 gives 0x8000, or
// 0.5.
inline int32_t S(int32_t e, int64_t r) { return Low32(((__int128)e * r) >> 32); }
inline int32_t M(int32_t s, int32_t p) { return Low32(((__int128)s * p) >> 16); }
// Unlike M, keeps the high bits, so the difference in Fill is not wrapped before it is multiplied.
inline int64_t M64(int32_t s, int32_t p) { return (int64_t(s) * p) >> 16; }
// Add and Sub go through unsigned so that overflow wraps instead of being undefined.
inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Relies on FixedVertex holding its 32-bit fields in a row: x, y, alpha, red, green, blue, u, v.
// Thus 2 to 5 are the colours and 6 and 7 are u and v.
inline int32_t& Field(FixedVertex& v, int f) { return (&v.x)[f]; }

// An index outside the texture reads as transparent black. A negative index becomes a large
// unsigned one and fails the same test.
inline uint32_t Texel(const TextureInfo* t, uint32_t i) { return i < uint32_t(t->texelCount) ? t->texels[i] : 0; }
inline uint32_t Ch(uint32_t x, int c) { return (x >> (16 - 8 * c)) & 0xFF; } // c: 0 red, 1 green, 2 blue

inline uint32_t Bilinear(const TextureInfo* t, uint32_t u, uint32_t v)
{
    int32_t U = int32_t(u & 0xFFFF0000u), W = int32_t(v & 0xFFFF0000u);
    uint32_t i = uint32_t(int64_t(W >> 16) * t->width + (U >> 16)); // low 32 bits of the signed sum
    // The neighbours are not clamped to the row: to the right of the last column comes the first
    // texel of the next row.
    uint32_t tx[4] = {Texel(t, i), Texel(t, i + 1), Texel(t, i + t->width), Texel(t, i + t->width + 1)};
    // Forces the fractions odd, so they run from 1 to 0xFFFF and the products below fit in 32
    // bits.
    uint32_t fx = ((u - uint32_t(U)) & 0xFFFE) + 1, fy = ((v - uint32_t(W)) & 0xFFFE) + 1;
    uint32_t p[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, (fx * (0x10000 - fy)) >> 16,
                     ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
    uint32_t w[4], a = 0;
    for (int k = 0; k < 4; ++k) {
        // Each weight includes the texel's alpha, so the resulting colour is premultiplied.
        // Truncation costs a little: four opaque texels sampled at fraction 0 give alpha 254, not
        // 255.
        w[k] = (p[k] * (tx[k] >> 24)) >> 16;
        a += w[k];
    }
    uint32_t out = (a % 256) << 24;
    for (int c = 0; c < 3; ++c) {
        uint32_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += Ch(tx[k], c) * w[k];
        out |= (sum >> 8) << (16 - 8 * c);
    }
    return out;
}

// One pixel of a 32-bit or 16-bit destination, by format block 0..3.
struct Dest {
    // Blocks 0 and 1 are 32-bit, 2 is 565 and 3 is 555. pitch is in bytes and is rounded down to
    // whole pixels.
    int block;
    void* bits;
    int pitch;
    uint32_t Get(int x, int y) const
    {
        if (block < 2)
            return static_cast<uint32_t*>(bits)[std::ptrdiff_t(y) * (uint32_t(pitch) >> 2) + x];
        return static_cast<uint16_t*>(bits)[std::ptrdiff_t(y) * (uint32_t(pitch) >> 1) + x];
    }
    void Set(int x, int y, uint32_t value) const
    {
        if (block < 2)
            static_cast<uint32_t*>(bits)[std::ptrdiff_t(y) * (uint32_t(pitch) >> 2) + x] = value;
        else
            static_cast<uint16_t*>(bits)[std::ptrdiff_t(y) * (uint32_t(pitch) >> 1) + x] = uint16_t(value);
    }
};

inline uint32_t Pack16(int block, uint32_t r, uint32_t g, uint32_t b)
{
    if (block == 2)
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

inline uint32_t DestPart16(int block, uint32_t d, uint32_t a)
{
    // The weight has 5 bits: a = 128 gives 127 >> 3 = 15, that is 15/32. Red and blue are scaled
    // together, as the gap left by green takes the bits of the blue product.
    uint32_t w = (255 - a) >> 3;
    if (block == 2)
        return ((((d & 0xF81F) * w) >> 5) & 0xF81F) | ((((d & 0x07E0) * w) >> 5) & 0x07E0);
    return ((((d & 0x7C1F) * w) >> 5) & 0x7C1F) | ((((d & 0x03E0) * w) >> 5) & 0x03E0);
}

// Source part of a colour that is not premultiplied, as the 16-bit formats form it.
inline uint32_t SrcPart16(int block, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Red and blue share one multiplication, and the mask drops the fraction of blue that spills
    // upwards.
    uint32_t rb = ((((r << 16) | b) * a) >> 8) & 0xFF00FF;
    uint32_t rr = rb >> 16, bb = rb & 0xFF;
    if (block == 2)
        return ((rr >> 3) << 11) | (((g * a) >> 10) << 5) | (bb >> 3);
    return ((rr >> 3) << 10) | (((g * a) >> 11) << 5) | (bb >> 3);
}

// Untextured pixel write with the 16.16 values a, r, g, b.
inline void GouraudPixel(const Dest& d, int x, int y, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Compares the full 16.16 alpha: 8.0 is skipped but 8.5 is drawn, and exactly 240.0 still
    // blends.
    if (a <= 0x80000)
        return;
    if (a > 0xF00000) {
        if (d.block < 2)
            d.Set(x, y, 0xFF000000u | (r & 0xFF0000) | ((g >> 8) & 0xFF00) | ((b >> 16) & 0xFF));
        else if (d.block == 2)
            d.Set(x, y, ((r >> 8) & 0xF800) | ((g >> 13) & 0x07E0) | ((b >> 19) & 0x001F));
        else
            d.Set(x, y, ((r >> 9) & 0x7C00) | ((g >> 14) & 0x03E0) | ((b >> 19) & 0x001F));
        return;
    }
    uint32_t D = d.Get(x, y);
    if (d.block == 0) {
        uint32_t A = a >> 16, DA = D >> 24, inv = 256 - A;
        // The alpha is above 8 here, so q is at least 8 and the division is defined. Over a
        // destination alpha of 0, A = 128 gives q = 128, and a red of 200 is weighted to 100 and
        // divided back to 100 * 256 / 128 = 200.
        uint32_t q = 256 - (((256 - DA) * inv) >> 8);
        uint32_t s[3] = {(r * A) >> 24, ((g >> 8) * A) >> 16, ((b >> 16) * A) >> 8};
        uint32_t out = (q - 1) << 24;
        for (int c = 0; c < 3; ++c)
            out |= (((((Ch(D, c) * DA) >> 8) * inv + 256 * s[c]) / q) & 0xFF) << (16 - 8 * c);
        d.Set(x, y, out);
    } else if (d.block == 1) {
        uint32_t A = a >> 16, k = 255 - A;
        uint32_t S[3] = {(r >> 16) & 0xFF, (g >> 16) & 0xFF, b >> 16};
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= (((Ch(D, c) * k) >> 8) + ((S[c] * A) >> 8)) << (16 - 8 * c);
        d.Set(x, y, out);
    } else {
        uint32_t A = a >> 16;
        // Adding is enough: the two truncated parts of a field cannot exceed its maximum, so
        // nothing carries into the next one.
        d.Set(x, y, DestPart16(d.block, D, A) + SrcPart16(d.block, (r >> 16) & 0xFF, (g >> 16) & 0xFF, b >> 16, A));
    }
}

// Writes colour X (0x??RRGGBB) opaque.
inline void OpaqueTexel(const Dest& d, int x, int y, uint32_t X)
{
    if (d.block < 2)
        d.Set(x, y, 0xFF000000u | (X & 0xFFFFFF));
    else
        d.Set(x, y, Pack16(d.block, Ch(X, 0), Ch(X, 1), Ch(X, 2)));
}

// Blends source term P (already weighted) with blend alpha a; for 16-bit point-sampled
// sources straight is the unweighted colour and premultiplied is false.
inline void BlendTexel(const Dest& d, int x, int y, uint32_t X, bool premultiplied, uint32_t a)
{
    uint32_t D = d.Get(x, y);
    uint32_t P[3];
    for (int c = 0; c < 3; ++c)
        P[c] = premultiplied ? Ch(X, c) : ((Ch(X, c) * a) >> 8) % 256;
    if (d.block == 0) {
        uint32_t k = 256 - a, da = D >> 24;
        // t is 0 only when a and the destination alpha are both 0. With a = 64 over 128 it is 256
        // - 96 = 160, which stores alpha 159.
        uint32_t t = 256 - (((256 - da) * k) >> 8);
        if (t == 0)
            return; // nothing to divide by: left unchanged
        uint32_t out = (t - 1) << 24;
        for (int c = 0; c < 3; ++c)
            out |= ((P[c] * 256 + ((Ch(D, c) * da) >> 8) * k) / t % 256) << (16 - 8 * c);
        d.Set(x, y, out);
    } else if (d.block == 1) {
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= (P[c] + ((Ch(D, c) * (255 - a)) >> 8)) << (16 - 8 * c);
        d.Set(x, y, out);
    } else if (premultiplied) {
        d.Set(x, y, DestPart16(d.block, D, a) + Pack16(d.block, P[0], P[1], P[2]));
    } else {
        // Passes X rather than P, because SrcPart16 applies the alpha itself.
        d.Set(x, y, DestPart16(d.block, D, a) + SrcPart16(d.block, Ch(X, 0), Ch(X, 1), Ch(X, 2), a));
    }
}

inline void Fill(int index, const FixedVertex* input, void* bits, int pitch, const TextureInfo* tex,
                 const SpanColor* C)
{
    // The low five bits are flags and the rest is the format block: 25 is a blended, filtered
    // texture in block 0.
    const bool T = index & 0x10, B = index & 0x08, VC = index & 0x04, CM = index & 0x02, F = index & 0x01;
    const Dest dest{index >> 5, bits, pitch};
    FixedVertex v[3] = {input[0], input[1], input[2]};
    // Sorts by y in three compares. Vertices of equal y are not swapped, so ties keep their input
    // order.
    if (v[0].y > v[1].y)
        std::swap(v[0], v[1]);
    if (v[1].y > v[2].y)
        std::swap(v[1], v[2]);
    if (v[0].y > v[1].y)
        std::swap(v[0], v[1]);
    const FixedVertex &top = v[0], &mid = v[1], &bot = v[2];
    // Scales the vertices before any step is derived: 255.0 times 128 becomes 127.5. Textured
    // pixels are multiplied by C again below, giving (128 * 127.5) >> 8 = 63.
    if (VC && CM) {
        const int cc[4] = {C->alpha, C->red, C->green, C->blue};
        for (auto& vx : v)
            for (int c = 0; c < 4; ++c)
                Field(vx, 2 + c) = int32_t((uint32_t(Field(vx, 2 + c)) * uint32_t(cc[c])) >> 8);
    }
    // The order fixes the slots of val: with a texture, u and v are 0 and 1 and the colours 2 to
    // 5; without one, the colours start at 0.
    int fields[6], nf = 0;
    if (T) {
        fields[nf++] = 6;
        fields[nf++] = 7;
    }
    if (VC)
        for (int c = 0; c < 4; ++c)
            fields[nf++] = 2 + c;

    // Rows run from yTop up to but not including yBot: 1.5 to 4.0 covers rows 2 and 3. Once these
    // differ, the height divided by below cannot be zero.
    int32_t yTop = Ceil16(top.y), yMid = Ceil16(mid.y), yBot = Ceil16(bot.y);
    if (yTop == yBot)
        return;
    int64_t RL = R(Sub(bot.y, top.y));
    int32_t sx = S(Sub(bot.x, top.x), RL);
    int32_t sc[6], dc[6], cl[6];
    for (int i = 0; i < nf; ++i)
        sc[i] = S(Sub(Field(v[2], fields[i]), Field(v[0], fields[i])), RL);
    // The long edge's x at the height of the middle vertex. If it equals mid.x the triangle has no
    // width, and returning also keeps zero out of the next reciprocal.
    int32_t xm = Add(top.x, M(sx, Sub(mid.y, top.y)));
    if (mid.x == xm)
        return;
    if (!T && !VC)
        return;
    bool longLeft = xm < mid.x;
    // The width is signed. When the long edge is on the right, the differences below change sign
    // with it, so dc is still the step for one pixel to the right.
    int64_t RW = R(Sub(mid.x, xm));
    for (int i = 0; i < nf; ++i) {
        int64_t diff = int64_t(Field(v[1], fields[i])) - Field(v[0], fields[i]) - M64(sc[i], Sub(mid.y, top.y));
        dc[i] = Low32(((__int128)diff * RW) >> 32);
    }
    // Distance from the top vertex down to the first row: 1.5 gives 0.5. All edge values are
    // advanced by it before the walk.
    int32_t p = Sub(int32_t(uint32_t(yTop) << 16), top.y);
    int32_t xLong = Add(top.x, M(sx, p));
    for (int i = 0; i < nf; ++i)
        cl[i] = Add(Field(v[0], fields[i]), M(sc[i], p));

    auto scan = [&](int32_t Y, int32_t xShort) {
        int32_t xL = longLeft ? xLong : xShort, xR = longLeft ? xShort : xLong;
        int32_t X0 = int32_t((uint32_t(xL) + 0xFFFF) & 0xFFFF0000u);
        // The left edge is inclusive and the right exclusive: 2.25 to 5.0 draws pixels 3 and 4. A
        // zero or negative count draws nothing.
        int32_t n = int32_t(((uint32_t(xR) + 0xFFFF) & 0xFFFF0000u) - uint32_t(X0)) >> 16;
        uint32_t val[6];
        // cl holds values on the long edge, so the offset to the first pixel is negative when that
        // edge is on the right.
        for (int i = 0; i < nf; ++i)
            val[i] = uint32_t(Add(cl[i], M(dc[i], Sub(X0, xLong))));
        if (T && F) {
            // Moves the sample by half a texel, so u = 0.5, the centre of the first texel, falls
            // almost wholly on that texel.
            val[0] -= 0x8000;
            val[1] -= 0x8000;
        }
        for (int k = 0; k < n; ++k) {
            int X = (X0 >> 16) + k;
            if (!T) {
                GouraudPixel(dest, X, Y, val[0], val[1], val[2], val[3]);
            } else {
                uint32_t u = val[0], vv = val[1];
                uint32_t s = F ? Bilinear(tex, u, vv) : Texel(tex, (vv >> 16) * uint32_t(tex->width) + (u >> 16));
                uint32_t ta = B ? s >> 24 : 255;
                if (!(B && ta <= 8)) {
                    bool factor = VC || CM;
                    if (!factor) {
                        uint32_t a = ta;
                        if (!B || a >= 240)
                            OpaqueTexel(dest, X, Y, s);
                        else
                            BlendTexel(dest, X, Y, s, F, a);
                    } else {
                        uint32_t k4[4];
                        const int cc[4] = {C->alpha, C->red, C->green, C->blue};
                        for (int c = 0; c < 4; ++c) {
                            uint32_t V = VC ? val[2 + c] : 0;
                            // With both factors, V is 16.16 and the product is shifted by 24; with
                            // one, the factor is the vertex channel or the constant colour.
                            k4[c] = (VC && CM) ? (uint32_t(cc[c]) * V) >> 24 : VC ? V >> 16 : uint32_t(cc[c]);
                        }
                        uint32_t Mc[3], out = 0;
                        for (int c = 0; c < 3; ++c) {
                            Mc[c] = ((Ch(s, c) * k4[1 + c]) >> 8) % 256;
                            // A filtered texel already carries its own alpha, so only the factor's
                            // alpha is still missing.
                            if (F)
                                Mc[c] = ((Mc[c] * k4[0]) >> 8) % 256;
                            out |= Mc[c] << (16 - 8 * c);
                        }
                        // Applies without the blend flag too: ta is then 255, and a factor alpha
                        // of 100 gives 99 and blends.
                        uint32_t a = (k4[0] * ta) >> 8;
                        if (a >= 240)
                            OpaqueTexel(dest, X, Y, out);
                        else
                            BlendTexel(dest, X, Y, out, F, a);
                    }
                }
            }
            // Skipped pixels step as well, or the rest of the row would shift.
            for (int i = 0; i < nf; ++i)
                val[i] += uint32_t(dc[i]);
        }
    };

    if (yMid > yTop) {
        int32_t s1 = S(Sub(mid.x, top.x), R(Sub(mid.y, top.y)));
        int32_t xs = Add(top.x, M(s1, p));
        for (int32_t Y = yTop; Y < yMid; ++Y) {
            scan(Y, xs);
            // The long edge steps after scan has read it, and carries on into the lower section
            // without being restarted.
            xLong = Add(xLong, sx);
            for (int i = 0; i < nf; ++i)
                cl[i] = Add(cl[i], sc[i]);
            xs = Add(xs, s1);
        }
    }
    // Only the short edge starts afresh, from the middle vertex with its own distance to the first
    // row. For a flat top this section draws the whole triangle.
    if (yBot > yMid) {
        int32_t s2 = S(Sub(bot.x, mid.x), R(Sub(bot.y, mid.y)));
        int32_t p2 = Sub(int32_t(uint32_t(yMid) << 16), mid.y);
        int32_t xs = Add(mid.x, M(s2, p2));
        for (int32_t Y = yMid; Y < yBot; ++Y) {
            scan(Y, xs);
            xLong = Add(xLong, sx);
            for (int i = 0; i < nf; ++i)
                cl[i] = Add(cl[i], sc[i]);
            xs = Add(xs, s2);
        }
    }
}

} // namespace RefRaster
