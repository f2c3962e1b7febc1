// The one display of the application: the DirectDraw objects and surfaces, the window or
// full-screen layout, the screen's pixel format for every converter, the present, and the
// display lock that serialises all surface work.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/AppDisplay.h"
#include "app/AspectRatio.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "platform/DirectDraw.h"

namespace Orvo {

class OrvoAppBase;
class DDImage;
class D3DTester;
class Image;

// What the display needs of the Direct3D renderer; the renderer lives with the 3D code.
class Display3DRenderer {
public:
    virtual ~Display3DRenderer() = default;
    virtual bool Init(class DDInterface* display) = 0;
    virtual void Cleanup() = 0;
    virtual void EndScene() = 0;
    virtual std::string& ErrorText() = 0;
};

// True when blue mask < green mask < red mask on the display the last surface was made for.
extern bool gRGBOrder;

class DDInterface : public NativeDisplay, public AppDisplay {
public:
    enum DisplayInitResult {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(OrvoAppBase* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    int Init(void* hwnd, bool windowed) override;
    bool Redraw(const AppRect* dirty) override;
    bool Redraw(const Rect* dirty);
    Image* GetScreenImage() override;
    std::string ResultToString(int result) override;
    std::string GetErrorText() override { return mErrorText; }
    bool Is3D() override { return mIs3D; }
    void Set3D(bool is3D) override { mIs3D = is3D; }
    // Answers of the capability test; false while it has not run.
    bool Is3DSupported();
    bool Is3DRecommended();
    int GetMillisPerFrame() override { return mMillisPerFrame; }
    int GetRefreshRate() override { return mRefreshRate; }
    int GetWindowWidth() override { return mWindowWidth; }
    int GetWindowHeight() override { return mWindowHeight; }
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }
    AppRect GetPresentationRect() override
    {
        return AppRect{mPresentationRect.mX, mPresentationRect.mY, mPresentationRect.mWidth,
                       mPresentationRect.mHeight};
    }
    void SetCursorPos(int x, int y) override;
    void SetWantedCursorPos(int x, int y) override { mCursorPos[0] = x, mCursorPos[1] = y; }
    void GetDrawnCursorPos(int& x, int& y) override { x = mCursorDrawnPos[0], y = mCursorDrawnPos[1]; }

    bool KeepDrawn(const AppRect& area, std::vector<uint8_t>& bytes) override;
    bool PutBackDrawn(const AppRect& area, const std::vector<uint8_t>& bytes) override;

    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** out);
    void SetDrawInVideoMemory(bool on) override;
    void ReleaseSurfaces();
    bool CheckResult(HRESULT hr, const char* what);
    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    bool RunD3DTest(void* hwnd);
    uint32_t ColorToPrimaryPixel(uint32_t rgb);

    // Gamma ramp of the full-screen primary, when there is one.
    bool HasGammaControl() override { return mGammaControl != nullptr; }
    bool SetGammaRamp(const DDGAMMARAMP& ramp);
    bool SetGammaRamp(const uint16_t ramp[3][256]) override;

    // Software cursor.
    bool SetCursorImage(Image* image);
    void DrawCursor(IDirectDrawSurface* surface, bool screen);
    void MoveCursor(IDirectDrawSurface* surface, bool screen, int x, int y);
    void RestoreCursorArea(IDirectDrawSurface* surface, bool screen);
    // Draws the cursor image centred in a cursor area image, moved by (dx, dy).
    void DrawCursorImageInto(DDImage* areaImage, int dx, int dy);

    OrvoAppBase* mApp;
    Display3DRenderer* mD3DInterface = nullptr;
    D3DTester* mTester = nullptr;
    bool mIs3D = false;
    std::recursive_mutex mDisplayLock;
    volatile bool mRedrawInProgress = false;
    IDirectDraw* mDirectDraw = nullptr;
    IDirectDraw7* mDirectDraw7 = nullptr;
    IDirectDrawSurface* mPrimarySurface = nullptr;
    IDirectDrawSurface* mBackBuffer = nullptr;
    IDirectDrawSurface* mDrawSurface = nullptr;
    IDirectDrawGammaControl* mGammaControl = nullptr;
    DDGAMMARAMP mSavedGammaRamp{};
    int mRGBBits = 0;
    int mWidth = 0;
    int mHeight = 0;
    AspectRatio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    AspectRatio mDesktopAspect;
    bool mPresentWhole = false;
    int mWindowWidth = 0;
    int mWindowHeight = 0;
    AspectRatio mWindowAspect;
    Rect mPresentationRect;
    int mColorDepth = 32;
    int mRefreshRate = 60;
    int mMillisPerFrame = 16;
    int mVSyncFailures = 0;
    std::vector<int> mRedAddTable, mGreenAddTable, mBlueAddTable;
    uint32_t mRedConvTable[256]{}, mGreenConvTable[256]{}, mBlueConvTable[256]{};
    bool mInitialized = false;
    void* mHWnd = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    IDirectDrawSurface* mKeptFrom = nullptr; // the draw buffer KeepDrawn last copied
    std::set<DDImage*> mImageSet;
    bool mDrawInVideoMemory = false;
    int mInitCount = 0;

    // Software cursor.
    int mCursorAreaWidth = 64;
    int mCursorAreaHeight = 64;
    volatile int mCursorPos[2] = {0, 0};
    volatile int mCursorDrawnPos[2] = {0, 0};
    Image* mCursorImage = nullptr;
    bool mCursorShown = false;
    IDirectDrawSurface* mOldCursorArea = nullptr;
    IDirectDrawSurface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;

    std::string mErrorText;

private:
    int InitLocked(void* hwnd, bool windowed);
    void ReadPixelFormat(const DDPIXELFORMAT& format);
    bool BlitToPrimary(DDRECT* dest, IDirectDrawSurface* src, DDRECT* srcRect, HRESULT& result);

    DirectDrawCreateProc mCreate = nullptr;
    DirectDrawCreateExProc mCreateEx = nullptr;
};

} // namespace Orvo
