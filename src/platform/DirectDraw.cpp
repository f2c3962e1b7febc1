// The DirectDraw object, the state its objects share (configuration, injected failures, counters),
// and the entry points and test controls.
#include "platform/DirectDraw.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/DirectDrawObjects.h"
#include "platform/Platform.h"
#include "platform/PlatformState.h"
#include "platform/Window.h"

// Implements a software DirectDraw whose surfaces live in ordinary memory, together with the
// controls tests use to steer it. The entry points read the real screen into a shared
// configuration and then build a DirectDrawImpl, which answers mode queries and creates surfaces,
// clippers and palettes from that configuration. One GlobalState holds the configuration, failure
// rules, window resolver and kept frames, guarded by a recursive mutex, while each DirectDraw
// object guards its surface list with a mutex of its own. A full-screen caller takes the exclusive
// level first, then sets the mode, then creates the primary surface, because the primary takes its
// size and format from the mode in force at that moment.
const GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const GUID IID_IDirectDrawSurface = {0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const GUID IID_IDirectDrawGammaControl = {0x69C11C3E, 0xB46B, 0x11D1, {0xAD, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x9B, 0x4E}};

namespace DirectDrawDetail {

// ---- Global state: configuration, injected failures, counters --------------------------------

std::atomic<int> gLiveObjects{0};

namespace {

// Fixed values, so that a program that records or compares its display adapter sees the same one
// on each run, until a test changes the configuration.
DDDEVICEIDENTIFIER2 DefaultIdentifier()
{
    DDDEVICEIDENTIFIER2 id{};
    std::strcpy(id.szDriver, "orvosoft.drv");
    std::strcpy(id.szDescription, "Orvo Software Display");
    id.liDriverVersionHigh = 0x00060001;
    id.liDriverVersionLow = 0x00010001;
    id.dwVendorId = 0x4F52;
    id.dwDeviceId = 0x0007;
    id.guidDeviceIdentifier = {0x4F52564F, 0x0007, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
    return id;
}

DirectDrawConfig ConfigFromEnvironment()
{
    DirectDrawConfig config;
    config.identifier = DefaultIdentifier();
    config.headless = Orvo::Platform::HeadlessRequested();
    const char* format = std::getenv("ORVO_DESKTOP_FORMAT");
    // A non-empty ORVO_DESKTOP_FORMAT turns off reading the format from the screen even when its
    // value matches none of the names below; the format that DirectDrawConfig starts with then
    // stays. Headless runs take neither format nor size from a screen.
    config.desktopFormatFromScreen = !config.headless && !(format && *format);
    config.desktopSizeFromScreen = !config.headless;
    if (format) {
        std::string f = format;
        if (f == "565")
            config.desktopFormat = DDDesktopFormat::R5G6B5;
        else if (f == "555")
            config.desktopFormat = DDDesktopFormat::X1R5G5B5;
        else if (f == "32bgr")
            config.desktopFormat = DDDesktopFormat::X8B8G8R8;
        else if (f == "24")
            config.desktopFormat = DDDesktopFormat::R8G8B8;
    }
    return config;
}

} // namespace

GlobalState& State()
{
    // Built once on first use and held through a pointer that is never deleted, so objects
    // destroyed late in program exit can still reach the mutex and the owner list.
    static GlobalState* state = [] {
        auto* s = new GlobalState;
        s->config = ConfigFromEnvironment();
        s->resolver = DirectDrawDefaultWindowResolver();
        return s;
    }();
    return *state;
}

bool Fails(const char* call, HRESULT& result)
{
    GlobalState& s = State();
    // The mutex is recursive because these small helpers may be called by a thread that already
    // holds it.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.failures.Fails(call, result);
}

bool KeepOn()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.config.keepPresentedFrame;
}

// Answers false for every thread until NoteMainThread has run once, so window work that depends on
// this check is skipped before then.
bool OnMainThread()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.haveMainThread && s.mainThread == std::this_thread::get_id();
}

void NoteMainThread()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The first caller wins and later calls change nothing. DirectDrawResetConfig leaves this
    // record alone too.
    if (!s.haveMainThread) {
        s.haveMainThread = true;
        s.mainThread = std::this_thread::get_id();
    }
}

