/*
 * Owns the DirectDraw objects and surfaces of one application window and brings finished frames to
 * the screen. Init releases what an earlier call left, creates the primary, draw and cursor
 * surfaces, and derives channel shifts and tables from the primary's pixel format. Drawing lands
 * in the surface behind the screen image, and Redraw then blits or flips it to the primary. The
 * software cursor is composed off screen from two small areas, one of which keeps the background
 * for taking it out again. A recursive lock guards the surfaces, since the cursor moves on another
 * thread than the one that presents.
 */
#include "graphics/DDInterface.h"

#include <algorithm>
#include <cstring>

#include "app/AppSystem.h"
#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "graphics/D3DInterface.h"
#include "graphics/D3DTester.h"
#include "graphics/DDImage.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "platform/Window.h"
#include "raster/DeviceRasterizer.h"

namespace Orvo {

// Set by CreateSurface from the primary's masks. DDImage::BltRotated picks its packed blends by
// it, so it has to be settled before drawing begins.
bool gRGBOrder = false;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Clearing the pointer makes a repeated call harmless, which ReleaseSurfaces relies on when little
// or nothing has been created.
template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

void DebugOut(const std::string& text)
{
    AppOutputDebugString(text);
}

// Turns position and size into edges: x = 10 with width 5 gives left 10 and right 15, the right
// edge being exclusive.
DDRECT ToDD(const Rect& r)
{
    return DDRECT{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

// For 0x07E0 the result is 5. The test for an empty mask is needed because the loop has no other
// end.
int LowestBit(uint32_t mask)
{
    if (!mask)
        return 0;
    int i = 0;
    while (!((mask >> i) & 1))
        ++i;
    return i;
}

// For 0x07E0 the result is 10. An empty mask gives 0, the same as a mask of 1, so ReadPixelFormat
// checks for zero masks itself.
int HighestBit(uint32_t mask)
{
    int i = 31;
    while (i > 0 && !((mask >> i) & 1))
        --i;
    return i;
}

} // namespace

// Looks up the DirectDraw entry points without creating any surface; that waits for Init, which
// copes with either pointer being null.
DDInterface::DDInterface(OrvoAppBase* app) : mApp(app)
{
    mCreate = reinterpret_cast<DirectDrawCreateProc>(DirectDrawGetProcAddress("DirectDrawCreate"));
    mCreateEx = reinterpret_cast<DirectDrawCreateExProc>(DirectDrawGetProcAddress("DirectDrawCreateEx"));
    // Our own device stands behind Direct3D; the capability test needs it before the renderer
    // is first initialised.
    InstallDirect3DDevice();
    mD3DInterface = new D3DInterface;
}

// Surfaces go first, because ReleaseSurfaces still calls Cleanup on the 3D interface deleted after
// it.
DDInterface::~DDInterface()
{
    ReleaseSurfaces();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mTester;
    mTester = nullptr;
}

std::string DDInterface::ResultToString(int result)
{
    switch (result) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

// Returns true on failure, so callers leave from inside the if. A success does not clear
// mErrorText, which keeps the text of the last failure.
bool DDInterface::CheckResult(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr))
        return false;
    mErrorText = FormatString("%s: %s", what, DXResultName(hr).c_str());
    return true;
}

void DDInterface::AddImage(DDImage* image)
{
    Lock lock(mDisplayLock);
    mImageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    Lock lock(mDisplayLock);
    mImageSet.erase(image);
}

Image* DDInterface::GetScreenImage()
{
    return mScreenImage;
}

// Callers fill in the version 7 description whichever interface exists, and get back an old-style
// surface whose reference they own. On failure the surface pointer is not to be used. Each
// successful creation also refreshes gRGBOrder.
HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** out)
{
    Lock lock(mDisplayLock);
    *out = nullptr;
    HRESULT hr;
    if (mDirectDraw7) {
        IDirectDrawSurface7* s7 = nullptr;
        hr = mDirectDraw7->CreateSurface(desc, &s7, nullptr);
        if (FAILED(hr))
            return hr;
        // The query gives the caller a reference of its own, so the version 7 one is dropped
        // whether or not the query worked.
        hr = s7->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(out));
        s7->Release();
        if (FAILED(hr))
            return hr;
    } else if (mDirectDraw) {
        // The older interface expects its own structure with its own size, so the fields are
        // carried over one by one.
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = desc->dwFlags;
        d.dwHeight = desc->dwHeight;
        d.dwWidth = desc->dwWidth;
        d.lPitch = desc->lPitch;
        d.dwBackBufferCount = desc->dwBackBufferCount;
        d.dwRefreshRate = desc->dwRefreshRate;
        d.dwAlphaBitDepth = desc->dwAlphaBitDepth;
        d.dwReserved = desc->dwReserved;
        d.lpSurface = desc->lpSurface;
        d.ddpfPixelFormat = desc->ddpfPixelFormat;
        d.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
        hr = mDirectDraw->CreateSurface(&d, out, nullptr);
        if (FAILED(hr))
            return hr;
    } else {
        return DDERR_NOTINITIALIZED;
    }
    // The primary is always the first surface; without it the new one cannot be judged.
    IDirectDrawSurface* primary = mPrimarySurface ? mPrimarySurface : *out;
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    primary->GetPixelFormat(&format);
    // With 5-6-5 masks, 0x001F < 0x07E0 < 0xF800 holds and the order is true; with red and blue
    // exchanged it is false.
    gRGBOrder = format.dwBBitMask < format.dwGBitMask && format.dwGBitMask < format.dwRBitMask;
    if (format.dwRGBBitCount != 16 && format.dwRGBBitCount != 32) {
        (*out)->Release();
        *out = nullptr;
        // InitLocked tells this code apart from other failures of the windowed primary and reports
        // a wrong colour depth.
        return DDERR_INVALIDPIXELFORMAT;
    }
    return DD_OK;
}

