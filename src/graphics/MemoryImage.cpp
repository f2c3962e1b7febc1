/*
 * Holds one picture in whichever form is at hand: an ARGB array, a palette with indices, a table
 * in the display's format, a texture or the file it came from. GetBits ties them together, turning
 * the form that remains back into the ARGB array. The discarding methods drop a form once another
 * can stand in for it. NotifyBitsChanged raises mChangeCount, and comparing that count shows
 * whether the texture or file still matches. Whoever writes through the pointer from GetBits must
 * call it afterwards, or the derived tables stay out of date.
 */
#include "graphics/MemoryImage.h"

#include "app/OrvoAppBase.h"
#include "graphics/ImageRegistry.h"
#include "graphics/ImageTextureData.h"
#include "graphics/NativeDisplay.h"
#include "platform/PixelMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orvo {

namespace {

// A zero or negative side counts as empty. The sides are widened before multiplying, so the
// product is not limited to the range of int.
size_t PixelCount(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return size_t(width) * size_t(height);
}

template <typename T> void FreeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

// A null source gives null, so a form the source lacks stays absent in the copy. The bytes are
// copied raw, which suits only trivially copyable types.
template <typename T> T* CopyArray(const T* src, size_t count)
{
    if (!src)
        return nullptr;
    T* p = new T[count];
    std::memcpy(p, src, count * sizeof(T));
    return p;
}

// Run lengths of pixel classes within each row, counted to the end of the run and capped at 255.
template <typename ClassOf> uint8_t* BuildRuns(int width, int height, ClassOf classOf)
{
    size_t n = PixelCount(width, height);
    uint8_t* runs = new uint8_t[n ? n : 1];
    for (int y = 0; y < height; ++y) {
        size_t row = size_t(y) * size_t(width);
        // No class is -1, so the rightmost pixel of each row starts a new run of 1 and runs never
        // cross rows.
        int next = -1;
        int count = 0;
        // Going from right to left lets each pixel extend the count of its right neighbour:
        // classes 0 0 1 give 2 1 1. In a run of 300 equal pixels the first 46 hold 255; a reader
        // that skips 255 from the start lands on a pixel that says 45, the rest of the run.
        for (int x = width - 1; x >= 0; --x) {
            int c = classOf(row + size_t(x));
            count = (c == next) ? std::min(255, count + 1) : 1;
            next = c;
            runs[row + size_t(x)] = uint8_t(count);
        }
    }
    return runs;
}

// Sorts by the top byte alone: 0 is transparent, 1 opaque, 2 anything between. Native values keep
// alpha in that byte too, so they can be classed the same way.
int AlphaClass(uint32_t argb)
{
    uint32_t a = argb >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(gOrvoAppBase)
{
}

MemoryImage::MemoryImage(OrvoAppBase* app) : mApp(app)
{
    Init();
}

void MemoryImage::Init()
{
    // The application's image library keeps the same set; the registry alone serves images made
    // before a display exists, or with no application at all.
    if (mApp)
        mApp->AddMemoryImage(this);
    ImageRegistry::Add(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mTextureHints(other.mTextureHints),
      mAlphaForced(other.mAlphaForced), mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile), mDiscardBits(other.mDiscardBits), mWantPalette(other.mWantPalette),
      mAlphaFlagsStale(other.mAlphaFlagsStale), mApp(other.mApp)
{
    MemoryImage& src = const_cast<MemoryImage&>(other);
    // Pixels that live only in a display form are rebuilt for the copy and dropped again on the source.
    bool rebuilt = false;
    if (!src.mBits && !src.mPalette) {
        src.GetBits();
        rebuilt = true;
    }
    size_t n = PixelCount(mWidth, mHeight);
    if (src.mBits) {
        mBits = AllocBits(mWidth, mHeight);
        // The extra element carries the sentinel that AllocBits puts behind the last pixel.
        std::memcpy(mBits, src.mBits, (n + 1) * sizeof(uint32_t));
    }
    mPalette = CopyArray(src.mPalette, 256);
    mPaletteIndices = CopyArray(src.mPaletteIndices, n);
    // With a palette the native table has one entry per colour, otherwise one per pixel; the
    // length copied must follow the same rule.
    mNativeAlphaData = CopyArray(src.mNativeAlphaData, src.mPalette ? 256 : n);
    mRLAlphaData = CopyArray(src.mRLAlphaData, n);
    mRLAdditiveData = CopyArray(src.mRLAdditiveData, n);
    if (rebuilt)
        src.FreeBits();
    Init();
}

MemoryImage::~MemoryImage()
{
    // An image may outlive its application (the process-wide ones do); only the live one is told.
    if (mApp && mApp == gOrvoAppBase)
        mApp->RemoveMemoryImage(this);
    ImageRegistry::Remove(this);
    DeleteTextureData();
    FreeBits();
    FreeDerived();
    FreePalette();
}

// The array comes from the platform's pixel allocator, so it must go back there and not through
// delete[].
void MemoryImage::FreeBits()
{
    Platform::FreePixels(mBits);
    mBits = nullptr;
}

void MemoryImage::FreePalette()
{
    FreeArray(mPaletteIndices);
    FreeArray(mPalette);
}

// After a software DiscardBits the native table can be the only copy of the pixels. Call this only
// when the array, the palette or another source still has them, or when they are being replaced.
void MemoryImage::FreeDerived()
{
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
}

// One element more than the pixels is allocated for the sentinel, so even an empty image gets an
// array. The pixels themselves are not set here; the caller fills them.
uint32_t* MemoryImage::AllocBits(int width, int height)
{
    size_t n = PixelCount(width, height);
    auto* bits = static_cast<uint32_t*>(Platform::AllocatePicturePixels((n + 1) * sizeof(uint32_t)));
    bits[n] = kPixelSentinel;
    return bits;
}

// The display matters only when the table is first built. A later call returns the existing table
// whatever display it names, so DeleteDisplayData must drop it before another format can take
// effect.
uint32_t* MemoryImage::GetNativeAlphaData(const NativeDisplay* display)
{
    if (mNativeAlphaData)
        return mNativeAlphaData;
    RecomputeAlphaFlags();
    const NativeDisplay& d = display ? *display : ImageRegistry::GetDisplay();
    auto convert = [&d](uint32_t p) {
        // Colour is multiplied by alpha + 1 so that full alpha is a clean factor of 256, and one
        // shift then scales and narrows it. For a 5-bit channel, 255 at alpha 255 gives 65280 >>
        // 11 = 31, and at alpha 127 it gives 32640 >> 11 = 15.
        uint32_t a = p >> 24, k = a + 1;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return ((((r * k) >> (16 - d.mRedBits)) << d.mRedShift) & d.mRedMask) |
               ((((g * k) >> (16 - d.mGreenBits)) << d.mGreenShift) & d.mGreenMask) |
               ((((b * k) >> (16 - d.mBlueBits)) << d.mBlueShift) & d.mBlueMask) | (a << 24);
    };
    // With a palette only the 256 colours are converted, and readers must go through
    // mPaletteIndices to reach them.
    if (mPalette) {
        mNativeAlphaData = new uint32_t[256];
        for (int i = 0; i < 256; ++i)
            mNativeAlphaData[i] = convert(mPalette[i]);
        return mNativeAlphaData;
    }
    const uint32_t* bits = GetBits();
    size_t n = PixelCount(mWidth, mHeight);
    uint32_t* data = new uint32_t[n ? n : 1];
    for (size_t i = 0; i < n; ++i)
        data[i] = convert(bits[i]);
    mNativeAlphaData = data;
    return mNativeAlphaData;
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    RecomputeAlphaFlags();
    if (mRLAlphaData)
        return mRLAlphaData;
    if (mPaletteIndices && mPalette) {
        const uint8_t* idx = mPaletteIndices;
        const uint32_t* pal = mPalette;
        mRLAlphaData = BuildRuns(mWidth, mHeight, [idx, pal](size_t i) { return AlphaClass(pal[idx[i]]); });
    } else if (!mBits && mNativeAlphaData) {
        // The pixels were discarded, but the native table keeps the alpha, so the runs can be
        // built without bringing the ARGB array back.
        const uint32_t* nat = mNativeAlphaData;
        mRLAlphaData = BuildRuns(mWidth, mHeight, [nat](size_t i) { return AlphaClass(nat[i]); });
    } else {
        const uint32_t* bits = GetBits();
        mRLAlphaData = BuildRuns(mWidth, mHeight, [bits](size_t i) { return AlphaClass(bits[i]); });
    }
    return mRLAlphaData;
}

// Splits each row into pixels that add something and pixels that are black in the display's
// format. The native value decides, so a faint colour can count as black: 7 in a 5-bit channel at
// full alpha is 1792 >> 11 = 0.
uint8_t* MemoryImage::GetRLAdditiveData(const NativeDisplay* display)
{
    if (mRLAdditiveData)
        return mRLAdditiveData;
    const uint32_t* nat = GetNativeAlphaData(display);
    if (mPaletteIndices && mPalette) {
        const uint8_t* idx = mPaletteIndices;
        mRLAdditiveData =
            BuildRuns(mWidth, mHeight, [nat, idx](size_t i) { return (nat[idx[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    } else {
        mRLAdditiveData = BuildRuns(mWidth, mHeight, [nat](size_t i) { return (nat[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    }
    return mRLAdditiveData;
}

void MemoryImage::DiscardBits()
{
    // Recorded even when nothing can be freed yet, so that ReapplyStorageOptions can try again
    // later.
    mDiscardBits = true;
    if (ImageRegistry::Is3DAccelerated()) {
        // The texture keeps the pixels; without one that holds these very pixels (none yet, a
        // failed upload, or pixels changed since) there is nothing to fall back on yet.
        if (!mTextureData || mTextureData->mFormat == 0 || mTextureData->mChangeCount != mChangeCount)
            return;
        FreeBits();
        FreePalette();
        // Tables a software draw built from the copy would keep the picture twice over.
        FreeDerived();
        return;
    }
    if (!mBits && !mPaletteIndices)
        return;
    // The native table must exist before the array goes, since GetBits rebuilds from it. A palette
    // stays in place here and remains the exact source.
    GetNativeAlphaData(&ImageRegistry::GetDisplay());
    FreeBits();
}

// GetBits runs first because the native table about to be freed may hold the only pixels. An image
// with an array or palette needs no such rescue.
void MemoryImage::DeleteSoftwareBuffers()
{
    if (!mBits && !mPaletteIndices)
        GetBits();
    FreeDerived();
}

void MemoryImage::DeleteTextureData()
{
    if (mTextureData)
        ImageRegistry::DeleteTextureData(this);
}

void MemoryImage::DeleteDerivedBuffers()
{
    // The order matters: this step reads the pixels back if only the texture has them, which must
    // happen before the texture is deleted.
    DeleteSoftwareBuffers();
    DeleteTextureData();
}

// The palette comes first because Palletize needs the ARGB pixels. After a discard it would have
// to bring them back again. A picture with too many colours clears mWantPalette and is not tried
// again here.
void MemoryImage::ReapplyStorageOptions()
{
    if (mWantPalette)
        Palletize();
    if (mDiscardBits)
        DiscardBits();
}

// Call it after the new pixels are in the array, because it frees the native table. The raised
// count makes the texture and the file out of date, and clearing mBitsInFile keeps a later GetBits
// from decoding the old picture over the change.
void MemoryImage::NotifyBitsChanged()
{
    ++mChangeCount;
    mBitsInFile = false;
    mAlphaFlagsStale = true;
    FreeDerived();
}

void MemoryImage::RecomputeAlphaFlags()
{
    // Forced flags win over the pixels, so the scan is skipped however often they change.
    if (!mAlphaFlagsStale || mAlphaForced)
        return;
    mHasAlpha = false;
    if (mBits) {
        // A block at a time without branches (the compiler takes several pixels a step), and no
        // further once both kinds are found.
        const size_t n = PixelCount(mWidth, mHeight), kBlock = 4096;
        bool trans = false, translucent = false;
        for (size_t start = 0; start < n && !(trans && translucent); start += kBlock) {
            const size_t end = std::min(n, start + kBlock);
            uint32_t zero = 0, between = 0;
            for (size_t i = start; i < end; ++i) {
                const uint32_t a = mBits[i] >> 24;
                zero |= uint32_t(a == 0);
                // One unsigned comparison tests for 1 to 254: alpha 0 wraps round to a huge number
                // and fails, 255 becomes 254 and fails, while 1 and 254 become 0 and 253 and pass.
                between |= uint32_t(a - 1u < 254u);
            }
            trans = trans || zero != 0;
            translucent = translucent || between != 0;
        }
        mHasTrans = trans;
        mHasAlpha = translucent;
    } else if (mPalette) {
        mHasTrans = false;
        for (int i = 0; i < 256; ++i) {
            uint32_t a = mPalette[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else {
        mHasTrans = true;
    }
    mAlphaFlagsStale = false;
}

// Drops what depends on the display's format. The alpha runs stay, as alpha is the same in every
// format. GetBits decodes the native table with the registry's current display, so this has to run
// while that is still the one the table was built for.
void MemoryImage::DeleteDisplayData()
{
    if (!mBits && !mPaletteIndices)
        GetBits();
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAdditiveData);
}

void MemoryImage::ClearPixels()
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::fill(bits, bits + PixelCount(mWidth, mHeight), 0u);
    NotifyBitsChanged();
}

void MemoryImage::SetBits(const uint32_t* argb, int width, int height, bool commit)
{
    // Passing the image's own array does nothing, not even a notification. A caller that edited
    // the array in place must call NotifyBitsChanged itself.
    if (argb == mBits)
        return;
    FreePalette();
    // The array may be gone at an unchanged size (Create, Palletize, DiscardBits): allocate then too.
    if (width != mWidth || height != mHeight || !mBits) {
        FreeBits();
        mBits = AllocBits(width, height);
        mWidth = width;
        mHeight = height;
    }
    size_t n = PixelCount(width, height);
    // A null source gives a picture of transparent black pixels.
    if (argb && n)
        std::memcpy(mBits, argb, n * sizeof(uint32_t));
    else
        std::fill(mBits, mBits + n, 0u);
    mBits[n] = kPixelSentinel;
    NotifyBitsChanged();
    // Settles the alpha flags now; without commit they stay stale until something asks for them.
    if (commit)
        RecomputeAlphaFlags();
}

// Takes ownership of bits, which must come from the platform's pixel allocator because FreeBits
// will release it there. It needs room for one element beyond width * height, where the sentinel
// is written.
void MemoryImage::AdoptBits(uint32_t* bits, int width, int height, bool commit)
{
    if (bits == mBits)
        return;
    FreePalette();
    FreeBits();
    mBits = bits;
    mWidth = width;
    mHeight = height;
    mBits[PixelCount(width, height)] = kPixelSentinel;
    NotifyBitsChanged();
    if (commit)
        RecomputeAlphaFlags();
}

void MemoryImage::Create(int width, int height)
{
    FreeBits();
    // A palette form would no longer match the size.
    FreePalette();
    mHasTrans = true;
    mHasAlpha = true;
    mWidth = width;
    mHeight = height;
    // No array is made here; GetBits allocates one when the pixels are first asked for.
    NotifyBitsChanged();
}

// Gives up the array when the file can supply the pixels again and the texture can serve the
// drawing. Both must carry the current change count, or the only copy of an edit would be lost.
bool MemoryImage::LeaveBitsInFile()
{
    if (!mBits || !mFileDecoder || mFilePath.empty() || mFileChangeCount != mChangeCount || mPaletteIndices ||
        !ImageRegistry::Is3DAccelerated() || !mTextureData || mTextureData->mFormat == 0 ||
        mTextureData->mChangeCount != mChangeCount)
        return false;
    // Pictures with transparency keep exact pixels in a 32-bit texture: their owner lets the
    // copy go (DiscardBits).
    RecomputeAlphaFlags();
    if (mHasTrans || mHasAlpha)
        return false;
    FreeBits();
    FreeDerived();
    mBitsInFile = true;
    return true;
}

// Goes further than LeaveBitsInFile: the texture goes too, so the file alone must hold the current
// pixels. An edited image or one with a palette is refused.
bool MemoryImage::LeaveAllInFile()
{
    if (!mFileDecoder || mFilePath.empty() || mFileChangeCount != mChangeCount || mPaletteIndices || mWantPalette)
        return false;
    FreeBits();
    FreeDerived();
    DeleteTextureData();
    mBitsInFile = true;
    return true;
}

uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits;
    if (mBitsInFile) {
        // Cleared before decoding, so the file is tried once and a failure falls through to the
        // other forms.
        mBitsInFile = false;
        int width = 0, height = 0;
        uint32_t* decoded = mFileChangeCount == mChangeCount ? mFileDecoder(mFilePath, width, height) : nullptr;
        if (decoded && width == mWidth && height == mHeight) {
            // The decoder must return memory from the platform's pixel allocator with one element
            // to spare, since this write goes past the last pixel.
            decoded[PixelCount(width, height)] = kPixelSentinel;
            mBits = decoded;
            return mBits;
        }
        Platform::FreePixels(decoded);
    }
    size_t n = PixelCount(mWidth, mHeight);
    uint32_t* bits = AllocBits(mWidth, mHeight);
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < n; ++i)
            bits[i] = mPalette[mPaletteIndices[i]];
        // The caller may write to the array, so it replaces the palette altogether. The native
        // table goes as well: it has 256 entries by colour and would now be read by pixel.
        FreePalette();
        FreeArray(mNativeAlphaData);
    } else if (mNativeAlphaData) {
        const NativeDisplay& d = ImageRegistry::GetDisplay();
        // Undoes the multiplication by alpha and widens the channel to 8 bits, without the
        // precision already lost. A 5-bit value of 15 at alpha 127 gives 3840 / 128 = 30, then
        // 7680 >> 5 = 240, where the original may have been 255.
        auto channel = [](uint32_t v, uint32_t a, uint32_t mask, int shift, int bits) {
            return ((((((v & mask) << 8) / (a + 1)) & mask) << 8) >> (shift + bits)) & 0xFF;
        };
        for (size_t i = 0; i < n; ++i) {
            uint32_t v = mNativeAlphaData[i], a = v >> 24;
            bits[i] = (a << 24) | (channel(v, a, d.mRedMask, d.mRedShift, d.mRedBits) << 16) |
                      (channel(v, a, d.mGreenMask, d.mGreenShift, d.mGreenBits) << 8) |
                      channel(v, a, d.mBlueMask, d.mBlueShift, d.mBlueBits);
        }
    } else if (!(mTextureData && ImageRegistry::ReadTextureBits(this, bits))) {
        std::fill(bits, bits + n, 0u);
    }
    mBits = bits;
    return mBits;
}

uint32_t MemoryImage::ReadPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
    if (mBits)
        return mBits[i];
    // Looked up directly, because GetBits would expand the picture and drop its palette for the
    // sake of one pixel.
    if (mPalette && mPaletteIndices)
        return mPalette[mPaletteIndices[i]];
    // The texture holds the only copy (GetBits would read it back the same way): one texel is
    // read instead of bringing the whole array back for good.
    uint32_t pixel = 0;
    if (!mNativeAlphaData && !mBitsInFile && mTextureData && ImageRegistry::Is3DAccelerated() &&
        ImageRegistry::ReadTextureArea(this, Rect(x, y, 1, 1), &pixel))
        return pixel;
    const uint32_t* bits = GetBits();
    return bits ? bits[i] : 0;
}

void MemoryImage::ForceAlphaFlags(bool hasTrans, bool hasAlpha)
{
    mAlphaForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mVolatile = isVolatile;
}

bool MemoryImage::Palletize()
{
    // Done while the pixels may still be in the array. Unused palette entries are zero, and a
    // later scan of the palette would count them as transparent.
    RecomputeAlphaFlags();
    if (mPalette && mPaletteIndices)
        return true;
    const uint32_t* bits = GetBits();
    size_t n = PixelCount(mWidth, mHeight);
    if (!bits || n == 0)
        return false;
    // The new form is built on the side, so a picture with more than 256 colours keeps its array
    // untouched.
    uint8_t* indices = new uint8_t[n];
    uint32_t* palette = new uint32_t[256]();
    if (!BuildPalette(bits, mWidth, mHeight, indices, palette)) {
        delete[] indices;
        delete[] palette;
        mWantPalette = false;
        return false;
    }
    mPaletteIndices = indices;
    mPalette = palette;
    FreeBits();
    // This table has one entry per pixel, while a palettized image needs one per colour. The alpha
    // runs stay valid and the change count stays the same, because no pixel changes.
    FreeArray(mNativeAlphaData);
    mWantPalette = true;
    return true;
}

void MemoryImage::SetAlphaOpaque()
{
    uint32_t* bits = GetBits();
    size_t n = PixelCount(mWidth, mHeight);
    for (size_t i = 0; i < n; ++i)
        bits[i] |= 0xFF000000u;
    NotifyBitsChanged();
}

// Numbers colours by first appearance. The lookup arrays are kept sorted by colour for a binary
// search, with lookupIndex giving each colour's place in the palette. Pixels 5, 3, 5 give palette
// 5, 3 and indices 0, 1, 0, while the lookup holds 3, 5 with places 1, 0. The palette needs room
// for 256 entries, and those not used are left as they were.
bool BuildPalette(const uint32_t* argb, int width, int height, uint8_t* indices, uint32_t* palette)
{
    size_t n = PixelCount(width, height);
    if (n == 0)
        return true;
    uint32_t lookupColor[256];
    uint8_t lookupIndex[256];
    int count = 1;
    lookupColor[0] = argb[0];
    lookupIndex[0] = 0;
    palette[0] = argb[0];
    indices[0] = 0;
    for (size_t i = 1; i < n; ++i) {
        uint32_t c = argb[i];
        int low = 0, high = count - 1;
        int found = -1;
        while (low <= high) {
            int mid = (low + high) / 2;
            if (lookupColor[mid] == c) {
                found = mid;
                break;
            }
            if (lookupColor[mid] < c)
                low = mid + 1;
            else
                high = mid - 1;
        }
        if (found >= 0) {
            indices[i] = lookupIndex[found];
            continue;
        }
        // The 257th distinct colour ends the attempt, with indices and palette partly written; the
        // caller must throw them away.
        if (count == 256)
            return false;
        // After a failed search, low is where the colour belongs in sorted order. The entries from
        // there on move up by one in both arrays, which must stay in step; at low == count nothing
        // moves.
        std::memmove(&lookupColor[low + 1], &lookupColor[low], sizeof(uint32_t) * size_t(count - low));
        std::memmove(&lookupIndex[low + 1], &lookupIndex[low], size_t(count - low));
        lookupColor[low] = c;
        lookupIndex[low] = uint8_t(count);
        palette[count] = c;
        indices[i] = uint8_t(count);
        ++count;
    }
    return true;
}

} // namespace Orvo
