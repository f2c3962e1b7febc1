// Test applications have no display, so they have no image library either; these load a scene's
// pictures straight from PNG files instead, as the display's library would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/MemoryImage.h"
#include "support/TestSupport.h"

namespace ShellTest {

// The picture at path (extension ".png" added when the path has none), or null.
inline Orvo::Image* LoadPngPicture(const std::string& path)
{
    std::string file = std::filesystem::path(path).has_extension() ? path : path + ".png";
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!std::filesystem::exists(file) || !OrvoTest::ReadPngArgb(file, w, h, argb))
        return nullptr;
    auto* image = new Orvo::MemoryImage();
    image->Create(w, h);
    std::copy(argb.begin(), argb.end(), image->GetBits());
    image->NotifyBitsChanged();
    return image;
}

} // namespace ShellTest