// ---- DirectDraw object ---------------------------------------------------------------------

DirectDrawImpl::~DirectDrawImpl()
{
    DirectDrawWindowResolver resolver;
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // The object leaves the owner list first, so DirectDrawLoseAllSurfaces can no longer reach
        // it while the rest is torn down. The resolver is copied out so that it can be called
        // after the lock is released.
        s.owners.erase(std::remove(s.owners.begin(), s.owners.end(), this), s.owners.end());
        resolver = s.resolver;
    }
    // Window work is done only on the main thread; destroyed on another thread, the object leaves
    // the window as it is.
    if (mPresentedWindow && resolver && OnMainThread()) {
        if (SDL_Window* window = resolver(mPresentedWindow))
            ForgetWindow(window);
    }
    if (mModeSet && mWindow)
        Orvo::Platform::Detail::SetWindowMode(static_cast<HWND>(mWindow), 0, 0);
    // The shared mutex has been released by now. DirectDrawLoseAllSurfaces takes the shared mutex
    // first and this one second, so code here must not take them the other way round.
    std::lock_guard<std::mutex> lock(mMutex);
    // Surfaces outlive their DirectDraw object only as plain memory.
    for (SurfaceImpl* s : mSurfaces)
        s->mOwner = nullptr;
}

HRESULT DirectDrawImpl::QueryInterface(REFIID iid, void** out)
{
    DD_INJECT("QueryInterface");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The two interfaces are separate bases of one object, so each branch casts to the base asked
    // for: the pointers handed out may differ, yet they share one reference count. The reference
    // is added before the pointer is given to the caller.
    if (iid == IID_IDirectDraw) {
        AddRef();
        *out = static_cast<IDirectDraw*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDraw7) {
        AddRef();
        *out = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    // The hook is copied under the lock and called after it is released, so it may take other
    // locks or call back in without holding up other threads. No reference is added here on its
    // behalf, and it finds the output already set to null.
    DirectDrawQueryHook hook;
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        hook = s.queryHook;
    }
    if (hook)
        return hook(static_cast<IDirectDraw7*>(this), iid, out);
    return E_NOINTERFACE;
}

HRESULT DirectDrawImpl::SetCooperativeLevel(void* window, uint32_t flags)
{
    DD_INJECT("SetCooperativeLevel");
    if (flags & DDSCL_EXCLUSIVE) {
        // Exclusive mode is accepted only together with the full-screen flag and a window. A
        // refused call returns before any field changes, so the earlier level stays in force.
        if (!(flags & DDSCL_FULLSCREEN) || !window)
            return DDERR_INVALIDPARAMS;
        mExclusive = true;
    } else {
        mExclusive = false;
        mModeSet = false; // leaving exclusive mode gives the desktop mode back
    }
    // The scaled mode is taken off the old window when another window takes over or exclusive mode
    // ends. Asking for exclusive mode again with the same window keeps its mode.
    if (mWindow && (mWindow != window || !mExclusive))
        Orvo::Platform::Detail::SetWindowMode(static_cast<HWND>(mWindow), 0, 0);
    mWindow = window;
    // The window changes form now, so that it has its new size before the first present.
    const PresentSettings settings = ReadPresentSettings(false);
    // A call from another thread still records the level and window and returns DD_OK, but leaves
    // the real window's form unchanged.
    if (!settings.headless && settings.resolver && window && OnMainThread()) {
        if (SDL_Window* sdl = settings.resolver(window))
            SetWindowFullscreen(sdl, mExclusive);
    } else if (settings.headless && mExclusive) {
        // As a desktop's full-screen window does, it covers the whole desktop: pointer input
        // reaches the game anywhere on the scaled picture, also when the game is smaller.
        const DirectDrawConfig config = DirectDrawGetConfig();
        MoveWindow(static_cast<HWND>(window), 0, 0, config.desktopWidth, config.desktopHeight, false);
    }
    return DD_OK;
}

