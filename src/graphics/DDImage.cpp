/*
 * Keeps an image's pixels in a DirectDraw surface beside the buffers inherited from MemoryImage,
 * and draws other images into that surface. The surface is built on demand from the 32-bit pixels,
 * with a colour key standing in for fully transparent ones. Draw calls first test whether the
 * target is the 3D screen and hand over to the Direct3D functions if so; otherwise they copy
 * surface to surface or lock the surface and run a software loop. After drawing into the surface
 * the other buffers are dropped, and GetBits reads the surface back when 32-bit pixels are wanted
 * again. Locks nest through a counter, so a successful LockSurface needs a matching UnlockSurface.
 */
#include "graphics/DDImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/D3DScreenDraw.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "platform/RowCopy.h"

namespace Orvo {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Takes the pointer by reference and nulls it, so freeing the same member twice does no harm and
// later null tests see that the buffer is gone.
template <class T>
void FreeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

// Gives null when there is no application yet or when its display is of another kind. An image
// built that way has a null mDisplay and gets no surface from GenerateSurface.
DDInterface* AppDisplayOf()
{
    return gOrvoAppBase ? dynamic_cast<DDInterface*>(gOrvoAppBase->mDDInterface) : nullptr;
}

// 16-bit three-channel spreading: green moves to the upper half, red and blue stay below.
inline uint32_t Spread(uint32_t v, uint32_t mask) { return ((v << 16) | v) & mask; }
// Undoes Spread by laying the upper half over the lower. With mask 0x07E0F81F, green returns from
// bits 21-26 to bits 5-10, where Spread had left a gap.
inline uint32_t Fold(uint32_t w) { return ((w >> 16) | w) & 0xFFFF; }

// Uncoloured 5-6-5 or 5-5-5 blend of a stretch of partly transparent native pixels: the usual
// translucent picture, in a loop that carries none of the other forms.
void BlendPacked16(uint16_t* d, const uint32_t* s, int count, uint32_t mask)
{
    // Each source colour must already be multiplied by its alpha, because v is added unscaled. The
    // cast to 16 bits drops the alpha byte that v carries at the top.
    for (int i = 0; i < count; ++i) {
        const uint32_t v = s[i];
        // Turns alpha into a destination weight out of 32: alpha 0 gives 32, 128 gives 16 and 255
        // gives 0. Multiplying by at most 32 widens a channel by five bits, and the gaps in both
        // packed masks are at least that wide, so channels do not run into each other.
        const uint32_t keep = (256 - (v >> 24)) >> 3;
        d[i] = uint16_t(Fold(((Spread(d[i], mask) * keep) >> 5) & mask) + v);
    }
}

// A tint reduced to multipliers from 0 to 255. The three colour weights already include the tint's
// alpha, which is kept apart in ca for scaling the destination's share.
struct Weights {
    uint32_t r, g, b, ca;
    bool grey;
};

// Red 128 with alpha 128 gives 128 * 128 / 255 = 64. When the three weights come out equal, grey
// lets NormalRuns multiply several channels at once instead of one by one.
Weights ColorWeights(const Color& c)
{
    Weights w;
    w.ca = uint32_t(c.mAlpha);
    w.r = uint32_t(c.mRed) * w.ca / 255;
    w.g = uint32_t(c.mGreen) * w.ca / 255;
    w.b = uint32_t(c.mBlue) * w.ca / 255;
    w.grey = w.r == w.g && w.g == w.b;
    return w;
}

} // namespace

// With a null display the application still comes from the global, but mDisplay stays null, so the
// image works from its memory buffers alone.
DDImage::DDImage(DDInterface* display) : MemoryImage(display ? display->mApp : gOrvoAppBase), mDisplay(display)
{
    Init();
}

DDImage::DDImage() : mDisplay(AppDisplayOf())
{
    Init();
}

// Both constructors set mDisplay before calling this, since the image registers itself with the
// display here. The destructor undoes the registration.
void DDImage::Init()
{
    mSurface = nullptr;
    if (mDisplay)
        mDisplay->AddImage(this);
    mSurfaceAdopted = mLockBarred = mWantVideoMemory = mSurfaceWanted = false;
    mLockCount = 0;
}

// The image holds one reference on its surface whether it created it or adopted it through
// SetSurface, so a single Release is right in both cases.
DDImage::~DDImage()
{
    if (mSurface)
        mSurface->Release();
    mSurface = nullptr;
    if (mDisplay)
        mDisplay->RemoveImage(this);
}

// True for the image that wraps the display's own draw surface while the display runs in 3D.
// LockSurface refuses such an image, so its drawing has to go through the D3DScreen functions.
bool DDImage::Is3DScreen() const
{
    return mDisplay && mDisplay->mIs3D && mSurface && mSurface == mDisplay->mDrawSurface;
}

bool DDImage::Check3D(Image* image)
{
    auto* dd = dynamic_cast<DDImage*>(image);
    return dd && dd->Is3DScreen();
}

// ---- Surface storage -----------------------------------------------------------------------

