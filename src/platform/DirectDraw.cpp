#include "platform/DirectDraw.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/CallFailures.h"
#include "platform/DirectDrawInternal.h"
#include "platform/DirectDrawRows.h"
#include "platform/Platform.h"
#include "platform/RowCopy.h"

const GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const GUID IID_IDirectDrawSurface = {0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const GUID IID_IDirectDrawGammaControl = {0x69C11C3E, 0xB46B, 0x11D1, {0xAD, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x9B, 0x4E}};

namespace {

using namespace DirectDrawDetail;

// ---- Global state: configuration, injected failures, counters --------------------------------

class DirectDrawImpl;
class SurfaceImpl;

struct GlobalState {
    std::recursive_mutex mutex;
    DirectDrawConfig config;
    Orvo::CallFailures failures;
    DirectDrawWindowResolver resolver = nullptr;
    DirectDrawQueryHook queryHook = nullptr;
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    // The kept frame stays in the primary until it is asked for or the primary's pixels change,
    // so that keeping it costs a present nothing.
    SurfaceImpl* keptSource = nullptr;
    DDRECT keptRegion{};
    bool keptGammaIdentity = true;
    DDGAMMARAMP keptRamp{};
    int presentCount = 0;
    int windowPresentCount = 0;
    std::string windowRenderer;
    std::vector<uint32_t> capture;
    int captureWidth = 0;
    int captureHeight = 0;
    bool haveMainThread = false;
    std::thread::id mainThread;
    std::vector<DirectDrawImpl*> owners;
};

std::atomic<int> gLiveObjects{0};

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
    if (const char* format = std::getenv("ORVO_DESKTOP_FORMAT")) {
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

GlobalState& State()
{
    static GlobalState* state = [] {
        auto* s = new GlobalState;
        s->config = ConfigFromEnvironment();
        s->resolver = DirectDrawDefaultWindowResolver();
        return s;
    }();
    return *state;
}

// Counts the call and tells whether a test wants it to fail (and with what).
bool Fails(const char* call, HRESULT& result)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.failures.Fails(call, result);
}

#define DD_INJECT(name)                \
    do {                               \
        HRESULT injected_ = DD_OK;     \
        if (Fails(name, injected_))    \
            return injected_;          \
    } while (0)

// Shows a frame in a window, keeping what the window showed when tests ask for it; false when
// the window was left as it was.
bool PresentWithCapture(PresentRequest& request)
{
    GlobalState& s = State();
    bool capture;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        capture = s.config.captureWindow;
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (capture) {
        request.capture = &pixels;
        request.captureWidth = &w;
        request.captureHeight = &h;
    }
    const bool shown = PresentToWindow(request);
    const std::string renderer = shown ? RendererName(request.window) : std::string();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A window left as it was still shows the capture taken before.
    if (shown) {
        s.windowPresentCount++;
        s.windowRenderer = renderer;
    }
    if (capture && shown) {
        s.capture.swap(pixels);
        s.captureWidth = w;
        s.captureHeight = h;
    }
    return shown;
}

// What a present needs to know, read together under the lock.
struct PresentSettings {
    DirectDrawWindowResolver resolver = nullptr;
    bool keep = false;
    bool headless = false;
};

PresentSettings ReadPresentSettings(bool countPresent)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (countPresent)
        s.presentCount++;
    return PresentSettings{s.resolver, s.config.keepPresentedFrame, s.config.headless};
}

// Before a surface's pixels change: a kept frame still in it is read out first, or dropped when
// the present that follows replaces it anyway.
void BeforeSurfaceChange(SurfaceImpl* surface, bool replacedByPresent);

bool KeepOn()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.config.keepPresentedFrame;
}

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
    if (!s.haveMainThread) {
        s.haveMainThread = true;
        s.mainThread = std::this_thread::get_id();
    }
}

// ---- Pixel formats -------------------------------------------------------------------------

DDPIXELFORMAT MakeFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

DDPIXELFORMAT DesktopFormatFor(DDDesktopFormat format)
{
    switch (format) {
    case DDDesktopFormat::X8B8G8R8:
        return MakeFormat(32, 0x0000FF, 0x00FF00, 0xFF0000);
    case DDDesktopFormat::R5G6B5:
        return MakeFormat(16, 0xF800, 0x07E0, 0x001F);
    case DDDesktopFormat::X1R5G5B5:
        return MakeFormat(16, 0x7C00, 0x03E0, 0x001F);
    case DDDesktopFormat::R8G8B8:
        return MakeFormat(24, 0xFF0000, 0x00FF00, 0x0000FF);
    case DDDesktopFormat::X8R8G8B8:
    default:
        return MakeFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
    }
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

Channel MakeChannel(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (mask == 0)
        return c;
    while (!((mask >> c.shift) & 1))
        c.shift++;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1))
        c.bits++;
    return c;
}

uint32_t ExpandTo8(uint32_t v, int bits)
{
    if (bits >= 8)
        return v >> (bits - 8);
    // Bit replication, so that full scale stays full scale (31 of 5 bits becomes 255).
    uint32_t out = v << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits)
        out |= out >> bits;
    return out & 0xFF;
}

struct Layout {
    int bytes = 4;
    bool palettized = false;
    Channel r, g, b, a;