// Gives the client area in screen coordinates: a 640 by 480 client area whose corner lies at (100,
// 50) becomes 100, 50, 740, 530. An empty area returns false although the output has already been
// written, so callers must go by the result.
bool DirectDrawImpl::WindowArea(DDRECT& area) const
{
    if (!mWindow)
        return false;
    RECT client{};
    POINT origin{};
    if (!GetClientRect(static_cast<HWND>(mWindow), &client) || !ClientToScreen(static_cast<HWND>(mWindow), &origin))
        return false;
    area = DDRECT{int32_t(origin.x + client.left), int32_t(origin.y + client.top), int32_t(origin.x + client.right),
                  int32_t(origin.y + client.bottom)};
    return area.left < area.right && area.top < area.bottom;
}

// Works only at the exclusive level. Existing surfaces are not resized, so a primary that should
// match the mode has to be created afterwards. Palette modes of 8 bits are refused, as are sides
// of zero or above 16384.
HRESULT DirectDrawImpl::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp)
{
    DD_INJECT("SetDisplayMode");
    if (!mExclusive)
        return DDERR_NOEXCLUSIVEMODE;
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return DDERR_INVALIDMODE;
    if (bpp != 16 && bpp != 24 && bpp != 32)
        return DDERR_INVALIDMODE;
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeBits = bpp;
    // The desktop itself keeps its mode: the window shows the mode's screen scaled to fit it.
    if (mWindow)
        Orvo::Platform::Detail::SetWindowMode(static_cast<HWND>(mWindow), int(width), int(height));
    return DD_OK;
}

HRESULT DirectDrawImpl::RestoreDisplayMode()
{
    DD_INJECT("RestoreDisplayMode");
    // Clearing the flag is enough: the stored width, height and bits are read only while it is
    // set, so ModeWidth, ModeHeight and ModeFormat fall back to the desktop's values.
    mModeSet = false;
    if (mWindow)
        Orvo::Platform::Detail::SetWindowMode(static_cast<HWND>(mWindow), 0, 0);
    return DD_OK;
}

DDPIXELFORMAT DirectDrawImpl::ModeFormat() const
{
    DDDesktopFormat desktop = State().config.desktopFormat;
    DDPIXELFORMAT f = DesktopFormatFor(desktop);
    // When the depths agree, the desktop's own layout wins. A 5-5-5 desktop asked for a 16-bit
    // mode therefore stays 5-5-5, while a 32-bit desktop asked for 16 bits gets 5-6-5.
    if (!mModeSet || mModeBits == f.dwRGBBitCount)
        return f;
    if (mModeBits == 16)
        return DesktopFormatFor(DDDesktopFormat::R5G6B5);
    if (mModeBits == 24)
        return DesktopFormatFor(DDDesktopFormat::R8G8B8);
    return DesktopFormatFor(DDDesktopFormat::X8R8G8B8);
}

int DirectDrawImpl::ModeWidth() const
{
    return mModeSet ? int(mModeWidth) : State().config.desktopWidth;
}

int DirectDrawImpl::ModeHeight() const
{
    return mModeSet ? int(mModeHeight) : State().config.desktopHeight;
}

namespace {

template <class Desc>
void FillModeDesc(const DirectDrawImpl& dd, Desc& desc)
{
    // The caller's size is saved across the clearing, because it tells which version of the
    // descriptor this is.
    uint32_t size = desc.dwSize;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = size;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_REFRESHRATE | DDSD_PITCH;
    desc.dwWidth = uint32_t(dd.ModeWidth());
    desc.dwHeight = uint32_t(dd.ModeHeight());
    desc.ddpfPixelFormat = dd.ModeFormat();
    // Rows are packed without padding and the multiplication comes before the division: 800 pixels
    // at 24 bits give 800 * 24 / 8 = 2400 bytes.
    desc.lPitch = int32_t(desc.dwWidth * desc.ddpfPixelFormat.dwRGBBitCount / 8);
    desc.dwRefreshRate = State().config.monitorFrequency;
}

// One body serves both descriptor versions. The caller must fill in dwSize beforehand; a
// descriptor that is merely zeroed is refused, which also keeps the clearing in FillModeDesc
// within a structure of the expected size.
template <class Desc>
HRESULT DescribeMode(const DirectDrawImpl& dd, Desc* desc)
{
    DD_INJECT("GetDisplayMode");
    if (!desc || desc->dwSize != sizeof(Desc))
        return DDERR_INVALIDPARAMS;
    FillModeDesc(dd, *desc);
    return DD_OK;
}

} // namespace

