// Small images built in code for the drawing tests.
#pragma once

#include "graphics/MemoryImage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvoTestImages {

// An image of the given pixels (row-major), alpha flags computed.
inline std::unique_ptr<Orvo::MemoryImage> Make(int w, int h, const std::vector<uint32_t>& px)
{
    auto img = std::make_unique<Orvo::MemoryImage>();
    img->SetBits(px.data(), w, h, true);
    return img;
}

inline std::unique_ptr<Orvo::MemoryImage> Filled(int w, int h, uint32_t argb)
{
    return Make(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
}

inline uint32_t Pixel(Orvo::MemoryImage& img, int x, int y)
{
    return img.GetBits()[size_t(y) * size_t(img.mWidth) + size_t(x)];
}

} // namespace OrvoTestImages
