// Shared between the memory side of the DirectDraw stand-in and its SDL present.
#pragma once

#include <cstdint>
#include <vector>

namespace DirectDrawDetail {

enum class UploadFormat { ARGB8888, XRGB8888 };

struct PresentRequest {
    void* window = nullptr;
    bool fullscreen = false;
    int width = 0;  // logical size shown
    int height = 0;
    const void* pixels = nullptr;
    int pitch = 0;
    UploadFormat format = UploadFormat::ARGB8888;
    // When set, the rows shown are copied here too (copyPitch bytes apart), read once for both.
    uint8_t* copyTo = nullptr;
    int copyPitch = 0;
    // When set, receives the window's output as drawn.
    std::vector<uint32_t>* capture = nullptr;
    int* captureWidth = nullptr;
    int* captureHeight = nullptr;
};

// Shows the pixels in the window; runs only on the thread that made the first DirectDraw object.
// True when the rows also went to copyTo.
bool PresentToWindow(const PresentRequest& request);
// Enters or leaves SDL's desktop full screen; no real mode change happens.
void SetWindowFullscreen(void* sdlWindow, bool fullscreen);
// Drops the renderer and texture the presents made for the window (its DirectDraw object went).
void ForgetWindow(void* sdlWindow);

} // namespace DirectDrawDetail