bool DDImage::GenerateSurface()
{
    // An existing surface is accepted as it is, without checking that it matches the current
    // pixels; NotifyBitsChanged is what drops a stale one.
    if (mSurface)
        return true;
    if (!mDisplay)
        return false;
    // The flags have to be worked out while there is no surface, since RecomputeAlphaFlags does
    // nothing once one exists. A picture with partial alpha is refused because a colour key can
    // express just two states, drawn or not drawn.
    RecomputeAlphaFlags();
    if (mHasAlpha)
        return false;
    // Remembered even if creation fails below, so that ReapplyStorageOptions and DiscardBits will
    // try for a surface again.
    mSurfaceWanted = true;
    // The conversion below reads mBits and knows nothing of palettes, so a palettised picture has
    // to be asked for its 32-bit pixels first.
    if (mPalette && mPaletteIndices)
        GetBits();

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = uint32_t(mWidth);
    desc.dwHeight = uint32_t(mHeight);
    desc.ddsCaps.dwCaps = mWantVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    // Held to the end of the function, so creating and filling the surface happen as one step
    // under the display's lock. The mutex is recursive, so a caller that already holds it can come
    // in here.
    Lock lock(mDisplay->mDisplayLock);
    if (FAILED(mDisplay->CreateSurface(&desc, &mSurface)) || !mSurface) {
        mSurface = nullptr;
        return false;
    }
    // mSurface is already set, so the GetSurface call inside LockSurface returns at once and does
    // not come back into this function.
    if (!LockSurface())
        return false;

    const NativeDisplay& nd = *mDisplay;
    // Shifts that bring each 8-bit channel's top bits down to bit 0. For 5-6-5 they are 19, 10 and
    // 3: opaque red 0xFFFF0000 >> 19 is 0x1FFF, then << 11 and masked with 0xF800 gives 0xF800.
    // The mask is needed to remove the alpha and neighbouring bits that came along.
    const int rs = 24 - nd.mRedBits, gs = 16 - nd.mGreenBits, bs = 8 - nd.mBlueBits;
    const uint32_t rm = mLockedDesc.ddpfPixelFormat.dwRBitMask, gm = mLockedDesc.ddpfPixelFormat.dwGBitMask,
                   bm = mLockedDesc.ddpfPixelFormat.dwBBitMask;
    auto convert = [&](uint32_t p) {
        return (((p >> rs) << nd.mRedShift) & rm) | (((p >> gs) << nd.mGreenShift) & gm) |
               (((p >> bs) << nd.mBlueShift) & bm);
    };
    const size_t n = size_t(mWidth) * size_t(mHeight);
    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);
    const int bits = int(mLockedDesc.ddpfPixelFormat.dwRGBBitCount);

    if (bits == 16 && base) {
        std::vector<uint16_t> scratch;
        uint32_t key = 0;
        bool haveCandidate = false;
        // Converts the picture once into scratch and takes the converted colour of the first pixel
        // that is not opaque as the colour key candidate.
        if (mBits) {
            scratch.resize(n);
            for (size_t i = 0; i < n; ++i) {
                scratch[i] = uint16_t(convert(mBits[i]));
                if (!haveCandidate && (mBits[i] >> 24) < 255) {
                    key = scratch[i];
                    haveCandidate = true;
                }
            }
        }
        // Rows are spaced by the surface's pitch, which may be larger than the picture's width in
        // bytes, so rows are copied one at a time and not as one block.
        const int rowAdvance = mLockedDesc.lPitch / 2;
        if (!mHasTrans || !mBits) {
            if (!scratch.empty())
                for (int y = 0; y < mHeight; ++y)
                    Platform::CopyRow(reinterpret_cast<uint16_t*>(base) + size_t(y) * rowAdvance,
                                      &scratch[size_t(y) * mWidth], size_t(mWidth) * 2);
        } else {
            // An opaque pixel whose converted value equals the key would vanish when drawn. Two
            // different 32-bit colours can meet in one 16-bit value, so the test uses the
            // converted values.
            for (size_t i = 0; i < n; ++i) {
                if ((mBits[i] >> 24) == 255 && scratch[i] == key) {
                    // The candidate collides with an opaque colour: take a free value instead.
                    std::vector<uint8_t> used(65536, 0);
                    // Marks the converted value of each pixel that is not fully transparent, so
                    // the replacement key cannot match a colour that has to stay visible.
                    for (size_t j = 0; j < n; ++j)
                        if (mBits[j] >> 24)
                            used[scratch[j]] = 1;
                    // The break leaves the inner loop alone, so a later block of 32 that has a
                    // free value replaces the key found before it. If nothing in the last block is
                    // used, the key ends as 65504.
                    for (uint32_t block = 0; block < 65536; block += 32)
                        for (uint32_t v = block; v < block + 32; ++v)
                            if (!used[v]) {
                                key = v;
                                break;
                            }
                    break;
                }
            }
            for (int y = 0; y < mHeight; ++y) {
                uint16_t* row = reinterpret_cast<uint16_t*>(base) + size_t(y) * rowAdvance;
                for (int x = 0; x < mWidth; ++x) {
                    size_t i = size_t(y) * mWidth + x;
                    row[x] = (mBits[i] >> 24) < 255 ? uint16_t(key) : scratch[i];
                }
            }
        }
        // Low and high ends of the key are the same, so exactly one surface value is treated as
        // transparent in blits that ask for DDBLT_KEYSRC.
        if (mHasTrans) {
            DDCOLORKEY ck{key, key};
            mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
        }
    } else if (bits == 32 && base) {
        const int rowAdvance = mLockedDesc.lPitch / 4;
        if (!mHasTrans || !mBits) {
            if (mBits)
                for (int y = 0; y < mHeight; ++y) {
                    uint32_t* row = reinterpret_cast<uint32_t*>(base) + size_t(y) * rowAdvance;
                    for (int x = 0; x < mWidth; ++x)
                        row[x] = convert(mBits[size_t(y) * mWidth + x]);
                }
        } else {
            // The key is compared with the surface's values, so it is chosen among converted
            // colours: on a BGR surface a pixel's ARGB value is another colour's surface value.
            uint32_t key = 0;
            for (size_t i = 0; i < n; ++i)
                if ((mBits[i] >> 24) < 255) {
                    key = convert(mBits[i]) & 0xFFFFFF;
                    break;
                }
            for (size_t i = 0; i < n; ++i) {
                // Same collision test as for 16 bits. The 16 MB table, one byte for each 24-bit
                // colour, is allocated just when a collision is found, and here the search stops
                // at the lowest free value.
                if ((mBits[i] >> 24) == 255 && convert(mBits[i]) == key) {
                    std::vector<uint8_t> used(1u << 24, 0);
                    for (size_t j = 0; j < n; ++j)
                        if (mBits[j] >> 24)
                            used[convert(mBits[j]) & 0xFFFFFF] = 1;
                    for (uint32_t v = 0; v < (1u << 24); ++v)
                        if (!used[v]) {
                            key = v;
                            break;
                        }
                    break;
                }
            }
            for (int y = 0; y < mHeight; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(base) + size_t(y) * rowAdvance;
                for (int x = 0; x < mWidth; ++x) {
                    uint32_t p = mBits[size_t(y) * mWidth + x];
                    // A pixel below full alpha is written as the key itself, whatever its colour
                    // was, so all transparent pixels share the one value that SetColorKey names.
                    row[x] = (p >> 24) < 255 ? key : convert(p);
                }
            }
            DDCOLORKEY ck{key, key};
            mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
        }
    }
    UnlockSurface();
    return true;
}