// Derives from the three masks what the software blitters need. For a green mask of 0x07E0 the
// shift is 5 and the width 10 - 5 + 1 = 6 bits.
void DDInterface::ReadPixelFormat(const DDPIXELFORMAT& format)
{
    mRGBBits = int(format.dwRGBBitCount);
    mRedMask = format.dwRBitMask;
    mGreenMask = format.dwGBitMask;
    mBlueMask = format.dwBBitMask;
    mRedShift = LowestBit(mRedMask);
    mGreenShift = LowestBit(mGreenMask);
    mBlueShift = LowestBit(mBlueMask);
    mRedBits = mRedMask ? HighestBit(mRedMask) - mRedShift + 1 : 0;
    mGreenBits = mGreenMask ? HighestBit(mGreenMask) - mGreenShift + 1 : 0;
    mBlueBits = mBlueMask ? HighestBit(mBlueMask) - mBlueShift + 1 : 0;
    // An entry exists for every sum of two channel values. Five bits give 63 entries, 0 to 62, and
    // those above 31 hold 31, so adding light saturates without a comparison per pixel.
    auto addTable = [](std::vector<int>& table, int bits) {
        int top = (1 << bits) - 1;
        table.resize(size_t(2 * (1 << bits) - 1));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::min(int(i), top);
    };
    addTable(mRedAddTable, mRedBits);
    addTable(mGreenAddTable, mGreenBits);
    addTable(mBlueAddTable, mBlueBits);
    // Scales an 8-bit value directly into its place in the pixel. Red 128 with mask 0xF800 gives
    // 0x7C7C, and the mask cuts that to 0x7800, which is 15 of 31.
    for (uint32_t v = 0; v < 256; ++v) {
        mRedConvTable[v] = mRedMask & ((mRedMask * v) / 255);
        mGreenConvTable[v] = mGreenMask & ((mGreenMask * v) / 255);
        mBlueConvTable[v] = mBlueMask & ((mBlueMask * v) / 255);
    }
    // Comes last, so that the registry is handed a display whose masks and tables are complete.
    ImageRegistry::SetDisplay(*this);
}

int DDInterface::Init(void* hwnd, bool windowed)
{
    Lock lock(mDisplayLock);
    return InitLocked(hwnd, windowed);
}

