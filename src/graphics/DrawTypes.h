// The triangle vertex and the blending selector handed to every image draw.
#pragma once

#include <cstdint>

namespace Orvo {

// u and v run from 0 to 1 across the texture; colour is packed 0xAARRGGBB.
struct TexturedVertex {
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};

// Draw modes travel as plain ints (other values pass through to where they mean something).
// Normal lays the source over by its alpha, Additive adds it weighted by alpha with saturation;
// the memory blits also accept Multiply (destination times source).
struct DrawMode {
    enum : int {
        Normal = 0,
        Additive = 1,
        Multiply = 2,
    };
};

} // namespace Orvo
