// The span fillers: one template over the five flags and the destination format. Every member
// of the table is an instantiation of TriangleSpanVariant; the flags are compile-time
// constants, so the span loops test none of them.
#pragma once

#include "raster/EdgeWalker.h"
#include "raster/PixelFormats.h"
#include "raster/RasterTypes.h"

#include <cstddef>
#include <cstdint>

namespace Orvo {

namespace SpanDetail {

inline uint32_t FetchTexel(const TextureInfo* tex, uint32_t index)
{
    return index < uint32_t(tex->texelCount) ? tex->texels[index] : 0u;
}

// Coordinates below zero wrap to a large whole part and read nothing (or a texel further on).
inline uint32_t PointSample(const TextureInfo* tex, uint32_t u, uint32_t v)
{
    return FetchTexel(tex, (v >> 16) * uint32_t(tex->width) + (u >> 16));
}

// Weighted by texel alpha, so the result is premultiplied. Rows are not kept apart: the
// neighbours of the last column come from the next row.
inline uint32_t BilinearSample(const TextureInfo* tex, uint32_t u, uint32_t v)
{
    const uint32_t uf = uint32_t(FixedTexelFloor(int32_t(u)));
    const uint32_t vf = uint32_t(FixedTexelFloor(int32_t(v)));
    const uint32_t width = uint32_t(tex->width);
    const uint32_t i = uint32_t(int32_t(vf) >> 16) * width + uint32_t(int32_t(uf) >> 16);
    const uint32_t t00 = FetchTexel(tex, i);
    const uint32_t t01 = FetchTexel(tex, i + 1);
    const uint32_t t10 = FetchTexel(tex, i + width);
    const uint32_t t11 = FetchTexel(tex, i + width + 1);
    // Never 0 or 65536, so no weight is lost to a full 17-bit fraction.
    const uint32_t fx = ((u - uf) & 0xFFFEu) + 1;
    const uint32_t fy = ((v - vf) & 0xFFFEu) + 1;
    const uint32_t w00 = ((((0x10000 - fx) * (0x10000 - fy)) >> 16) * (t00 >> 24)) >> 16;
    const uint32_t w01 = (((fx * (0x10000 - fy)) >> 16) * (t01 >> 24)) >> 16;
    const uint32_t w10 = ((((0x10000 - fx) * fy) >> 16) * (t10 >> 24)) >> 16;
    const uint32_t w11 = (((fx * fy) >> 16) * (t11 >> 24)) >> 16;
    const uint32_t alpha = (w00 + w01 + w10 + w11) & 0xFFu;
    auto channel = [&](int shift) {
        return ((((t00 >> shift) & 0xFF) * w00 + ((t01 >> shift) & 0xFF) * w01 + ((t10 >> shift) & 0xFF) * w10 +
                 ((t11 >> shift) & 0xFF) * w11) >>
                8);
    };
    return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Both a channel product and its result are kept to 8 bits.
inline uint32_t Modulate(uint32_t s, uint32_t kr, uint32_t kg, uint32_t kb)
{
    return (((((s >> 16) & 0xFF) * kr) >> 8 & 0xFF) << 16) | (((((s >> 8) & 0xFF) * kg) >> 8 & 0xFF) << 8) |
           ((((s & 0xFF) * kb) >> 8) & 0xFF);
}

template <class Format>
inline typename Format::Pixel* Row(void* destBits, int pitch, int y)
{
    const std::ptrdiff_t rowPixels = std::ptrdiff_t(uint32_t(pitch) >> Format::kRowShift);
    return static_cast<typename Format::Pixel*>(destBits) + std::ptrdiff_t(y) * rowPixels;
}

} // namespace SpanDetail

template <class Format, bool kTextured, bool kBlended, bool kVertexColours, bool kModulated, bool kFiltered>
void TriangleSpanVariant(const FixedVertex* vertices, void* destBits, int pitch, const TextureInfo* texture,
                         const SpanColor* colour)
{
    using namespace SpanDetail;
    using Pixel = typename Format::Pixel;

    // Without texture or vertex colours there is nothing to draw with.
    if constexpr (!kTextured && !kVertexColours) {
        (void)vertices, (void)destBits, (void)pitch, (void)texture, (void)colour;
        return;
    } else {
        constexpr int kColourBase = kTextured ? 2 : 0;
        constexpr int N = kColourBase + (kVertexColours ? 4 : 0);
        constexpr bool kHasFactor = kVertexColours || kModulated;

        // Copies, so the modulation by the colour never touches the caller's records.
        WalkVertex<N> w[3];
        for (int k = 0; k < 3; ++k) {
            const FixedVertex& fv = vertices[k];
            w[k].x = fv.x;
            w[k].y = fv.y;
            if constexpr (kTextured) {
                w[k].c[0] = fv.u;
                w[k].c[1] = fv.v;
            }
            if constexpr (kVertexColours) {
                const int32_t channels[4] = {fv.alpha, fv.red, fv.green, fv.blue};
                for (int i = 0; i < 4; ++i) {
                    uint32_t value = uint32_t(channels[i]);
                    if constexpr (kModulated) {
                        const int c[4] = {colour->alpha, colour->red, colour->green, colour->blue};
                        value = (value * uint32_t(c[i])) >> 8;
                    }
                    w[k].c[kColourBase + i] = int32_t(value);
                }
            }
        }

        uint32_t ca = 0, cr = 0, cg = 0, cb = 0;
        if constexpr (kModulated && kTextured) {
            ca = uint32_t(colour->alpha);
            cr = uint32_t(colour->red);
            cg = uint32_t(colour->green);
            cb = uint32_t(colour->blue);
        }
        (void)ca, (void)cr, (void)cg, (void)cb;

        // One textured pixel: sample, skip nearly transparent texels, modulate, then write
        // opaque or blend. Every branch on a flag is resolved at compile time.
        auto ShadeTexel = [&](Pixel* p, const std::array<uint32_t, N>& val) {
            if constexpr (kTextured) {
                const uint32_t s = kFiltered ? BilinearSample(texture, val[0], val[1])
                                             : PointSample(texture, val[0], val[1]);
                const uint32_t ta = kBlended ? s >> 24 : 255u;
                if constexpr (kBlended) {
                    if (ta <= 8)
                        return;
                }
                if constexpr (!kHasFactor) {
                    if constexpr (!kBlended) {
                        Format::Opaque(p, s & 0xFFFFFFu);
                    } else if (ta >= 240) {
                        Format::Opaque(p, s & 0xFFFFFFu);
                    } else if constexpr (kFiltered) {
                        Format::BlendPremultiplied(p, s, ta);
                    } else {
                        Format::BlendStraight(p, s, ta);
                    }
                } else {
                    uint32_t ka, kr, kg, kb;
                    if constexpr (kVertexColours && kModulated) {
                        // The vertex colours were already multiplied by the colour at set-up,
                        // so the colour enters twice.
                        ka = (ca * val[2]) >> 24;
                        kr = (cr * val[3]) >> 24;
                        kg = (cg * val[4]) >> 24;
                        kb = (cb * val[5]) >> 24;
                    } else if constexpr (kVertexColours) {
                        ka = val[2] >> 16;
                        kr = val[3] >> 16;
                        kg = val[4] >> 16;
                        kb = val[5] >> 16;
                    } else {
                        ka = ca, kr = cr, kg = cg, kb = cb;
                    }
                    uint32_t m = Modulate(s, kr, kg, kb);
                    if constexpr (kFiltered)
                        m = Modulate(m, ka, ka, ka);
                    const uint32_t a = (ka * ta) >> 8;
                    if (a >= 240) {
                        Format::Opaque(p, m);
                    } else if constexpr (kFiltered) {
                        Format::BlendPremultiplied(p, m, a);
                    } else {
                        Format::BlendStraight(p, m, a);
                    }
                }
            } else {
                (void)p, (void)val;
            }
        };

        WalkTriangle<N>(w[0], w[1], w[2], [&](int y, int x, int n, std::array<int32_t, N>& c,
                                              const std::array<int32_t, N>& step) {
            Pixel* p = Row<Format>(destBits, pitch, y) + x;
            std::array<uint32_t, N> val;
            std::array<uint32_t, N> dv;
            for (int i = 0; i < N; ++i) {
                val[i] = uint32_t(c[i]);
                dv[i] = uint32_t(step[i]);
            }
            if constexpr (kTextured && kFiltered) {
                val[0] -= 0x8000;
                val[1] -= 0x8000;
            }
            for (; n > 0; --n, ++p) {
                if constexpr (!kTextured) {
                    const uint32_t a = val[0];
                    if (a > 0xF00000u)
                        Format::GouraudOpaque(p, val[1], val[2], val[3]);
                    else if (a > 0x80000u)
                        Format::GouraudBlend(p, a, val[1], val[2], val[3]);
                } else {
                    ShadeTexel(p, val);
                }
                for (int i = 0; i < N; ++i)
                    val[i] += dv[i];
            }
        });
    }
}

} // namespace Orvo