    explicit Layout(const DDPIXELFORMAT& f)
    {
        bytes = int(f.dwRGBBitCount / 8);
        palettized = (f.dwFlags & DDPF_PALETTEINDEXED8) != 0;
        r = MakeChannel(f.dwRBitMask);
        g = MakeChannel(f.dwGBitMask);
        b = MakeChannel(f.dwBBitMask);
        a = MakeChannel((f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0);
    }
};

uint32_t ReadRaw(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    case 3:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    default:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

void WriteRaw(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t ChannelTo8(uint32_t raw, const Channel& c)
{
    return ExpandTo8((raw & c.mask) >> c.shift, c.bits);
}

uint32_t RawToArgb(uint32_t raw, const Layout& l, const PALETTEENTRY* palette)
{
    if (l.palettized) {
        if (!palette)
            return 0xFF000000u;
        const PALETTEENTRY& e = palette[raw & 0xFF];
        return 0xFF000000u | (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    uint32_t a = l.a.mask ? ChannelTo8(raw, l.a) : 0xFF;
    return (a << 24) | (ChannelTo8(raw, l.r) << 16) | (ChannelTo8(raw, l.g) << 8) | ChannelTo8(raw, l.b);
}

uint32_t ChannelFrom8(uint32_t v8, const Channel& c)
{
    if (c.bits == 0)
        return 0;
    uint32_t v = c.bits >= 8 ? (v8 << (c.bits - 8)) : (v8 >> (8 - c.bits));
    return (v << c.shift) & c.mask;
}

uint32_t ArgbToRaw(uint32_t argb, const Layout& l)
{
    if (l.palettized)
        return 0; // no colour matching into palettes; nothing here blits into them
    return ChannelFrom8(argb >> 24, l.a) | ChannelFrom8((argb >> 16) & 0xFF, l.r) |
           ChannelFrom8((argb >> 8) & 0xFF, l.g) | ChannelFrom8(argb & 0xFF, l.b);
}

bool IsXrgb(const Layout& l)
{
    return l.bytes == 4 && l.r.mask == 0xFF0000 && l.g.mask == 0xFF00 && l.b.mask == 0xFF;
}

bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask && (a.dwFlags & DDPF_PALETTEINDEXED8) == (b.dwFlags & DDPF_PALETTEINDEXED8) &&
           ((a.dwFlags & DDPF_ALPHAPIXELS) ? a.dwRGBAlphaBitMask : 0) ==
               ((b.dwFlags & DDPF_ALPHAPIXELS) ? b.dwRGBAlphaBitMask : 0);
}

// ---- Objects -------------------------------------------------------------------------------

class DirectDrawImpl;
class SurfaceImpl;

class RefCounted {
public:
    RefCounted() { gLiveObjects++; }
    virtual ~RefCounted() { gLiveObjects--; }
    uint32_t DoAddRef() { return ++mRefs; }
    uint32_t DoRelease()
    {
        uint32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32_t> mRefs{1};
};

// A counted object that hands out no other interface.
template <class Iface> class PlainObject : public Iface, public RefCounted {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(); }
};

class ClipperImpl : public PlainObject<IDirectDrawClipper> {
public:
    HRESULT SetHWnd(uint32_t, void* window) override
    {
        DD_INJECT("SetHWnd");
        mWindow = window;
        return DD_OK;
    }
    HRESULT GetHWnd(void** window) override
    {
        if (!window)
            return DDERR_INVALIDPARAMS;
        *window = mWindow;
        return DD_OK;
    }
    void* mWindow = nullptr;
};

class PaletteImpl : public PlainObject<IDirectDrawPalette> {
public:
    HRESULT GetEntries(uint32_t, uint32_t base, uint32_t count, PALETTEENTRY* entries) override
    {
        DD_INJECT("GetEntries");
        if (!entries || base > 256 || count > 256 - base)
            return DDERR_INVALIDPARAMS;
        std::memcpy(entries, mEntries + base, count * sizeof(PALETTEENTRY));
        return DD_OK;
    }
    HRESULT SetEntries(uint32_t, uint32_t base, uint32_t count, const PALETTEENTRY* entries) override
    {
        DD_INJECT("SetEntries");
        if (!entries || base > 256 || count > 256 - base)
            return DDERR_INVALIDPARAMS;
        std::memcpy(mEntries + base, entries, count * sizeof(PALETTEENTRY));
        return DD_OK;
    }
    PALETTEENTRY mEntries[256]{};
};

// The gamma ramp belongs to the DirectDraw object; the control interface keeps it alive.
struct GammaState {
    DDGAMMARAMP ramp;
    bool identity = true;
    GammaState() { Reset(); }
    void Reset()
    {
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 256);
        identity = true;
    }
};

class DirectDrawImpl : public IDirectDraw, public IDirectDraw7, public RefCounted {
public:
    DirectDrawImpl()
    {
        NoteMainThread();
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.owners.push_back(this);
    }
    ~DirectDrawImpl() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(); }

    HRESULT SetCooperativeLevel(void* window, uint32_t flags) override;
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp) override;
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t, uint32_t) override
    {
        return SetDisplayMode(width, height, bpp);
    }
    HRESULT RestoreDisplayMode() override;
    HRESULT GetDisplayMode(DDSURFACEDESC* desc) override;
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer) override;
    HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer) override;
    HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                          void* outer) override;
    HRESULT GetMonitorFrequency(uint32_t* hertz) override;
    HRESULT GetScanLine(uint32_t* line) override;
    HRESULT WaitForVerticalBlank(uint32_t, void*) override
    {
        DD_INJECT("WaitForVerticalBlank");
        return DD_OK;
    }
    HRESULT FlipToGDISurface() override
    {
        DD_INJECT("FlipToGDISurface");
        return DD_OK;
    }
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, uint32_t* total, uint32_t* free) override;
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t flags) override;

    // Internal.
    HRESULT MakeSurface(const DDSURFACEDESC2& desc, SurfaceImpl** out);
    void Forget(SurfaceImpl* surface);
    DDPIXELFORMAT ModeFormat() const;
    int ModeWidth() const;
    int ModeHeight() const;
    void Present(SurfaceImpl* primary, const DDRECT& region);
    // Blits a rectangle of another surface into the primary and shows it; only the rows that
    // differ from what the primary held are copied and sent. False when the present needs the
    // primary's own pixels.
    bool PresentDirect(SurfaceImpl* from, const DDRECT& fromRect, SurfaceImpl* to, const DDRECT& toRect);
    // A present of 32-bit XRGB rows of a surface as they are; base and the changed rows as in
    // PresentRequest.
    PresentRequest RowsRequest(SDL_Window* window, bool fullscreen, SurfaceImpl* from, const DDRECT& rect,
                               const void* base = nullptr, int changedTop = 0, int changedBottom = 0);

    std::mutex mMutex;
    std::vector<SurfaceImpl*> mSurfaces;
    SurfaceImpl* mPrimary = nullptr;
    void* mWindow = nullptr;
    bool mExclusive = false;
    bool mModeSet = false;
    uint32_t mModeWidth = 0;
    uint32_t mModeHeight = 0;
    uint32_t mModeBits = 0;
    uint64_t mVideoMemoryUsed = 0;
    uint32_t mScanLine = 0;
    GammaState mGamma;
    void* mPresentedWindow = nullptr; // window handle the presents reached, cleaned up with us
    std::vector<uint32_t> mConverted;  // a converted frame on its way to the window, reused
    // The primary rectangle the last direct present filled, and the primary's change count right
    // after: while both hold, the window shows exactly those primary rows.
    SurfaceImpl* mShownPrimary = nullptr;
    DDRECT mShownRect{};
    uint64_t mShownChanges = 0;
};

