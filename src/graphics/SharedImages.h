// The application's image half: every registered image released and restored with the display,
// shared images counted per (file, variant), image files loaded into display images, and a few
// whole-image utilities.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Orvo {

class DDImage;
class DDInterface;
class MemoryImage;

struct SharedImageEntry {
    DDImage* mImage = nullptr;
    int mRefCount = 0;
};

// A counted reference to a shared image, or a plain image pointer that it does not count.
class SharedImageHandle {
public:
    SharedImageEntry* mEntry = nullptr;
    MemoryImage* mImage = nullptr;
    bool mOwnsImage = false;

    SharedImageHandle() = default;
    explicit SharedImageHandle(SharedImageEntry* entry);
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle();
    SharedImageHandle& operator=(const SharedImageHandle& other);
    SharedImageHandle& operator=(SharedImageEntry* entry);
    SharedImageHandle& operator=(MemoryImage* image);

    void Release();
    DDImage* GetDDImage() const;
    MemoryImage* GetImage() const;
    operator MemoryImage*() const { return GetImage(); }
};

// Set when a shared image's count drops to 0; the next clean-up deletes such entries.
bool& SharedImagesNeedCleaning();

class ImageLibrary {
public:
    // Decodes an image file into 32-bit ARGB pixels; false when it cannot.
    using Decoder = std::function<bool(const std::string& path, std::vector<uint32_t>& argb, int& width,
                                       int& height)>;

    explicit ImageLibrary(DDInterface* display) : mDisplay(display) {}
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // Decodes an image file into a pixel array for MemoryImage::AdoptBits (from
    // Platform::AllocatePicturePixels, width * height + 1 words), handed over; null when it cannot.
    // Spares the copies of the pixels on their way into the image.
    using ArrayDecoder = std::function<uint32_t*(const std::string& path, int& width, int& height)>;

    // The decoder set last is the one used.
    void SetDecoder(Decoder decoder)
    {
        mDecoder = std::move(decoder);
        mArrayDecoder = nullptr;
    }
    void SetArrayDecoder(ArrayDecoder decoder)
    {
        mArrayDecoder = std::move(decoder);
        mDecoder = nullptr;
    }

    DDImage* LoadImageFile(const std::string& path, bool commitBits);
    SharedImageHandle GetSharedImage(const std::string& file, const std::string& variant, bool* isNew);
    void CleanSharedImages();

    void RestoreAllImages();
    void ReleaseAllImageDisplayData();
    void ReleaseAllDerivedImageData();

    DDImage* CopyImageRect(MemoryImage* image, const Rect& rect);
    DDImage* CopyImage(MemoryImage* image);
    DDImage* CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2, const Rect& rect2,
                                  double fraction);
    DDImage* CreateColorizedImage(MemoryImage* image, const Color& color);
    static void ColorizeImage(MemoryImage* image, const Color& color);
    static void MirrorImage(MemoryImage* image);
    static void FlipImage(MemoryImage* image);
    static void RotateImageHue(MemoryImage* image, int delta);
    static uint32_t RGBToHSL(int r, int g, int b);
    static uint32_t HSLToRGB(int h, int s, int l);
    static void RGBToHSL(const uint32_t* source, uint32_t* dest, int count);
    static void HSLToRGB(const uint32_t* source, uint32_t* dest, int count);
    void PrecacheAdditive(MemoryImage* image);
    void PrecacheAlpha(MemoryImage* image);
    void PrecacheNative(MemoryImage* image);

    std::map<std::pair<std::string, std::string>, SharedImageEntry> mSharedImageMap;

private:
    DDInterface* mDisplay;
    Decoder mDecoder;
    ArrayDecoder mArrayDecoder;
};

} // namespace Orvo
