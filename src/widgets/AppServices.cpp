#include "widgets/AppServices.h"

#include "app/AppImages.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageDecoder.h"
#include "widgets/WidgetTreeBridge.h"

namespace Orvo {

namespace {

// The application's image registry: the library of the one display, decoding with the codecs.
class AppImageLibrary : public AppImages {
public:
    explicit AppImageLibrary(DDInterface* display) : mLibrary(display) { InstallImageDecoder(mLibrary); }

    Image* LoadImageFile(const std::string& path, bool commitBits) override
    {
        return mLibrary.LoadImageFile(path, commitBits);
    }
    SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) override
    {
        SharedImageHandle handle = mLibrary.GetSharedImage(file, variant, isNew);
        // The handle's reference goes to the caller with the entry.
        SharedImageEntry* entry = handle.mEntry;
        handle.mEntry = nullptr;
        return entry;
    }
    void CleanSharedImages() override { mLibrary.CleanSharedImages(); }
    void RestoreAllImages() override { mLibrary.RestoreAllImages(); }
    void ReleaseAllImageDisplayData() override { mLibrary.ReleaseAllImageDisplayData(); }
    void ReleaseAllDerivedImageData() override { mLibrary.ReleaseAllDerivedImageData(); }

    void AddMemoryImage(MemoryImage* image) override { ImageRegistry::Add(image); }
    void RemoveMemoryImage(MemoryImage* image) override
    {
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

    ImageLibrary mLibrary;
};

} // namespace

void InstallAppServices(OrvoAppBase* app)
{
    app->mDisplayFactory = [](OrvoAppBase* owner) -> AppDisplay* {
        auto* display = new DDInterface(owner);
        owner->SetImageLibrary(new AppImageLibrary(display));
        return display;
    };
    // Our 3D device is software and always present, so 3D is the default wherever it passes
    // the capability test.
    app->mDefault3D = true;
    app->SetWidgetManager(new WidgetTreeBridge(app));
}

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
    auto* bridge = dynamic_cast<WidgetTreeBridge*>(app->mWidgetManager);
    return bridge ? bridge->GetManager() : nullptr;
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
