/*
 * Supplies an application object with its concrete display, image library, widget manager and
 * properties reader, and lets higher layers get the concrete types back. The display and its image
 * library are made together, later, when the application runs the stored factory; the accessors
 * then recover them by dynamic_cast from the application's interface pointers. The library adapter
 * forwards most image work to ImageLibrary and adds small text overlays, screenshots and image
 * dumps. Screenshots and dumps first copy pixels into a vector, under the display lock when they
 * come from a surface, and then hand that copy to an ImageLib writer.
 */
#include "widgets/AppServices.h"

#include "app/AppImages.h"
#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "graphics/Graphics.h"
#include "graphics/ImageTextureData.h"
#include "graphics/SysFont.h"
#include "resources/ImageDecoder.h"
#include "resources/ImageLib.h"
#include "resources/PropertiesParser.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetTreeBridge.h"

#include <memory>

namespace Orvo {

namespace {

// The application's image registry: the library of the one display, decoding with the codecs.
class AppImageLibrary : public AppImages {
public:
    explicit AppImageLibrary(DDInterface* display) : mLibrary(display), mDisplay(display)
    {
        InstallImageDecoder(mLibrary);
    }
    // The overlays are images of the display and go before it.
    ~AppImageLibrary() override
    {
        for (auto& overlay : mOverlays) {
            overlay.mImage.reset();
            overlay.mFont.reset();
        }
    }

    Image* LoadImageFile(const std::string& path, bool commitBits) override
    {
        return mLibrary.LoadImageFile(path, commitBits);
    }
    SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) override
    {
        SharedImageHandle handle = mLibrary.GetSharedImage(file, variant, isNew);
        // The handle's reference goes to the caller with the entry.
        SharedImageEntry* entry = handle.mEntry;
        // Emptying the handle keeps its destructor from giving the reference back, so the count
        // still includes the one now held by the caller. GetAppSharedImage is the other end of
        // this: it puts the entry into a new handle without counting again.
        handle.mEntry = nullptr;
        return entry;
    }
    void CleanSharedImages() override { mLibrary.CleanSharedImages(); }
    std::string TakeLoadFailure() override { return ImageLib::TakeImageRefusal(); }
    void RestoreAllImages() override { mLibrary.RestoreAllImages(); }
    void ReleaseAllImageDisplayData() override { mLibrary.ReleaseAllImageDisplayData(); }
    void ReleaseAllDerivedImageData() override { mLibrary.ReleaseAllDerivedImageData(); }

    void AddMemoryImage(MemoryImage* image) override { ImageRegistry::Add(image); }
    void RemoveMemoryImage(MemoryImage* image) override
    {
        // The registry is what GetImageInfos lists and ImagePixels checks, so an image taken out
        // here can no longer be reported or dumped.
        ImageRegistry::Remove(image);
        DeleteImageTextureData(image);
    }
    void DeleteImageTextureData(MemoryImage* image) override
    {
        if (image)
            image->DeleteTextureData();
    }
    DDImage* CopyImageRect(MemoryImage* image, const Rect& rect) override { return mLibrary.CopyImageRect(image, rect); }
    DDImage* CopyImage(MemoryImage* image) override { return mLibrary.CopyImage(image); }
    DDImage* CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2, const Rect& rect2,
                                  double fraction) override
    {
        return mLibrary.CreateCrossfadeImage(image1, rect1, image2, rect2, fraction);
    }
    DDImage* CreateColorizedImage(MemoryImage* image, const Color& color) override
    {
        return mLibrary.CreateColorizedImage(image, color);
    }
    // The calls from here to the HSL conversions go to static functions of ImageLibrary, so they
    // depend on neither mLibrary nor the display.
    void ColorizeImage(MemoryImage* image, const Color& color) override { ImageLibrary::ColorizeImage(image, color); }
    void MirrorImage(MemoryImage* image) override { ImageLibrary::MirrorImage(image); }
    void FlipImage(MemoryImage* image) override { ImageLibrary::FlipImage(image); }
    void RotateImageHue(MemoryImage* image, int delta) override { ImageLibrary::RotateImageHue(image, delta); }
    uint32_t RGBToHSL(int r, int g, int b) override { return ImageLibrary::RGBToHSL(r, g, b); }
    uint32_t HSLToRGB(int h, int s, int l) override { return ImageLibrary::HSLToRGB(h, s, l); }
    void RGBToHSL(const uint32_t* source, uint32_t* dest, int count) override
    {
        ImageLibrary::RGBToHSL(source, dest, count);
    }
    void HSLToRGB(const uint32_t* source, uint32_t* dest, int count) override
    {
        ImageLibrary::HSLToRGB(source, dest, count);
    }
    void PrecacheAdditive(MemoryImage* image) override { mLibrary.PrecacheAdditive(image); }
    void PrecacheAlpha(MemoryImage* image) override { mLibrary.PrecacheAlpha(image); }
    void PrecacheNative(MemoryImage* image) override { mLibrary.PrecacheNative(image); }