class GammaControlImpl;

class SurfaceImpl : public IDirectDrawSurface, public IDirectDrawSurface7, public RefCounted {
public:
    SurfaceImpl(DirectDrawImpl* owner, uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                const DDSCAPS2& caps)
        : mOwner(owner), mWidth(width), mHeight(height), mFormat(format), mCaps(caps), mLayout(format)
    {
        int extra = std::max(0, State().config.extraPitchBytes);
        mPitch = int(((width * format.dwRGBBitCount / 8) + 3) & ~3u) + ((extra + 3) & ~3);
        mPixels.assign(size_t(mPitch) * height, 0);
    }
    ~SurfaceImpl() override
    {
        BeforeSurfaceChange(this, false);
        if (mBackBuffer)
            mBackBuffer->Release();
        if (mClipper)
            mClipper->Release();
        if (mPalette)
            mPalette->Release();
        if (mOwner)
            mOwner->Forget(this);
        delete mDC;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint32_t AddRef() override { return DoAddRef(); }
    uint32_t Release() override { return DoRelease(); }

    HRESULT Blt(DDRECT* destRect, IDirectDrawSurface* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx) override
    {
        return DoBlt(destRect, static_cast<SurfaceImpl*>(src), srcRect, flags, fx);
    }
    HRESULT Blt(DDRECT* destRect, IDirectDrawSurface7* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx) override
    {
        return DoBlt(destRect, static_cast<SurfaceImpl*>(src), srcRect, flags, fx);
    }
    HRESULT Flip(IDirectDrawSurface* target, uint32_t flags) override
    {
        return DoFlip(static_cast<SurfaceImpl*>(target), flags);
    }
    HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) override
    {
        return DoFlip(static_cast<SurfaceImpl*>(target), flags);
    }
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override
    {
        return GetAttachedAs(caps ? caps->dwCaps : 0, out);
    }
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override
    {
        return GetAttachedAs(caps ? caps->dwCaps : 0, out);
    }
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override { return DescribeInto(desc); }
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override { return DescribeInto(desc); }
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override
    {
        DD_INJECT("GetPixelFormat");
        if (!format)
            return DDERR_INVALIDPARAMS;
        *format = mFormat;
        return DD_OK;
    }
    HRESULT Lock(DDRECT* rect, DDSURFACEDESC* desc, uint32_t, void*) override { return LockInto(rect, desc); }
    HRESULT Lock(DDRECT* rect, DDSURFACEDESC2* desc, uint32_t, void*) override { return LockInto(rect, desc); }
    HRESULT Unlock(void*) override { return DoUnlock(); }
    HRESULT Unlock(DDRECT*) override { return DoUnlock(); }
    HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key) override
    {
        DD_INJECT("SetColorKey");
        if (!(flags & DDCKEY_SRCBLT))
            return DDERR_UNSUPPORTED;
        if (key) {
            mColorKey = *key;
            mHasColorKey = true;
        } else {
            mHasColorKey = false;
        }
        return DD_OK;
    }
    HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) override
    {
        DD_INJECT("GetColorKey");
        if (!key || !(flags & DDCKEY_SRCBLT))
            return DDERR_INVALIDPARAMS;
        if (!mHasColorKey)
            return DDERR_NOCOLORKEY;
        *key = mColorKey;
        return DD_OK;
    }
    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        DD_INJECT("SetClipper");
        Attach(mClipper, clipper);
        return DD_OK;
    }
    HRESULT GetClipper(IDirectDrawClipper** clipper) override
    {
        return HandOut(mClipper, clipper, DDERR_NOCLIPPERATTACHED);
    }
    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        DD_INJECT("SetPalette");
        Attach(mPalette, palette);
        return DD_OK;
    }
    HRESULT GetPalette(IDirectDrawPalette** palette) override
    {
        return HandOut(mPalette, palette, DDERR_NOPALETTEATTACHED);
    }
    HRESULT GetDC(DDSurfaceDC** dc) override
    {
        DD_INJECT("GetDC");
        if (!dc)
            return DDERR_INVALIDPARAMS;
        *dc = nullptr;
        if (mLost)
            return DDERR_SURFACELOST;
        if (mDC)
            return DDERR_DCALREADYCREATED;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        BeforeSurfaceChange(this, false);
        mDC = new DDSurfaceDC{mPixels.data(), mPitch, mWidth, mHeight, mFormat};
        mLocked = true;
        *dc = mDC;
        return DD_OK;
    }
    HRESULT ReleaseDC(DDSurfaceDC* dc) override
    {
        DD_INJECT("ReleaseDC");
        if (!dc || dc != mDC)
            return DDERR_NODC;
        delete mDC;
        mDC = nullptr;
        mLocked = false;
        return DD_OK;
    }
    HRESULT IsLost() override { return mLost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Restore() override
    {
        DD_INJECT("Restore");
        mLost = false;
        if (mBackBuffer)
            mBackBuffer->mLost = false;
        return DD_OK;
    }

    // Internal.
    template <class Desc> HRESULT DescribeInto(Desc* desc)
    {
        DD_INJECT("GetSurfaceDesc");
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        FillDesc(*desc, false);
        return DD_OK;
    }
    template <class Desc> HRESULT LockInto(DDRECT* rect, Desc* desc)
    {
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        HRESULT hr = DoLock(rect);
        if (SUCCEEDED(hr))
            FillDesc(*desc, true, rect);
        return hr;
    }
    template <class Iface> HRESULT GetAttachedAs(uint32_t caps, Iface** out)
    {
        SurfaceImpl* s = nullptr;
        HRESULT hr = DoGetAttached(caps, &s);
        if (out)
            *out = s ? static_cast<Iface*>(s) : nullptr;
        return hr;
    }
    // The surface holds a reference on what is attached to it, and hands out one more.
    template <class Impl, class Iface> static void Attach(Impl*& slot, Iface* object)
    {
        if (object)
            object->AddRef();
        if (slot)
            slot->Release();
        slot = static_cast<Impl*>(object);
    }
    template <class Impl, class Iface> static HRESULT HandOut(Impl* slot, Iface** out, HRESULT none)
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = slot;
        if (!slot)
            return none;
        slot->AddRef();
        return DD_OK;
    }
    template <class Desc>
    void FillDesc(Desc& desc, bool locked, const DDRECT* rect = nullptr)
    {
        uint32_t size = desc.dwSize;
        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc.dwWidth = mWidth;
        desc.dwHeight = mHeight;
        desc.lPitch = mPitch;
        desc.ddpfPixelFormat = mFormat;
        desc.ddsCaps.dwCaps = mCaps.dwCaps;
        desc.dwBackBufferCount = mBackBuffer ? 1 : 0;
        if (mHasColorKey) {
            desc.dwFlags |= DDSD_CKSRCBLT;
            desc.ddckCKSrcBlt = mColorKey;
        }
        if (locked) {
            desc.dwFlags |= DDSD_LPSURFACE;
            uint8_t* p = mPixels.data();
            if (rect)
                p += size_t(rect->top) * mPitch + size_t(rect->left) * mLayout.bytes;
            desc.lpSurface = p;
        }
    }
    HRESULT DoLock(const DDRECT* rect)
    {
        DD_INJECT("Lock");
        BeforeSurfaceChange(this, false);
        if (mLost)
            return DDERR_SURFACELOST;
        if (mLocked)
            return DDERR_SURFACEBUSY;
        if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                     uint32_t(rect->right) > mWidth || uint32_t(rect->bottom) > mHeight))
            return DDERR_INVALIDRECT;
        mLocked = true;
        return DD_OK;
    }
    HRESULT DoUnlock()
    {
        DD_INJECT("Unlock");
        if (!mLocked || mDC)
            return DDERR_NOTLOCKED;
        mLocked = false;
        return DD_OK;
    }
    HRESULT DoGetAttached(uint32_t caps, SurfaceImpl** out)
    {
        DD_INJECT("GetAttachedSurface");
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!mBackBuffer || !(caps & DDSCAPS_BACKBUFFER))
            return DDERR_NOTFOUND;
        mBackBuffer->AddRef();
        *out = mBackBuffer;
        return DD_OK;
    }
    HRESULT DoFlip(SurfaceImpl* target, uint32_t flags);
    HRESULT DoBlt(DDRECT* destRect, SurfaceImpl* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx);

    uint8_t* Row(int y) { return mPixels.data() + size_t(y) * mPitch; }
    const PALETTEENTRY* PaletteEntries() const { return mPalette ? mPalette->mEntries : nullptr; }

    DirectDrawImpl* mOwner;
    uint32_t mWidth;
    uint32_t mHeight;
    int mPitch = 0;
    DDPIXELFORMAT mFormat;
    DDSCAPS2 mCaps;
    Layout mLayout;
    std::vector<uint8_t> mPixels;
    // Counts the times the pixels may have been changed (or handed out to be).
    uint64_t mChanges = 0;
    bool mPrimary = false;
    bool mLocked = false;
    bool mLost = false;
    bool mHasColorKey = false;
    DDCOLORKEY mColorKey{};
    SurfaceImpl* mBackBuffer = nullptr;
    ClipperImpl* mClipper = nullptr;
    PaletteImpl* mPalette = nullptr;
    DDSurfaceDC* mDC = nullptr;
    uint64_t mVideoBytes = 0;
};