// Expects mDisplayLock to be held. Every failing return comes before mInitialized is set, so
// Redraw refuses to run; surfaces made up to that point stay until the next ReleaseSurfaces.
int DDInterface::InitLocked(void* hwnd, bool windowed)
{
    mInitialized = false;
    ReleaseSurfaces();

    HRESULT createResult = DD_OK;
    if (mCreateEx) {
        void* dd7 = nullptr;
        if (CheckResult(mCreateEx(nullptr, &dd7, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        mDirectDraw7 = static_cast<IDirectDraw7*>(dd7);
        // Both interfaces are kept: version 7 creates the surfaces, while the older one sets the
        // cooperative level and display mode and creates clippers.
        if (CheckResult(mDirectDraw7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&mDirectDraw)),
                        "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
    } else if (mCreate) {
        // The result is only stored here. The 3D test and the choice of sizes still run, and a
        // failure is reported after them.
        createResult = mCreate(nullptr, &mDirectDraw, nullptr);
    } else {
        createResult = DDERR_NODIRECTDRAWSUPPORT;
    }

    // Has to come before any surface is created, because the test can switch mIs3D on and that
    // decides the surface capabilities below.
    if (RunD3DTest(hwnd) && mTester->mReportFailure)
        mApp->On3DTestDone();

    // The full-screen mode: 1024 x 768 for an application of that size, 1366 x 768 for the wide
    // logical size (shown cropped, see Redraw), the screen's own size for any other. The desktop's
    // real mode is never changed: the platform shows the mode's screen scaled to fit the desktop.
    mDesktopWidth = GetSystemMetrics(SM_CXSCREEN);
    mDesktopHeight = GetSystemMetrics(SM_CYSCREEN);
    if (mApp->mWidth == 1024 && mApp->mHeight == 768) {
        mDesktopWidth = 1024;
        mDesktopHeight = 768;
    } else if (mApp->mWidth == 1280 && mApp->mHeight == 800) {
        mDesktopWidth = 1366;
        mDesktopHeight = 768;
    } else if (mDesktopWidth <= 0 || mDesktopHeight <= 0) {
        // Without usable screen metrics the application's own size stands in for the desktop.
        mDesktopWidth = mApp->mWidth;
        mDesktopHeight = mApp->mHeight;
    }
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mApp->mDisplayModeWidth = mDesktopWidth;
    mApp->mDisplayModeHeight = mDesktopHeight;
    // A 1280 x 800 application already has a mode 1366 wide, so this catches other sizes 1280 wide
    // on a narrower desktop and drops them to 1024 x 768.
    if (mApp->mWidth == 1280 && mDesktopWidth < 1280) {
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mApp->mWideScreen = false;
    }

    mHWnd = hwnd;
    // Copied only now, since the step above may just have reduced the application's size.
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
    mWindowWidth = mWidth;
    mWindowHeight = mHeight;
    mWindowAspect = mAspect;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mApp->mScreenBounds = AppRect{0, 0, mWidth, mHeight};
    mColorDepth = mApp->mBitsPerPixel;
    mIsWindowed = windowed;
    mCursorShown = false;
    DebugOut(FormatString("Application requests %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth,
                          (unsigned long)mHeight, mAspect.mNumerator, mAspect.mDenominator));

    // With the version 7 interface createResult was never assigned a failure, so only the older
    // route is checked here.
    if (!mDirectDraw7 && CheckResult(createResult, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    DDSURFACEDESC2 desc;
    if (windowed) {
        DebugOut(FormatString("Hack aspect is                   [%2d:%2d]\n", mApp->mAspect.mNumerator,
                              mApp->mAspect.mDenominator));
        // The application never forces an aspect, so the window is never widened here.
        DebugOut(FormatString("Window is            %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWindowWidth,
                              (unsigned long)mWindowHeight, mWindowAspect.mNumerator, mWindowAspect.mDenominator));
        // At the normal level the primary is the whole visible desktop, which is why a clipper is
        // needed below and Redraw adds the window's origin.
        mDirectDraw->SetCooperativeLevel(hwnd, DDSCL_NORMAL);

        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (mIs3D ? DDSCAPS_3DDEVICE : 0);
        // The primary has to be created first: CreateSurface judges each later surface by its
        // pixel format.
        HRESULT hr = CreateSurface(&desc, &mPrimarySurface);
        if (hr == DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckResult(hr, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;

        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = uint32_t(mWidth);
        desc.dwHeight = uint32_t(mHeight);
        // A 3D device renders into video memory. Without one, the processor reads and writes the
        // pixels itself, for which system memory suits better.
        desc.ddsCaps.dwCaps = mIs3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY)
                                    : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        if (CheckResult(CreateSurface(&desc, &mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;

        IDirectDrawClipper* clipper = nullptr;
        if (CheckResult(mDirectDraw->CreateClipper(0, &clipper, nullptr), "CreateClipper Windowed"))
            return RESULT_FAIL;
        // Tied to the window, the clipper keeps blits to the primary within the window's visible
        // part.
        if (SUCCEEDED(clipper->SetHWnd(0, hwnd)))
            mPrimarySurface->SetClipper(clipper);
        // The primary holds its own reference to an attached clipper, so the local one can go.
        clipper->Release();
    } else {
        DebugOut(FormatString("Desktop is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDesktopWidth,
                              (unsigned long)mDesktopHeight, mDesktopAspect.mNumerator,
                              mDesktopAspect.mDenominator));
        mWindowWidth = mDesktopWidth;
        mWindowHeight = mDesktopHeight;
        mWindowAspect = mDesktopAspect;
        // Makes Redraw ignore dirty rectangles, since a flip always shows a complete buffer.
        mPresentWhole = true;
        mPresentationRect = Rect(0, 0, mDesktopWidth, mDesktopHeight);
        DebugOut(FormatString("Display is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWindowWidth,
                              (unsigned long)mWindowHeight, mWindowAspect.mNumerator, mWindowAspect.mDenominator));
        // Exclusive access has to be granted first: DirectDraw allows a flipping primary only to
        // its holder.
        if (CheckResult(mDirectDraw->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                        "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckResult(mDirectDraw->SetDisplayMode(uint32_t(mWindowWidth), uint32_t(mWindowHeight),
                                                    uint32_t(mColorDepth)),
                        "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;

        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps =
            DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (mIs3D ? DDSCAPS_3DDEVICE : 0);
        if (CheckResult(CreateSurface(&desc, &mPrimarySurface), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;

        // Gamma control is optional, and its absence is no error. The current ramp is saved here
        // so that ReleaseSurfaces can put it back.
        if (SUCCEEDED(mPrimarySurface->QueryInterface(IID_IDirectDrawGammaControl,
                                                      reinterpret_cast<void**>(&mGammaControl))) &&
            mGammaControl)
            mGammaControl->GetGammaRamp(0, &mSavedGammaRamp);
        else
            mGammaControl = nullptr;

        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (CheckResult(mPrimarySurface->GetAttachedSurface(&caps, &mBackBuffer), "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;

        // Both buffers are cleared because flipping shows them in turn, and the wide layout never
        // paints its side columns. One that cannot be locked is skipped.
        for (IDirectDrawSurface* s : {mPrimarySurface, mBackBuffer}) {
            DDSURFACEDESC d{};
            d.dwSize = sizeof(d);
            if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
                continue;
            // Only the visible bytes of a row are cleared; the step from row to row follows the
            // pitch.
            size_t rowBytes = size_t(d.dwWidth) * (d.ddpfPixelFormat.dwRGBBitCount / 8);
            for (uint32_t y = 0; y < d.dwHeight; ++y)
                std::memset(static_cast<uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch, 0, rowBytes);
            s->Unlock(nullptr);
        }

        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = uint32_t(mWidth);
        desc.dwHeight = uint32_t(mHeight);
        desc.ddsCaps.dwCaps = mIs3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY)
                                    : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        if (CheckResult(CreateSurface(&desc, &mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;

        IDirectDrawClipper* clipper = nullptr;
        if (CheckResult(mDirectDraw->CreateClipper(0, &clipper, nullptr), "CreateClipper FullScreen"))
            return RESULT_FAIL;
        if (SUCCEEDED(clipper->SetHWnd(0, hwnd)))
            mPrimarySurface->SetClipper(clipper);
        clipper->Release();

        // Without flipping, Redraw blits to the primary, so the surface that GDI draws on has to
        // be the one on show.
        if (!mApp->mFlipAllowed)
            mDirectDraw->FlipToGDISurface();
    }
    DebugOut(FormatString("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth,
                          (unsigned long)mHeight, mAspect.mNumerator, mAspect.mDenominator));

    uint32_t hz = 0;
    HRESULT freq = mDirectDraw->GetMonitorFrequency(&hz);
    mRefreshRate = int(hz);
    // A failed query or a rate below 60 counts as 60, and a rate above 100 as 100; both mark the
    // rate as unreliable. At 60 Hz a frame then lasts 1000 / 60 = 16 whole milliseconds.
    if (FAILED(freq) || hz < 60) {
        mRefreshRate = 60;
        mApp->mRefreshRateUnreliable = true;
    } else if (hz > 100) {
        mRefreshRate = 100;
        mApp->mRefreshRateUnreliable = true;
    }
    mMillisPerFrame = 1000 / mRefreshRate;

    // The two areas share one size, so MoveCursor can copy between them without scaling.
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = uint32_t(mCursorAreaWidth);
    desc.dwHeight = uint32_t(mCursorAreaHeight);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(CreateSurface(&desc, &mOldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(CreateSurface(&desc, &mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mOldCursorAreaImage->ForceAlphaFlags(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);
    mNewCursorAreaImage->ForceAlphaFlags(false, false);

    if (mPrimarySurface) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        mPrimarySurface->GetSurfaceDesc(&d);
        if (d.ddpfPixelFormat.dwRGBBitCount != 16 && d.ddpfPixelFormat.dwRGBBitCount != 32)
            return RESULT_INVALID_COLORDEPTH;
        ReadPixelFormat(d.ddpfPixelFormat);
    }

    // ReleaseSurfaces deleted the screen image, so it is rebuilt here with the setting that
    // outlived the earlier surfaces.
    SetDrawInVideoMemory(mDrawInVideoMemory);
    ImageRegistry::Set3DAccelerated(mIs3D);

    if (mIs3D) {
        // The 3D side starts last, when the surfaces and pixel format it may ask this object for
        // are in place.
        if (!mD3DInterface || !mD3DInterface->Init(this)) {
            mErrorText = "3D init error: " + (mD3DInterface ? mD3DInterface->ErrorText() : std::string());
            return RESULT_3D_FAIL;
        }
    }
    mInitCount++;
    mInitialized = true;
    return RESULT_OK;
}

// Replaces the screen image on every call, even when the setting does not change, so a pointer
// from an earlier GetScreenImage must not be kept across it.
void DDInterface::SetDrawInVideoMemory(bool on)
{
    Lock lock(mDisplayLock);
    mDrawInVideoMemory = on;
    // Windowed, the buffer serves only drawing in video memory: made when that is asked for, not
    // a screen's worth held beside the draw surface for nothing.
    if (on && !mBackBuffer) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = uint32_t(mWidth);
        desc.dwHeight = uint32_t(mHeight);
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        // Failing to get the buffer is not an error: drawing goes on in the draw surface, and the
        // flag shows that.
        if (FAILED(CreateSurface(&desc, &mBackBuffer)))
            mDrawInVideoMemory = false;
    }
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mDrawInVideoMemory ? mBackBuffer : mDrawSurface);
    // With this set, DDImage::BltRotated returns without drawing on the screen image.
    mScreenImage->mLockBarred = mDrawInVideoMemory;
    mScreenImage->mWantVideoMemory = mDrawInVideoMemory;
    mScreenImage->ForceAlphaFlags(false, false);
}

// Accepts any state, from nothing created to fully initialised, because every step tolerates a
// null pointer. Users go before what they use: the 3D side first, then images, their surfaces and
// at last the DirectDraw objects.
void DDInterface::ReleaseSurfaces()
{
    Lock lock(mDisplayLock);
    mInitialized = false;
    // Forgotten here so that a later surface which happens to get the same address is not taken
    // for the one KeepDrawn read.
    mKeptFrom = nullptr;
    if (mD3DInterface)
        mD3DInterface->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    SafeRelease(mOldCursorArea);
    SafeRelease(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    SafeRelease(mDrawSurface);
    SafeRelease(mBackBuffer);
    SafeRelease(mPrimarySurface);
    if (mDirectDraw) {
        // Gives up exclusive access before the interface goes, so the desktop is not left in
        // full-screen mode.
        mDirectDraw->SetCooperativeLevel(mHWnd, DDSCL_NORMAL);
        SafeRelease(mDirectDraw);
    }
    SafeRelease(mDirectDraw7);
    // The control holds a reference of its own from QueryInterface, so releasing mPrimarySurface
    // above did not end it.
    if (mGammaControl) {
        mGammaControl->SetGammaRamp(0, &mSavedGammaRamp);
        SafeRelease(mGammaControl);
    }
}

// Returns false in a window, because only the full-screen branch of InitLocked obtains a gamma
// control.
bool DDInterface::SetGammaRamp(const DDGAMMARAMP& ramp)
{
    Lock lock(mDisplayLock);
    return mGammaControl && SUCCEEDED(mGammaControl->SetGammaRamp(0, &ramp));
}

// The rows are taken in the order red, green, blue.
bool DDInterface::SetGammaRamp(const uint16_t ramp[3][256])
{
    DDGAMMARAMP out;
    std::memcpy(out.red, ramp[0], sizeof(out.red));
    std::memcpy(out.green, ramp[1], sizeof(out.green));
    std::memcpy(out.blue, ramp[2], sizeof(out.blue));
    return SetGammaRamp(out);
}

// Returns true only for the call that ran the test, which keeps On3DTestDone from being repeated
// when Init is called again.
bool DDInterface::RunD3DTest(void* hwnd)
{
    // Once per display, and only when the application asks for the test or forces 3D.
    if (mTester || !(mApp->mTest3D || mApp->mForce3D))
        return false;
    mTester = new D3DTester;
    mTester->mApp = mApp;
    mTester->SetVideoMemoryThresholds(mApp->mMinVidMemory3D, mApp->mRecommendedVidMemory3D);
    mTester->Run(hwnd, mDirectDraw7);
    // Forced 3D is switched on whatever the test found. A passed test alone does not set mIs3D
    // here.
    if (mApp->mForce3D)
        mIs3D = true;
    return true;
}

// False until a test has run; after that an empty failure reason means it passed.
bool DDInterface::Is3DSupported()
{
    return mTester && mTester->mFailureReason.empty();
}

// Stricter than Is3DSupported: a warning from the test is enough to withhold the recommendation.
bool DDInterface::Is3DRecommended()
{
    return mTester && mTester->mFailureReason.empty() && mTester->mWarning.empty();
}

// Reads the format from the primary itself and returns 0 without one. For 5-6-5, 0xFF8000 becomes
// 0xF800 for red, 0x03E0 for green and nothing for blue, together 0xFBE0.
uint32_t DDInterface::ColorToPrimaryPixel(uint32_t rgb)
{
    if (!mPrimarySurface)
        return 0;
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(f);
    mPrimarySurface->GetPixelFormat(&f);
    auto channel = [](uint32_t mask, uint32_t c) { return uint32_t(mask & ((uint64_t(mask) * c) / 255)); };
    return channel(f.dwRBitMask, (rgb >> 16) & 0xFF) | channel(f.dwGBitMask, (rgb >> 8) & 0xFF) |
           channel(f.dwBBitMask, rgb & 0xFF);
}

namespace {

// Copies the area's rows from the surface into `out`, or from `in` into the surface.
bool CopyDrawnArea(IDirectDrawSurface* surface, const AppRect& area, uint8_t* out, const uint8_t* in, size_t size)
{
    // Exactly one of the two buffers is given, and out being set decides the direction.
    const bool keep = out != nullptr;
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    // The lock also waits for drawing still queued on the buffer.
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | (keep ? DDLOCK_READONLY : 0u), nullptr)))
        return false;
    const size_t pixel = d.ddpfPixelFormat.dwRGBBitCount / 8;
    const size_t row = size_t(area.width) * pixel;
    // Everything is checked against the locked surface before a byte moves, the buffer's size
    // included. An area of 10 x 4 at four bytes needs rows of 40 and exactly 160 bytes.
    const bool fits = area.x >= 0 && area.y >= 0 && area.width > 0 && area.height > 0 &&
                      area.x + area.width <= int(d.dwWidth) && area.y + area.height <= int(d.dwHeight) &&
                      (pixel == 2 || pixel == 4) && size == row * size_t(area.height);
    if (fits) {
        auto* base = static_cast<uint8_t*>(d.lpSurface) + size_t(area.x) * pixel;
        // The buffer holds its rows without padding, while the surface is stepped by its pitch.
        for (int y = 0; y < area.height; ++y) {
            uint8_t* line = base + size_t(area.y + y) * size_t(d.lPitch);
            if (keep)
                std::memcpy(out + size_t(y) * row, line, row);
            else
                std::memcpy(line, in + size_t(y) * row, row);
        }
    }
    surface->Unlock(nullptr);
    return fits;
}

} // namespace

// Saves an area of the 3D draw surface for PutBackDrawn. The vector is resized here, and its
// content counts only when the result is true.
bool DDInterface::KeepDrawn(const AppRect& area, std::vector<uint8_t>& bytes)
{
    Lock lock(mDisplayLock);
    // Cleared first, so that after a failed attempt PutBackDrawn refuses instead of restoring
    // older bytes.
    mKeptFrom = nullptr;
    // The 3D device renders into the draw surface; the 2D screen may draw into its own memory.
    if (!mInitialized || !mIs3D || !mD3DInterface || !mDrawSurface || mDrawInVideoMemory)
        return false;
    // Negative sides count as zero, which keeps the product from becoming huge; CopyDrawnArea then
    // rejects the area.
    const size_t size = size_t(std::max(area.width, 0)) * size_t(std::max(area.height, 0)) * size_t(mRGBBits / 8);
    bytes.resize(size);
    if (!CopyDrawnArea(mDrawSurface, area, bytes.data(), nullptr, bytes.size()))
        return false;
    mKeptFrom = mDrawSurface;
    return true;
}

// Works only while the draw surface is still the one KeepDrawn read. The area must also need
// exactly as many bytes as were saved.
bool DDInterface::PutBackDrawn(const AppRect& area, const std::vector<uint8_t>& bytes)
{
    Lock lock(mDisplayLock);
    if (!mInitialized || !mIs3D || !mD3DInterface || !mDrawSurface || mDrawInVideoMemory ||
        mKeptFrom != mDrawSurface)
        return false;
    return CopyDrawnArea(mDrawSurface, area, nullptr, bytes.data(), bytes.size());
}

bool DDInterface::Redraw(const AppRect* dirty)
{
    // The cast selects the other overload, since a bare nullptr would fit both.
    if (!dirty)
        return Redraw(static_cast<const Rect*>(nullptr));
    Rect r(dirty->x, dirty->y, dirty->width, dirty->height);
    return Redraw(&r);
}

// Presents the frame and returns true on success. A null dirty rectangle asks for the whole frame,
// and a given one is widened to the whole when a cursor is set or mPresentWhole is on.
bool DDInterface::Redraw(const Rect* dirty)
{
    mApp->mSourceOffsetY = 0;
    Lock lock(mDisplayLock);
    if (!mInitialized)
        return false;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // While this is set, SetCursorPos only stores the position and returns, so it does not wait
    // for the whole present.
    mRedrawInProgress = true;
    if (mIs3D && mD3DInterface) {
        // A pending 3D error costs this one frame. It is cleared, so the next call tries again.
        if (!mD3DInterface->ErrorText().empty()) {
            mD3DInterface->ErrorText().clear();
            mRedrawInProgress = false;
            return false;
        }
        // The scene has to be ended before the draw surface is read for the present.
        mD3DInterface->EndScene();
    }

    Rect src, dst;
    // A cursor image is presented with the whole frame: a part would leave the cursor where the
    // cursor thread last put it on the screen.
    if (dirty && !mPresentWhole && !mCursorImage) {
        src = dst = *dirty;
    } else {
        dst = mPresentationRect;
        src = Rect(0, 0, mWidth, mHeight);
        if (mIsWindowed) {
            // The frame is stretched to the window's current client area. An empty one, as when
            // minimised, falls back to the logical size.
            RECT client{};
            GetClientRect(static_cast<HWND>(mHWnd), &client);
            dst = Rect(client.left, client.top, client.right - client.left, client.bottom - client.top);
            if (dst.mWidth <= 0 || dst.mHeight <= 0)
                dst = Rect(0, 0, mWidth, mHeight);
        }
    }

    // Finishes drawing that may still be queued on the draw surface.
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    if (SUCCEEDED(mDrawSurface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        mDrawSurface->Unlock(nullptr);

    HRESULT result = DD_OK;
    const char* what;
    if (mIsWindowed) {
        // The rectangle is in client coordinates but the primary spans the desktop, so the
        // window's origin is added.
        POINT origin{};
        ClientToScreen(static_cast<HWND>(mHWnd), &origin);
        dst.mX += origin.x;
        dst.mY += origin.y;
        DDRECT to = ToDD(dst), from = ToDD(src);
        // Fixed for this frame: drawing and restoring must use the same place even if mCursorPos
        // changes in between.
        mCursorDrawnPos[0] = mCursorPos[0];
        mCursorDrawnPos[1] = mCursorPos[1];
        // The cursor goes into the frame for the present and out again after it, so the next
        // frame's unchanged parts do not keep it.
        IDirectDrawSurface* frame = mDrawInVideoMemory ? mBackBuffer : mDrawSurface;
        DrawCursor(frame, false);
        result = mPrimarySurface->Blt(&to, frame, &from, DDBLT_WAIT, &fx);
        if (mCursorShown) {
            RestoreCursorArea(frame, false);
            // RestoreCursorArea cleared the flag for the buffer, but the screen still shows the
            // cursor and the saved background is intact. Setting it again lets SetCursorPos move
            // the cursor rather than draw a second one.
            mCursorShown = true;
        }
        what = "Redraw Windowed";
    } else {
        // The wide logical size in its 1366 x 768 mode: the buffer unscaled from row 32 down,
        // centred; the side columns stay black since Init cleared them.
        if (mApp->mWideScreen) {
            // The mode leaves 1366 - 1280 = 86 columns over, 43 on each side, and 800 - 32 = 768
            // rows fill the height without scaling.
            dst = Rect(43, 0, 1280, 768);
            src = Rect(0, 32, mWidth, mHeight - 32);
            mApp->mSourceOffsetY = 32;
        }
        DDRECT to = ToDD(dst), from = ToDD(src);
        // No cursor is composed on this route. With the flag cleared, the next SetCursorPos draws
        // it afresh.
        if (mApp->mPopupActive || !mApp->mFlipAllowed) {
            result = mPrimarySurface->Blt(&to, mDrawSurface, &from, DDBLT_WAIT, &fx);
            mCursorShown = false; // the frame covered it
            what = "Redraw FullScreen Blt";
        } else {
            // When drawing in video memory, the frame is already in the back buffer.
            if (!mDrawInVideoMemory)
                mBackBuffer->Blt(&to, mDrawSurface, &from, DDBLT_WAIT, &fx);
            mCursorDrawnPos[0] = mCursorPos[0];
            mCursorDrawnPos[1] = mCursorPos[1];
            // Screen coordinates are used because the flip turns this buffer into the visible one.
            // The background saved here then serves MoveCursor on the primary.
            DrawCursor(mBackBuffer, true);
            result = mPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
            what = "Redraw FullScreen Flip";
        }
    }
    mRedrawInProgress = false;
    return !CheckResult(result, what);
}

// ---- Software cursor -----------------------------------------------------------------------

bool DDInterface::SetCursorImage(Image* image)
{
    Lock lock(mDisplayLock);
    if (image == mCursorImage)
        return false;
    // Only the pointer is kept, so the image has to live until another one, or null, is set.
    mCursorImage = image;
    return true;
}

// The position is stored before the flag is looked at, so a move during a present is not lost: a
// later present or move starts from it.
void DDInterface::SetCursorPos(int x, int y)
{
    mCursorPos[0] = x;
    mCursorPos[1] = y;
    if (mRedrawInProgress)
        return;
    // Only the primary is touched here, under the lock the present holds: the frame being drawn
    // on the main thread is never written from this thread.
    Lock lock(mDisplayLock);
    if (mCursorShown) {
        MoveCursor(mPrimarySurface, true, x, y);
    } else {
        mCursorDrawnPos[0] = x;
        mCursorDrawnPos[1] = y;
        DrawCursor(mPrimarySurface, true);
    }
}

namespace {

// Where a cursor area lands: `src` in area coordinates, `dst` on the surface.
struct CursorPlace {
    Rect src, dst;
};

// Blt would stretch between unequal sizes, so callers pass rectangles of the same size.
bool CopyRect(IDirectDrawSurface* to, const Rect& toRect, IDirectDrawSurface* from, const Rect& fromRect)
{
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    DDRECT d = ToDD(toRect), f = ToDD(fromRect);
    return SUCCEEDED(to->Blt(&d, from, &f, DDBLT_WAIT, &fx));
}

// The area of (x, y) inside the presentation rectangle, moved to the screen when asked, and cut
// to the surface up front, so that no copy reaches past either.
bool PlaceCursorArea(void* hwnd, IDirectDrawSurface* surface, bool screen, const Rect& presentation, int x,
                            int y, int width, int height, CursorPlace& place)
{
    // Centred on the position: an area 64 wide at x = 100 starts at 68.
    const Rect area(x - width / 2, y - height / 2, width, height);
    Rect visible = area.Intersection(presentation);
    POINT origin{};
    if (screen)
        ClientToScreen(static_cast<HWND>(hwnd), &origin);
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    if (FAILED(surface->GetSurfaceDesc(&d)))
        return false;
    const Rect onSurface = Rect(visible.mX + origin.x, visible.mY + origin.y, visible.mWidth, visible.mHeight)
                               .Intersection(Rect(0, 0, int(d.dwWidth), int(d.dwHeight)));
    if (onSurface.mWidth <= 0 || onSurface.mHeight <= 0)
        return false;
    place.dst = onSurface;
    // Translates the surviving part back into area coordinates. At x = 10 a 64-wide area starts at
    // -22; if 0 is the left limit and there is no screen offset, the copy begins at column 22 of
    // the area.
    place.src = Rect(onSurface.mX - origin.x - area.mX, onSurface.mY - origin.y - area.mY, onSurface.mWidth,
                     onSurface.mHeight);
    return true;
}

} // namespace

// Centres the cursor image in the area. The offset serves MoveCursor, which draws the image at its
// new place into the area of the old one. Callers have to make sure a cursor image is set.
void DDInterface::DrawCursorImageInto(DDImage* areaImage, int dx, int dy)
{
    Graphics g(areaImage);
    g.DrawImage(mCursorImage, (mCursorAreaWidth - mCursorImage->mWidth) / 2 + dx,
                (mCursorAreaHeight - mCursorImage->mHeight) / 2 + dy);
}

// Draws at mCursorDrawnPos, which callers set beforehand, and leaves the clean background in
// mOldCursorArea for RestoreCursorArea or MoveCursor.
void DDInterface::DrawCursor(IDirectDrawSurface* surface, bool screen)
{
    CursorPlace place;
    if (!mCursorImage || !mPrimarySurface || !surface || !mOldCursorArea || !mNewCursorArea ||
        !PlaceCursorArea(mHWnd, surface, screen, mPresentationRect, mCursorDrawnPos[0], mCursorDrawnPos[1],
                         mCursorAreaWidth, mCursorAreaHeight, place)) {
        mCursorShown = false;
        return;
    }
    // The background is saved in every mode, so that the cursor can always be taken out again;
    // without it the cursor is not drawn at all rather than left behind.
    mCursorShown = CopyRect(mOldCursorArea, place.src, surface, place.dst);
    if (!mCursorShown)
        return;
    // The cursor is composed on a copy of the background, so the target receives background and
    // cursor in a single blit and does not flicker.
    CopyRect(mNewCursorArea, place.src, mOldCursorArea, place.src);
    DrawCursorImageInto(mNewCursorAreaImage, 0, 0);
    CopyRect(surface, place.dst, mNewCursorArea, place.src);
}

// Moves a shown cursor without a moment in which it is missing. Both places are composed off
// screen, then the old one is overwritten and the new one drawn; on success mOldCursorArea again
// holds clean background, now of the new place.
void DDInterface::MoveCursor(IDirectDrawSurface* surface, bool screen, int x, int y)
{
    if (!mCursorImage || !mPrimarySurface || !surface || !mOldCursorArea || !mNewCursorArea) {
        mCursorShown = false;
        return;
    }
    const int oldX = mCursorDrawnPos[0], oldY = mCursorDrawnPos[1];
    const int w = mCursorAreaWidth, h = mCursorAreaHeight;
    CursorPlace from, to;
    const bool hasOld = PlaceCursorArea(mHWnd, surface, screen, mPresentationRect, oldX, oldY, w, h, from);
    const bool hasNew = PlaceCursorArea(mHWnd, surface, screen, mPresentationRect, x, y, w, h, to);
    // What lies under the new place; where the areas overlap it still shows the old cursor.
    if (hasNew && !CopyRect(mNewCursorArea, to.src, surface, to.dst)) {
        mCursorShown = false;
        return;
    }
    const int dx = x - oldX, dy = y - oldY;
    // Overlap in coordinates of the old area. Moving 10 to the right with a 64-wide area leaves
    // columns 10 to 63, which are columns 0 to 53 of the new area.
    const Rect overlap = Rect(dx, dy, w, h).Intersection(Rect(0, 0, w, h));
    if (overlap.mWidth > 0 && overlap.mHeight > 0) {
        // Replaces pixels that still show the old cursor with the background saved earlier.
        CopyRect(mNewCursorArea, Rect(overlap.mX - dx, overlap.mY - dy, overlap.mWidth, overlap.mHeight),
                 mOldCursorArea, overlap);
        // Puts the part of the new cursor that reaches into the old area there, so erasing the old
        // place already shows it. This has to follow the copy above, which needs the area still
        // clean.
        DrawCursorImageInto(mOldCursorAreaImage, dx, dy);
    }
    if (hasOld)
        CopyRect(surface, from.dst, mOldCursorArea, from.src);
    const Rect whole(0, 0, w, h);
    // The new background becomes the saved one, and this must happen before the cursor is drawn
    // over it in mNewCursorArea.
    CopyRect(mOldCursorArea, whole, mNewCursorArea, whole);
    DrawCursorImageInto(mNewCursorAreaImage, 0, 0);
    if (hasNew)
        CopyRect(surface, to.dst, mNewCursorArea, to.src);
    mCursorDrawnPos[0] = x;
    mCursorDrawnPos[1] = y;
    // A place wholly outside the visible area counts as not shown, so the next move goes through
    // DrawCursor.
    mCursorShown = hasNew;
}

// Puts the saved background back at mCursorDrawnPos. The flag is cleared even when no part of the
// area lies on the surface, so a second call does nothing.
void DDInterface::RestoreCursorArea(IDirectDrawSurface* surface, bool screen)
{
    if (!mCursorShown || !mPrimarySurface)
        return;
    CursorPlace place;
    if (surface && PlaceCursorArea(mHWnd, surface, screen, mPresentationRect, mCursorDrawnPos[0],
                                   mCursorDrawnPos[1], mCursorAreaWidth, mCursorAreaHeight, place))
        CopyRect(surface, place.dst, mOldCursorArea, place.src);
    mCursorShown = false;
}

} // namespace Orvo