// Creates the surface on first use. The result can be null, for instance without a display or for
// a picture with partial alpha, so callers test it.
IDirectDrawSurface* DDImage::GetSurface()
{
    if (!mSurface)
        GenerateSurface();
    return mSurface;
}

void DDImage::DeleteSurface()
{
    if (!mSurface)
        return;
    // When neither 32-bit pixels, palette nor texture data exist, the surface holds the last copy
    // of the picture, so it is read back before being released.
    if (!mBits && !mPalette && !mTextureData)
        GetBits();
    mSurface->Release();
    mSurface = nullptr;
    mLockCount = 0;
}

void DDImage::PrepareSurface()
{
    GenerateSurface();
}

// The surface's memory kind is fixed when it is created, so a change means dropping it. The pixels
// are fetched first, and the next GenerateSurface builds the surface in the memory now asked for.
void DDImage::SetVideoMemory(bool want)
{
    if (want == mWantVideoMemory)
        return;
    mWantVideoMemory = want;
    GetBits();
    DeleteSurface();
}

// Takes on a surface made elsewhere, along with its size. From then on DiscardBits,
// DeleteDerivedBuffers, DeleteDisplayData and NotifyBitsChanged leave the surface alone, because
// its content does not come from this image's buffers.
void DDImage::SetSurface(IDirectDrawSurface* surface)
{
    mSurfaceAdopted = true;
    // The new reference is taken before the old one is given up; passing the surface already held
    // could otherwise destroy it in between.
    if (surface)
        surface->AddRef();
    if (mSurface)
        mSurface->Release();
    mSurface = surface;
    if (surface) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        if (SUCCEEDED(surface->GetSurfaceDesc(&d))) {
            mWidth = int(d.dwWidth);
            mHeight = int(d.dwHeight);
        }
    }
    mLockBarred = false;
}

// The first lock asks DirectDraw and fills mLockedDesc; nested ones just raise the count and share
// that description. A failed call leaves the count as it was, so the caller must not unlock after
// a false result. The first lock may also create the surface, through GetSurface.
bool DDImage::LockSurface()
{
    if (Is3DScreen())
        return false;
    if (mLockCount == 0) {
        // DirectDraw checks dwSize before filling the structure, so it has to be set again after
        // the clearing.
        std::memset(&mLockedDesc, 0, sizeof(mLockedDesc));
        mLockedDesc.dwSize = sizeof(mLockedDesc);
        IDirectDrawSurface* surface = GetSurface();
        if (!surface)
            return false;
        if (FAILED(surface->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr)))
            return false;
    }
    mLockCount++;
    return true;
}

// The surface is really unlocked when the outermost holder lets go. A call with no lock
// outstanding returns false and changes nothing, so the count cannot go negative.
bool DDImage::UnlockSurface()
{
    if (Is3DScreen())
        return false;
    if (mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface)
        mSurface->Unlock(nullptr);
    return true;
}

// Called after drawing into the surface, when the buffers freed here would still show the picture
// as it was. With mBits gone, the next GetBits reads the surface.
void DDImage::DeleteNonSurfaceData()
{
    FreeBits();
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAdditiveData);
    FreeArray(mRLAlphaData);
    FreeArray(mPalette);
    FreeArray(mPaletteIndices);
}

void DDImage::DiscardBits()
{
    if (mSurfaceAdopted)
        return;
    // The alpha flags are worked out before any pixels are freed, since GenerateSurface and
    // GetBits depend on them.
    mDiscardBits = true;
    RecomputeAlphaFlags();
    if (ImageRegistry::Is3DAccelerated()) {
        // The surface is given up in 3D mode, so its pixels go back to mBits first. DeleteSurface
        // alone would skip that step if a palette or texture data were present.
        if (mSurface) {
            GetBits();
            DeleteSurface();
        }
        MemoryImage::DiscardBits();
    } else if (mSurfaceWanted && GenerateSurface()) {
        // The surface now carries the picture by itself, so the 32-bit pixels and the palette form
        // can both go.
        FreeBits();
        FreeArray(mPalette);
        FreeArray(mPaletteIndices);
    } else {
        MemoryImage::DiscardBits();
    }
}

void DDImage::DeleteDerivedBuffers()
{
    if (mSurfaceAdopted)
        return;
    MemoryImage::DeleteDerivedBuffers();
    DeleteSurface();
}

void DDImage::ReapplyStorageOptions()
{
    MemoryImage::ReapplyStorageOptions();
    // Rebuilds the surface just for an image that was once accepted for one; mSurfaceWanted
    // outlives the surface itself.
    if (mSurfaceWanted)
        GenerateSurface();
}

void DDImage::NotifyBitsChanged()
{
    MemoryImage::NotifyBitsChanged();
    // Releases the surface directly instead of calling DeleteSurface, which could read the
    // outdated picture back into mBits. After Create that read would also use the new size on a
    // surface of the old size.
    if (mSurface && !mSurfaceAdopted) {
        mSurface->Release();
        mSurface = nullptr;
        mLockCount = 0;
    }
}

// While a surface exists the flags stay frozen: mBits may be gone by then, and GetBits still needs
// the old mHasTrans to know whether the surface has a colour key.
void DDImage::RecomputeAlphaFlags()
{
    if (!mSurface)
        MemoryImage::RecomputeAlphaFlags();
}

void DDImage::DeleteDisplayData()
{
    if (mSurfaceAdopted)
        return;
    MemoryImage::DeleteDisplayData();
    DeleteSurface();
}

void DDImage::Create(int width, int height)
{
    FreeBits();
    // The new size is set before NotifyBitsChanged, so whatever reacts to the change sees it. An
    // adopted surface survives this call.
    mWidth = width;
    mHeight = height;
    NotifyBitsChanged();
}

bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    // A surface built from the full-colour pixels is no longer wanted. With mPalette set,
    // DeleteSurface does not read it back into mBits.
    DeleteSurface();
    return true;
}

bool DDImage::LeaveAllInFile()
{
    // A surface may hold what the file does not (drawn into, or the screen's).
    if (mSurface || mSurfaceAdopted || mSurfaceWanted)
        return false;
    return MemoryImage::LeaveAllInFile();
}

