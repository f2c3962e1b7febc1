// Fuzz entry for the J2K image reader.
#include "support/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader(data, size, ".j2k", Orvo::ImageLib::ReadJ2KImage);
}
