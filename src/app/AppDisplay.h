// What the application object calls of its display. The display is built in the graphics layer
// above this one; it implements this interface, and tests script it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class Image;

// A rectangle in pixels, as the application hands it between display and widget tree.
struct AppRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const AppRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

class AppDisplay {
public:
    // Results of Init.
    enum {
        ResultOk = 0,
        ResultExclusiveFailed = 4,
        ResultDisplayModeFailed = 5,
        ResultInvalidColorDepth = 6,
        Result3DFailed = 7,
    };

    virtual ~AppDisplay() = default;

    // (Re-)initialises for the window; one of the results above or another failure code.
    virtual int Init(void* window, bool windowed) = 0;
    // Presents the screen image; false when the display was lost.
    virtual bool Redraw(const AppRect* dirty) = 0;
    virtual Image* GetScreenImage() = 0;
    virtual std::string ResultToString(int result) = 0;
    virtual std::string GetErrorText() = 0;

    virtual bool Is3D() { return false; }
    virtual void Set3D(bool is3D) { (void)is3D; }
    // Answers of the 3D capability test; false while it has not run.
    virtual bool Is3DSupported() { return false; }
    virtual bool Is3DRecommended() { return false; }
    // Milliseconds per display refresh.
    virtual int GetMillisPerFrame() { return 16; }
    virtual int GetRefreshRate() { return 60; }
    // Size of the area the draw buffer is shown in.
    virtual int GetWindowWidth() { return 0; }
    virtual int GetWindowHeight() { return 0; }
    // Size of the draw buffer, and where it is shown inside the window area.
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    virtual AppRect GetPresentationRect() { return AppRect{0, 0, GetWindowWidth(), GetWindowHeight()}; }
    virtual void RestoreDisplayMode() {}
    // Draws into a video-memory back buffer instead of the system-memory draw surface; the
    // screen image changes with it.
    virtual void SetDrawInVideoMemory(bool videoMemory) { (void)videoMemory; }

    // A gamma control exists only while the display has one (full screen); the ramp holds
    // red, green and blue.
    virtual bool HasGammaControl() { return false; }
    virtual bool SetGammaRamp(const uint16_t ramp[3][256]) { (void)ramp; return false; }

    // Software cursor, driven by the cursor thread: moves and draws it now (takes the display
    // lock), or only stores the wanted position for the next present.
    virtual void SetCursorPos(int x, int y) { (void)x, (void)y; }
    virtual void SetWantedCursorPos(int x, int y) { (void)x, (void)y; }
    virtual void GetDrawnCursorPos(int& x, int& y) { (void)x, (void)y; }

    // The 3D screen's draw buffer inside the area (which lies within it), byte for byte: kept as
    // it is now, or put back as it was kept from the same buffer. False when the display cannot
    // (no 3D screen, another buffer or pixel size since).
    virtual bool KeepDrawn(const AppRect& area, std::vector<uint8_t>& bytes)
    {
        (void)area, (void)bytes;
        return false;
    }
    virtual bool PutBackDrawn(const AppRect& area, const std::vector<uint8_t>& bytes)
    {
        (void)area, (void)bytes;
        return false;
    }

    // The last frame that reached the screen, as 0xAARRGGBB rows, when the display keeps one (a
    // headless run does); false otherwise.
    virtual bool GetPresentedFrame(std::vector<uint32_t>& argb, int& width, int& height);
};

} // namespace Orvo
