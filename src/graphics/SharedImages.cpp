/*
 * Shares loaded images between callers and offers whole-image pixel operations. A request for a
 * file and variant finds or adds a counted map entry; handles raise and lower the count, and an
 * entry that reaches zero is only flagged, to be deleted by a later clean-up. The map changes
 * under the display's lock, while decoding runs outside it. Operations that write pixels in place
 * end by telling the image its bits changed, and those that build an image return a plain pointer
 * the caller owns.
 */
#include "graphics/SharedImages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "platform/PixelMemory.h"

namespace Orvo {

namespace {

struct PixelsFreed {
    void operator()(uint32_t* p) const { Platform::FreePixels(p); }
};

// Libraries without a display share one fallback lock. The mutex is recursive, so a thread already
// holding the display's lock can enter these methods without blocking itself.
std::recursive_mutex& LockOf(DDInterface* display)
{
    static std::recursive_mutex fallback;
    return display ? display->mDisplayLock : fallback;
}

std::string Upper(const std::string& s)
{
    std::string out = s;
    // Only A to Z change, as everywhere in the framework.
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

} // namespace

bool& SharedImagesNeedCleaning()
{
    static bool flag = false;
    return flag;
}

// ---- SharedImageHandle -----------------------------------------------------------------------

SharedImageHandle::SharedImageHandle(SharedImageEntry* entry) : mEntry(entry)
{
    if (mEntry)
        mEntry->mRefCount++;
}

// The copy counts the entry again but leaves mOwnsImage false: a plain image owned by the other
// handle is only borrowed and must not outlive that owner.
SharedImageHandle::SharedImageHandle(const SharedImageHandle& other) : mEntry(other.mEntry), mImage(other.mImage)
{
    if (mEntry)
        mEntry->mRefCount++;
}

SharedImageHandle::~SharedImageHandle()
{
    Release();
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other)
{
    if (this == &other)
        return *this;
    SharedImageEntry* entry = other.mEntry;
    if (entry)
        entry->mRefCount++; // before the release, so a handle assigned its own entry keeps it alive
    // The plain pointer travels too, as with the copy constructor; an image this handle owns
    // and is assigned again stays alive and owned.
    MemoryImage* image = other.mImage;
    bool keepOwnership = mOwnsImage && image == mImage;
    // Release deletes the image only while this flag is set, so clearing it first lets the image
    // survive. Ownership is not taken over from the other handle.
    if (keepOwnership)
        mOwnsImage = false;
    Release();
    mEntry = entry;
    mImage = image;
    mOwnsImage = keepOwnership;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(SharedImageEntry* entry)
{
    if (entry)
        entry->mRefCount++;
    Release();
    mEntry = entry;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(MemoryImage* image)
{
    Release();
    mImage = image;
    return *this;
}

// Both pointers end null, so a second call does nothing. The entry stays in the map at count zero:
// until CleanSharedImages runs, a new request for the same key picks its image up again without
// decoding the file.
void SharedImageHandle::Release()
{
    if (mOwnsImage && mImage)
        delete mImage;
    mImage = nullptr;
    if (mEntry) {
        if (--mEntry->mRefCount == 0) {
            SharedImagesNeedCleaning() = true;
            if (gOrvoAppBase)
                gOrvoAppBase->mCleanSharedImages = true;
        }
        mEntry = nullptr;
    }
}

DDImage* SharedImageHandle::GetDDImage() const
{
    return mEntry ? mEntry->mImage : nullptr;
}

MemoryImage* SharedImageHandle::GetImage() const
{
    if (mImage)
        return mImage;
    return mEntry ? mEntry->mImage : nullptr;
}

// ---- ImageLibrary ----------------------------------------------------------------------------

ImageLibrary::~ImageLibrary()
{
    // Images are deleted whatever their counts, so handles into this map must be gone first; a
    // later Release would write to a destroyed entry.
    std::lock_guard<std::recursive_mutex> lock(LockOf(mDisplay));
    for (auto& entry : mSharedImageMap)
        delete entry.second.mImage;
    mSharedImageMap.clear();
}

// The caller owns the result, which is null when no decoder is set, decoding fails or a dimension
// is not positive. An array decoder is preferred, as the image takes its array over.
DDImage* ImageLibrary::LoadImageFile(const std::string& path, bool commitBits)
{
    if (mArrayDecoder) {
        int width = 0, height = 0;
        std::unique_ptr<uint32_t, PixelsFreed> bits(mArrayDecoder(path, width, height));
        if (!bits || width <= 0 || height <= 0)
            return nullptr;
        auto* image = new DDImage(mDisplay);
        image->mFilePath = path;
        image->AdoptBits(bits.release(), width, height, commitBits);
        image->mFileDecoder = mArrayDecoder;
        image->mFileChangeCount = image->mChangeCount;
        return image;
    }
    // The decoded pixels only pass through here on their way into the image: a buffer kept per
    // thread saves a fresh allocation (and its page faults) the size of every picture loaded.
    thread_local std::vector<uint32_t> argb;
    int width = 0, height = 0;
    if (!mDecoder || !mDecoder(path, argb, width, height))
        return nullptr;
    if (width <= 0 || height <= 0 || argb.size() < size_t(width) * size_t(height))
        return nullptr;
    auto* image = new DDImage(mDisplay);
    image->mFilePath = path;
    image->SetBits(argb.data(), width, height, commitBits);
    return image;
}

SharedImageHandle ImageLibrary::GetSharedImage(const std::string& file, const std::string& variant, bool* isNew)
{
    std::pair<std::string, std::string> key(Upper(file), Upper(variant));
    SharedImageHandle handle;
    bool inserted;
    SharedImageEntry* entry;
    {
        std::lock_guard<std::recursive_mutex> lock(LockOf(mDisplay));
        // An existing entry is left alone, and the flag returned decides who loads the image. Map
        // nodes do not move, so the entry pointer survives changes to other keys.
        auto result = mSharedImageMap.emplace(key, SharedImageEntry());
        inserted = result.second;
        entry = &result.first->second;
        // Counting the reference before the lock is dropped keeps a clean-up on another thread
        // from erasing the new entry while its file loads.
        handle = entry;
    }
    if (isNew)
        *isNew = inserted;
    // A name starting with '!' gets a blank image instead of a file. A failed load leaves null in
    // the entry, and later requests receive that null until the entry is cleaned away.
    if (inserted) {
        // Loaded outside the lock; the entry is visible (without an image) meanwhile.
        if (!file.empty() && file[0] == '!')
            entry->mImage = new DDImage(mDisplay);
        else
            entry->mImage = LoadImageFile(file, false);
    }
    return handle;
}

void ImageLibrary::CleanSharedImages()
{
    std::lock_guard<std::recursive_mutex> lock(LockOf(mDisplay));
    bool& flag = SharedImagesNeedCleaning();
    bool appFlag = gOrvoAppBase && gOrvoAppBase->mCleanSharedImages;
    if (!flag && !appFlag)
        return;
    for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
        if (it->second.mRefCount == 0) {
            delete it->second.mImage;
            it = mSharedImageMap.erase(it);
        } else {
            ++it;
        }
    }
    flag = false;
    if (gOrvoAppBase)
        gOrvoAppBase->mCleanSharedImages = false;
}

void ImageLibrary::RestoreAllImages()
{
    for (MemoryImage* image : ImageRegistry::Snapshot())
        image->ReapplyStorageOptions();
}

void ImageLibrary::ReleaseAllImageDisplayData()
{
    for (MemoryImage* image : ImageRegistry::Snapshot())
        image->DeleteDisplayData();
}

void ImageLibrary::ReleaseAllDerivedImageData()
{
    std::lock_guard<std::recursive_mutex> lock(LockOf(mDisplay));
    for (MemoryImage* image : ImageRegistry::Snapshot())
        image->DeleteDerivedBuffers();
}

DDImage* ImageLibrary::CopyImageRect(MemoryImage* image, const Rect& rect)
{
    auto* copy = new DDImage(mDisplay);
    copy->Create(rect.mWidth, rect.mHeight);
    Graphics g(copy);
    // Shifting by the corner brings the rectangle to the origin: with a corner at (10, 20), source
    // pixel (10, 20) lands on (0, 0).
    g.DrawImage(image, -rect.mX, -rect.mY);
    copy->CopyAttributes(*image);
    return copy;
}

DDImage* ImageLibrary::CopyImage(MemoryImage* image)
{
    return CopyImageRect(image, Rect(0, 0, image->mWidth, image->mHeight));
}

DDImage* ImageLibrary::CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2,
                                            const Rect& rect2, double fraction)
{
    if (!image1 || !image2)
        return nullptr;
    auto inside = [](MemoryImage* image, const Rect& r) {
        return r.mX >= 0 && r.mY >= 0 && r.mWidth >= 0 && r.mHeight >= 0 && r.mX + r.mWidth <= image->mWidth &&
               r.mY + r.mHeight <= image->mHeight;
    };
    // The second rectangle is read at the first one's size, so it must be at least that big.
    if (!inside(image1, rect1) || !inside(image2, rect2) || rect2.mWidth < rect1.mWidth ||
        rect2.mHeight < rect1.mHeight)
        return nullptr;
    const uint32_t* a = image1->GetBits();
    const uint32_t* b = image2->GetBits();
    if (!a || !b)
        return nullptr;
    auto* result = new DDImage(mDisplay);
    result->Create(rect1.mWidth, rect1.mHeight);
    uint32_t* out = result->GetBits();
    // Weights out of 256, so fraction 0 keeps the first image exactly and 1 the second. At 0.5,
    // channels of 200 and 100 give (200 * 128 + 100 * 128) / 256 = 150. Alpha is mixed too.
    const int m = int(fraction * 256);
    for (int y = 0; y < rect1.mHeight; ++y)
        for (int x = 0; x < rect1.mWidth; ++x) {
            uint32_t p1 = a[size_t(rect1.mY + y) * image1->mWidth + rect1.mX + x];
            uint32_t p2 = b[size_t(rect2.mY + y) * image2->mWidth + rect2.mX + x];
            uint32_t px = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int c1 = int((p1 >> shift) & 0xFF), c2 = int((p2 >> shift) & 0xFF);
                px |= uint32_t(((c1 * (256 - m) + c2 * m) / 256) & 0xFF) << shift;
            }
            out[size_t(y) * rect1.mWidth + x] = px;
        }
    result->NotifyBitsChanged();
    return result;
}

namespace {

// Scales each channel by the colour's component, normally over 256: 200 with 128 gives 100. One
// component above 255 switches all four channels to a divisor of 255 with a cap, so 200 with 510
// reaches 400 and becomes 255.
uint32_t ColorizePixel(uint32_t p, const Color& c)
{
    const int comps[4] = {c.mAlpha, c.mRed, c.mGreen, c.mBlue};
    bool over = c.mRed > 255 || c.mGreen > 255 || c.mBlue > 255 || c.mAlpha > 255;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int shift = 24 - 8 * i;
        int ch = int((p >> shift) & 0xFF);
        int v = over ? std::min(ch * comps[i] / 255, 255) : (ch * comps[i]) / 256;
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

} // namespace

void ImageLibrary::ColorizeImage(MemoryImage* image, const Color& color)
{
    if (!image)
        return;
    // A paletted image is recoloured through its 256 palette entries alone; the indices stay, and
    // the full pixel array is not requested.
    if (image->mPalette && image->mPaletteIndices) {
        for (int i = 0; i < 256; ++i)
            image->mPalette[i] = ColorizePixel(image->mPalette[i], color);
    } else if (uint32_t* bits = image->GetBits()) {
        size_t n = size_t(image->mWidth) * size_t(image->mHeight);
        for (size_t i = 0; i < n; ++i)
            bits[i] = ColorizePixel(bits[i], color);
    }
    image->NotifyBitsChanged();
}

DDImage* ImageLibrary::CreateColorizedImage(MemoryImage* image, const Color& color)
{
    if (!image)
        return nullptr;
    auto* copy = new DDImage(mDisplay);
    if (image->mPalette && image->mPaletteIndices) {
        size_t n = size_t(image->mWidth) * size_t(image->mHeight);
        copy->mWidth = image->mWidth;
        copy->mHeight = image->mHeight;
        // At least one byte is allocated, so even an empty image has a non-null index array and
        // ColorizeImage takes its palette path.
        copy->mPaletteIndices = new uint8_t[n ? n : 1];
        std::copy(image->mPaletteIndices, image->mPaletteIndices + n, copy->mPaletteIndices);
        copy->mPalette = new uint32_t[256];
        std::copy(image->mPalette, image->mPalette + 256, copy->mPalette);
    } else {
        const uint32_t* bits = image->GetBits();
        if (bits)
            copy->SetBits(bits, image->mWidth, image->mHeight);
        else
            copy->Create(image->mWidth, image->mHeight);
    }
    ColorizeImage(copy, color);
    return copy;
}

void ImageLibrary::MirrorImage(MemoryImage* image)
{
    uint32_t* bits = image ? image->GetBits() : nullptr;
    if (!bits)
        return;
    for (int y = 0; y < image->mHeight; ++y)
        std::reverse(bits + size_t(y) * image->mWidth, bits + size_t(y + 1) * image->mWidth);
    image->NotifyBitsChanged();
}

void ImageLibrary::FlipImage(MemoryImage* image)
{
    uint32_t* bits = image ? image->GetBits() : nullptr;
    if (!bits)
        return;
    // Rows are swapped from both ends inwards; going past the middle would undo the work. Of 5
    // rows, 0 and 4 then 1 and 3 trade places.
    for (int y = 0; y < image->mHeight / 2; ++y)
        std::swap_ranges(bits + size_t(y) * image->mWidth, bits + size_t(y + 1) * image->mWidth,
                         bits + size_t(image->mHeight - 1 - y) * image->mWidth);
    image->NotifyBitsChanged();
}

// Packs hue in the low byte, then saturation, then lightness, for inputs of 0 to 255. Pure green
// gives lightness 128, saturation 255 and hue 2 * 256 / 6, rounded to 85.
uint32_t ImageLibrary::RGBToHSL(int r, int g, int b)
{
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    int l = (mx + mn + 1) / 2;
    // Greys get hue and saturation 0. Leaving here also keeps the divisors below from being zero,
    // as d is for every grey.
    if (mx == mn)
        return uint32_t(l) << 16;
    int d = mx - mn;
    int s = l < 128 ? (d * 255 + (mx + mn) / 2) / (mx + mn) : (d * 255 + (510 - mx - mn) / 2) / (510 - mx - mn);
    // Measured in sectors from the largest channel, and negative at times: magenta (255, 0, 255)
    // gives -1, which rounds to -43 and wraps to 213 under the mask.
    double h;
    if (mx == r)
        h = double(g - b) / d;
    else if (mx == g)
        h = 2.0 + double(b - r) / d;
    else
        h = 4.0 + double(r - g) / d;
    // Six equal sectors of the 0..255 circle.
    int hue = int(std::lround(h * 256.0 / 6.0)) & 0xFF;
    return uint32_t(hue) | (uint32_t(std::min(s, 255)) << 8) | (uint32_t(l) << 16);
}

// Reads the three channels from one curve, a third of the circle apart. Rounding makes a round
// trip inexact: 85, 255, 128 from pure green returns as (3, 255, 1).
uint32_t ImageLibrary::HSLToRGB(int h, int s, int l)
{
    double L = l / 255.0, S = s / 255.0;
    double q = L < 0.5 ? L * (1 + S) : L + S - L * S;
    double p = 2 * L - q;
    auto channel = [&](double t) {
        t -= std::floor(t);
        double v;
        if (t < 1.0 / 6)
            v = p + (q - p) * 6 * t;
        else if (t < 0.5)
            v = q;
        else if (t < 2.0 / 3)
            v = p + (q - p) * (2.0 / 3 - t) * 6;
        else
            v = p;
        return uint32_t(std::clamp(int(std::lround(v * 255)), 0, 255));
    };
    double H = (h & 0xFF) / 256.0;
    return (channel(H + 1.0 / 3) << 16) | (channel(H) << 8) | channel(H - 1.0 / 3);
}

// Alpha passes through unchanged. Each word is read before its place is written, so source and
// dest may be the same array.
void ImageLibrary::RGBToHSL(const uint32_t* source, uint32_t* dest, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t p = source[i];
        dest[i] = (p & 0xFF000000u) | RGBToHSL(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
    }
}

void ImageLibrary::HSLToRGB(const uint32_t* source, uint32_t* dest, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t p = source[i];
        dest[i] = (p & 0xFF000000u) | HSLToRGB(int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF));
    }
}

