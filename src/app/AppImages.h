// What the application object calls of its image registry. Images and their display data live in
// the graphics layer above this one; the application forwards its image operations to this.
#pragma once

#include <string>

namespace Orvo {

class Image;
struct SharedImageEntry;

class AppImages {
public:
    virtual ~AppImages() = default;

    // Decodes a file into a new display image the caller owns; null when it cannot.
    virtual Image* LoadImageFile(const std::string& path, bool commitBits) = 0;
    // The entry of (file, variant), with one reference already taken for the caller.
    virtual SharedImageEntry* GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) = 0;
    // Deletes the shared images nobody references any more.
    virtual void CleanSharedImages() = 0;

    virtual void RestoreAllImages() = 0;
    virtual void ReleaseAllImageDisplayData() = 0;
    virtual void ReleaseAllDerivedImageData() = 0;
};

} // namespace Orvo
