// Rectangles, lines and coverage spans of surface images.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/D3DScreenDraw.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/LineWalk.h"

namespace Orvo {

namespace {

struct SurfaceView {
    uint8_t* base;
    int pitch;
    int bits;
    uint32_t masks[3];

    uint32_t Get(int x, int y) const
    {
        // The pitch counts bytes, not pixels, so the row is found on the byte pointer first and
        // only then indexed as 16-bit or 32-bit pixels. Rows may be padded, so width times pixel
        // size cannot replace it.
        const uint8_t* row = base + size_t(y) * size_t(pitch);
        return bits == 16 ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x];
    }
    void Set(int x, int y, uint32_t v) const
    {
        uint8_t* row = base + size_t(y) * size_t(pitch);
        if (bits == 16)
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
        else
            reinterpret_cast<uint32_t*>(row)[x] = v;
    }
};

// Copies the layout out of the locked description. The view owns nothing, and its base pointer
// dies with the lock, so build a new one after each LockSurface.
SurfaceView ViewOf(const DDSURFACEDESC& d)
{
    return SurfaceView{static_cast<uint8_t*>(d.lpSurface), d.lPitch, int(d.ddpfPixelFormat.dwRGBBitCount),
                       {d.ddpfPixelFormat.dwRBitMask, d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask}};
}

// The index order is red, green, blue, the same as SurfaceView::masks, so one loop counter serves
// both.
int Channel(const Color& c, int i)
{
    return i == 0 ? c.mRed : (i == 1 ? c.mGreen : c.mBlue);
}

} // namespace

// True when the image has transparent or translucent pixels, or belongs to a 3D display. Callers
// test Is3DScreen first, so the 3D case here is left for images on such a display that are not the
// screen itself.
bool DDImage::OnMemoryPath() const
{
    return mHasTrans || mHasAlpha || (mDisplay && mDisplay->mIs3D);
}

bool DDImage::TryFillPolygonHW(const Point* vertices, int count, const Rect& clip, const Color& color, int drawMode,
                               int tx, int ty, bool)
{
    // Only the Direct3D screen takes whole polygons; elsewhere the spans are filled.
    if (!Is3DScreen())
        return false;
    return D3DScreenFillPolygon(this, vertices, count, clip, color, drawMode, tx, ty);
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Is3DScreen()) {
        D3DScreenFillRect(this, rect, color, drawMode);
        return;
    }
    // OnMemoryPath reads mHasTrans and mHasAlpha, so the flags have to be brought up to date
    // before it is asked.
    RecomputeAlphaFlags();
    if (OnMemoryPath()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    if (drawMode == DrawMode::Normal)
        FillRectNormal(rect, color);
    else if (drawMode == DrawMode::Additive)
        FillRectAdditive(rect, color);
    else
        return;
    // The surface now holds the newest pixels, so other copies are dropped. An unsupported draw
    // mode has returned earlier and keeps them.
    DeleteNonSurfaceData();
}

// Blends a solid colour over the rectangle. The colour's share is the same for every pixel, so it
// is worked out once in value, and the loop only adds what remains of the old pixel.
void DDImage::FillRectNormal(const Rect& rect, const Color& color)
{
    if (mLockBarred || !GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    // The surface is already locked here, so even an unsupported depth has to unlock before it
    // returns.
    if (v.bits != 16 && v.bits != 32) {
        UnlockSurface();
        return;
    }
    const uint32_t a = uint32_t(color.mAlpha);
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t M = v.masks[i], c = uint32_t(Channel(color, i));
        // Scales the mask itself by the colour, which leaves the channel in its place without
        // shifting. With red mask 0xF800 and red 255 at 16 bits, 256 * 0xF800 >> 8 gives 0xF800,
        // the full channel. At alpha 128 the factor is 129 and the masked result is 0x7800, or 15
        // of 31. The products fit in 32 bits even for mask 0xFF0000, as the factor is at most 256.
        if (a == 255)
            value |= (v.bits == 16 ? (((c + 1) * M) >> 8) : ((c * M) >> 8)) & M;
        else
            value += ((((a * c + (v.bits == 16 ? 128u : 127u)) >> 8) + 1) * M >> 8) & M;
    }
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            // An opaque colour needs nothing from the old pixel, so the read is skipped.
            if (a == 255) {
                v.Set(x, y, value);
                continue;
            }
            uint32_t d = v.Get(x, y), out = value;
            // The shift binds tighter than the mask, so each product is shifted down and then
            // trimmed to its own channel. Without the trim, the low bits of one channel would
            // spill into the one below.
            for (uint32_t M : v.masks)
                out += ((v.bits == 16 ? M : 0u) + (d & M) * (256 - a)) >> 8 & M;
            v.Set(x, y, out);
        }
    UnlockSurface();
}

