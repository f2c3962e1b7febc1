// Decides whether this machine's Direct3D device draws the game correctly: video memory, the
// card, texture formats and five small blend and clip drawings read back and compared.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/Direct3D.h"

namespace Orvo {

class OrvoAppBase;

class D3DTestImage {
public:
    D3DTestImage() = default;
    D3DTestImage(const D3DTestImage& other) { *this = other; }
    D3DTestImage& operator=(const D3DTestImage& other);
    virtual ~D3DTestImage() { delete[] mBits; }
    bool operator==(const D3DTestImage& other) const;

    void Create(int width, int height);
    void FillRect(int x, int y, int w, int h, uint32_t colour);
    void MakeStripes();
    // Pixels of the w x h top-left region farther than 768 from expected; uniform when all equal
    // the first pixel.
    int CheckUniform(uint32_t expected, int w, int h, bool& uniform) const;
    int CountStripeErrors(int w, int h, int x, int y) const;

    uint32_t* mBits = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

// Squared RGB distance; alpha is ignored.
int ColorDistance(uint32_t a, uint32_t b);

extern bool gTesterTextures32;

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }
        std::string mMessage;
    };

    D3DTester();
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetVideoMemoryThresholds(int minimumMB, int recommendedMB);
    void Run(void* hwnd, IDirectDraw7* dd);
    bool TestDevice(void* hwnd, IDirectDraw7* dd);
    bool RunBlendTests();
    bool SetFailure(const std::string& text);
    bool SetWarning(const std::string& text);
    bool IsCardAccepted(const std::string& description);
    bool ListMatches(const std::string& file, const std::string& description);
    void Cleanup();
    // Where a driver named without a folder is looked for.
    static std::string SystemFolder();

    OrvoAppBase* mApp = nullptr;
    IDirectDraw7* mDirectDraw7 = nullptr;
    IDirectDrawSurface7* mPrimarySurface = nullptr;
    IDirectDrawSurface7* mTextureSurface1 = nullptr;
    IDirectDrawSurface7* mTextureSurface2 = nullptr;
    IDirect3D7* mDirect3D = nullptr;
    IDirect3DDevice7* mDevice = nullptr;
    GUID mDeviceGuid{};
    std::string mDriverName;
    std::string mCardDescription;
    D3DTestImage mTestImage;
    std::string mFailureReason;
    std::string mWarning;
    int mMinVideoMemory = 0;
    int mRecommendedVideoMemory = 0;
    bool mPreChecksPassed = false;
    bool mReportFailure = false;
    int mDriverYear = 0;

private:
    struct BlendTest;
    bool RunBlendTest(const BlendTest& test);
    bool RunClipTest();
    void BeginTest(uint32_t srcBlend, uint32_t destBlend, bool modulateAlpha);
    void DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t vertexColour);
    void CopyPrimary();
};

} // namespace Orvo