// Looks for 32-bit pixels in order of cost: those already held, then whatever MemoryImage can
// supply, and with a surface present the surface itself. Null comes back when locking is barred or
// fails, so callers have to test the result. Pixels read back are kept in mBits for the next call.
uint32_t* DDImage::GetBits()
{
    if (mBits)
        return mBits;
    if (!mSurface)
        return MemoryImage::GetBits();
    if (mLockBarred || !LockSurface())
        return nullptr;
    uint32_t* bits = AllocBits(mWidth, mHeight);
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const NativeDisplay& nd = *mDisplay;
    // Pixels carrying the colour key were transparent when the surface was filled; they come
    // back transparent so the image keeps its transparency across a display re-initialisation.
    DDCOLORKEY key{};
    bool keyed = mHasTrans && SUCCEEDED(mSurface->GetColorKey(DDCKEY_SRCBLT, &key));
    auto channel = [](uint32_t v, uint32_t mask, int shift, int width) {
        // Widens a channel by shifting, leaving the new low bits zero: a five-bit 31 becomes 248,
        // not 255. Colours that have been through a 16-bit surface therefore return slightly
        // darker.
        return (((v & mask) >> shift) << (8 - width)) & 0xFF;
    };
    const uint8_t* base = static_cast<const uint8_t*>(mLockedDesc.lpSurface);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            uint32_t v;
            if (f.dwRGBBitCount == 16)
                v = reinterpret_cast<const uint16_t*>(base)[size_t(y) * (mLockedDesc.lPitch / 2) + x];
            else
                v = reinterpret_cast<const uint32_t*>(base)[size_t(y) * (mLockedDesc.lPitch / 4) + x];
            uint32_t out;
            // A keyed pixel returns as 0, transparent and black, because its former colour was
            // replaced by the key when the surface was filled.
            if (keyed && v >= key.dwColorSpaceLowValue && v <= key.dwColorSpaceHighValue)
                out = 0;
            else
                out = 0xFF000000u | (channel(v, f.dwRBitMask, nd.mRedShift, nd.mRedBits) << 16) |
                      (channel(v, f.dwGBitMask, nd.mGreenShift, nd.mGreenBits) << 8) |
                      channel(v, f.dwBBitMask, nd.mBlueShift, nd.mBlueBits);
            bits[size_t(y) * mWidth + x] = out;
        }
    }
    UnlockSurface();
    mBits = bits;
    return mBits;
}

// ---- Kernels -------------------------------------------------------------------------------

void DDImage::BltNormal(Image* srcImage, int x, int y, const Rect& srcRect, const Color& color)
{
    // Chooses the cheapest way to draw: VolatileBlt, a surface-to-surface blit, a plain copy of
    // native pixels, or NormalRuns for partial alpha and tints. The loops do not clip, so the
    // rectangle must already lie inside both pictures.
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src)
        return;
    src->mDrawn = true;
    src->RecomputeAlphaFlags();
    auto* ddSrc = dynamic_cast<DDImage*>(src);
    const bool white = color == Color::White;
    // VolatileBlt reads the source's own pixels or palette directly, so no native copy is built
    // for a picture marked volatile. It knows no tint, hence the test for white.
    if (src->mVolatile && white && !(ddSrc && ddSrc->mSurface) && !mLockBarred) {
        VolatileBlt(src, x, y, srcRect);
        return;
    }
    if (!src->mHasAlpha && white) {
        // The blit is used unless the source wants video memory and this image does not; that
        // pairing takes the pixel loop below.
        if (ddSrc && ddSrc->mSurface && (mWantVideoMemory || !ddSrc->mWantVideoMemory)) {
            IDirectDrawSurface* dest = GetSurface();
            if (!dest)
                return;
            DDRECT from{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
            DDRECT to{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
            DDBLTFX fx{};
            fx.dwSize = sizeof(fx);
            // DirectDraw will not blit to a locked surface, so a lock held by a caller is lifted
            // for the blit and taken again. mLockCount stays the same, but mLockedDesc is
            // refilled, so a surface pointer copied out earlier must not be used afterwards.
            int depth = mLockCount;
            if (depth > 0)
                dest->Unlock(nullptr);
            dest->Blt(&to, ddSrc->mSurface, &from, DDBLT_WAIT | (src->mHasTrans ? DDBLT_KEYSRC : 0), &fx);
            if (depth > 0)
                dest->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr);
            return;
        }
        if (mLockBarred || !LockSurface())
            return;
        uint32_t* native = src->GetNativeAlphaData(mDisplay);
        const bool pal = src->mPalette && src->mPaletteIndices;
        const bool is16 = mLockedDesc.ddpfPixelFormat.dwRGBBitCount == 16;
        uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);
        for (int row = 0; row < srcRect.mHeight && native; ++row) {
            size_t si = size_t(srcRect.mY + row) * src->mWidth + srcRect.mX;
            uint8_t* d = base + size_t(y + row) * size_t(mLockedDesc.lPitch);
            for (int col = 0; col < srcRect.mWidth; ++col) {
                // For a palettised source the native array is indexed by palette entry, not by
                // pixel position.
                uint32_t s = pal ? native[src->mPaletteIndices[si + col]] : native[si + col];
                if (src->mHasTrans && (s >> 24) == 0)
                    continue;
                if (is16)
                    reinterpret_cast<uint16_t*>(d)[x + col] = uint16_t(s);
                else
                    reinterpret_cast<uint32_t*>(d)[x + col] = s;
            }
        }
        UnlockSurface();
        return;
    }
    // Reached with partial alpha in the source or with a tint, neither of which a surface blit or
    // a plain copy can express.
    if (mLockBarred)
        return;
    NormalRuns(src, x, y, srcRect, color, false);
}

// Mirrored drawing has no blit or plain-copy shortcut; opaque and untinted sources go through the
// run loop as well.
void DDImage::BltMirroredNormal(Image* srcImage, int x, int y, const Rect& srcRect, const Color& color)
{
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src || mLockBarred)
        return;
    src->mDrawn = true;
    src->RecomputeAlphaFlags();
    NormalRuns(src, x, y, srcRect, color, true);
}

