// The image registry of the application object: forwarded to the installed image library,
// which lives with the images in the graphics layer. Without one there are no images to work on.
#include "app/OrvoAppBase.h"

namespace Orvo {

// Passes image work to mImageLibrary, which each call tests first, so these methods can be called
// while no library is installed. Calls without a result then do nothing, calls that hand back an
// image or entry give null, and the colour conversions that return a value give 0. No state is
// kept here, and nothing is saved up for a library installed later.
void OrvoAppBase::RestoreAllImages()
{
    if (mImageLibrary)
        mImageLibrary->RestoreAllImages();
}

void OrvoAppBase::ReleaseAllImageDisplayData()
{
    if (mImageLibrary)
        mImageLibrary->ReleaseAllImageDisplayData();
}

void OrvoAppBase::ReleaseAllDerivedImageData()
{
    if (mImageLibrary)
        mImageLibrary->ReleaseAllDerivedImageData();
}

// Null is also the answer when no library is installed, so a caller must test the result before
// using it.
Image* OrvoAppBase::LoadImageFile(const std::string& path, bool commitBits)
{
    return mImageLibrary ? mImageLibrary->LoadImageFile(path, commitBits) : nullptr;
}

SharedImageEntry* OrvoAppBase::GetSharedImage(const std::string& file, const std::string& variant, bool* isNew)
{
    if (!mImageLibrary) {
        // isNew is optional. It is cleared here so that a caller who passed an uninitialised bool
        // does not read garbage beside the null entry.
        if (isNew)
            *isNew = false;
        return nullptr;
    }
    return mImageLibrary->GetSharedImage(file, variant, isNew);
}

// Without a library the text is empty, though LoadImageFile returned null as well, so an empty
// text does not prove that a load worked.
std::string OrvoAppBase::TakeImageLoadFailure()
{
    return mImageLibrary ? mImageLibrary->TakeLoadFailure() : std::string();
}

void OrvoAppBase::CleanSharedImages()
{
    if (mImageLibrary)
        mImageLibrary->CleanSharedImages();
}

// An image added while no library is installed is not remembered, so a library set afterwards does
// not learn of it from this call.
void OrvoAppBase::AddMemoryImage(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->AddMemoryImage(image);
}

void OrvoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->RemoveMemoryImage(image);
}

void OrvoAppBase::DeleteImageTextureData(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->DeleteImageTextureData(image);
}

DDImage* OrvoAppBase::CopyImageRect(MemoryImage* image, const Rect& rect)
{
    return mImageLibrary ? mImageLibrary->CopyImageRect(image, rect) : nullptr;
}

DDImage* OrvoAppBase::CopyImage(MemoryImage* image)
{
    return mImageLibrary ? mImageLibrary->CopyImage(image) : nullptr;
}

DDImage* OrvoAppBase::CreateCrossfadeImage(MemoryImage* image1, const Rect& rect1, MemoryImage* image2,
                                           const Rect& rect2, double fraction)
{
    return mImageLibrary ? mImageLibrary->CreateCrossfadeImage(image1, rect1, image2, rect2, fraction) : nullptr;
}

void OrvoAppBase::ColorizeImage(MemoryImage* image, const Color& color)
{
    if (mImageLibrary)
        mImageLibrary->ColorizeImage(image, color);
}

DDImage* OrvoAppBase::CreateColorizedImage(MemoryImage* image, const Color& color)
{
    return mImageLibrary ? mImageLibrary->CreateColorizedImage(image, color) : nullptr;
}

void OrvoAppBase::MirrorImage(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->MirrorImage(image);
}

void OrvoAppBase::FlipImage(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->FlipImage(image);
}

void OrvoAppBase::RotateImageHue(MemoryImage* image, int delta)
{
    if (mImageLibrary)
        mImageLibrary->RotateImageHue(image, delta);
}

// Without a library the result is 0 whatever the colour, which a caller cannot tell from a
// converted value.
uint32_t OrvoAppBase::RGBToHSL(int r, int g, int b)
{
    return mImageLibrary ? mImageLibrary->RGBToHSL(r, g, b) : 0;
}

uint32_t OrvoAppBase::HSLToRGB(int h, int s, int l)
{
    return mImageLibrary ? mImageLibrary->HSLToRGB(h, s, l) : 0;
}

// Without a library dest is not written at all, so its earlier contents remain; fill it beforehand
// if that matters.
void OrvoAppBase::RGBToHSL(const uint32_t* source, uint32_t* dest, int count)
{
    if (mImageLibrary)
        mImageLibrary->RGBToHSL(source, dest, count);
}

void OrvoAppBase::HSLToRGB(const uint32_t* source, uint32_t* dest, int count)
{
    if (mImageLibrary)
        mImageLibrary->HSLToRGB(source, dest, count);
}

void OrvoAppBase::PrecacheAdditive(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->PrecacheAdditive(image);
}

void OrvoAppBase::PrecacheAlpha(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->PrecacheAlpha(image);
}

void OrvoAppBase::PrecacheNative(MemoryImage* image)
{
    if (mImageLibrary)
        mImageLibrary->PrecacheNative(image);
}

} // namespace Orvo
