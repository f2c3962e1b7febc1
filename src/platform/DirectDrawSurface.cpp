// The surfaces' own operations: locks, DCs and colour keys, flips, and blits (stretched, colour
// keyed, converted between formats).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/DirectDrawObjects.h"
#include "platform/RowCopy.h"

namespace DirectDrawDetail {

// A row's bytes are rounded up to a multiple of 4, and so is the configured extra pitch: 5 pixels
// at 16 bits take 10 bytes, rounded to 12, and 5 extra bytes become 8, so the pitch is 20. Code
// that walks rows must step by mPitch, not by width times pixel size.
SurfaceImpl::SurfaceImpl(DirectDrawImpl* owner, uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                         const DDSCAPS2& caps)
    : mOwner(owner), mWidth(width), mHeight(height), mFormat(format), mCaps(caps), mLayout(format)
{
    int extra = std::max(0, State().config.extraPitchBytes);
    mPitch = int(((width * format.dwRGBBitCount / 8) + 3) & ~3u) + ((extra + 3) & ~3);
    mPixels.assign(size_t(mPitch) * height, 0);
}

SurfaceImpl::~SurfaceImpl()
{
    // Runs first, while the pixels and the owner pointer are still there.
    BeforeSurfaceChange(this, false);
    if (mBackBuffer)
        mBackBuffer->Release();
    if (mClipper)
        mClipper->Release();
    if (mPalette)
        mPalette->Release();
    if (mOwner)
        mOwner->Forget(this);
    // A DC that was never given back dies with the surface; deleting null does nothing.
    delete mDC;
}

// Grows mWritten, one bounding rectangle, to cover r cut to the surface, or the whole surface when
// r is null. Being one rectangle it may take in untouched pixels: {0,0,10,10} joined with
// {20,20,30,30} gives {0,0,30,30}.
void SurfaceImpl::MarkWritten(const DDRECT* r)
{
    // Any new write cancels the trimming at unlock; DoLock sets the flag again after its own call
    // here.
    mTrimLock = false;
    DDRECT add{0, 0, int32_t(mWidth), int32_t(mHeight)};
    if (r) {
        add.left = std::max(add.left, r->left);
        add.top = std::max(add.top, r->top);
        add.right = std::min(add.right, r->right);
        add.bottom = std::min(add.bottom, r->bottom);
    }
    if (add.left >= add.right || add.top >= add.bottom)
        return;
    // An empty rectangle is replaced, not merged: the zeros of an empty {0,0,0,0} would pull left
    // and top to the corner.
    if (mWritten.left >= mWritten.right || mWritten.top >= mWritten.bottom) {
        mWritten = add;
        return;
    }
    mWritten.left = std::min(mWritten.left, add.left);
    mWritten.top = std::min(mWritten.top, add.top);
    mWritten.right = std::max(mWritten.right, add.right);
    mWritten.bottom = std::max(mWritten.bottom, add.bottom);
}

// Only the source key of a blit is kept. A null key removes it by clearing the flag; mColorKey
// keeps its old value, so mHasColorKey must be tested before it is used.
HRESULT SurfaceImpl::SetColorKey(uint32_t flags, DDCOLORKEY* key)
{
    DD_INJECT("SetColorKey");
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    if (key) {
        mColorKey = *key;
        mHasColorKey = true;
    } else {
        mHasColorKey = false;
    }
    return DD_OK;
}

HRESULT SurfaceImpl::GetColorKey(uint32_t flags, DDCOLORKEY* key)
{
    DD_INJECT("GetColorKey");
    if (!key || !(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    if (!mHasColorKey)
        return DDERR_NOCOLORKEY;
    *key = mColorKey;
    return DD_OK;
}

// Hands out a DC that points straight into mPixels and marks the surface locked until ReleaseDC.
// Flip swaps the pixel storage and would leave the DC drawing into the other surface, so locks,
// blits and flips are all refused meanwhile.
HRESULT SurfaceImpl::GetDC(DDSurfaceDC** dc)
{
    DD_INJECT("GetDC");
    if (!dc)
        return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (mLost)
        return DDERR_SURFACELOST;
    // Tested before mLocked, because a DC sets that too and a second GetDC would otherwise answer
    // "busy".
    if (mDC)
        return DDERR_DCALREADYCREATED;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    BeforeSurfaceChange(this, false);
    // Nothing reports where the DC draws, so the whole surface counts as written.
    MarkWritten();
    mDC = new DDSurfaceDC{mPixels.data(), mPitch, mWidth, mHeight, mFormat};
    mLocked = true;
    *dc = mDC;
    return DD_OK;
}

HRESULT SurfaceImpl::ReleaseDC(DDSurfaceDC* dc)
{
    DD_INJECT("ReleaseDC");
    // The null test matters when no DC is out: mDC is null then, and a null argument would match
    // it.
    if (!dc || dc != mDC)
        return DDERR_NODC;
    delete mDC;
    mDC = nullptr;
    mLocked = false;
    return DD_OK;
}

// Takes the surface's single lock and, unless it is read-only, records the locked rectangle as
// written. When nothing had been written before, DoUnlock may shrink that record again.
HRESULT SurfaceImpl::DoLock(const DDRECT* rect, uint32_t flags)
{
    DD_INJECT("Lock");
    BeforeSurfaceChange(this, false);
    if (mLost)
        return DDERR_SURFACELOST;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    // The casts to unsigned come last: by then left >= 0 and left < right have shown that right is
    // positive, and likewise bottom.
    if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                 uint32_t(rect->right) > mWidth || uint32_t(rect->bottom) > mHeight))
        return DDERR_INVALIDRECT;
    mLocked = true;
    if (!(flags & DDLOCK_READONLY)) {
        // Read before MarkWritten, which makes mWritten non-empty.
        const bool clean = mWritten.left >= mWritten.right || mWritten.top >= mWritten.bottom;
        MarkWritten(rect);
        // Must follow MarkWritten, which clears the flag. With a clean surface mWritten is now
        // exactly the locked rectangle, the only case in which mLockRect is used.
        mTrimLock = clean;
        mLockRect = mWritten;
    }
    return DD_OK;
}

HRESULT SurfaceImpl::DoUnlock()
{
    DD_INJECT("Unlock");
    // A lock held by a DC is ended by ReleaseDC alone.
    if (!mLocked || mDC)
        return DDERR_NOTLOCKED;
    mLocked = false;
    if (mTrimLock) {
        // The first lock of a surface is often a clear to black: its rows of zeros stay unwritten.
        mTrimLock = false;
        DDRECT r = mLockRect;
        const size_t from = size_t(r.left) * size_t(mLayout.bytes);
        const size_t bytes = size_t(r.right - r.left) * size_t(mLayout.bytes);
        // A row is all zeros when its first byte is zero and every byte equals the next one, which
        // comparing the row with itself shifted by one byte tests in one call. 00 00 05 00 fails,
        // as 00 00 05 differs from 00 05 00.
        auto zeros = [&](int y) {
            const uint8_t* p = Row(y) + from;
            return p[0] == 0 && std::memcmp(p, p + 1, bytes - 1) == 0;
        };
        // Only rows at the top and bottom are trimmed; a zero row between others stays. If rows 0
        // to 479 were locked and only 100 to 199 hold anything else, top becomes 100 and bottom
        // 200.
        while (r.top < r.bottom && zeros(r.top))
            ++r.top;
        while (r.bottom > r.top && zeros(r.bottom - 1))
            --r.bottom;
        // A lock that left only zeros makes mWritten empty, so the next writing lock counts as the
        // first again.
        mWritten = r.top < r.bottom ? r : DDRECT{};
    }
    return DD_OK;
}

HRESULT SurfaceImpl::DoGetAttached(uint32_t caps, SurfaceImpl** out)
{
    DD_INJECT("GetAttachedSurface");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!mBackBuffer || !(caps & DDSCAPS_BACKBUFFER))
        return DDERR_NOTFOUND;
    // The caller gets its own reference and must release it.
    mBackBuffer->AddRef();
    *out = mBackBuffer;
    return DD_OK;
}

