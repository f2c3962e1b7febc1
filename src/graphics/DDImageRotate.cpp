// Rotated and sub-pixel blits straight into the surface of a surface image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/D3DScreenDraw.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/RotateKernel.h"

namespace Orvo {

// Three paths lead out of here: a 3D screen goes to the D3DScreenDraw helper, a target with alpha
// or transparency goes to MemoryImage, and the rest is blended straight into the locked surface.
void DDImage::BltRotated(Image* srcImage, float x, float y, const Rect& srcRectIn, const Rect& clipIn,
                         const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    // Marked before the first early return, so the source counts as drawn even when no pixel is
    // written.
    srcImage->mDrawn = true;
    if (mLockBarred)
        return;
    RecomputeAlphaFlags();
    if (Is3DScreen()) {
        D3DScreenBltRotated(this, srcImage, x, y, srcRectIn, clipIn, color, drawMode, angle, centerX, centerY);
        return;
    }
    if (mHasAlpha || mHasTrans || (mDisplay && mDisplay->mIs3D)) {
        MemoryImage::BltRotated(srcImage, x, y, srcRectIn, clipIn, color, drawMode, angle, centerX, centerY);
        return;
    }
    // A false from Setup ends the call before the surface is locked, so nothing has to be undone.
    RotateKernel::Walk walk;
    if (!walk.Setup(srcImage->mWidth, srcImage->mHeight, mWidth, mHeight, srcRectIn, clipIn, x, y, angle, centerX,
                    centerY))
        return;
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src) {
        DeleteNonSurfaceData();
        return;
    }
    src->RecomputeAlphaFlags();
    if (!LockSurface())
        return;
    // This refers into the description of the current lock, so every exit from here on has to call
    // UnlockSurface.
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const int bits = int(f.dwRGBBitCount);
    if (bits != 16 && bits != 32) {
        UnlockSurface();
        return;
    }
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    const int widths[3] = {mDisplay->mRedBits, mDisplay->mGreenBits, mDisplay->mBlueBits};
    const int shifts[3] = {mDisplay->mRedShift, mDisplay->mGreenShift, mDisplay->mBlueShift};
    const std::vector<int>* tables[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                         &mDisplay->mBlueAddTable};

    // The sample index i counts from this column, the left edge of the walk's bounds on the
    // surface.
    const int bx = int(walk.bounds.mX);
    const int sw = src->mWidth;
    const size_t base = size_t(walk.srcRect.mY) * size_t(sw) + size_t(walk.srcRect.mX);
    const bool white = color == Color::White;
    const bool normal = drawMode == DrawMode::Normal;
    const uint32_t ca = uint32_t(color.mAlpha);
    // Adding one turns a full channel of 255 into a factor of 256, so the later shift by eight
    // leaves the sample unchanged.
    const uint32_t cr1 = uint32_t(color.mRed) + 1, cg1 = uint32_t(color.mGreen) + 1, cb1 = uint32_t(color.mBlue) + 1;
    const uint32_t m[3] = {uint32_t(color.mRed) * ca / 255, uint32_t(color.mGreen) * ca / 255,
                           uint32_t(color.mBlue) * ca / 255};
    enum Form { Packed565, Packed555, PerChannel, Modulated, Packed888, Additive } form;
    // The order matters: a mode other than Normal wins over the colour, and a colour other than
    // white wins over the packed formats, which have no step for modulation.
    if (!normal)
        form = Additive;
    else if (!white)
        form = Modulated;
    else if (bits == 16 && gRGBOrder && f.dwGBitMask == 0x07E0)
        form = Packed565;
    else if (bits == 16 && gRGBOrder && f.dwGBitMask == 0x03E0)
        form = Packed555;
    else if (bits == 32 && gRGBOrder)
        form = Packed888;
    else
        form = PerChannel;

