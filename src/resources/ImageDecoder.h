// The image codecs as the decoder of the application's image library: files are read through the
// archive layer, and a separate "_" alpha image is merged or stands alone as ImageLib does it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class ImageLibrary;

// Decodes path (with its alpha image) into 0xAARRGGBB words; false when no reader can.
bool DecodeImageFile(const std::string& path, std::vector<uint32_t>& argb, int& width, int& height);

// The same as an array for ImageLibrary::ArrayDecoder (width * height + 1 words from
// Platform::AllocatePicturePixels, the caller's to free); null when no reader can.
uint32_t* DecodeImageFileToArray(const std::string& path, int& width, int& height);

// Makes the library decode its files with DecodeImageFileToArray.
void InstallImageDecoder(ImageLibrary& library);

} // namespace Orvo