HRESULT DirectDrawImpl::GetDisplayMode(DDSURFACEDESC* desc)
{
    return DescribeMode(*this, desc);
}

HRESULT DirectDrawImpl::GetDisplayMode(DDSURFACEDESC2* desc)
{
    return DescribeMode(*this, desc);
}

// Shared by both CreateSurface versions, which check the pointers and dwSize first. All checks
// come before the first allocation, so a failure leaves the output null, no surface listed and no
// video memory booked.
HRESULT DirectDrawImpl::MakeSurface(const DDSURFACEDESC2& desc, SurfaceImpl** out)
{
    *out = nullptr;
    if (!(desc.dwFlags & DDSD_CAPS))
        return DDERR_INVALIDCAPS;
    DDSCAPS2 caps = desc.ddsCaps;
    bool primary = (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
    uint32_t width, height;
    DDPIXELFORMAT format;
    if (primary) {
        // A primary surface may not name a size or format, since it always takes those of the
        // current mode.
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        if (mPrimary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if ((caps.dwCaps & DDSCAPS_FLIP) && !mExclusive)
            return DDERR_NOEXCLUSIVEMODE;
        // A flipping primary must be a complex surface with exactly one back buffer; longer chains
        // are refused.
        if ((caps.dwCaps & DDSCAPS_FLIP) && (!(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount != 1 ||
                                             !(caps.dwCaps & DDSCAPS_COMPLEX)))
            return DDERR_INVALIDCAPS;
        width = uint32_t(ModeWidth());
        height = uint32_t(ModeHeight());
        format = ModeFormat();
    } else {
        if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT) || desc.dwWidth == 0 ||
            desc.dwHeight == 0)
            return DDERR_INVALIDPARAMS;
        if (desc.dwWidth > 16384 || desc.dwHeight > 16384)
            return DDERR_TOOBIGSIZE;
        width = desc.dwWidth;
        height = desc.dwHeight;
        format = ModeFormat();
        if (desc.dwFlags & DDSD_PIXELFORMAT) {
            format = desc.ddpfPixelFormat;
            format.dwSize = sizeof(DDPIXELFORMAT);
            bool pal = (format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
            uint32_t bits = format.dwRGBBitCount;
            // Palette surfaces must have 8 bits per pixel. Others need the RGB flag and 16, 24 or
            // 32 bits, so the division by 8 further down gives whole bytes.
            if (pal ? bits != 8 : (!(format.dwFlags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32)))
                return DDERR_INVALIDPIXELFORMAT;
        }
    }
    // A flip chain counts twice, for front and back: 640 by 480 at 16 bits takes 640 * 480 * 2 * 2
    // = 1228800 bytes.
    uint64_t bytes = uint64_t(width) * height * (format.dwRGBBitCount / 8) * ((caps.dwCaps & DDSCAPS_FLIP) ? 2 : 1);
    bool video = (caps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0;
    if (video) {
        const DirectDrawConfig& config = State().config;
        if (mVideoMemoryUsed + bytes > config.freeVideoMemory)
            return DDERR_OUTOFVIDEOMEMORY;
    }
    auto* surface = new SurfaceImpl(this, width, height, format, caps);
    surface->mPrimary = primary;
    if (video) {
        // The whole chain is booked on the front surface, since the doubled figure already covers
        // the back buffer. Booking the back buffer as well would count it twice.
        surface->mVideoBytes = bytes;
        mVideoMemoryUsed += bytes;
    }
    if (primary && (caps.dwCaps & DDSCAPS_FLIP)) {
        DDSCAPS2 backCaps = caps;
        // The back buffer keeps the other capabilities but loses the primary and front bits, so
        // the two ends of the chain can be told apart.
        backCaps.dwCaps = (caps.dwCaps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
        surface->mBackBuffer = new SurfaceImpl(this, width, height, format, backCaps);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Both surfaces of a chain are listed, so that losing all surfaces reaches the back buffer
        // too and the destructor clears its owner pointer.
        mSurfaces.push_back(surface);
        if (surface->mBackBuffer)
            mSurfaces.push_back(surface->mBackBuffer);
        if (primary)
            mPrimary = surface;
    }
    *out = surface;
    return DD_OK;
}

// Undoes what MakeSurface recorded. Clearing mPrimary is what allows a new primary to be created,
// and the subtraction is capped at the amount in use so that the unsigned total cannot wrap below
// zero.
void DirectDrawImpl::Forget(SurfaceImpl* surface)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSurfaces.erase(std::remove(mSurfaces.begin(), mSurfaces.end(), surface), mSurfaces.end());
    if (mPrimary == surface)
        mPrimary = nullptr;
    if (mShownPrimary == surface)
        mShownPrimary = nullptr;
    mVideoMemoryUsed -= std::min<uint64_t>(mVideoMemoryUsed, surface->mVideoBytes);
}

HRESULT DirectDrawImpl::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer)
{
    DD_INJECT("CreateSurface");
    if (!desc || !out || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The older descriptor is widened into the newer one so that both versions follow the same
    // rules. Only the fields MakeSurface reads are carried over; the rest stay zero.
    DDSURFACEDESC2 d2{};
    d2.dwSize = sizeof(d2);
    d2.dwFlags = desc->dwFlags;
    d2.dwWidth = desc->dwWidth;
    d2.dwHeight = desc->dwHeight;
    d2.dwBackBufferCount = desc->dwBackBufferCount;
    d2.ddpfPixelFormat = desc->ddpfPixelFormat;
    d2.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    SurfaceImpl* s = nullptr;
    HRESULT hr = MakeSurface(d2, &s);
    // On failure the pointer is still null, and the caller's output keeps the null stored above.
    if (s)
        *out = s;
    return hr;
}

HRESULT DirectDrawImpl::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer)
{
    DD_INJECT("CreateSurface");
    if (!desc || !out || desc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    SurfaceImpl* s = nullptr;
    HRESULT hr = MakeSurface(*desc, &s);
    if (s)
        *out = s;
    return hr;
}

HRESULT DirectDrawImpl::CreateClipper(uint32_t, IDirectDrawClipper** out, void* outer)
{
    DD_INJECT("CreateClipper");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *out = new ClipperImpl;
    return DD_OK;
}

HRESULT DirectDrawImpl::CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                                      void* outer)
{
    DD_INJECT("CreatePalette");
    if (!out || !entries)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Only 8-bit palettes exist here. No entry count is passed, so the caller must supply a full
    // table: the copy below reads as many bytes as the palette object holds.
    if (!(flags & DDPCAPS_8BIT))
        return DDERR_UNSUPPORTED;
    auto* palette = new PaletteImpl;
    std::memcpy(palette->mEntries, entries, sizeof(palette->mEntries));
    *out = palette;
    return DD_OK;
}

HRESULT DirectDrawImpl::GetMonitorFrequency(uint32_t* hertz)
{
    DD_INJECT("GetMonitorFrequency");
    if (!hertz)
        return DDERR_INVALIDPARAMS;
    uint32_t f = State().config.monitorFrequency;
    // A configured frequency of zero stands for one that is not known, and the caller's value is
    // left untouched.
    if (f == 0)
        return DDERR_UNSUPPORTED;
    *hertz = f;
    return DD_OK;
}

// Each read moves 16 lines on: in a 600-line mode, 592 is followed by 608 % 600 = 8. The lower
// bound of 1 on the height keeps the remainder from dividing by zero.
HRESULT DirectDrawImpl::GetScanLine(uint32_t* line)
{
    DD_INJECT("GetScanLine");
    if (!line)
        return DDERR_INVALIDPARAMS;
    // A beam that moves a little on every read, wrapping at the bottom of the screen.
    mScanLine = (mScanLine + 16) % uint32_t(std::max(1, ModeHeight()));
    *line = mScanLine;
    return DD_OK;
}

HRESULT DirectDrawImpl::GetAvailableVidMem(DDSCAPS2*, uint32_t* total, uint32_t* free)
{
    DD_INJECT("GetAvailableVidMem");
    const DirectDrawConfig& config = State().config;
    if (total)
        *total = config.totalVideoMemory;
    // The capped subtraction reports zero, rather than a huge wrapped number, if a test lowers the
    // configured amount below what is already in use. The capabilities argument is ignored, so
    // every kind of memory gets the same figures.
    if (free)
        *free = uint32_t(config.freeVideoMemory - std::min<uint64_t>(config.freeVideoMemory, mVideoMemoryUsed));
    return DD_OK;
}

HRESULT DirectDrawImpl::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t)
{
    DD_INJECT("GetDeviceIdentifier");
    if (!id)
        return DDERR_INVALIDPARAMS;
    *id = State().config.identifier;
    return DD_OK;
}

} // namespace DirectDrawDetail

