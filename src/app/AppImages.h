// What the application object calls of its image registry. Images and their display data live in
// the graphics layer above this one; the application forwards its image operations to this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/AppDisplay.h"

namespace Orvo {

class Image;
class MemoryImage;
class DDImage;
class Rect;
class Color;
struct SharedImageEntry;

// What the image dump shows of one live image: its size, the bytes of each form it holds and
// its flags. Texture format codes: 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 Palette8.
struct AppImageInfo {
    MemoryImage* mImage = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int64_t mBitsBytes = 0;
    int64_t mPaletteBytes = 0;
    int64_t mSurfaceBytes = 0;
    int64_t mTextureBytes = 0;
    uint32_t mTextureFormat = 0;
    int64_t mNativeAlphaBytes = 0;
    int64_t mRLAlphaBytes = 0;
    int64_t mRLAdditiveBytes = 0;
    bool mVolatile = false;
    bool mForced = false;
    bool mHasAlpha = false;
    bool mHasTrans = false;
    std::string mFilePath;
};

class AppImages {
public:
    virtual ~AppImages() = default;

    // Decodes a file into a new display image the caller owns; null when it cannot.
    virtual Image* LoadImageFile(const std::string& path, bool commitBits) = 0;
    // The entry of (file, variant), with one reference already taken for the caller.
    virtual SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) = 0;
    // Deletes the shared images nobody references any more.
    virtual void CleanSharedImages() = 0;
    // Why the reader refused the last picture this thread asked for, as "<file>: <reason>", and
    // forgets it; empty when no reader refused one (or the registry cannot tell).
    virtual std::string TakeLoadFailure() { return std::string(); }

    virtual void RestoreAllImages() = 0;
    virtual void ReleaseAllImageDisplayData() = 0;
    virtual void ReleaseAllDerivedImageData() = 0;

    // The set of live images, and the renderer's texture record of one.
    virtual void AddMemoryImage(MemoryImage* image) { (void)image; }
    virtual void RemoveMemoryImage(MemoryImage* image) { (void)image; }
    virtual void DeleteImageTextureData(MemoryImage* image) { (void)image; }

    // New display images the caller owns; null when they cannot be made.
    virtual DDImage* CopyImageRect(MemoryImage* image, const Rect& rect) { (void)image, (void)rect; return nullptr; }
    virtual DDImage* CopyImage(MemoryImage* image) { (void)image; return nullptr; }
    virtual DDImage* CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2,
                                          const Rect& rect2, double fraction)
    {
        (void)image1, (void)rect1, (void)image2, (void)rect2, (void)fraction;
        return nullptr;
    }
    virtual DDImage* CreateColorizedImage(MemoryImage* image, const Color& color)
    {
        (void)image, (void)color;
        return nullptr;
    }

    // In place.
    virtual void ColorizeImage(MemoryImage* image, const Color& color) { (void)image, (void)color; }
    virtual void MirrorImage(MemoryImage* image) { (void)image; }
    virtual void FlipImage(MemoryImage* image) { (void)image; }
    virtual void RotateImageHue(MemoryImage* image, int delta) { (void)image, (void)delta; }

    // Colours as packed words with the first component in the low byte; the array forms keep
    // each word's top byte.
    virtual uint32_t RGBToHSL(int r, int g, int b) { (void)r, (void)g, (void)b; return 0; }
    virtual uint32_t HSLToRGB(int h, int s, int l) { (void)h, (void)s, (void)l; return 0; }
    virtual void RGBToHSL(const uint32_t* source, uint32_t* dest, int count) { (void)source, (void)dest, (void)count; }
    virtual void HSLToRGB(const uint32_t* source, uint32_t* dest, int count) { (void)source, (void)dest, (void)count; }

    // Builds an image's derived drawing data ahead of its first draw.
    virtual void PrecacheAdditive(MemoryImage* image) { (void)image; }
    virtual void PrecacheAlpha(MemoryImage* image) { (void)image; }
    virtual void PrecacheNative(MemoryImage* image) { (void)image; }

    // Diagnostic overlays, 0 the statistics and 1 the demo clock: small opaque images made on
    // first use. SetOverlayText redraws one black with the text in white; DrawOverlay puts it on
    // the display's screen image. The size is 0 x 0 before the overlay exists.
    virtual void SetOverlayText(int overlay, const std::string& text) { (void)overlay, (void)text; }
    virtual AppRect GetOverlaySize(int overlay) { (void)overlay; return AppRect{}; }
    virtual void DrawOverlay(int overlay, int x, int y) { (void)overlay, (void)x, (void)y; }
    // Reads the display's current draw surface back and writes it as a 32-bit TGA file; false
    // without a surface or when nothing was written.
    virtual bool WriteScreenshot(const std::string& path) { (void)path; return false; }
    // The live images with their memory use, and the files of the image dump.
    virtual std::vector<AppImageInfo> GetImageInfos() { return {}; }
    virtual bool WriteImagePNG(MemoryImage* image, const std::string& path) { (void)image, (void)path; return false; }
    // A 64 x 64 JPEG sampled from the pixel centres.
    virtual bool WriteImageThumbnail(MemoryImage* image, const std::string& path)
    {
        (void)image, (void)path;
        return false;
    }
    // Video memory of the display in bytes; false without a DirectDraw object.
    virtual bool GetVideoMemory(uint32_t& total, uint32_t& free) { (void)total, (void)free; return false; }
};

} // namespace Orvo