    // The font and image are made on the first text and reused for later ones. An index outside
    // 0..kOverlays-1 is ignored.
    void SetOverlayText(int overlay, const std::string& text) override
    {
        if (overlay < 0 || overlay >= kOverlays)
            return;
        Overlay& o = mOverlays[overlay];
        if (!o.mFont)
            o.mFont = std::make_unique<SysFont>(gOrvoAppBase, "Tahoma", 8, 0);
        if (!o.mImage) {
            o.mImage = std::make_unique<DDImage>(mDisplay);
            // The size is fixed here once: 50 pixels wide whatever the text, and 4 pixels taller
            // than the font, so a font height of 13 gives a 50 by 17 image.
            o.mImage->Create(50, o.mFont->GetHeight() + 4);
            o.mImage->ForceAlphaFlags(false, false);
            o.mImage->SetVolatile(true);
            o.mImage->mSurfaceWanted = true;
        }
        Graphics g(o.mImage.get());
        // The whole image is painted black first; otherwise the previous text would show through
        // the new one.
        g.SetColor(Color::Black);
        g.FillRect(0, 0, o.mImage->mWidth, o.mImage->mHeight);
        g.SetFont(o.mFont.get());
        g.SetColor(Color::White);
        g.DrawString(text, 2, o.mFont->GetAscent());
        // Kept beside the picture so that GetAppOverlayText can report what was drawn.
        o.mText = text;
    }
    AppRect GetOverlaySize(int overlay) override
    {
        // Before the first SetOverlayText there is no image, and the caller gets a default
        // rectangle instead of a size.
        if (overlay < 0 || overlay >= kOverlays || !mOverlays[overlay].mImage)
            return AppRect{};
        DDImage* image = mOverlays[overlay].mImage.get();
        return AppRect{0, 0, image->mWidth, image->mHeight};
    }
    void DrawOverlay(int overlay, int x, int y) override
    {
        if (overlay < 0 || overlay >= kOverlays || !mOverlays[overlay].mImage)
            return;
        // The screen image is asked for at each draw and not kept; with none, the overlay is
        // skipped for that frame.
        Image* screen = mDisplay->GetScreenImage();
        if (!screen)
            return;
        Graphics g(screen);
        g.DrawImage(mOverlays[overlay].mImage.get(), x, y);
    }

    // A copy of a surface's pixels, read under the display lock through a wrapper of its own. The
    // 3D screen's surface cannot be locked as the screen; through the wrapper it can, and the
    // image that holds the surface is left as it was (no copy of its pixels cached in it).
    bool ReadSurface(IDirectDrawSurface* surface, bool keyed, std::vector<uint32_t>& pixels, int& width,
                     int& height)
    {
        // The mutex has to be recursive: WriteScreenshot already holds it when it calls here. It
        // also covers the time mDrawSurface is null, so code that takes the display lock before
        // reading that member doesn't see the temporary value.
        std::lock_guard<std::recursive_mutex> lock(mDisplay->mDisplayLock);
        if (!surface)
            return false;
        IDirectDrawSurface* drawSurface = mDisplay->mDrawSurface;
        // The wrapper must not take the surface for the display's own.
        mDisplay->mDrawSurface = nullptr;
        {
            DDImage wrapper(mDisplay);
            wrapper.SetSurface(surface);
            // ImagePixels passes on the source image's own mHasTrans; a screenshot passes false.
            wrapper.mHasTrans = keyed;
            if (uint32_t* bits = wrapper.GetBits()) {
                width = wrapper.mWidth;
                height = wrapper.mHeight;
                // The bits belong to the wrapper, which ends with this block, so they are copied
                // out. If GetBits returns null, width and height keep the caller's values.
                pixels.assign(bits, bits + size_t(width) * size_t(height));
            }
            // The surface is only borrowed, so it is detached before the wrapper is destroyed.
            wrapper.SetSurface(nullptr);
        }
        // Restored after the inner block, so the wrapper's destructor also runs while the display
        // has no draw surface set.
        mDisplay->mDrawSurface = drawSurface;
        // Success is judged by the vector alone, so callers must pass it in empty; old contents
        // would make a failed read look like a good one.
        return !pixels.empty();
    }