void DDImage::FillRectAdditive(const Rect& rect, const Color& color)
{
    if (mLockBarred || !GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    if (v.bits != 16 && v.bits != 32) {
        UnlockSurface();
        return;
    }
    // Widths, shifts and tables come from the display but the masks come from the locked surface,
    // so both must describe the same pixel format.
    const int widths[3] = {mDisplay->mRedBits, mDisplay->mGreenBits, mDisplay->mBlueBits};
    const int shifts[3] = {mDisplay->mRedShift, mDisplay->mGreenShift, mDisplay->mBlueShift};
    const std::vector<int>* tables[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                         &mDisplay->mBlueAddTable};
    uint32_t add[3];
    // Reduces the colour to the channel's own width after applying alpha. Alpha 128 and channel
    // 200 give 25600 / 255 = 100, and for a 5-bit channel 100 >> 3 = 12.
    for (int i = 0; i < 3; ++i)
        add[i] = (uint32_t(color.mAlpha) * uint32_t(Channel(color, i)) / 255) >> (8 - widths[i]);
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            uint32_t d = v.Get(x, y), out = 0;
            for (int i = 0; i < 3; ++i) {
                const std::vector<int>& t = *tables[i];
                // The sum of the two channel values is an index into the table, held to the last
                // entry. An added 12 on an old value of 25 looks up entry 37 if the table is that
                // long. The tables must not be empty, since size() - 1 would wrap.
                size_t index = std::min<size_t>(add[i] + ((d & v.masks[i]) >> shifts[i]), t.size() - 1);
                out |= uint32_t(t[index]) << shifts[i];
            }
            v.Set(x, y, out);
        }
    UnlockSurface();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DScreen()) {
        D3DScreenDrawLine(this, x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (OnMemoryPath()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // A horizontal line is a rectangle one pixel high that includes both ends: from x 3 to 7 it
    // starts at 3 and is 5 wide. FillRect does its own flag update and clean-up, hence the early
    // return.
    if (y1 == y2) {
        int left = int(std::min(x1, x2));
        FillRect(Rect(left, int(y1), int(std::max(x1, x2)) - left + 1, int(y2 - y1 + 1)), color, drawMode);
        return;
    }
    if (x1 == x2) {
        int top = int(std::min(y1, y2));
        FillRect(Rect(int(x1), top, int(x2 - x1 + 1), int(std::max(y1, y2)) - top + 1), color, drawMode);
        return;
    }
    RecomputeAlphaFlags();
    if (drawMode == DrawMode::Normal)
        DrawLineNormal(x1, y1, x2, y2, color);
    else if (drawMode == DrawMode::Additive)
        DrawLineAdditive(x1, y1, x2, y2, color);
    else
        return;
    DeleteNonSurfaceData();
}

void DDImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // The renderer draws no anti-aliased lines: the 3D screen gets the plain one.
    if (Is3DScreen()) {
        D3DScreenDrawLine(this, x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (OnMemoryPath()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Lines along an axis go to DrawLine, which fills them as rectangles one pixel thick, so only
    // slanted lines reach the coverage blending.
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    RecomputeAlphaFlags();
    if (drawMode == DrawMode::Normal)
        DrawLineAANormal(x1, y1, x2, y2, color);
    else if (drawMode == DrawMode::Additive)
        DrawLineAAAdditive(x1, y1, x2, y2, color);
    else
        return;
    DeleteNonSurfaceData();
}

void DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mLockBarred || !GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    if (v.bits == 16 || v.bits == 32) {
        const uint32_t a = uint32_t(color.mAlpha);
        uint32_t value = 0;
        // Rounds by adding half the mask before the shift, not by raising the factor as
        // FillRectNormal does. Red 128 with mask 0xF800 gives 0x7C7C, which the mask trims to
        // 0x7800.
        for (int i = 0; i < 3; ++i) {
            uint32_t M = v.masks[i], c = uint32_t(Channel(color, i));
            if (a == 255)
                value |= ((M / 2 + M * c) >> 8) & M;
            else
                value += ((M / 2 + M * ((a * c + 128) >> 8)) >> 8) & M;
        }
        // The stepping keeps to the line's own box; the box is inside the image (callers clip).
        LineWalk::Step(x1, y1, x2, y2, true, [&](int x, int y) {
            if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
                return;
            if (a == 255) {
                v.Set(x, y, value);
                return;
            }
            uint32_t d = v.Get(x, y), out = value;
            // The old pixel keeps 256 - a parts of 256. At the extreme, 0xFF0000 * 256 plus half
            // the mask is 0xFF7F8000, which still fits in 32 bits.
            for (uint32_t M : v.masks)
                out += ((M / 2 + (d & M) * (256 - a)) >> 8) & M;
            v.Set(x, y, out);
        });
    }
    UnlockSurface();
}

void DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mLockBarred || !GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    if (v.bits == 16 || v.bits == 32) {
        const int widths[3] = {mDisplay->mRedBits, mDisplay->mGreenBits, mDisplay->mBlueBits};
        const int shifts[3] = {mDisplay->mRedShift, mDisplay->mGreenShift, mDisplay->mBlueShift};
        const std::vector<int>* tables[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                             &mDisplay->mBlueAddTable};
        uint32_t add[3];
        for (int i = 0; i < 3; ++i)
            add[i] = (uint32_t(color.mAlpha) * uint32_t(Channel(color, i)) / 255) >> (8 - widths[i]);
        LineWalk::Step(x1, y1, x2, y2, true, [&](int x, int y) {
            if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
                return;
            // Starting out at 0 means that bits outside the three channels are written as zero.
            uint32_t d = v.Get(x, y), out = 0;
            for (int i = 0; i < 3; ++i) {
                const std::vector<int>& t = *tables[i];
                size_t index = std::min<size_t>(add[i] + ((d & v.masks[i]) >> shifts[i]), t.size() - 1);
                out |= uint32_t(t[index]) << shifts[i];
            }
            v.Set(x, y, out);
        });
    }
    UnlockSurface();
}

void DDImage::DrawLineAAAdditive(double, double, double, double, const Color&)
{
}

void DDImage::DrawLineAANormal(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    if (v.bits != 16 && v.bits != 32) {
        UnlockSurface();
        return;
    }
    uint32_t src = 0;
    for (int i = 0; i < 3; ++i)
        src |= ((v.masks[i] * uint32_t(Channel(color, i))) >> 8) & v.masks[i];
    // Green mask 0x3E0 marks a 5-5-5 surface; otherwise 5-6-5 is assumed. The mask keeps green in
    // the upper half and red and blue in the lower, so each channel has empty bits above it for a
    // 5-bit weight. Only the 16-bit branch uses it.
    const uint32_t spreadMask = v.masks[1] == 0x3E0 ? 0x3E07C1Fu : 0x7E0F81Fu;
    auto blend = [&](int x, int y, int coverage) {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return;
        // Line alpha scales the coverage: alpha 127 and coverage 200 give 128 * 200 >> 8 = 100.
        // Opaque colours use the coverage as it is.
        uint32_t a = color.mAlpha == 255 ? uint32_t(coverage) : ((uint32_t(color.mAlpha) + 1) * uint32_t(coverage)) >> 8;
        uint32_t d = v.Get(x, y);
        if (v.bits == 32) {
            uint32_t out = 0;
            // Handles the three low bytes separately and leaves the top byte zero.
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t s8 = (src >> shift) & 0xFF, d8 = (d >> shift) & 0xFF;
                out |= (((s8 * a + d8 * (256 - a)) >> 8) & 0xFF) << shift;
            }
            v.Set(x, y, out);
        } else {
            // Doubling the pixel into both halves and masking it spreads the channels apart, so
            // one multiplication weighs all three. Weights are cut to 5 bits: a of 100 gives 12
            // and 19. Both round down, so they never sum to more than 32 and no channel overflows
            // into its neighbour.
            uint32_t S = ((src << 16) | src) & spreadMask, D = ((d << 16) | d) & spreadMask;
            uint32_t w = (((S * (a >> 3)) >> 5) & spreadMask) + (((D * ((256 - a) >> 3)) >> 5) & spreadMask);
            w &= spreadMask;
            // Folds green from the upper half back between red and blue.
            v.Set(x, y, ((w >> 16) | w) & 0xFFFF);
        }
    };
    LineWalk::StepAA(x1, y1, x2, y2, blend);
    UnlockSurface();
}

void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coveragePitch,
                                    int coverageRows)
{
    if (count <= 0)
        return;
    if (Is3DScreen()) {
        D3DScreenFillSpansWithCoverage(this, spans, count, color, drawMode, coverage, coverageLeft, coverageTop,
                                       coveragePitch, coverageRows);
        return;
    }
    if (OnMemoryPath()) {
        MemoryImage::FillSpansWithCoverage(spans, count, color, drawMode, coverage, coverageLeft, coverageTop,
                                           coveragePitch, coverageRows);
        return;
    }
    if (!GetSurface() || !LockSurface())
        return;
    SurfaceView v = ViewOf(mLockedDesc);
    if (v.bits == 16 || v.bits == 32) {
        uint32_t src = 0;
        for (int i = 0; i < 3; ++i)
            src |= ((v.masks[i] * uint32_t(Channel(color, i))) >> 8) & v.masks[i];
        for (int i = 0; i < count; ++i) {
            const Span& s = spans[i];
            int my = s.y - coverageTop;
            // Rows outside the image or the map are skipped, as either would index beyond its
            // memory.
            if (s.y < 0 || s.y >= mHeight || my < 0 || my >= coverageRows)
                continue;
            for (int x = std::max(s.x, 0); x < std::min(s.x + s.width, mWidth); ++x) {
                int mx = x - coverageLeft;
                if (mx < 0 || mx >= coveragePitch)
                    continue; // the map does not cover it: read nothing outside the map
                uint32_t m = coverage[size_t(my) * size_t(coveragePitch) + size_t(mx)];
                // Adding 1 to the map byte lets 255 pass the colour's alpha through whole, while 0
                // gives weight 0 and keeps the old channels. Byte 127 with alpha 200 gives 128 *
                // 200 >> 8 = 100, leaving 156 parts for the old pixel.
                uint32_t a = ((m + 1) * uint32_t(color.mAlpha)) >> 8;
                uint32_t d = v.Get(x, s.y), out = 0;
                // The two weights add up to 256, so a channel's sum cannot exceed its mask times
                // 256, and the shift brings it back into place.
                for (uint32_t M : v.masks)
                    out |= (((src & M) * a + (d & M) * (256 - a)) >> 8) & M;
                v.Set(x, s.y, out);
            }
        }
    }
    UnlockSurface();
    DeleteNonSurfaceData();
}

} // namespace Orvo
