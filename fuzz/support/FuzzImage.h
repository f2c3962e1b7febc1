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
    // The reader's reason goes to its caller, as in the game: kept, it would look like memory
    // held past the input, which sends libFuzzer after a leak on every run.
    Orvo::ImageLib::TakeImageRefusal();
    if (image) {
        // Touch both ends of every row so a short allocation shows up under the sanitizers;
        // walking every pixel in instrumented code would cost most of the run.
        volatile uint32_t sum = 0;
        const int width = image->GetWidth();
        for (int y = 0; y < image->GetHeight(); ++y)
            sum = sum + image->GetBits()[size_t(y) * width] + image->GetBits()[size_t(y) * width + width - 1];
    }
    std::filesystem::remove(path);
    return 0;
}