    // What the image dump writes of an image: a surface is read as above, anything else through
    // the image's own pixels.
    bool ImagePixels(MemoryImage* image, std::vector<uint32_t>& pixels, int& width, int& height)
    {
        // Looked up before the pointer is used at all, because an image listed earlier by
        // GetImageInfos may have been removed since, and even the dynamic_cast below needs a live
        // object.
        if (!ImageRegistry::Contains(image))
            return false;
        auto* surfaceImage = dynamic_cast<DDImage*>(image);
        // Only a surface without cached bits needs the wrapper. If mBits is already there, it is
        // read directly below and nothing new is cached.
        if (surfaceImage && surfaceImage->mSurface && !surfaceImage->mBits)
            return ReadSurface(surfaceImage->mSurface, surfaceImage->mHasTrans, pixels, width, height);
        const uint32_t* bits = image->GetBits();
        width = image->mWidth;
        height = image->mHeight;
        if (!bits || width <= 0 || height <= 0)
            return false;
        pixels.assign(bits, bits + size_t(width) * size_t(height));
        return true;
    }

    bool WriteScreenshot(const std::string& path) override
    {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        {
            // Taken here as well as in ReadSurface because mDrawSurface is read as an argument,
            // before ReadSurface has its own lock. The block ends before the file is written, so
            // encoding doesn't hold up the display.
            std::lock_guard<std::recursive_mutex> lock(mDisplay->mDisplayLock);
            if (!ReadSurface(mDisplay->mDrawSurface, false, pixels, width, height))
                return false;
        }
        return ImageLib::WritePixels(path, pixels.data(), width, height, &ImageLib::WriteTGAImage);
    }

    // The byte counts are worked out from each image's dimensions and from which data it holds,
    // except the texture size, which the texture data records itself.
    std::vector<AppImageInfo> GetImageInfos() override
    {
        std::vector<AppImageInfo> infos;
        for (MemoryImage* image : ImageRegistry::Snapshot()) {
            AppImageInfo info;
            info.mImage = image;
            info.mWidth = image->mWidth;
            info.mHeight = image->mHeight;
            // Widened before multiplying: 50000 by 50000 is 2.5 billion pixels, more than an int
            // holds.
            int64_t area = int64_t(image->mWidth) * image->mHeight;
            bool palette = image->mPaletteIndices != nullptr;
            info.mBitsBytes = image->mBits ? 4 * area : 0;
            // A 256 by 128 image has an area of 32768, so with a palette this is 33792 bytes,
            // while full pixels in mBits count as 131072.
            info.mPaletteBytes = palette ? area + 1024 : 0;
            auto* surfaceImage = dynamic_cast<DDImage*>(image);
            // Counted at 4 bytes per pixel without asking the surface for its real format.
            info.mSurfaceBytes = surfaceImage && surfaceImage->mSurface ? 4 * area : 0;
            // For a palette image the native alpha data is a flat 1024 bytes and doesn't grow with
            // the area.
            info.mNativeAlphaBytes = image->mNativeAlphaData ? (palette ? 1024 : 4 * area) : 0;
            info.mRLAlphaBytes = image->mRLAlphaData ? area : 0;
            info.mRLAdditiveBytes = image->mRLAdditiveData ? area : 0;
            if (image->mTextureData) {
                info.mTextureBytes = image->mTextureData->mTextureBytes;
                info.mTextureFormat = image->mTextureData->mFormat;
            }
            info.mVolatile = image->mVolatile;
            info.mForced = image->mAlphaForced;
            info.mHasAlpha = image->mHasAlpha;
            info.mHasTrans = image->mHasTrans;
            info.mFilePath = image->mFilePath;
            infos.push_back(info);
        }
        return infos;
    }
    bool WriteImagePNG(MemoryImage* image, const std::string& path) override
    {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!ImagePixels(image, pixels, width, height))
            return false;
        return ImageLib::WritePixels(path, pixels.data(), width, height, &ImageLib::WritePNGImage);
    }
    // The result is 64 by 64 whatever the source shape, so an image that isn't square is stretched
    // and a smaller one is enlarged.
    bool WriteImageThumbnail(MemoryImage* image, const std::string& path) override
    {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!ImagePixels(image, pixels, width, height))
            return false;
        const uint32_t* bits = pixels.data();
        constexpr int kSide = 64;
        std::vector<uint32_t> thumb(kSide * kSide);
        for (int row = 0; row < kSide; ++row) {
            // Takes the single source pixel under the centre of each thumbnail cell, with no
            // averaging. For a height of 128, row 0 reads source row 1 and row 63 reads row 127;
            // for a height of 16, row 63 gives 15.875 and reads row 15.
            int sy = std::min(height - 1, int((row + 0.5) * height / kSide));
            for (int column = 0; column < kSide; ++column) {
                int sx = std::min(width - 1, int((column + 0.5) * width / kSide));
                thumb[size_t(row) * kSide + column] = bits[size_t(sy) * width + sx];
            }
        }
        return ImageLib::WritePixels(path, thumb.data(), kSide, kSide, &ImageLib::WriteJPEGImage);
    }
    // Returns false without a DirectDraw 7 object or when the query fails; the two outputs mean
    // something only after true.
    bool GetVideoMemory(uint32_t& total, uint32_t& free) override
    {
        if (!mDisplay->mDirectDraw7)
            return false;
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        return SUCCEEDED(mDisplay->mDirectDraw7->GetAvailableVidMem(&caps, &total, &free));
    }

    ImageLibrary mLibrary;
    // Not owned: this class never deletes the display, but uses it for overlays and surface reads,
    // so it must stay alive for as long as those are called.
    DDInterface* mDisplay;

    static constexpr int kOverlays = 2;
    // Both pointers are null until SetOverlayText first runs for the slot; a non-null mImage is
    // the test used elsewhere for an overlay that exists.
    struct Overlay {
        std::unique_ptr<SysFont> mFont;
        std::unique_ptr<DDImage> mImage;
        std::string mText;
    };
    Overlay mOverlays[kOverlays];
};