// Blends alpha-premultiplied native pixels with the help of a run-length array: a run's first
// pixel decides whether the whole run is skipped, copied or blended. Both arrays are needed, so if
// either is absent the lock is released and nothing is drawn.
void DDImage::NormalRuns(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color, bool mirrored)
{
    if (!LockSurface())
        return;
    uint32_t* native = src->GetNativeAlphaData(mDisplay);
    uint8_t* runs = src->GetRLAlphaData();
    if (!native || !runs) {
        UnlockSurface();
        return;
    }
    const bool pal = src->mPalette && src->mPaletteIndices;
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const bool is16 = f.dwRGBBitCount == 16;
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    // Recognises 5-6-5 and 5-5-5 by the green mask. A result of 0, which a 32-bit surface also
    // gives, sends the work to the other formulas.
    const uint32_t packedMask = f.dwGBitMask == 0x07E0 ? 0x07E0F81Fu : (f.dwGBitMask == 0x03E0 ? 0x03E07C1Fu : 0);
    const bool white = color == Color::White;
    const Weights w = ColorWeights(color);
    const uint32_t k[3] = {w.r, w.g, w.b};
    const int step = mirrored ? -1 : 1;
    // The source is still read left to right when mirrored, but written from the right edge: x 10
    // with width 4 fills columns 13, 12, 11, 10.
    const int startX = mirrored ? x + srcRect.mWidth - 1 : x;
    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);

    // General form for unusual masks. Each channel is multiplied in place, shifted down by 8 and
    // masked, so its fraction cannot spill into the channel below.
    auto perMask = [&](uint32_t d, uint32_t s, uint32_t destWeight, bool opaque) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t m = masks[c];
            uint32_t v = opaque ? ((s & m) * k[c]) : ((d & m) * destWeight + (s & m) * k[c]);
            out += (v >> 8) & m;
        }
        return out;
    };
    auto blend = [&](uint32_t d, uint32_t s, uint32_t a, bool opaqueRun) -> uint32_t {
        if (white) {
            if (is16) {
                if (packedMask)
                    return (Fold(((Spread(d, packedMask) * ((256 - a) >> 3)) >> 5) & packedMask) + s) & 0xFFFF;
                uint32_t out = 0;
                for (uint32_t m : masks)
                    out += (((d & m) * (256 - a)) >> 8) & m;
                return (out + s) & 0xFFFF;
            }
            // Red and blue share one multiplication and green has its own, each keeping eight free
            // bits above a channel. For a channel at 200 under alpha 128 with premultiplied source
            // 100: 200 * 128 >> 8 = 100, plus 100 gives 200.
            return ((((d & 0xFF00) * (256 - a)) >> 8) & 0xFF00) + ((((d & 0xFF00FF) * (256 - a)) >> 8) & 0xFF00FF) + s;
        }
        // The destination can be left out just when both the run and the tint are opaque; an
        // opaque run under a half-transparent tint still has to blend.
        const bool opaque = opaqueRun && w.ca == 255;
        // Combines pixel and tint alpha: 255 with a tint alpha of 128 gives 256 - 128 = 128, so
        // half of the destination remains.
        const uint32_t destWeight = 256 - a * w.ca / 255;
        if (w.grey && (!is16 || packedMask)) {
            if (is16) {
                // The packed form has room for a five-bit multiplier, so the weight is reduced
                // from 0-255 to 0-31.
                uint32_t m5 = w.r >> 3;
                // Only the native word's low half is a pixel: its alpha byte would land in green.
                uint32_t sum = Spread(s & 0xFFFF, packedMask) * m5;
                if (!opaque)
                    sum += Spread(d, packedMask) * (destWeight >> 3);
                return Fold((sum >> 5) & packedMask);
            }
            uint32_t rb = (s & 0xFF00FF) * w.r, g = (s & 0xFF00) * w.r;
            if (!opaque) {
                rb += (d & 0xFF00FF) * destWeight;
                g += (d & 0xFF00) * destWeight;
            }
            return ((rb >> 8) & 0xFF00FF) + ((g >> 8) & 0xFF00);
        }
        uint32_t out = perMask(d, s, destWeight, opaque);
        return is16 ? (out & 0xFFFF) : out;
    };

    // The common case gets its own loop: source and destination both advance left to right and no
    // palette lookup comes between, so whole runs can be handled in one go.
    if (white && is16 && packedMask && !pal && !mirrored) {
        for (int row = 0; row < srcRect.mHeight; ++row) {
            const size_t si = size_t(srcRect.mY + row) * size_t(src->mWidth) + size_t(srcRect.mX);
            uint16_t* d = reinterpret_cast<uint16_t*>(base + size_t(y + row) * size_t(mLockedDesc.lPitch)) + x;
            int col = 0;
            while (col < srcRect.mWidth) {
                // A zero count is taken as 1 so the loop moves on, and the run is cut at the
                // rectangle's edge: at column 7 of 10, a run of 8 becomes 3.
                const int len = std::min<int>(std::max<int>(runs[si + col], 1), srcRect.mWidth - col);
                const uint32_t* s = native + si + col;
                const uint32_t a = s[0] >> 24;
                if (a == 255) {
                    for (int i = 0; i < len; ++i)
                        d[col + i] = uint16_t(s[i]);
                } else if (a != 0) {
                    BlendPacked16(d + col, s, len, packedMask);
                }
                col += len;
            }
        }
        UnlockSurface();
        return;
    }

    for (int row = 0; row < srcRect.mHeight; ++row) {
        const size_t si = size_t(srcRect.mY + row) * size_t(src->mWidth) + size_t(srcRect.mX);
        uint8_t* d = base + size_t(y + row) * size_t(mLockedDesc.lPitch);
        int col = 0;
        while (col < srcRect.mWidth) {
            int len = std::min<int>(std::max<int>(runs[si + col], 1), srcRect.mWidth - col);
            uint32_t first = pal ? native[src->mPaletteIndices[si + col]] : native[si + col];
            uint32_t a = first >> 24;
            if (a == 0) {
                col += len;
                continue;
            }
            for (int i = 0; i < len; ++i, ++col) {
                uint32_t s = pal ? native[src->mPaletteIndices[si + col]] : native[si + col];
                int dx = startX + step * col;
                if (is16) {
                    uint16_t& px = reinterpret_cast<uint16_t*>(d)[dx];
                    // Within a translucent run each pixel uses its own alpha; the first pixel's
                    // alpha settles just whether the run is opaque.
                    px = uint16_t((white && a == 255) ? s : blend(px, s, s >> 24, a == 255));
                } else {
                    uint32_t& px = reinterpret_cast<uint32_t*>(d)[dx];
                    px = (white && a == 255) ? s : blend(px, s, s >> 24, a == 255);
                }
            }
        }
    }
    UnlockSurface();
}