class GammaControlImpl : public PlainObject<IDirectDrawGammaControl> {
public:
    explicit GammaControlImpl(SurfaceImpl* surface) : mSurface(surface) { mSurface->AddRef(); }
    ~GammaControlImpl() override { mSurface->Release(); }
    HRESULT GetGammaRamp(uint32_t, DDGAMMARAMP* ramp) override
    {
        DD_INJECT("GetGammaRamp");
        if (!ramp)
            return DDERR_INVALIDPARAMS;
        if (!mSurface->mOwner)
            return DDERR_SURFACELOST;
        *ramp = mSurface->mOwner->mGamma.ramp;
        return DD_OK;
    }
    HRESULT SetGammaRamp(uint32_t, const DDGAMMARAMP* ramp) override
    {
        DD_INJECT("SetGammaRamp");
        if (!ramp)
            return DDERR_INVALIDPARAMS;
        if (!mSurface->mOwner)
            return DDERR_SURFACELOST;
        GammaState& g = mSurface->mOwner->mGamma;
        g.ramp = *ramp;
        g.identity = true;
        for (int i = 0; i < 256 && g.identity; ++i)
            g.identity = (ramp->red[i] >> 8) == i && (ramp->green[i] >> 8) == i && (ramp->blue[i] >> 8) == i;
        return DD_OK;
    }
    SurfaceImpl* mSurface;
};