    auto write = [&](uint8_t* row, int64_t i, const RotateKernel::Sample& sm) {
        uint32_t d = bits == 16 ? reinterpret_cast<uint16_t*>(row)[i] : reinterpret_cast<uint32_t*>(row)[i];
        uint32_t out = 0;
        switch (form) {
        case Packed565:
        case Packed555: {
            // The pixel is doubled and masked so that green sits in the upper half and red and
            // blue in the lower. The gaps leave room for one multiplication of all three by a
            // factor of up to 32.
            const uint32_t M = form == Packed565 ? 0x07E0F81Fu : 0x03E07C1Fu;
            uint32_t S = ((sm.r >> 8) << 16) | ((sm.g >> 8) << 8) | (sm.b >> 8);
            // Share of the old pixel in 32nds: a weight of 0 gives 32, 128 gives 16, and 256 or
            // more gives 0.
            uint32_t F = (256 - std::min<uint32_t>(sm.w, 256)) >> 3;
            uint32_t xs = ((d << 16) | d) & M;
            xs = ((xs * F) >> 5) & M;
            if (form == Packed565)
                xs += ((S & 0xFC00) << 11) + ((S >> 3) & 0x1F) + ((S >> 8) & 0xF800);
            else
                xs += ((S & 0xF800) << 10) + ((S >> 3) & 0x1F) + ((S >> 9) & 0x7C00);
            out = ((xs >> 16) | xs) & 0xFFFF;
            break;
        }
        case Packed888: {
            uint32_t t = 256 - std::min<uint32_t>(sm.w, 256);
            // Red and blue share one multiplication, because the eight empty bits between them
            // take up blue's growth.
            uint32_t rb = (((d & 0xFF00FF) * t) >> 8) & 0xFF00FF;
            uint32_t g = (((d & 0xFF00) * t) >> 8) & 0xFF00;
            out = (((sm.r >> 8) << 16) + ((sm.g >> 8) << 8) + (sm.b >> 8) + rb + g) & 0xFFFFFF;
            break;
        }
        case PerChannel:
        case Modulated: {
            uint32_t t = 256 - std::min<uint32_t>(sm.w, 256);
            uint32_t sums[3] = {sm.r, sm.g, sm.b};
            for (int k = 0; k < 3; ++k) {
                uint32_t v;
                // Sums carry 16 bits per channel: 0xFF00 for a five-bit channel is shifted by 11
                // and gives 31.
                if (form == PerChannel)
                    v = sums[k] >> (16 - widths[k]);
                else if (k == 2)
                    v = ((sums[k] >> 8) * cb1) >> (16 - widths[k]);
                else
                    v = (uint32_t(uint64_t(sums[k]) * (k == 0 ? cr1 : cg1) >> (24 - widths[k])));
                // Both parts are masked, so fractions shifted below a channel cannot reach its
                // neighbour.
                out |= ((v << shifts[k]) & masks[k]) + ((((d & masks[k]) * t) >> 8) & masks[k]);
            }
            break;
        }
        case Additive: {
            uint32_t sums[3] = {sm.r, sm.g, sm.b};
            for (int k = 0; k < 3; ++k) {
                uint32_t v = k == 0 ? ((sums[k] >> (16 - widths[k])) * m[k]) >> 8
                                    : uint32_t((uint64_t(sums[k]) * m[k]) >> (24 - widths[k]));
                const std::vector<int>& tab = *tables[k];
                // The add table saturates: in a five-bit channel 20 + 20 looks up entry 40, which
                // holds 31. The index itself is held to the table's last entry.
                size_t index = std::min<size_t>(v + ((d & masks[k]) >> shifts[k]), tab.size() - 1);
                out |= uint32_t(tab[index]) << shifts[k];
            }
            break;
        }
        }
        if (bits == 16)
            reinterpret_cast<uint16_t*>(row)[i] = uint16_t(out);
        else
            reinterpret_cast<uint32_t*>(row)[i] = out;
    };

    auto draw = [&](const auto& sample) {
        uint8_t* surface = static_cast<uint8_t*>(mLockedDesc.lpSurface);
        walk.ForEachRow([&](int destY, int64_t first, int64_t last, int32_t u, int32_t v, int32_t du, int32_t dv) {
            // Rows are stepped by the locked pitch, which may be larger than the visible width.
            uint8_t* row = surface + size_t(destY) * size_t(mLockedDesc.lPitch) + size_t(bx) * size_t(bits / 8);
            for (int64_t i = first; i <= last; ++i, u += du, v += dv) {
                RotateKernel::Sample sm = RotateKernel::Take(sample, base, sw, u, v, ca, normal && !white);
                // At weight zero the packed 16-bit forms still write, with the old pixel at its
                // full 32/32 share.
                if (form != Packed565 && form != Packed555 && sm.w == 0)
                    continue;
                write(row, i, sm);
            }
        });
    };
    // A paletted source without 32-bit pixels is read through its indices, which avoids asking
    // GetBits for them. If GetBits returns null, nothing is drawn, but the surface is still
    // unlocked below.
    if (src->mPalette && src->mPaletteIndices && !src->mBits)
        draw(RotateKernel::PaletteSource{src->mPaletteIndices, src->mPalette});
    else if (const uint32_t* sb = src->GetBits())
        draw(RotateKernel::ArgbSource{sb});
    UnlockSurface();
    DeleteNonSurfaceData();
}

void DDImage::BltSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                          int drawMode)
{
    src->mDrawn = true;
    if (Is3DScreen()) {
        D3DScreenBltSubpixel(this, src, x, y, srcRect, clip, color, drawMode);
        return;
    }
    // An angle of zero reduces the rotation to a plain move, so x and y keep their fractions.
    BltRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

} // namespace Orvo
