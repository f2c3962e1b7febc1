// The icon built into the program, as the icon resource of the executable: the game's
// lighthouse (101). Drawn here, like the cursors, so the window has it from its first moment,
// before and without any of the game's data.
#pragma once

#include <cstdint>
#include <vector>

namespace Orvo::Platform::Detail {

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // rows top to bottom, 0xAARRGGBB, straight alpha
};

constexpr uintptr_t kAppIconResource = 101;

// The picture of a built-in icon resource, drawn once; null for an id that is none.
const IconPicture* IconResource(uintptr_t id);

} // namespace Orvo::Platform::Detail
