// A DirectDraw 7 of our own: every surface is a plain memory buffer, and only presenting the
// primary reaches the screen (SDL on the main thread, or a frame kept in memory when headless).
// The shapes follow DirectDraw so that the display code reads as it does on Windows; only what
// the display, the surface images and the Direct3D stand-in use is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DXResult.h"

struct SDL_Window;
struct SDL_Renderer;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
using REFIID = const GUID&;

extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDraw7;
extern const GUID IID_IDirectDrawSurface;
extern const GUID IID_IDirectDrawSurface7;
extern const GUID IID_IDirectDrawGammaControl;

// Left, top, right, bottom; right and bottom are exclusive.
struct DDRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x00000001;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr uint32_t DDPF_RGB = 0x00000040;

struct DDPIXELFORMAT {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount;
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwRGBAlphaBitMask;
};

struct DDCOLORKEY {
    uint32_t dwColorSpaceLowValue;
    uint32_t dwColorSpaceHighValue;
};

struct DDSCAPS {
    uint32_t dwCaps;
};
struct DDSCAPS2 {
    uint32_t dwCaps;
    uint32_t dwCaps2;
    uint32_t dwCaps3;
    uint32_t dwCaps4;
};

// Capabilities.
constexpr uint32_t DDSCAPS_ALPHA = 0x00000002;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x00000004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x00000008;
constexpr uint32_t DDSCAPS_FLIP = 0x00000010;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr uint32_t DDSCAPS_PALETTE = 0x00000100;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x00001000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x00002000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr uint32_t DDSCAPS_ZBUFFER = 0x00020000;
constexpr uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr uint32_t DDSCAPS2_TEXTUREMANAGE = 0x00000010;

// Surface description flags.
constexpr uint32_t DDSD_CAPS = 0x00000001;
constexpr uint32_t DDSD_HEIGHT = 0x00000002;
constexpr uint32_t DDSD_WIDTH = 0x00000004;
constexpr uint32_t DDSD_PITCH = 0x00000008;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr uint32_t DDSD_REFRESHRATE = 0x00040000;
constexpr uint32_t DDSD_LPSURFACE = 0x00000800;
constexpr uint32_t DDSD_CKSRCBLT = 0x00010000;
constexpr uint32_t DDSD_PIXELFORMAT = 0x00001000;