// The widget tree as the application sees it, with the last mouse position for the overlay.
class AppWidgetTreeBridge : public WidgetTreeBridge {
public:
    using WidgetTreeBridge::WidgetTreeBridge;
    void GetLastMousePos(int& x, int& y) override
    {
        x = GetManager()->mLastMouseX;
        y = GetManager()->mLastMouseY;
    }
};

} // namespace

void InstallAppServices(OrvoAppBase* app)
{
    // The factory captures nothing and works on the owner it is given. It sets the image library
    // itself because the library needs the display that has just been made.
    app->mDisplayFactory = [](OrvoAppBase* owner) -> AppDisplay* {
        auto* display = new DDInterface(owner);
        owner->SetImageLibrary(new AppImageLibrary(display));
        return display;
    };
    // Our 3D device is software and always present, so 3D is the default wherever it passes
    // the capability test.
    app->mDefault3D = true;
    app->SetWidgetManager(new AppWidgetTreeBridge(app));
    // The parser is local to the call, so its error text is copied out before it goes. On success
    // the error string is left untouched.
    app->mPropertiesReader = [](OrvoAppBase* owner, Buffer& buffer, std::string& error) {
        PropertiesParser parser(owner);
        if (parser.ParseBuffer(&buffer))
            return true;
        error = parser.GetErrorText();
        return false;
    };
}

// The cast gives null both when no display has been made yet and when the application holds
// another kind of display.
DDInterface* GetAppDisplay(OrvoAppBase* app)
{
    return dynamic_cast<DDInterface*>(app->mDDInterface);
}

ImageLibrary* GetAppImageLibrary(OrvoAppBase* app)
{
    auto* images = dynamic_cast<AppImageLibrary*>(app->mImageLibrary);
    return images ? &images->mLibrary : nullptr;
}

WidgetManager* GetAppWidgetManager(OrvoAppBase* app)
{
    // Casts to the base bridge, so a manager behind any WidgetTreeBridge is found, not just the
    // one installed above.
    auto* bridge = dynamic_cast<WidgetTreeBridge*>(app->mWidgetManager);
    return bridge ? bridge->GetManager() : nullptr;
}

// The pointer leads into the overlay itself: the next SetOverlayText changes the string behind it,
// and it is dangling once the image library is destroyed.
const std::string* GetAppOverlayText(OrvoAppBase* app, int overlay)
{
    auto* images = dynamic_cast<AppImageLibrary*>(app->mImageLibrary);
    if (!images || overlay < 0 || overlay >= AppImageLibrary::kOverlays || !images->mOverlays[overlay].mImage)
        return nullptr;
    return &images->mOverlays[overlay].mText;
}

SharedImageHandle GetAppSharedImage(OrvoAppBase* app, const std::string& file, const std::string& variant,
                                    bool* isNew)
{
    SharedImageHandle handle;
    // Adopts the reference the application took for us.
    handle.mEntry = app->GetSharedImage(file, variant, isNew);
    return handle;
}

} // namespace Orvo
