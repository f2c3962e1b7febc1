// Pixel layout of the screen: every conversion of ARGB colours into the screen's words uses it.
#pragma once

#include <cstdint>

namespace Orvo {

struct NativeDisplay {
    uint32_t mRedMask = 0x00FF0000;
    uint32_t mGreenMask = 0x0000FF00;
    uint32_t mBlueMask = 0x000000FF;
    int mRedBits = 8;
    int mGreenBits = 8;
    int mBlueBits = 8;
    int mRedShift = 16;
    int mGreenShift = 8;
    int mBlueShift = 0;

    // Fills masks, bit counts and shifts from three channel masks.
    void SetMasks(uint32_t red, uint32_t green, uint32_t blue);
};

} // namespace Orvo