void DDImage::BltAdditive(Image* srcImage, int x, int y, const Rect& srcRect, const Color& color)
{
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src || mLockBarred)
        return;
    src->mDrawn = true;
    AdditiveRuns(src, x, y, srcRect, color, false);
}

// Blt sends Multiply draws here, so drawn into a surface they come out the same as Additive ones.
void DDImage::BltAdditiveTwin(Image* src, int x, int y, const Rect& srcRect, const Color& color)
{
    BltAdditive(src, x, y, srcRect, color);
}

void DDImage::BltMirroredAdditive(Image* srcImage, int x, int y, const Rect& srcRect, const Color& color)
{
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src || mLockBarred)
        return;
    src->mDrawn = true;
    AdditiveRuns(src, x, y, srcRect, color, true);
}

// Adds source to destination channel by channel and looks the sum up in the display's tables. Its
// runs come from a separate array because here a run is skipped for having no colour, whatever its
// alpha.
void DDImage::AdditiveRuns(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color, bool mirrored)
{
    if (!LockSurface())
        return;
    uint32_t* native = src->GetNativeAlphaData(mDisplay);
    uint8_t* runs = src->GetRLAdditiveData(mDisplay);
    if (!native || !runs) {
        UnlockSurface();
        return;
    }
    const bool pal = src->mPalette && src->mPaletteIndices;
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const bool is16 = f.dwRGBBitCount == 16;
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    const int shifts[3] = {mDisplay->mRedShift, mDisplay->mGreenShift, mDisplay->mBlueShift};
    const std::vector<int>* tables[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                         &mDisplay->mBlueAddTable};
    const bool white = color == Color::White;
    const Weights w = ColorWeights(color);
    const uint32_t k[3] = {w.r, w.g, w.b};
    const int step = mirrored ? -1 : 1;
    const int startX = mirrored ? x + srcRect.mWidth - 1 : x;
    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);
    auto add = [&](uint32_t d, uint32_t s) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t m = masks[c];
            // The table index is the sum of both channels, and two five-bit channels can reach 31
            // + 31 = 62. With a tint the source is scaled first, so the destination keeps its full
            // value.
            uint32_t index = white ? (((d & m) + (s & m)) >> shifts[c])
                                   : (((((s & m) >> shifts[c]) * k[c]) >> 8) + ((d & m) >> shifts[c]));
            const std::vector<int>& t = *tables[c];
            // Keeps the lookup inside the table; a sum beyond its end takes the last entry.
            index = std::min<uint32_t>(index, uint32_t(t.size() - 1));
            out |= uint32_t(t[index]) << shifts[c];
        }
        return out;
    };
    for (int row = 0; row < srcRect.mHeight; ++row) {
        const size_t si = size_t(srcRect.mY + row) * size_t(src->mWidth) + size_t(srcRect.mX);
        uint8_t* d = base + size_t(y + row) * size_t(mLockedDesc.lPitch);
        int col = 0;
        while (col < srcRect.mWidth) {
            int len = std::min<int>(std::max<int>(runs[si + col], 1), srcRect.mWidth - col);
            uint32_t first = pal ? native[src->mPaletteIndices[si + col]] : native[si + col];
            if ((first & 0xFFFFFF) == 0) {
                col += len;
                continue;
            }
            for (int i = 0; i < len; ++i, ++col) {
                uint32_t s = pal ? native[src->mPaletteIndices[si + col]] : native[si + col];
                int dx = startX + step * col;
                if (is16) {
                    uint16_t& px = reinterpret_cast<uint16_t*>(d)[dx];
                    px = uint16_t(add(px, s));
                } else {
                    uint32_t& px = reinterpret_cast<uint32_t*>(d)[dx];
                    px = add(px, s);
                }
            }
        }
    }
    UnlockSurface();
}

void DDImage::VolatileBlt(MemoryImage* src, int x, int y, const Rect& srcRect)
{
    // bits stays null for a palettised source, and the loop uses that to choose the palette
    // lookup. Unlike native data these colours are treated as not yet multiplied by alpha, so the
    // formulas below apply it.
    uint32_t* bits = src->mPalette && src->mPaletteIndices ? nullptr : src->GetBits();
    if (!bits && !(src->mPalette && src->mPaletteIndices))
        return;
    if (!LockSurface())
        return;
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const bool is16 = f.dwRGBBitCount == 16;
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);
    for (int row = 0; row < srcRect.mHeight; ++row) {
        const size_t si = size_t(srcRect.mY + row) * size_t(src->mWidth) + size_t(srcRect.mX);
        uint8_t* d = base + size_t(y + row) * size_t(mLockedDesc.lPitch);
        for (int col = 0; col < srcRect.mWidth; ++col) {
            uint32_t s = bits ? bits[si + col] : src->mPalette[src->mPaletteIndices[si + col]];
            uint32_t a = s >> 24;
            uint32_t c8[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
            if (is16) {
                uint16_t& px = reinterpret_cast<uint16_t*>(d)[x + col];
                uint32_t dv = px;
                // The packed form places red above blue itself, so it needs gRGBOrder as well as a
                // known green mask.
                if (gRGBOrder && (f.dwGBitMask == 0x07E0 || f.dwGBitMask == 0x03E0)) {
                    bool six = f.dwGBitMask == 0x07E0;
                    uint32_t M = six ? 0x07E0F81Fu : 0x03E07C1Fu;
                    uint32_t S = six ? (((c8[1] >> 2) << 21) | ((c8[0] >> 3) << 11) | (c8[2] >> 3))
                                     : (((c8[1] >> 3) << 21) | ((c8[0] >> 3) << 10) | (c8[2] >> 3));
                    uint32_t D = Spread(dv, M);
                    // Moves the destination towards the source by a >> 3 parts in 32. The largest
                    // factor is 31, so opaque blue 31 over 0 stores 31 * 31 >> 5 = 30.
                    px = uint16_t(Fold(((((S - D) * (a >> 3)) >> 5) + D) & M));
                } else {
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        uint32_t m = masks[c];
                        out += ((((dv & m) * (256 - a)) + ((c8[c] * a * m) >> 8) + (m >> 1)) >> 8) & m;
                    }
                    px = uint16_t(out);
                }
            } else {
                uint32_t& px = reinterpret_cast<uint32_t*>(d)[x + col];
                uint32_t dv = px;
                if (gRGBOrder) {
                    // The subtraction may wrap below zero, which is harmless: adding the
                    // destination back and masking restores the field. Source 0 over 200 at alpha
                    // 128 gives -100, plus 200 is 100.
                    uint32_t rb = ((((((s & 0xFF00FF) - (dv & 0xFF00FF)) * a) >> 8) + (dv & 0xFF00FF)) & 0xFF00FF);
                    uint32_t g = ((((((s & 0xFF00) - (dv & 0xFF00)) * a) >> 8) + (dv & 0xFF00)) & 0xFF00);
                    px = rb | g;
                } else {
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        uint32_t m = masks[c];
                        // Colour and alpha are multiplied and shifted before the mask comes in.
                        // The 16-bit form multiplies all three first, which with a mask of
                        // 0xFF0000 would overflow 32 bits. Adding half the mask rounds the result.
                        out += ((((dv & m) * (256 - a)) + (((c8[c] * a) >> 8) * m) + (m >> 1)) >> 8) & m;
                    }
                    px = out;
                }
            }
        }
    }
    UnlockSurface();
}