// ---- DirectDraw object ---------------------------------------------------------------------

DirectDrawImpl::~DirectDrawImpl()
{
    DirectDrawWindowResolver resolver;
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.owners.erase(std::remove(s.owners.begin(), s.owners.end(), this), s.owners.end());
        resolver = s.resolver;
    }
    if (mPresentedWindow && resolver && OnMainThread()) {
        if (SDL_Window* window = resolver(mPresentedWindow))
            ForgetWindow(window);
    }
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
        if (!(flags & DDSCL_FULLSCREEN) || !window)
            return DDERR_INVALIDPARAMS;
        mExclusive = true;
    } else {
        mExclusive = false;
        mModeSet = false; // leaving exclusive mode gives the desktop mode back
    }
    mWindow = window;
    // The window changes form now, so that it has its new size before the first present.
    const PresentSettings settings = ReadPresentSettings(false);
    if (!settings.headless && settings.resolver && window && OnMainThread()) {
        if (SDL_Window* sdl = settings.resolver(window))
            SetWindowFullscreen(sdl, mExclusive);
    }
    return DD_OK;
}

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
    return DD_OK;
}

HRESULT DirectDrawImpl::RestoreDisplayMode()
{
    DD_INJECT("RestoreDisplayMode");
    mModeSet = false;
    return DD_OK;
}

DDPIXELFORMAT DirectDrawImpl::ModeFormat() const
{
    DDDesktopFormat desktop = State().config.desktopFormat;
    DDPIXELFORMAT f = DesktopFormatFor(desktop);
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

template <class Desc>
void FillModeDesc(const DirectDrawImpl& dd, Desc& desc)
{
    uint32_t size = desc.dwSize;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = size;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_REFRESHRATE | DDSD_PITCH;
    desc.dwWidth = uint32_t(dd.ModeWidth());
    desc.dwHeight = uint32_t(dd.ModeHeight());
    desc.ddpfPixelFormat = dd.ModeFormat();
    desc.lPitch = int32_t(desc.dwWidth * desc.ddpfPixelFormat.dwRGBBitCount / 8);
    desc.dwRefreshRate = State().config.monitorFrequency;
}

template <class Desc>
HRESULT DescribeMode(const DirectDrawImpl& dd, Desc* desc)
{
    DD_INJECT("GetDisplayMode");
    if (!desc || desc->dwSize != sizeof(Desc))
        return DDERR_INVALIDPARAMS;
    FillModeDesc(dd, *desc);
    return DD_OK;
}

HRESULT DirectDrawImpl::GetDisplayMode(DDSURFACEDESC* desc)
{
    return DescribeMode(*this, desc);
}

HRESULT DirectDrawImpl::GetDisplayMode(DDSURFACEDESC2* desc)
{
    return DescribeMode(*this, desc);
}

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
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        if (mPrimary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if ((caps.dwCaps & DDSCAPS_FLIP) && !mExclusive)
            return DDERR_NOEXCLUSIVEMODE;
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
            if (pal ? bits != 8 : (!(format.dwFlags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32)))
                return DDERR_INVALIDPIXELFORMAT;
        }
    }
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
        surface->mVideoBytes = bytes;
        mVideoMemoryUsed += bytes;
    }
    if (primary && (caps.dwCaps & DDSCAPS_FLIP)) {
        DDSCAPS2 backCaps = caps;
        backCaps.dwCaps = (caps.dwCaps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
        surface->mBackBuffer = new SurfaceImpl(this, width, height, format, backCaps);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSurfaces.push_back(surface);
        if (surface->mBackBuffer)
            mSurfaces.push_back(surface->mBackBuffer);
        if (primary)
            mPrimary = surface;
    }
    *out = surface;
    return DD_OK;
}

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
    if (f == 0)
        return DDERR_UNSUPPORTED;
    *hertz = f;
    return DD_OK;
}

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

// The ramp's high bytes as tables, one per channel.
RampTables ToTables(const DDGAMMARAMP& ramp)
{
    RampTables t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = uint8_t(ramp.red[i] >> 8);
        t.green[i] = uint8_t(ramp.green[i] >> 8);
        t.blue[i] = uint8_t(ramp.blue[i] >> 8);
    }
    return t;
}

// A region of a surface as a window shows it: 0xFFRRGGBB, with the gamma ramp when one is given.
// With changedTop/changedBottom, also finds the rows [top, bottom) that differ from what the
// frame held before (all of them when its size changed).
void ConvertFrame(SurfaceImpl* from, const DDRECT& region, const DDGAMMARAMP* ramp, std::vector<uint32_t>& frame,
                  int* changedTop = nullptr, int* changedBottom = nullptr)
{
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    const bool resized = frame.size() != size_t(w) * size_t(h);
    frame.resize(size_t(w) * size_t(h));
    int top = resized ? 0 : h, bottom = resized ? h : 0;
    const Layout& l = from->mLayout;
    const bool xrgb = IsXrgb(l);
    const PALETTEENTRY* palette = from->PaletteEntries();
    RampTables tables;
    if (ramp)
        tables = ToTables(*ramp);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = from->Row(region.top + y) + size_t(region.left) * l.bytes;
        uint32_t* out = &frame[size_t(y) * w];
        if (xrgb) {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(row);
            if (ramp) {
                if (RampRow(in, out, w, tables)) {
                    top = std::min(top, y);
                    bottom = y + 1;
                }
            } else {
                for (int x = 0; x < w; ++x)
                    out[x] = in[x] | 0xFF000000u;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = RawToArgb(ReadRaw(row + x * l.bytes, l.bytes), l, palette);
                out[x] = ramp ? RampPixel(p, tables) : p | 0xFF000000u;
            }
        }
    }
    // Only the ramped 32-bit road compares; the others count every row as changed.
    if (!(xrgb && ramp))
        top = 0, bottom = h;
    if (changedTop)
        *changedTop = top < bottom ? top : 0;
    if (changedBottom)
        *changedBottom = top < bottom ? bottom : 0;
}