using namespace DirectDrawDetail;

namespace {

// The screen's own size and layout, as a DirectDraw desktop would report them: the primary
// surface is the whole screen, so that a window anywhere on it, even partly off it, is shown
// whole. A 16-bit screen is 5-6-5 or 5-5-5, a packed 24-bit one 8-8-8, a word per pixel 8-8-8
// in either order.
void TakeScreen()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.config.desktopSizeFromScreen) {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        // Sizes outside 1 to 16384 are ignored and the configured desktop size stays, which keeps
        // a primary within the limit that applies to other surfaces.
        if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
            s.config.desktopWidth = width;
            s.config.desktopHeight = height;
        }
    }
    int bits = 0;
    uint32_t red = 0, green = 0, blue = 0;
    if (!s.config.desktopFormatFromScreen || !Orvo::Platform::DesktopPixelFormat(bits, red, green, blue))
        return;
    // The green mask separates the 16-bit layouts: 0x07E0 has six bits and means 5-6-5, anything
    // else is taken as 5-5-5. For 32 bits, a red mask of 0xFF puts red in the lowest byte, hence
    // the reversed order.
    if (bits == 16)
        s.config.desktopFormat = green == 0x07E0 ? DDDesktopFormat::R5G6B5 : DDDesktopFormat::X1R5G5B5;
    else if (bits == 24)
        s.config.desktopFormat = DDDesktopFormat::R8G8B8;
    else if (bits == 32)
        s.config.desktopFormat = red == 0xFF ? DDDesktopFormat::X8B8G8R8 : DDDesktopFormat::X8R8G8B8;
}

