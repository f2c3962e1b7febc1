// The DirectDraw stand-in's objects and the state they share, for its own files only.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CallFailures.h"
#include "platform/DirectDraw.h"
#include "platform/DirectDrawFormats.h"
#include "platform/DirectDrawInternal.h"
#include "platform/PixelMemory.h"

namespace DirectDrawDetail {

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
    int rampedPixels = 0; // put through the gamma ramp by the last present into a window
    std::string windowRenderer;
    std::vector<uint32_t> capture;
    int captureWidth = 0;
    int captureHeight = 0;
    bool haveMainThread = false;
    std::thread::id mainThread;
    std::vector<DirectDrawImpl*> owners;
};

// Live objects, for the tests' leak checks.
extern std::atomic<int> gLiveObjects;

GlobalState& State();

// Counts the call and tells whether a test wants it to fail (and with what).
bool Fails(const char* call, HRESULT& result);

#define DD_INJECT(name)                               \
    do {                                              \
        HRESULT injected_ = DD_OK;                    \
        if (DirectDrawDetail::Fails(name, injected_)) \
            return injected_;                         \
    } while (0)

// What a present needs to know, read together under the lock.
struct PresentSettings {
    DirectDrawWindowResolver resolver = nullptr;
    bool keep = false;
    bool headless = false;
};

PresentSettings ReadPresentSettings(bool countPresent);

// Before a surface's pixels change: a kept frame still in it is read out first, or dropped when
// the present that follows replaces it anyway.
void BeforeSurfaceChange(SurfaceImpl* surface, bool replacedByPresent);

bool KeepOn();
bool OnMainThread();
void NoteMainThread();

// Reads the kept frame out of the surface it stays in into the frame; caller holds the state lock.
void ReadOutKeptFrame(GlobalState& s);

// ---- Objects -------------------------------------------------------------------------------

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
    // before: a surface that holds what the primary held until now (the back buffer right after
    // a flip), or null. area: the window's drawing area on the primary that region is part of,
    // or null when region fills the window.
    void Present(SurfaceImpl* primary, const DDRECT& region, const SurfaceImpl* before = nullptr,
                 const DDRECT* area = nullptr);
    // Windowed: where the window's drawing area lies on the primary (screen coordinates); false
    // without a window.
    bool WindowArea(DDRECT& area) const;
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
    // The primary's pixels the window's rows were last ramped from, where they went and through
    // which ramp: while all hold, only pixels that differ from them need the ramp again.
    std::vector<uint32_t> mRampedFrom;
    const uint8_t* mRampedRows = nullptr;
    int mRampedPitch = 0;
    DDGAMMARAMP mRampedWith{};
    // The primary region the window's rows were last ramped from, and the primary's change count
    // right after (a flip that follows at once leaves the pixels they came from in the back
    // buffer, and mRampedFrom is not kept).
    const SurfaceImpl* mRampedPrimary = nullptr;
    uint64_t mRampedChanges = 0;
    DDRECT mRampedRegion{};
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
                const DDSCAPS2& caps);
    ~SurfaceImpl() override;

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
    HRESULT Lock(DDRECT* rect, DDSURFACEDESC* desc, uint32_t flags, void*) override
    {
        return LockInto(rect, desc, flags);
    }
    HRESULT Lock(DDRECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void*) override
    {
        return LockInto(rect, desc, flags);
    }
    HRESULT Unlock(void*) override { return DoUnlock(); }
    HRESULT Unlock(DDRECT*) override { return DoUnlock(); }
    HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key) override;
    HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) override;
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
    HRESULT GetDC(DDSurfaceDC** dc) override;
    HRESULT ReleaseDC(DDSurfaceDC* dc) override;
    HRESULT IsLost() override { return mLost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Restore() override
    {
        DD_INJECT("Restore");
        mLost = false;
        MarkWritten();
        if (mBackBuffer) {
            mBackBuffer->mLost = false;
            mBackBuffer->MarkWritten();
        }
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
    template <class Desc> HRESULT LockInto(DDRECT* rect, Desc* desc, uint32_t flags)
    {
        if (!desc || desc->dwSize != sizeof(Desc))
            return DDERR_INVALIDPARAMS;
        HRESULT hr = DoLock(rect, flags);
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
    HRESULT DoLock(const DDRECT* rect, uint32_t flags);
    HRESULT DoUnlock();
    HRESULT DoGetAttached(uint32_t caps, SurfaceImpl** out);
    HRESULT DoFlip(SurfaceImpl* target, uint32_t flags);
    HRESULT DoBlt(DDRECT* destRect, SurfaceImpl* src, DDRECT* srcRect, uint32_t flags, DDBLTFX* fx);

    // Widens the written rectangle by r (clipped to the surface); without r, the whole surface.
    void MarkWritten(const DDRECT* r = nullptr);

    uint8_t* Row(int y) { return mPixels.data() + size_t(y) * mPitch; }
    const uint8_t* Row(int y) const { return mPixels.data() + size_t(y) * mPitch; }
    const PALETTEENTRY* PaletteEntries() const { return mPalette ? mPalette->mEntries : nullptr; }

    DirectDrawImpl* mOwner;
    uint32_t mWidth;
    uint32_t mHeight;
    int mPitch = 0;
    DDPIXELFORMAT mFormat;
    DDSCAPS2 mCaps;
    Layout mLayout;
    // A frame's or a picture's pixels may lie in big pages (PixelMemory.h).
    std::vector<uint8_t, Orvo::Platform::PixelAllocator<uint8_t>> mPixels;
    // Counts the times the pixels may have been changed (or handed out to be).
    uint64_t mChanges = 0;
    // Bounds everything that may have been written into the pixels since they were made (or the
    // surface restored): outside it they still hold the zeros they were made with. It goes with
    // the pixels at a flip, and lets a flip leave alone what neither buffer ever held, such as
    // the bars around a frame smaller than the mode. Empty when nothing was written.
    DDRECT mWritten{};
    // A lock of a surface with nothing written yet: at the unlock, rows of zeros at the top and
    // bottom of the lock's rectangle (a clear) are not counted as written.
    bool mTrimLock = false;
    DDRECT mLockRect{};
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

} // namespace DirectDrawDetail
