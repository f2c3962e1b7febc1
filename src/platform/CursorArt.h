// The pointer shapes built into the program, as the cursor resources of the executable: arrows
// up (102), down (103), left (104), right (105), up-right (106), up-left (107), down-left (108),
// down-right (109), and a magnifier (110). Drawn here in colour, 32 x 32 ARGB.
#pragma once

#include <cstdint>
#include <vector>

namespace Orvo::Platform::Detail {

struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> argb; // rows top to bottom, 0xAARRGGBB
};

constexpr uintptr_t kFirstCursorResource = 102;
constexpr uintptr_t kLastCursorResource = 110;

// False for an id that is no built-in cursor resource.
bool DrawCursorResource(uintptr_t id, CursorPicture& picture);

} // namespace Orvo::Platform::Detail
