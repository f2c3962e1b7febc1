/*
 * Answers the default presented-frame query straight from the DirectDraw layer, for displays
 * without their own override.
 */
#include "app/AppDisplay.h"

#include "platform/DirectDraw.h"

namespace Orvo {

bool AppDisplay::GetPresentedFrame(std::vector<uint32_t>& argb, int& width, int& height)
{
    return DirectDrawGetPresentedFrame(argb, width, height);
}

} // namespace Orvo
