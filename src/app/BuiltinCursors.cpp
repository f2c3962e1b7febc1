/*
 * Turns character drawings into the paired bit masks of a monochrome cursor and passes them to the
 * platform. CursorMasksFromArt does the conversion for both built-in pictures, each wrapped by a
 * function that supplies its size and hot spot, and CreateCursorFromMasks makes the handle from
 * the result. Masks with no data stand for failure: the converter returns them for unusable
 * arguments and the last step answers them with null.
 */
#include "app/BuiltinCursors.h"

#include <cstring>

#include "platform/Cursor.h"

namespace Orvo {

namespace {

// Side length of both pictures, used as row count and as width. Leaving out a row of art still
// compiles and leaves a null pointer at the end, which the converter treats as a fully transparent
// row.
constexpr int kCursorSize = 32;

// '.' transparent, '#' black outline, 'o' white fill. The hand's hot spot is the top of its
// fingertip; the open hand's lies in the middle finger.
constexpr const char* kHandArt[kCursorSize] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "..........###...................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo####...............",
    ".........#ooo#ooo####...........",
    ".........#ooo#ooo#ooo###........",
    ".........#ooo#ooo#ooo#oo#.......",
    ".........#ooo#ooo#ooo#oo#.......",
    "....###..#ooo#ooo#ooo#oo#.......",
    "...#ooo#.#ooooooooooooooo#......",
    "...#oooo##ooooooooooooooo#......",
    "....#oooo#ooooooooooooooo#......",
    ".....#ooooooooooooooooooo#......",
    "......#oooooooooooooooooo#......",
    ".......#oooooooooooooooo#.......",
    "........#ooooooooooooooo#.......",
    ".........#ooooooooooooo#........",
    "..........#oooooooooooo#........",
    "..........#oooooooooooo#........",
    "..........##############........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// The hot spot for this drawing is given separately in DraggingCursorMasks, so shifting the
// picture means changing those numbers too.
constexpr const char* kDraggingArt[kCursorSize] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "..............###...............",
    ".............#ooo####...........",
    "..........####ooo#ooo#..........",
    ".........#ooo#ooo#ooo#..........",
    ".........#ooo#ooo#ooo###........",
    ".........#ooo#ooo#ooo#oo#.......",
    ".........#ooo#ooo#ooo#oo#.......",
    "..###....#ooo#ooo#ooo#oo#.......",
    ".#ooo#...#ooo#ooo#ooo#oo#.......",
    ".#oooo#..#ooo#ooo#ooo#oo#.......",
    "..#oooo#.#ooo#ooo#ooo#oo#.......",
    "...#oooo##oooooooooooooo#.......",
    "....#oooo#oooooooooooooo#.......",
    ".....#oooooooooooooooooo#.......",
    "......#ooooooooooooooooo#.......",
    ".......#oooooooooooooooo#.......",
    "........#ooooooooooooooo#.......",
    ".........#ooooooooooooo#........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#############.........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

} // namespace

CursorMasks CursorMasksFromArt(const char* const* rows, int width, int height, int hotX, int hotY)
{
    CursorMasks masks;
    if (width <= 0 || height <= 0 || !rows)
        return masks;
    masks.mWidth = width;
    masks.mHeight = height;
    masks.mHotX = hotX;
    masks.mHotY = hotY;
    // Rounds each row up to whole 16-bit words: 32 pixels take 4 bytes, and 17 pixels also take 4.
    const int rowBytes = (width + 15) / 16 * 2;
    // Both masks start out fully transparent, so the loop below touches only drawn pixels, and row
    // padding and short rows need no handling of their own.
    masks.mAndMask.assign(static_cast<size_t>(rowBytes) * height, 0xFF);
    masks.mXorMask.assign(static_cast<size_t>(rowBytes) * height, 0x00);
    for (int y = 0; y < height; ++y) {
        const char* row = rows[y];
        const int length = row ? static_cast<int>(std::strlen(row)) : 0;
        for (int x = 0; x < width && x < length; ++x) {
            const char c = row[x];
            if (c != '#' && c != 'o')
                continue;
            // The leftmost pixel is the highest bit of its byte. With 4-byte rows, x = 11 and y =
            // 4 give byte 4 * 4 + 1 = 17 and bit 0x80 >> 3 = 0x10. Clearing the AND bit makes the
            // pixel opaque black; setting the XOR bit as well turns it white.
            const size_t index = static_cast<size_t>(y) * rowBytes + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            masks.mAndMask[index] &= static_cast<uint8_t>(~bit);
            if (c == 'o')
                masks.mXorMask[index] |= bit;
        }
    }
    return masks;
}

CursorMasks HandCursorMasks()
{
    // Counted from 0, column 11 of row 4 is the middle of the three outline pixels that close the
    // fingertip.
    return CursorMasksFromArt(kHandArt, kCursorSize, kCursorSize, 11, 4);
}

CursorMasks DraggingCursorMasks()
{
    // Column 15 of row 10 is a white pixel at the centre of the second finger from the left, not
    // on the outline.
    return CursorMasksFromArt(kDraggingArt, kCursorSize, kCursorSize, 15, 10);
}

HCURSOR CreateCursorFromMasks(const CursorMasks& masks)
{
    // An empty vector has no usable data pointer to hand over, so the platform is not called at
    // all.
    if (masks.mAndMask.empty())
        return nullptr;
    return CreateCursor(nullptr, masks.mHotX, masks.mHotY, masks.mWidth, masks.mHeight, masks.mAndMask.data(),
                        masks.mXorMask.data());
}

} // namespace Orvo