// Caller holds the state lock.
void ReadOutKeptFrame(GlobalState& s)
{
    SurfaceImpl* from = s.keptSource;
    if (!from)
        return;
    s.keptSource = nullptr;
    ConvertFrame(from, s.keptRegion, s.keptGammaIdentity ? nullptr : &s.keptRamp, s.frame);
    s.frameWidth = s.keptRegion.right - s.keptRegion.left;
    s.frameHeight = s.keptRegion.bottom - s.keptRegion.top;
}

// The presented region of the primary becomes the kept frame; it is read out only when needed.
void KeepFrame(SurfaceImpl* primary, const DDRECT& region, const GammaState& gamma)
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.keptSource = primary;
    s.keptRegion = region;
    s.keptGammaIdentity = gamma.identity;
    if (!gamma.identity)
        s.keptRamp = gamma.ramp;
    // Palette entries can change under the pixels; such a frame is read out at once.
    if (primary->mLayout.palettized)
        ReadOutKeptFrame(s);
}

void BeforeSurfaceChange(SurfaceImpl* surface, bool replacedByPresent)
{
    ++surface->mChanges;
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.keptSource != surface)
        return;
    if (replacedByPresent)
        s.keptSource = nullptr;
    else
        ReadOutKeptFrame(s);
}

bool DirectDrawImpl::PresentDirect(SurfaceImpl* from, const DDRECT& fromRect, SurfaceImpl* to, const DDRECT& toRect)
{
    const PresentSettings settings = ReadPresentSettings(false);
    if (settings.headless || !IsXrgb(from->mLayout) || !mGamma.identity || !settings.resolver || !mWindow ||
        !OnMainThread())
        return false;
    SDL_Window* window = settings.resolver(mWindow);
    if (!window)
        return false;
    {
        GlobalState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.presentCount++;
    }
    mPresentedWindow = mWindow;
    // A present that follows replaces the kept frame; the primary's rows change now.
    BeforeSurfaceChange(to, settings.keep);
    // The primary's rectangle still holds what the window shows: only rows that differ from it
    // are copied there and sent.
    struct Rows final : RowWriter {
        SurfaceImpl* from;
        const DDRECT* fromRect;
        SurfaceImpl* to;
        const DDRECT* toRect;
        bool same;
        bool done = false;
        void WriteRows(uint8_t* rows, int pitch, bool whole, int& top, int& bottom) override
        {
            done = true;
            const int w = fromRect->right - fromRect->left;
            const size_t rowBytes = size_t(w) * 4;
            const int count = fromRect->bottom - fromRect->top;
            top = same ? count : 0, bottom = same ? 0 : count;
            uint8_t* toRow = to->Row(toRect->top) + size_t(toRect->left) * 4;
            for (int y = 0; y < count; ++y, toRow += to->mPitch) {
                const uint8_t* fromRow = from->Row(fromRect->top + y) + size_t(fromRect->left) * 4;
                uint8_t* texture = rows ? rows + size_t(y) * size_t(pitch) : nullptr;
                if (same && std::memcmp(toRow, fromRow, rowBytes) == 0) {
                    if (texture && whole)
                        Orvo::Platform::CopyRow(texture, fromRow, rowBytes);
                    continue;
                }
                if (texture)
                    CopyRowTwice(reinterpret_cast<const uint32_t*>(fromRow), reinterpret_cast<uint32_t*>(toRow),
                                 reinterpret_cast<uint32_t*>(texture), w);
                else
                    Orvo::Platform::CopyRow(toRow, fromRow, rowBytes);
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
    } writer;
    writer.from = from;
    writer.fromRect = &fromRect;
    writer.to = to;
    writer.toRect = &toRect;
    writer.same = mShownPrimary == to && std::memcmp(&mShownRect, &toRect, sizeof toRect) == 0 &&
                  mShownChanges + 1 == to->mChanges;
    PresentRequest request = RowsRequest(window, false, from, fromRect, to);
    request.writer = &writer;
    PresentWithCapture(request);
    // The primary holds the frame whether or not the window took it.
    if (!writer.done) {
        int top = 0, bottom = 0;
        writer.WriteRows(nullptr, 0, false, top, bottom);
    }
    mShownPrimary = to;
    mShownRect = toRect;
    mShownChanges = to->mChanges;
    if (settings.keep)
        KeepFrame(to, toRect, mGamma);
    return true;
}

PresentRequest DirectDrawImpl::RowsRequest(SDL_Window* window, bool fullscreen, SurfaceImpl* from,
                                           const DDRECT& rect, const void* base, int changedTop, int changedBottom)
{
    PresentRequest request;
    request.window = window;
    request.fullscreen = fullscreen;
    request.width = rect.right - rect.left;
    request.height = rect.bottom - rect.top;
    request.pitch = from->mPitch;
    request.pixels = from->Row(rect.top) + size_t(rect.left) * 4;
    request.format = UploadFormat::XRGB8888;
    request.base = base;
    request.changedTop = changedTop;
    request.changedBottom = changedBottom;
    return request;
}

void DirectDrawImpl::Present(SurfaceImpl* primary, const DDRECT& region)
{
    int w = region.right - region.left;
    int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return;
    const PresentSettings settings = ReadPresentSettings(true);
    SDL_Window* window = (!settings.headless && settings.resolver && mWindow && OnMainThread())
                             ? settings.resolver(mWindow)
                             : nullptr;
    if (window) {
        mPresentedWindow = mWindow;
        if (IsXrgb(primary->mLayout) && mGamma.identity) {
            // The common case goes to the screen straight from the primary's memory.
            PresentRequest request = RowsRequest(window, mExclusive, primary, region);
            PresentWithCapture(request);
        } else {
            PresentRequest request;
            // 32-bit rows through a ramp go straight into the window's texture where it can take
            // them; an equal row leaves it as it was.
            struct Ramped final : RowWriter {
                SurfaceImpl* primary;
                const DDRECT* region;
                const DDGAMMARAMP* ramp;
                std::vector<uint32_t>* converted;
                void WriteRows(uint8_t* rows, int pitch, bool whole, int& top, int& bottom) override
                {
                    if (!rows) {
                        ConvertFrame(primary, *region, ramp, *converted, &top, &bottom);
                        return;
                    }
                    const RampTables tables = ToTables(*ramp);
                    const int w = region->right - region->left, h = region->bottom - region->top;
                    top = h, bottom = 0;
                    for (int y = 0; y < h; ++y) {
                        const auto* in =
                            reinterpret_cast<const uint32_t*>(primary->Row(region->top + y)) + region->left;
                        auto* out = reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(pitch));
                        if (RampRow(in, out, w, tables) || whole) {
                            top = std::min(top, y);
                            bottom = y + 1;
                        }
                    }
                }
            } ramped;
            // The converted frame keeps its place while the writer fills it.
            if (mConverted.size() != size_t(w) * size_t(h))
                mConverted.assign(size_t(w) * size_t(h), 0);
            if (IsXrgb(primary->mLayout)) {
                ramped.primary = primary;
                ramped.region = &region;
                ramped.ramp = &mGamma.ramp;
                ramped.converted = &mConverted;
                request.writer = &ramped;
            } else {
                ConvertFrame(primary, region, mGamma.identity ? nullptr : &mGamma.ramp, mConverted,
                             &request.changedTop, &request.changedBottom);
            }
            request.base = &mConverted;
            request.window = window;
            request.fullscreen = mExclusive;
            request.width = w;
            request.height = h;
            request.pitch = w * 4;
            request.pixels = mConverted.data();
            request.format = UploadFormat::XRGB8888;
            PresentWithCapture(request);
        }
    }
    if (settings.keep)
        KeepFrame(primary, region, mGamma);
}

// ---- Surface operations --------------------------------------------------------------------

HRESULT SurfaceImpl::QueryInterface(REFIID iid, void** out)
{
    DD_INJECT("QueryInterface");
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirectDrawSurface) {
        AddRef();
        *out = static_cast<IDirectDrawSurface*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDrawSurface7) {
        AddRef();
        *out = static_cast<IDirectDrawSurface7*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDrawGammaControl && mPrimary && mOwner) {
        *out = static_cast<IDirectDrawGammaControl*>(new GammaControlImpl(this));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HRESULT SurfaceImpl::DoFlip(SurfaceImpl* target, uint32_t)
{
    DD_INJECT("Flip");
    if (!mPrimary || !mBackBuffer)
        return DDERR_NOTFLIPPABLE;
    if (target && target != mBackBuffer)
        return DDERR_INVALIDPARAMS;
    if (mLost || mBackBuffer->mLost)
        return DDERR_SURFACELOST;
    if (mLocked || mBackBuffer->mLocked)
        return DDERR_SURFACEBUSY;
    BeforeSurfaceChange(this, mOwner && KeepOn());
    BeforeSurfaceChange(mBackBuffer, false);
    mPixels.swap(mBackBuffer->mPixels);
    if (mOwner)
        mOwner->Present(this, DDRECT{0, 0, int32_t(mWidth), int32_t(mHeight)});
    return DD_OK;
}

bool InsideSurface(const DDRECT& r, uint32_t width, uint32_t height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= width &&
           uint32_t(r.bottom) <= height;
}

HRESULT SurfaceImpl::DoBlt(DDRECT* destRect, SurfaceImpl* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx)
{
    DD_INJECT("Blt");
    if (fx && fx->dwSize != sizeof(DDBLTFX))
        return DDERR_INVALIDPARAMS;
    if (mLost || (src && src->mLost))
        return DDERR_SURFACELOST;
    if (mLocked || (src && src->mLocked))
        return DDERR_SURFACEBUSY;
    DDRECT dst = destRect ? *destRect : DDRECT{0, 0, int32_t(mWidth), int32_t(mHeight)};
    if (dst.left >= dst.right || dst.top >= dst.bottom)
        return DDERR_INVALIDRECT;
    // With a clipper the destination is cut to the surface; without, it must lie inside.
    DDRECT visible = dst;
    if (mClipper) {
        visible.left = std::max(dst.left, 0);
        visible.top = std::max(dst.top, 0);
        visible.right = std::min<int32_t>(dst.right, int32_t(mWidth));
        visible.bottom = std::min<int32_t>(dst.bottom, int32_t(mHeight));
        if (visible.left >= visible.right || visible.top >= visible.bottom)
            return DD_OK;
    } else if (!InsideSurface(dst, mWidth, mHeight)) {
        return DDERR_INVALIDRECT;
    }
    const int bytes = mLayout.bytes;

    if (mPrimary && mOwner && !mOwner->mExclusive && src && src != this && !(flags & DDBLT_COLORFILL) &&
        !(flags & DDBLT_KEYSRCOVERRIDE) && !((flags & DDBLT_KEYSRC) && src->mHasColorKey) &&
        SameFormat(mFormat, src->mFormat) && visible.left == dst.left && visible.top == dst.top &&
        visible.right == dst.right && visible.bottom == dst.bottom) {
        DDRECT from = srcRect ? *srcRect : DDRECT{0, 0, int32_t(src->mWidth), int32_t(src->mHeight)};
        if (InsideSurface(from, src->mWidth, src->mHeight) && from.right - from.left == dst.right - dst.left &&
            from.bottom - from.top == dst.bottom - dst.top && mOwner->PresentDirect(src, from, this, dst))
            return DD_OK;
    }
    // A present follows a blit into the primary and keeps its own frame; a blit refused below
    // leaves the kept one as it was.
    const bool refused = (flags & DDBLT_COLORFILL)
                             ? !fx
                             : (!src || !InsideSurface(srcRect ? *srcRect
                                                               : DDRECT{0, 0, int32_t(src->mWidth),
                                                                        int32_t(src->mHeight)},
                                                       src->mWidth, src->mHeight));
    BeforeSurfaceChange(this, !refused && mPrimary && mOwner && KeepOn());

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        for (int y = visible.top; y < visible.bottom; ++y) {
            uint8_t* row = Row(y);
            for (int x = visible.left; x < visible.right; ++x)
                WriteRaw(row + x * bytes, bytes, fx->dwFillColor);
        }
    } else {
        if (!src)
            return DDERR_INVALIDPARAMS;
        DDRECT from = srcRect ? *srcRect : DDRECT{0, 0, int32_t(src->mWidth), int32_t(src->mHeight)};
        if (!InsideSurface(from, src->mWidth, src->mHeight))
            return DDERR_INVALIDRECT;
        bool keyed = false;
        DDCOLORKEY key{};
        if ((flags & DDBLT_KEYSRCOVERRIDE) && fx) {
            keyed = true;
            key = fx->ddckSrcColorkey;
        } else if ((flags & DDBLT_KEYSRC) && src->mHasColorKey) {
            keyed = true;
            key = src->mColorKey;
        }
        const int srcBytes = src->mLayout.bytes;
        const bool same = SameFormat(mFormat, src->mFormat);
        const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
        const int sw = from.right - from.left, sh = from.bottom - from.top;
        // A blit within one surface reads from a copy so that overlapping rectangles work.
        std::vector<uint8_t> copy;
        const uint8_t* srcBase = src->mPixels.data();
        if (src == this) {
            copy = mPixels;
            srcBase = copy.data();
        }
        const uint32_t bitMask = src->mFormat.dwRGBBitCount >= 32 ? 0xFFFFFFFFu
                                                                   : ((1u << src->mFormat.dwRGBBitCount) - 1);
        const PALETTEENTRY* palette = src->PaletteEntries();
        // Each destination pixel takes the source pixel under its centre. A plain stretch (every
        // full-screen present) picks its source columns from a table made once, and a row that
        // repeats the source row above it is copied from the row above.
        const bool plainStretch = same && !keyed && sw != dw && (bytes == 4 || bytes == 2);
        std::vector<int> columns;
        if (plainStretch) {
            columns.resize(size_t(visible.right - visible.left));
            for (int x = visible.left; x < visible.right; ++x)
                columns[size_t(x - visible.left)] = from.left + int((int64_t(x - dst.left) * 2 + 1) * sw / (int64_t(dw) * 2));
        }
        int lastSourceRow = -1;
        for (int y = visible.top; y < visible.bottom; ++y) {
            int sy = from.top + int((int64_t(y - dst.top) * 2 + 1) * sh / (int64_t(dh) * 2));
            const uint8_t* srow = srcBase + size_t(sy) * src->mPitch;
            uint8_t* drow = Row(y);
            if (same && !keyed && sw == dw) {
                Orvo::Platform::CopyRow(drow + visible.left * bytes,
                                        srow + (from.left + (visible.left - dst.left)) * srcBytes,
                                        size_t(visible.right - visible.left) * bytes);
                continue;
            }
            if (plainStretch) {
                if (sy == lastSourceRow && src != this) {
                    Orvo::Platform::CopyRow(drow + visible.left * bytes, Row(y - 1) + visible.left * bytes,
                                            size_t(visible.right - visible.left) * bytes);
                    continue;
                }
                lastSourceRow = sy;
                if (bytes == 4) {
                    const auto* in = reinterpret_cast<const uint32_t*>(srow);
                    auto* out = reinterpret_cast<uint32_t*>(drow) + visible.left;
                    for (size_t i = 0; i < columns.size(); ++i)
                        std::memcpy(out + i, in + columns[i], 4);
                } else {
                    const auto* in = reinterpret_cast<const uint16_t*>(srow);
                    auto* out = reinterpret_cast<uint16_t*>(drow) + visible.left;
                    for (size_t i = 0; i < columns.size(); ++i)
                        std::memcpy(out + i, in + columns[i], 2);
                }
                continue;
            }
            for (int x = visible.left; x < visible.right; ++x) {
                int sx = from.left + int((int64_t(x - dst.left) * 2 + 1) * sw / (int64_t(dw) * 2));
                uint32_t raw = ReadRaw(srow + sx * srcBytes, srcBytes) & bitMask;
                if (keyed && raw >= key.dwColorSpaceLowValue && raw <= key.dwColorSpaceHighValue)
                    continue;
                if (!same)
                    raw = ArgbToRaw(RawToArgb(raw, src->mLayout, palette), mLayout);
                WriteRaw(drow + x * bytes, bytes, raw);
            }
        }
    }
    if (mPrimary && mOwner) {
        // Windowed, the blitted rectangle is the window's picture; full screen, the whole mode.
        if (mOwner->mExclusive)
            mOwner->Present(this, DDRECT{0, 0, int32_t(mWidth), int32_t(mHeight)});
        else
            mOwner->Present(this, visible);
    }
    return DD_OK;
}

DirectDrawImpl* NewDirectDraw()
{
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
        if (s.config.createExAvailable)
            return reinterpret_cast<void*>(&DirectDrawCreateEx);
    }
    return nullptr;
}

DirectDrawConfig& DirectDrawGetConfig()
{
    return State().config;
}

void DirectDrawResetConfig()
{
    GlobalState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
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
        std::lock_guard<std::mutex> ddLock(dd->mMutex);
        for (SurfaceImpl* surface : dd->mSurfaces)
            surface->mLost = true;
    }
}

int DirectDrawLiveObjectCount()
{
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