void ImageLibrary::RotateImageHue(MemoryImage* image, int delta)
{
    uint32_t* bits = image ? image->GetBits() : nullptr;
    if (!bits)
        return;
    // Negative turns work on the 256-step circle: -10 becomes 246, and hue 200 + 246 = 446 wraps
    // to 190.
    delta &= 0xFF;
    size_t n = size_t(image->mWidth) * size_t(image->mHeight);
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = bits[i];
        uint32_t hsl = RGBToHSL(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        int h = int((hsl & 0xFF) + uint32_t(delta)) & 0xFF;
        bits[i] = (p & 0xFF000000u) | HSLToRGB(h, int((hsl >> 8) & 0xFF), int((hsl >> 16) & 0xFF));
    }
    image->NotifyBitsChanged();
}

void ImageLibrary::PrecacheAdditive(MemoryImage* image)
{
    // Called for the data it prepares, with the result dropped. This form needs a display, so
    // without one nothing happens.
    if (image && mDisplay)
        image->GetRLAdditiveData(mDisplay);
}

void ImageLibrary::PrecacheAlpha(MemoryImage* image)
{
    if (image)
        image->GetRLAlphaData();
}

void ImageLibrary::PrecacheNative(MemoryImage* image)
{
    if (image && mDisplay)
        image->GetNativeAlphaData(mDisplay);
}

} // namespace Orvo