HRESULT SurfaceImpl::QueryInterface(REFIID iid, void** out)
{
    DD_INJECT("QueryInterface");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Each interface is cast before it is stored: a void pointer drops the type, and the base
    // parts of the object can lie at different addresses.
    if (iid == IID_IDirectDrawSurface) {
        AddRef();
        *out = static_cast<IDirectDrawSurface*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDrawSurface7) {
        AddRef();
        *out = static_cast<IDirectDrawSurface7*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDrawGammaControl && mPrimary && mOwner) {
        *out = static_cast<IDirectDrawGammaControl*>(new GammaControlImpl(this));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

// Exchanges the pixel storage of the primary and its back buffer instead of copying, then presents
// the primary. A null target means the back buffer, the only one allowed; the flip flags are
// ignored.
HRESULT SurfaceImpl::DoFlip(SurfaceImpl* target, uint32_t)
{
    DD_INJECT("Flip");
    if (!mPrimary || !mBackBuffer)
        return DDERR_NOTFLIPPABLE;
    if (target && target != mBackBuffer)
        return DDERR_INVALIDPARAMS;
    if (mLost || mBackBuffer->mLost)
        return DDERR_SURFACELOST;
    // A lock or DC holds a pointer into the storage that is about to change hands.
    if (mLocked || mBackBuffer->mLocked)
        return DDERR_SURFACEBUSY;
    BeforeSurfaceChange(this, mOwner && KeepOn());
    BeforeSurfaceChange(mBackBuffer, false);
    // Only the storage and its written rectangle change places. Size, pitch and format stay with
    // each surface, so the two must agree in them.
    mPixels.swap(mBackBuffer->mPixels);
    std::swap(mWritten, mBackBuffer->mWritten);
    if (mOwner)
        mOwner->Present(this, DDRECT{0, 0, int32_t(mWidth), int32_t(mHeight)}, mBackBuffer);
    return DD_OK;
}

namespace {

bool InsideSurface(const DDRECT& r, uint32_t width, uint32_t height)
{
    // Empty rectangles are refused too. The order matters: right and bottom are cast to unsigned
    // only after the earlier tests have proved them positive.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= width &&
           uint32_t(r.bottom) <= height;
}

} // namespace

// Fills or copies into this surface, then presents if it is the primary. The checks come first,
// then clipping, then the direct path to a window; otherwise the pixels are drawn here by the
// cheapest loop that fits the formats, key and sizes.
HRESULT SurfaceImpl::DoBlt(DDRECT* destRect, SurfaceImpl* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx)
{
    DD_INJECT("Blt");
    if (fx && fx->dwSize != sizeof(DDBLTFX))
        return DDERR_INVALIDPARAMS;
    if (mLost || (src && src->mLost))
        return DDERR_SURFACELOST;
    if (mLocked || (src && src->mLocked))
        return DDERR_SURFACEBUSY;
    DDRECT dst = destRect ? *destRect : DDRECT{0, 0, int32_t(mWidth), int32_t(mHeight)};
    if (dst.left >= dst.right || dst.top >= dst.bottom)
        return DDERR_INVALIDRECT;
    // With a clipper the destination is cut to the surface; without, it must lie inside.
    DDRECT visible = dst;
    // Only `visible` is cut. dst keeps its full size because the source position is worked out
    // from it: a copy to columns -10 to 90 starts at column 0 and reads source column 10.
    if (mClipper) {
        visible.left = std::max(dst.left, 0);
        visible.top = std::max(dst.top, 0);
        visible.right = std::min<int32_t>(dst.right, int32_t(mWidth));
        visible.bottom = std::min<int32_t>(dst.bottom, int32_t(mHeight));
        // A blit wholly off the surface succeeds without drawing or presenting.
        if (visible.left >= visible.right || visible.top >= visible.bottom)
            return DD_OK;
    } else if (!InsideSurface(dst, mWidth, mHeight)) {
        return DDERR_INVALIDRECT;
    }
    const int bytes = mLayout.bytes;
    MarkWritten(&visible);

    // Windowed, the primary is the screen: the window shows the part of it under its drawing
    // area, whatever part of that a blit fills.
    DDRECT area{};
    // `area` is filled only when the tests before WindowArea pass, so it may be used only where
    // `windowed` is true.
    const bool windowed = mPrimary && mOwner && !mOwner->mExclusive && mOwner->WindowArea(area);
    // A blit that fills the whole drawing area, on the screen, goes to the window as it is.
    if (windowed && src && src != this && !(flags & DDBLT_COLORFILL) && !(flags & DDBLT_KEYSRCOVERRIDE) &&
        !((flags & DDBLT_KEYSRC) && src->mHasColorKey) && SameFormat(mFormat, src->mFormat) &&
        std::memcmp(&visible, &dst, sizeof dst) == 0 && std::memcmp(&dst, &area, sizeof dst) == 0) {
        // Only an unscaled copy qualifies. When PresentDirect answers false, the blit carries on
        // through the ordinary path below.
        DDRECT from = srcRect ? *srcRect : DDRECT{0, 0, int32_t(src->mWidth), int32_t(src->mHeight)};
        if (InsideSurface(from, src->mWidth, src->mHeight) && from.right - from.left == dst.right - dst.left &&
            from.bottom - from.top == dst.bottom - dst.top && mOwner->PresentDirect(src, from, this, dst))
            return DD_OK;
    }
    // A present follows a blit into the primary and keeps its own frame; a blit refused below
    // leaves the kept one as it was.
    const bool refused = (flags & DDBLT_COLORFILL)
                             ? !fx
                             : (!src || !InsideSurface(srcRect ? *srcRect
                                                               : DDRECT{0, 0, int32_t(src->mWidth),
                                                                        int32_t(src->mHeight)},
                                                       src->mWidth, src->mHeight));
    // `refused` repeats the tests that make the fill and copy branches return early, so a change
    // to either has to be made in both.
    BeforeSurfaceChange(this, !refused && mPrimary && mOwner && KeepOn());

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        // The fill colour is a raw pixel value of this surface's format and is written without
        // conversion.
        for (int y = visible.top; y < visible.bottom; ++y) {
            uint8_t* row = Row(y);
            for (int x = visible.left; x < visible.right; ++x)
                WriteRaw(row + x * bytes, bytes, fx->dwFillColor);
        }
    } else {
        if (!src)
            return DDERR_INVALIDPARAMS;
        DDRECT from = srcRect ? *srcRect : DDRECT{0, 0, int32_t(src->mWidth), int32_t(src->mHeight)};
        if (!InsideSurface(from, src->mWidth, src->mHeight))
            return DDERR_INVALIDRECT;
        bool keyed = false;
        DDCOLORKEY key{};
        // A key passed in fx wins over the source's own. DDBLT_KEYSRC on a source without a key is
        // a plain copy.
        if ((flags & DDBLT_KEYSRCOVERRIDE) && fx) {
            keyed = true;
            key = fx->ddckSrcColorkey;
        } else if ((flags & DDBLT_KEYSRC) && src->mHasColorKey) {
            keyed = true;
            key = src->mColorKey;
        }
        const int srcBytes = src->mLayout.bytes;
        const bool same = SameFormat(mFormat, src->mFormat);
        const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
        const int sw = from.right - from.left, sh = from.bottom - from.top;
        // A blit within one surface reads from a copy so that overlapping rectangles work.
        std::vector<uint8_t> copy;
        const uint8_t* srcBase = src->mPixels.data();
        if (src == this) {
            // The whole storage is copied, so the row offsets by src->mPitch hold for the copy as
            // well.
            copy.assign(mPixels.begin(), mPixels.end());
            srcBase = copy.data();
        }
        // The 32-bit case stands apart because shifting a 32-bit one by 32 is undefined. An 8-bit
        // source gives 0xFF.
        const uint32_t bitMask = src->mFormat.dwRGBBitCount >= 32 ? 0xFFFFFFFFu
                                                                   : ((1u << src->mFormat.dwRGBBitCount) - 1);
        const PALETTEENTRY* palette = src->PaletteEntries();
        // Each destination pixel takes the source pixel under its centre. A plain stretch (every
        // full-screen present) picks its source columns from a table made once, and a row that
        // repeats the source row above it is copied from the row above.
        const bool plainStretch = same && !keyed && sw != dw && (bytes == 4 || bytes == 2);
        std::vector<int> columns;
        if (plainStretch) {
            columns.resize(size_t(visible.right - visible.left));
            // Stretching 2 columns to 4 gives 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3. The offset
            // stays below sw, so no column lies past the source rectangle, and the 64-bit products
            // cannot overflow.
            for (int x = visible.left; x < visible.right; ++x)
                columns[size_t(x - visible.left)] = from.left + int((int64_t(x - dst.left) * 2 + 1) * sw / (int64_t(dw) * 2));
        }
        // No source row is -1, so the first visible row is always built from the source, never
        // from a row above that this blit did not draw.
        int lastSourceRow = -1;
        for (int y = visible.top; y < visible.bottom; ++y) {
            int sy = from.top + int((int64_t(y - dst.top) * 2 + 1) * sh / (int64_t(dh) * 2));
            const uint8_t* srow = srcBase + size_t(sy) * src->mPitch;
            uint8_t* drow = Row(y);
            // Equal widths need no column table, even when the height is stretched: sy picks the
            // row, and its bytes are copied whole. The second term skips the columns cut off at
            // the left.
            if (same && !keyed && sw == dw) {
                Orvo::Platform::CopyRow(drow + visible.left * bytes,
                                        srow + (from.left + (visible.left - dst.left)) * srcBytes,
                                        size_t(visible.right - visible.left) * bytes);
                continue;
            }
            if (plainStretch) {
                // The previous pass of this loop has just written the row above, already
                // stretched.
                if (sy == lastSourceRow && src != this) {
                    Orvo::Platform::CopyRow(drow + visible.left * bytes, Row(y - 1) + visible.left * bytes,
                                            size_t(visible.right - visible.left) * bytes);
                    continue;
                }
                lastSourceRow = sy;
                if (bytes == 4) {
                    const auto* in = reinterpret_cast<const uint32_t*>(srow);
                    auto* out = reinterpret_cast<uint32_t*>(drow) + visible.left;
                    for (size_t i = 0; i < columns.size(); ++i)
                        std::memcpy(out + i, in + columns[i], 4);
                } else {
                    const auto* in = reinterpret_cast<const uint16_t*>(srow);
                    auto* out = reinterpret_cast<uint16_t*>(drow) + visible.left;
                    for (size_t i = 0; i < columns.size(); ++i)
                        std::memcpy(out + i, in + columns[i], 2);
                }
                continue;
            }
            for (int x = visible.left; x < visible.right; ++x) {
                int sx = from.left + int((int64_t(x - dst.left) * 2 + 1) * sw / (int64_t(dw) * 2));
                // Bits above the source's pixel size are dropped before the key test and the
                // conversion.
                uint32_t raw = ReadRaw(srow + sx * srcBytes, srcBytes) & bitMask;
                // Both ends of the key range are inclusive. The whole raw value is compared, in
                // the source's format, not channel by channel; a match leaves the destination
                // pixel as it was.
                if (keyed && raw >= key.dwColorSpaceLowValue && raw <= key.dwColorSpaceHighValue)
                    continue;
                // Differing formats meet in ARGB, and a source with a palette is looked up in its
                // own.
                if (!same)
                    raw = ArgbToRaw(RawToArgb(raw, src->mLayout, palette), mLayout);
                WriteRaw(drow + x * bytes, bytes, raw);
            }
        }
    }
    if (mPrimary && mOwner) {
        // Full screen, the whole mode; windowed, the part of the screen under the window (without
        // a window, what the blit filled).
        const DDRECT screen{0, 0, int32_t(mWidth), int32_t(mHeight)};
        if (mOwner->mExclusive) {
            mOwner->Present(this, screen);
        } else if (windowed) {
            // The window may hang over the edge of the screen: an area from -50 to 590 on an
            // 800-wide primary shows columns 0 to 590. The uncut area is passed along as well.
            const DDRECT shown{std::max(area.left, screen.left), std::max(area.top, screen.top),
                               std::min(area.right, screen.right), std::min(area.bottom, screen.bottom)};
            mOwner->Present(this, shown, nullptr, &area);
        } else {
            mOwner->Present(this, visible);
        }
    }
    return DD_OK;
}
} // namespace DirectDrawDetail
