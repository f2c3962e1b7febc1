// Shared between the memory side of the DirectDraw stand-in and its SDL present.
#pragma once

#include <cstdint>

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
};

// Shows the pixels in the window; runs only on the thread that made the first DirectDraw object.
void PresentToWindow(const PresentRequest& request);

} // namespace DirectDrawDetail