// ---- Draw dispatch -------------------------------------------------------------------------

void DDImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    src->mDrawn = true;
    RecomputeAlphaFlags();
    if (Is3DScreen()) {
        D3DScreenBlt(this, src, x, y, srcRect, color, drawMode);
        return;
    }
    // The display's two cursor-area images keep using surface drawing even when 3D acceleration is
    // on; other images then fall through to MemoryImage.
    const bool cursorImage = mDisplay && (this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage);
    if (!mHasAlpha && !mHasTrans && (!ImageRegistry::Is3DAccelerated() || cursorImage)) {
        switch (drawMode) {
        case DrawMode::Normal:
            BltNormal(src, x, y, srcRect, color);
            break;
        case DrawMode::Additive:
            BltAdditive(src, x, y, srcRect, color);
            break;
        case DrawMode::Multiply:
            BltAdditiveTwin(src, x, y, srcRect, color);
            break;
        default:
            return;
        }
        // The surface now holds the newest picture, so the older copies must go before anything
        // reads them.
        DeleteNonSurfaceData();
        return;
    }
    MemoryImage::Blt(src, x, y, srcRect, color, drawMode);
}

void DDImage::BltMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    RecomputeAlphaFlags();
    if (Is3DScreen()) {
        D3DScreenBltMirrored(this, src, x, y, srcRect, color, drawMode);
        return;
    }
    if (drawMode == DrawMode::Normal)
        BltMirroredNormal(src, x, y, srcRect, color);
    else if (drawMode == DrawMode::Additive)
        BltMirroredAdditive(src, x, y, srcRect, color);
    else
        return;
    DeleteNonSurfaceData();
}

void DDImage::StretchSample(MemoryImage* src, const Rect& dest, const FRect& srcRect, const Color& color,
                            int drawMode, bool mirrored)
{
    // Draws a scaled picture by taking one source pixel for each destination pixel, without
    // filtering. An empty destination is turned away first, since the steps below divide by its
    // size.
    if (dest.mWidth <= 0 || dest.mHeight <= 0 || !LockSurface())
        return;
    uint32_t* native = src->GetNativeAlphaData(mDisplay);
    if (!native) {
        UnlockSurface();
        return;
    }
    const bool pal = src->mPalette && src->mPaletteIndices;
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    const bool is16 = f.dwRGBBitCount == 16;
    const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    const int shifts[3] = {mDisplay->mRedShift, mDisplay->mGreenShift, mDisplay->mBlueShift};
    const std::vector<int>* tables[3] = {&mDisplay->mRedAddTable, &mDisplay->mGreenAddTable,
                                         &mDisplay->mBlueAddTable};
    const bool white = color == Color::White;
    const Weights w = ColorWeights(color);
    const uint32_t k[3] = {w.r, w.g, w.b};
    // Steps in 16.16 fixed point: 32 source rows over 64 destination rows give 32768, so each
    // source row is used twice.
    const int64_t rowStep = int64_t(srcRect.mHeight * 65536) / dest.mHeight;
    const int64_t colStep = int64_t(srcRect.mWidth * 65536) / dest.mWidth;
    int64_t sy = int64_t(srcRect.mY * 65536);
    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.lpSurface);
    for (int row = 0; row < dest.mHeight; ++row, sy += rowStep) {
        // Fixed-point positions are kept inside the source for odd sizes.
        int srow = std::min<int>(int(sy >> 16), src->mHeight - 1);
        int64_t sx = int64_t(srcRect.mX * 65536);
        uint8_t* d = base + size_t(dest.mY + row) * size_t(mLockedDesc.lPitch);
        for (int col = 0; col < dest.mWidth; ++col, sx += colStep) {
            int scol = std::min<int>(int(sx >> 16), src->mWidth - 1);
            size_t si = size_t(srow) * size_t(src->mWidth) + size_t(scol);
            uint32_t s = pal ? native[src->mPaletteIndices[si]] : native[si];
            uint32_t a = s >> 24;
            // Sampling runs left to right either way; mirroring changes just the column written
            // to.
            int dx = mirrored ? dest.mX + dest.mWidth - 1 - col : dest.mX + col;
            uint32_t dv = is16 ? reinterpret_cast<uint16_t*>(d)[dx] : reinterpret_cast<uint32_t*>(d)[dx];
            uint32_t out = 0;
            if (drawMode == DrawMode::Normal) {
                uint32_t aa = white ? a : a * w.ca / 255;
                if (aa == 0)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    uint32_t m = masks[c];
                    uint32_t v = white ? ((((dv & m) * (256 - a)) >> 8) & m)
                                       : ((((dv & m) * (256 - aa) + (s & m) * k[c]) >> 8) & m);
                    out += v;
                }
                // The source is premultiplied and is added whole; the masks keep its alpha byte
                // out of the stored pixel.
                if (white)
                    out += s & (masks[0] | masks[1] | masks[2]);
            } else {
                // Modes other than Normal are all drawn as additive here, with the same sums and
                // tables as AdditiveRuns.
                if ((s & 0xFFFFFF) == 0)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    uint32_t m = masks[c];
                    uint32_t index = white ? (((dv & m) + (s & m)) >> shifts[c])
                                           : (((((s & m) >> shifts[c]) * k[c]) >> 8) + ((dv & m) >> shifts[c]));
                    const std::vector<int>& t = *tables[c];
                    index = std::min<uint32_t>(index, uint32_t(t.size() - 1));
                    out |= uint32_t(t[index]) << shifts[c];
                }
            }
            if (is16)
                reinterpret_cast<uint16_t*>(d)[dx] = uint16_t(out);
            else
                reinterpret_cast<uint32_t*>(d)[dx] = out;
        }
    }
    UnlockSurface();
}