// The first version of the description (the surface images lock with it).
struct DDSURFACEDESC {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    int32_t lPitch;
    uint32_t dwBackBufferCount;
    uint32_t dwRefreshRate;
    uint32_t dwAlphaBitDepth;
    uint32_t dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

struct DDSURFACEDESC2 {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    int32_t lPitch;
    uint32_t dwBackBufferCount;
    uint32_t dwRefreshRate;
    uint32_t dwAlphaBitDepth;
    uint32_t dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    uint32_t dwTextureStage;
};

// Blit flags and effects.
constexpr uint32_t DDBLT_COLORFILL = 0x00000400;
constexpr uint32_t DDBLT_KEYSRC = 0x00008000;
constexpr uint32_t DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr uint32_t DDBLT_WAIT = 0x01000000;

struct DDBLTFX {
    uint32_t dwSize;
    uint32_t dwDDFX;
    uint32_t dwROP;
    uint32_t dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};

// Lock, flip, colour key, cooperative level and vertical blank flags.
constexpr uint32_t DDLOCK_WAIT = 0x00000001;
constexpr uint32_t DDLOCK_READONLY = 0x00000010;
constexpr uint32_t DDLOCK_WRITEONLY = 0x00000020;
constexpr uint32_t DDFLIP_WAIT = 0x00000001;
constexpr uint32_t DDCKEY_SRCBLT = 0x00000008;
constexpr uint32_t DDSCL_FULLSCREEN = 0x00000001;
constexpr uint32_t DDSCL_NORMAL = 0x00000008;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x00000010;
constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x00000001;
constexpr uint32_t DDPCAPS_8BIT = 0x00000004;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x00000040;
constexpr uint32_t DDPCAPS_ALPHA = 0x00000400;

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

struct DDGAMMARAMP {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct DDDEVICEIDENTIFIER2 {
    char szDriver[512];
    char szDescription[512];
    uint32_t liDriverVersionLow;
    uint32_t liDriverVersionHigh;
    uint32_t dwVendorId;
    uint32_t dwDeviceId;
    uint32_t dwSubSysId;
    uint32_t dwRevision;
    GUID guidDeviceIdentifier;
    uint32_t dwWHQLLevel;
};

// What GetDC hands out: the locked pixels of the surface, for the system-font text to draw into.
struct DDSurfaceDC {
    void* bits;
    int32_t pitch;
    uint32_t width;
    uint32_t height;
    DDPIXELFORMAT format;
};

class IUnknownLike {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknownLike() = default;
};

class IDirectDrawClipper : public IUnknownLike {
public:
    virtual HRESULT SetHWnd(uint32_t flags, void* window) = 0;
    virtual HRESULT GetHWnd(void** window) = 0;
};

class IDirectDrawPalette : public IUnknownLike {
public:
    virtual HRESULT GetEntries(uint32_t flags, uint32_t base, uint32_t count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(uint32_t flags, uint32_t base, uint32_t count, const PALETTEENTRY* entries) = 0;
};

class IDirectDrawGammaControl : public IUnknownLike {
public:
    virtual HRESULT GetGammaRamp(uint32_t flags, DDGAMMARAMP* ramp) = 0;
    virtual HRESULT SetGammaRamp(uint32_t flags, const DDGAMMARAMP* ramp) = 0;
};

class IDirectDrawSurface7;

// First-version surface interface.
class IDirectDrawSurface : public IUnknownLike {
public:
    virtual HRESULT Blt(DDRECT* destRect, IDirectDrawSurface* src, DDRECT* srcRect, uint32_t flags,
                        DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, uint32_t flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT Lock(DDRECT* rect, DDSURFACEDESC* desc, uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(void* rectOrPointer) = 0;
    virtual HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
    virtual HRESULT GetDC(DDSurfaceDC** dc) = 0;
    virtual HRESULT ReleaseDC(DDSurfaceDC* dc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
};

// Version 7 surface interface (the Direct3D device and textures use it).
class IDirectDrawSurface7 : public IUnknownLike {
public:
    virtual HRESULT Blt(DDRECT* destRect, IDirectDrawSurface7* src, DDRECT* srcRect, uint32_t flags,
                        DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT Lock(DDRECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(DDRECT* rect) = 0;
    virtual HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
    virtual HRESULT GetDC(DDSurfaceDC** dc) = 0;
    virtual HRESULT ReleaseDC(DDSurfaceDC* dc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
};

class IDirectDraw : public IUnknownLike {
public:
    virtual HRESULT SetCooperativeLevel(void* window, uint32_t flags) = 0;
    virtual HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) = 0;
    virtual HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer) = 0;
    virtual HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  void* outer) = 0;
    virtual HRESULT GetMonitorFrequency(uint32_t* hertz) = 0;
    virtual HRESULT GetScanLine(uint32_t* line) = 0;
    virtual HRESULT WaitForVerticalBlank(uint32_t flags, void* event) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
};

class IDirectDraw7 : public IUnknownLike {
public:
    virtual HRESULT SetCooperativeLevel(void* window, uint32_t flags) = 0;
    virtual HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                   uint32_t refreshRate, uint32_t flags) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer) = 0;
    virtual HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer) = 0;
    virtual HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  void* outer) = 0;
    virtual HRESULT GetMonitorFrequency(uint32_t* hertz) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, uint32_t* total, uint32_t* free) = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t flags) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
};

// The two entry points, and their lookup by name as the display does it.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, void* outer);
HRESULT DirectDrawCreateEx(GUID* driver, void** out, REFIID iid, void* outer);
using DirectDrawCreateProc = HRESULT (*)(GUID*, IDirectDraw**, void*);
using DirectDrawCreateExProc = HRESULT (*)(GUID*, void**, REFIID, void*);
// "DirectDrawCreate" or "DirectDrawCreateEx"; null for any other name (and for the second
// while the test switch has removed it).
void* DirectDrawGetProcAddress(const char* name);

// ---- Configuration and test controls ------------------------------------------------------

// Layout of the desktop (and of every mode set at the same depth).
enum class DDDesktopFormat { X8R8G8B8, X8B8G8R8, R5G6B5, X1R5G5B5, R8G8B8 };