DirectDrawImpl* NewDirectDraw()
{
    // The screen is read again for each new object. Since the configuration is shared, objects
    // that already exist and have no mode set report the new values too.
    TakeScreen();
    return new DirectDrawImpl;
}

} // namespace

// ---- Entry points and test controls -------------------------------------------------------

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, void* outer)
{
    DD_INJECT("DirectDrawCreate");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Only the default display can be opened, so a driver GUID of any value is refused.
    if (driver)
        return DDERR_INVALIDDIRECTDRAWGUID;
    if (!Orvo::Platform::NoDisplayReason().empty())
        return DDERR_NODIRECTDRAWHW;
    *out = static_cast<IDirectDraw*>(NewDirectDraw());
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* driver, void** out, REFIID iid, void* outer)
{
    DD_INJECT("DirectDrawCreateEx");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (driver)
        return DDERR_INVALIDDIRECTDRAWGUID;
    if (!Orvo::Platform::NoDisplayReason().empty())
        return DDERR_NODIRECTDRAWHW;
    if (!(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    *out = static_cast<IDirectDraw7*>(NewDirectDraw());
    return DD_OK;
}

void* DirectDrawGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "DirectDrawCreate") == 0)
        return reinterpret_cast<void*>(&DirectDrawCreate);
    if (std::strcmp(name, "DirectDrawCreateEx") == 0) {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // With createExAvailable off, the lookup returns null as for an unknown name, so a test
        // can exercise a program's path for systems that have only DirectDrawCreate.
        if (s.config.createExAvailable)
            return reinterpret_cast<void*>(&DirectDrawCreateEx);
    }
    return nullptr;
}

