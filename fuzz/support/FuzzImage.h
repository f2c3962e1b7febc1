// Shared body of the image reader fuzz entries: write the bytes to a file with the reader's
// extension, read it back, and walk the result.
#pragma once

#include "../FuzzFile.h"
#include "resources/ImageLib.h"

#include <filesystem>
#include <memory>

inline int FuzzImageReader(const uint8_t* data, size_t size, const char* ext,
                           Orvo::ImageLib::Image* (*read)(const std::string&))
{
    Orvo::ImageLib::LoadJ2KCodec();
    std::string path = WriteFuzzFile(data, size, ext);
    if (path.empty())
        return 0;
    std::unique_ptr<Orvo::ImageLib::Image> image(read(path));
    if (image) {
        // Touch every pixel so a short allocation shows up under the sanitizers.
        volatile uint32_t sum = 0;
        for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i)
            sum = sum + image->GetBits()[i];
    }
    std::filesystem::remove(path);
    return 0;
}