struct DirectDrawConfig {
    // The desktop, and so the windowed primary surface: on a real screen the screen's size, read
    // as each DirectDraw object is made.
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    bool desktopSizeFromScreen = false;
    DDDesktopFormat desktopFormat = DDDesktopFormat::X8R8G8B8;
    // On a real screen the desktop format is the screen's, read as each DirectDraw object is made.
    bool desktopFormatFromScreen = false;
    bool createExAvailable = true;
    uint32_t monitorFrequency = 60; // 0: the call fails
    uint32_t totalVideoMemory = 256u << 20;
    uint32_t freeVideoMemory = 240u << 20;
    DDDEVICEIDENTIFIER2 identifier{};
    int extraPitchBytes = 0; // padding after each row, so tests can catch pitch mistakes
    bool headless = true;
    bool keepPresentedFrame = true;
    bool captureWindow = false; // read each window present back, as a screenshot would
    // Presents send a window the rows that changed, and the whole frame again once this long
    // has passed since it was last sent whole, changed or not.
    uint32_t wholeFrameMs = 1000;
};

// The configuration in force; starts from the environment: ORVO_HEADLESS, and
// ORVO_DESKTOP_FORMAT = "32" | "32bgr" | "565" | "555" | "24" (without it, a run on a real
// screen takes the screen's format).
DirectDrawConfig& DirectDrawGetConfig();
// Back to the environment's defaults, failures cleared, presented frame dropped.
void DirectDrawResetConfig();

// Makes calls fail: the call named (for example "DirectDrawCreateEx", "CreateSurface",
// "Lock", "Blt", "Flip", "SetCooperativeLevel", "SetDisplayMode", "CreateClipper", "GetDC",
// "QueryInterface", "GetAttachedSurface", "GetGammaRamp", "SetGammaRamp", "GetMonitorFrequency",
// "GetDeviceIdentifier", "GetAvailableVidMem", "SetColorKey", "GetSurfaceDesc") lets `skip`
// calls pass and then returns `result` for `count` calls (-1: for ever).
void DirectDrawFailCall(const std::string& call, HRESULT result, int skip = 0, int count = 1);
void DirectDrawClearFailures();
// Number of calls of that name seen since the last reset.
int DirectDrawCallCount(const std::string& call);

// Marks every live surface lost, as a mode change by another program would.
void DirectDrawLoseAllSurfaces();
// Live objects (DirectDraw objects, surfaces, clippers, palettes), for leak checks.
int DirectDrawLiveObjectCount();

// Lets the Direct3D stand-in answer QueryInterface on the DirectDraw 7 object; returns
// E_NOINTERFACE for interfaces it does not offer.
using DirectDrawQueryHook = HRESULT (*)(IDirectDraw7* directDraw, REFIID iid, void** out);
void DirectDrawSetQueryHook(DirectDrawQueryHook hook);

// Window handle to SDL window, set by the window layer; without it nothing reaches the screen.
using DirectDrawWindowResolver = SDL_Window* (*)(void* window);
void DirectDrawSetWindowResolver(DirectDrawWindowResolver resolver);
// The platform layer's own windows; in force unless a test sets another.
DirectDrawWindowResolver DirectDrawDefaultWindowResolver();

// The last presented frame as 0xAARRGGBB (alpha 255), gamma applied, with its size; false when
// nothing has been presented. Kept while keepPresentedFrame is set.
bool DirectDrawGetPresentedFrame(std::vector<uint32_t>& argb, int& width, int& height);
int DirectDrawPresentCount();
// Presents that reached a window and changed what it shows; a frame equal to the one the window
// already shows leaves the window alone and is not counted.
int DirectDrawWindowPresentCount();
// Pixels the last ramped present into a window put through the gamma ramp: the whole frame, or
// only those that changed since the window was last given it.
int DirectDrawLastRampedPixels();
// The renderer the last present that reached a window went through ("software", "opengl", ...).
std::string DirectDrawWindowRendererName();
// Makes a renderer for the window as presents do (SDL's software one over a software GL), so a
// benchmark's bare SDL peer runs on the same renderer as the present it is compared with.
SDL_Renderer* DirectDrawCreateWindowRenderer(SDL_Window* window);
// What the last present into a window showed there (its whole output), while captureWindow is set.
bool DirectDrawGetWindowCapture(std::vector<uint32_t>& argb, int& width, int& height);