// Hands out the live configuration, not a copy, and the lock is not held while the caller uses it.
// Methods read it at each call, so a change takes effect at once. After a reset the reference
// stays valid but shows the new values.
DirectDrawConfig& DirectDrawGetConfig()
{
    return State().config;
}

void DirectDrawResetConfig()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The environment is read again, while a size or format taken from the screen returns only
    // with the next DirectDraw object. The window resolver, the owner list and the main thread are
    // kept.
    s.config = ConfigFromEnvironment();
    s.failures.Clear();
    s.frame.clear();
    s.frameWidth = s.frameHeight = 0;
    s.keptSource = nullptr;
    s.capture.clear();
    s.captureWidth = s.captureHeight = 0;
    s.presentCount = 0;
    s.windowPresentCount = 0;
    s.queryHook = nullptr;
}

void DirectDrawFailCall(const std::string& call, HRESULT result, int skip, int count)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.failures.Add(call, result, skip, count);
}

void DirectDrawClearFailures()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.failures.ClearRules();
}

int DirectDrawCallCount(const std::string& call)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.failures.Count(call);
}

void DirectDrawLoseAllSurfaces()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (DirectDrawImpl* dd : s.owners) {
        // The shared mutex is held while each object's mutex is taken, always in this order.
        // Surfaces whose DirectDraw object is gone are no longer listed anywhere and are not
        // marked.
        std::lock_guard<std::mutex> ddLock(dd->mMutex);
        for (SurfaceImpl* surface : dd->mSurfaces) {
            surface->mLost = true;
            surface->MarkWritten();
        }
    }
}

int DirectDrawLiveObjectCount()
{
    // The counter is atomic, so it is read without the shared mutex.
    return gLiveObjects.load();
}

void DirectDrawSetWindowResolver(DirectDrawWindowResolver resolver)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.resolver = resolver;
}

void DirectDrawSetQueryHook(DirectDrawQueryHook hook)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.queryHook = hook;
}

namespace {

// Returns false and leaves all outputs untouched when nothing has been kept, so callers must check
// the result before using the size.
bool CopyKept(const std::vector<uint32_t>& pixels, int keptWidth, int keptHeight, std::vector<uint32_t>& argb,
              int& width, int& height)
{
    if (pixels.empty())
        return false;
    argb = pixels;
    width = keptWidth;
    height = keptHeight;
    return true;
}

} // namespace

bool DirectDrawGetPresentedFrame(std::vector<uint32_t>& argb, int& width, int& height)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The kept frame has to be read out before the copy, and under the same lock, so that the
    // pixels and their size belong together.
    ReadOutKeptFrame(s);
    return CopyKept(s.frame, s.frameWidth, s.frameHeight, argb, width, height);
}

bool DirectDrawGetWindowCapture(std::vector<uint32_t>& argb, int& width, int& height)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return CopyKept(s.capture, s.captureWidth, s.captureHeight, argb, width, height);
}

int DirectDrawPresentCount()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.presentCount;
}

int DirectDrawWindowPresentCount()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.windowPresentCount;
}

int DirectDrawLastRampedPixels()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.rampedPixels;
}

SDL_Renderer* DirectDrawCreateWindowRenderer(SDL_Window* window)
{
    return DirectDrawDetail::CreateWindowRenderer(window);
}

std::string DirectDrawWindowRendererName()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.windowRenderer;
}
