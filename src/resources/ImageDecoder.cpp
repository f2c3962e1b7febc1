/*
 * Wraps ImageLib::GetImage, with the alpha image lookup on, as a decoder that either copies the
 * pixels into a vector or hands over the array itself.
 */
#include "resources/ImageDecoder.h"

#include "graphics/SharedImages.h"
#include "resources/ImageLib.h"

#include <memory>

namespace Orvo {

bool DecodeImageFile(const std::string& path, std::vector<uint32_t>& argb, int& width, int& height)
{
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(path, true));
    if (!decoded || !decoded->GetBits() || decoded->GetWidth() <= 0 || decoded->GetHeight() <= 0)
        return false;
    // Set only after the checks, so a failed decode leaves the caller's values alone.
    width = decoded->GetWidth();
    height = decoded->GetHeight();
    const uint32_t* bits = decoded->GetBits();
    argb.assign(bits, bits + static_cast<size_t>(width) * static_cast<size_t>(height));
    return true;
}

uint32_t* DecodeImageFileToArray(const std::string& path, int& width, int& height)
{
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(path, true));
    if (!decoded || !decoded->GetBits() || decoded->GetWidth() <= 0 || decoded->GetHeight() <= 0)
        return nullptr;
    width = decoded->GetWidth();
    height = decoded->GetHeight();
    // The Image is destroyed on return and its destructor frees the pixels it still holds, so they
    // are released from it first.
    return decoded->ReleaseBits();
}

void InstallImageDecoder(ImageLibrary& library)
{
    library.SetArrayDecoder(DecodeImageFileToArray);
}

} // namespace Orvo
