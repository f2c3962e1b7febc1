// Fuzz entry for the JPEG image reader.
#include "support/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader(data, size, ".jpg", Orvo::ImageLib::ReadJPEGImage);
}
