// Connects the DirectDraw stand-in's window handles to the platform layer's SDL windows.
#include "platform/DirectDraw.h"
#include "platform/PlatformState.h"

namespace {

SDL_Window* PlatformWindow(void* hwnd)
{
    using namespace Orvo::Platform::Detail;
    if (GetBackend().IsHeadless())
        return nullptr;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindWindow(static_cast<HWND>(hwnd));
    return w ? static_cast<SDL_Window*>(w->native) : nullptr;
}

} // namespace

DirectDrawWindowResolver DirectDrawDefaultWindowResolver()
{
    return &PlatformWindow;
}
