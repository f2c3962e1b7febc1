// The application's two built-in monochrome cursors: a hand pointing up with the index finger and
// an open hand. Their pictures are kept as character art and turned into AND/XOR masks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

namespace Orvo {

// Masks in the layout CreateCursor takes: one bit per pixel, rows padded to 16 bits, most
// significant bit first; AND 1 / XOR 0 is transparent, AND 0 gives black (XOR 0) or white (XOR 1).
struct CursorMasks {
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<uint8_t> mAndMask;
    std::vector<uint8_t> mXorMask;
};

// Art rows of `width` characters: '#' black, 'o' white; every other character, and whatever lies
// past the end of a short row, is transparent.
CursorMasks CursorMasksFromArt(const char* const* rows, int width, int height, int hotX, int hotY);

// 32 by 32, hot spot (11, 4) at the fingertip.
CursorMasks HandCursorMasks();
// 32 by 32, hot spot (15, 10).
CursorMasks DraggingCursorMasks();

// Null when the platform refuses the masks.
HCURSOR CreateCursorFromMasks(const CursorMasks& masks);

} // namespace Orvo
