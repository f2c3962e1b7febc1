#include "widgets/AppServices.h"

#include "app/AppImages.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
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