void DDImage::StretchBlt(Image* srcImage, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                         const Color& color, int drawMode, bool fast)
{
    srcImage->mDrawn = true;
    RecomputeAlphaFlags();
    if (Is3DScreen()) {
        D3DScreenStretchBlt(this, srcImage, destRect, srcRect, clip, color, drawMode, fast, false);
        return;
    }
    // Clipping yields fractional source edges, so a destination cut at its border still samples
    // from the right place. A false result means nothing remains to draw.
    FRect from;
    Rect to;
    if (!StretchBltClip(srcRect, clip, destRect, &from, &to))
        return;
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (fast) {
        auto* ddSrc = dynamic_cast<DDImage*>(srcImage);
        if (ddSrc && color == Color::White && drawMode == DrawMode::Normal) {
            ddSrc->RecomputeAlphaFlags();
            // Asking for the source's surface may create it. If there is none, drawing falls
            // through to StretchSample.
            if (!ddSrc->mHasAlpha && ddSrc->GetSurface()) {
                IDirectDrawSurface* dest = GetSurface();
                if (!dest)
                    return;
                // DirectDraw takes whole pixels, so fractional source edges are cut off here; the
                // sampling loop keeps them.
                DDRECT s{int(from.mX), int(from.mY), int(from.mX + from.mWidth), int(from.mY + from.mHeight)};
                DDRECT d{to.mX, to.mY, to.mX + to.mWidth, to.mY + to.mHeight};
                DDBLTFX fx{};
                fx.dwSize = sizeof(fx);
                int depth = mLockCount;
                // As in BltNormal, a caller's lock is lifted around the blit and mLockedDesc is
                // refilled afterwards.
                if (depth > 0)
                    dest->Unlock(nullptr);
                dest->Blt(&d, ddSrc->mSurface, &s, DDBLT_WAIT | (ddSrc->mHasTrans ? DDBLT_KEYSRC : 0), &fx);
                if (depth > 0)
                    dest->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr);
                DeleteNonSurfaceData();
                return;
            }
        }
        if (src) {
            StretchSample(src, to, from, color, drawMode, false);
            DeleteNonSurfaceData();
        }
        return;
    }
    // MemoryImage receives the original rectangles, not the clipped pair worked out above.
    if (mHasAlpha || mHasTrans || ImageRegistry::Is3DAccelerated()) {
        MemoryImage::StretchBlt(srcImage, destRect, srcRect, clip, color, drawMode, false);
        return;
    }
    if (!src)
        return;
    // The smooth route filters the clipped part into a temporary picture of the final size, then
    // lets Blt draw it one to one, so tint and draw mode need no scaling version of their own.
    MemoryImage temp;
    temp.Create(to.mWidth, to.mHeight);
    temp.StretchBltFiltered(src, Rect(0, 0, to.mWidth, to.mHeight), from);
    Blt(&temp, to.mX, to.mY, Rect(0, 0, to.mWidth, to.mHeight), color, drawMode);
    DeleteNonSurfaceData();
}

void DDImage::StretchBltMirrored(Image* srcImage, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                 const Color& color, int drawMode, bool fast)
{
    // The fast flag matters to the 3D route alone; in software a mirrored stretch uses unfiltered
    // sampling either way.
    if (Is3DScreen()) {
        D3DScreenStretchBlt(this, srcImage, destRect, srcRect, clip, color, drawMode, fast, true);
        return;
    }
    FRect from;
    Rect to;
    if (!StretchBltClipMirrored(srcRect, clip, destRect, &from, &to))
        return;
    auto* src = dynamic_cast<MemoryImage*>(srcImage);
    if (!src)
        return;
    StretchSample(src, to, from, color, drawMode, true);
    DeleteNonSurfaceData();
}

// Reads mLockedDesc, so it has to be called while the surface is locked. A 32-bit surface is
// accepted by its depth alone, while 16-bit ones must match all three masks.
int DDImage::SoftwareFormatCode() const
{
    const DDPIXELFORMAT& f = mLockedDesc.ddpfPixelFormat;
    if (f.dwRGBBitCount == 32)
        return 0x888;
    if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F)
        return 0x565;
    if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F)
        return 0x555;
    return 0; // a layout the rasterizer does not know: it draws nothing
}

void DDImage::BltTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                             const Color& color, int drawMode, const Rect& srcRect, bool linear)
{
    src->mDrawn = true;
    if (Is3DScreen()) {
        D3DScreenBltTransformed(this, src, x, y, matrix, clip, color, drawMode, srcRect, linear);
        return;
    }
    // The surface must be locked before the call below, because its address, pitch and format code
    // are all taken from mLockedDesc.
    if (!GetSurface() || !LockSurface())
        return;
    BltTransformedTriangles(src, x, y, matrix, clip, color, drawMode, srcRect, mLockedDesc.lpSurface,
                            mLockedDesc.lPitch, SoftwareFormatCode(), linear);
    UnlockSurface();
    DeleteNonSurfaceData();
}

void DDImage::DrawTexturedTriangles(Image* texture, const TexturedVertex (*triangles)[3], int count,
                                    const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                    bool linear)
{
    texture->mDrawn = true;
    if (Is3DScreen()) {
        D3DScreenDrawTexturedTriangles(this, texture, triangles, count, clip, color, drawMode, tx, ty, linear);
        return;
    }
    // Follows the same sequence as BltTransformed: lock, rasterize into the locked memory, unlock,
    // then drop the buffers that no longer match the surface.
    if (!GetSurface() || !LockSurface())
        return;
    DrawTexturedTrianglesSoftware(texture, triangles, count, clip, color, drawMode, mLockedDesc.lpSurface,
                                  mLockedDesc.lPitch, SoftwareFormatCode(), tx, ty, linear);
    UnlockSurface();
    DeleteNonSurfaceData();
}

} // namespace Orvo
