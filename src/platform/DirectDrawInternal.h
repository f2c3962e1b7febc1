// Shared between the memory side of the DirectDraw stand-in and its SDL present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace DirectDrawDetail {

enum class UploadFormat { ARGB8888, XRGB8888 };

// Fills a frame's rows for a present. With rows, it writes straight into the window's texture:
// rows (pitch bytes apart) hold what the window showed from the request's base unless whole; it
// writes every row that differs from that (every row when whole). Without rows, it leaves the
// frame at the request's pixels. Either way it gives back the rows [top, bottom) that changed
// from the base.
class RowWriter {
public:
    virtual void WriteRows(uint8_t* rows, int pitch, bool whole, int& top, int& bottom) = 0;

protected:
    ~RowWriter() = default;
};

struct PresentRequest {
    void* window = nullptr;
    bool fullscreen = false;
    int width = 0;  // logical size shown
    int height = 0;
    const void* pixels = nullptr;
    int pitch = 0;
    UploadFormat format = UploadFormat::ARGB8888;
    // A window shows the pixels at (placeX, placeY) of its drawing area of areaWidth x areaHeight
    // (the part of it off the screen stays dark); without an area they fill the window.
    int placeX = 0;
    int placeY = 0;
    int areaWidth = 0;
    int areaHeight = 0;
    // The buffer the rows were compared with before this present, and the rows [changedTop,
    // changedBottom) that differ from it. A window whose last frame came from the same base
    // uploads only those rows, and is left as it was when none differ. Null: all rows are new.
    const void* base = nullptr;
    int changedTop = 0;
    int changedBottom = 0;
    // When set, gives the rows and the changed rows instead of pixels and changedTop/Bottom, and
    // is called once the window is ready (not at all when the present fails before).
    RowWriter* writer = nullptr;
    // When set, receives the window's output as drawn.
    std::vector<uint32_t>* capture = nullptr;
    int* captureWidth = nullptr;
    int* captureHeight = nullptr;
    // The whole frame goes again once this long has passed since it last went whole.
    uint32_t wholeFrameMs = 1000;
};

// Shows the pixels in the window; runs only on the thread that made the first DirectDraw object.
// False when the window was left as it was (nothing changed since its last frame).
bool PresentToWindow(const PresentRequest& request);
// A renderer for the window, chosen as presents choose it.
SDL_Renderer* CreateWindowRenderer(void* sdlWindow);
// The name of the renderer presents use in the window ("" before the first present).
std::string RendererName(void* sdlWindow);
// Enters or leaves SDL's desktop full screen; no real mode change happens.
void SetWindowFullscreen(void* sdlWindow, bool fullscreen);
// Drops the renderer and texture the presents made for the window (its DirectDraw object went).
void ForgetWindow(void* sdlWindow);
// Drops everything kept on the window; called as the window is destroyed.
void DropWindowState(void* sdlWindow);

} // namespace DirectDrawDetail
