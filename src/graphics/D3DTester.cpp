/*
 * Decides whether the machine's Direct3D 7 device is good enough for the 3D screen. Run first has
 * TestDevice check video memory, driver and card and create a device with a small render surface
 * and textures; then the blend tests draw known colours, read the surface back and compare.
 * DirectX errors travel as TestException up to the nearest test function, which turns them into a
 * failure text. A failure ends the testing, while a warning lets it go on. The interfaces live in
 * members and are released after each run, so what remains is the verdict: failure reason, warning
 * and report flag.
 */
#include "graphics/D3DTester.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>

#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "app/Strings.h"
#include "platform/Files.h"
#include "raster/DeviceRasterizer.h"

namespace Orvo {

// Set by TestDevice from the formats the device offers; DrawTestImage reads it to choose how to
// write texels, so it must match the format of the texture surfaces.
bool gTesterTextures32 = true;

namespace {

// Turns a failed result into a TestException naming the call, so the tests can list DirectX calls
// without checking each one. Call it only where a catch for TestException is in place.
void DXError(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr))
        return;
    throw D3DTester::TestException(std::string("DXError - ") + what + ": " + DXResultName(hr));
}

// Takes the pointer by reference and nulls it, which lets Cleanup run any number of times without
// releasing twice.
template <class T>
void SafeRelease(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Enumeration callback: context must point to the uint32_t that gathers the format bits. Layouts
// other than the two usable ones are passed over, and the return value keeps the enumeration
// going.
HRESULT CollectFormats(DDPIXELFORMAT* format, void* context)
{
    const D3DPixelLayout l = Direct3DClassifyFormat(*format);
    uint32_t& set = *static_cast<uint32_t*>(context);
    if (l == D3DPixelLayout::A8R8G8B8)
        set |= kD3DFormatA8R8G8B8;
    else if (l == D3DPixelLayout::A4R4G4B4)
        set |= kD3DFormatA4R4G4B4;
    return D3DENUMRET_OK;
}

// There is no Direct3D 8 beside the stand-in; the DirectDraw identifier answers instead.
bool ProbeDirect3D8(std::string&, std::string&, GUID&)
{
    return false;
}

// Gives the UTC year of the file's last write, or 0 when it can't be read or lies before 1970. A 0
// fails the driver year test in IsCardAccepted.
int FileYear(const std::string& path)
{
    FileTime time = 0;
    if (!FileGetWriteTime(path, &time) || time < kFileTimeUnixEpoch)
        return 0;
    // File times count 100-nanosecond steps, so ten million of them make one second.
    const std::time_t seconds = std::time_t((time - kFileTimeUnixEpoch) / 10000000ULL);
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts))
        return 0;
    return parts.tm_year + 1900;
}

} // namespace

// ---- Test image ------------------------------------------------------------------------------

D3DTestImage& D3DTestImage::operator=(const D3DTestImage& other)
{
    // Create frees the old pixels first, so assigning an image to itself would lose them before
    // the copy.
    if (this == &other)
        return *this;
    Create(other.mWidth, other.mHeight);
    if (mBits && other.mBits)
        std::copy(other.mBits, other.mBits + size_t(mWidth) * size_t(mHeight), mBits);
    return *this;
}

bool D3DTestImage::operator==(const D3DTestImage& other) const
{
    if (mWidth != other.mWidth || mHeight != other.mHeight)
        return false;
    const size_t n = size_t(mWidth) * size_t(mHeight);
    // Empty images have null pixels; equal sizes with no pixels count as equal without touching
    // the pointers.
    return n == 0 || std::equal(mBits, mBits + n, other.mBits);
}

// Drops the old pixels even when the size stays the same. The new ones start at zero, and a width
// or height of zero or less leaves an empty image with null pixels.
void D3DTestImage::Create(int width, int height)
{
    delete[] mBits;
    mBits = nullptr;
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    mWidth = width;
    mHeight = height;
    mBits = new uint32_t[size_t(width) * size_t(height)]();
}

// The loops are cut to the image, so a rectangle may hang over any edge or lie wholly outside.
void D3DTestImage::FillRect(int x, int y, int w, int h, uint32_t colour)
{
    for (int yy = std::max(0, y); yy < std::min(mHeight, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(mWidth, x + w); ++xx)
            mBits[size_t(yy) * size_t(mWidth) + size_t(xx)] = colour;
}

// Even columns become opaque black and odd ones white, the pattern that CountStripeErrors expects.
void D3DTestImage::MakeStripes()
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            mBits[size_t(y) * size_t(mWidth) + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

// Squared distance over red, green and blue; alpha is ignored, so expected colours may be given
// without it.
int ColorDistance(uint32_t a, uint32_t b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// Counts pixels in the top left w x h area that are too far from the expected colour. Separately,
// uniform turns false as soon as one pixel differs at all from the first, so an area can have no
// errors and still not be uniform.
int D3DTestImage::CheckUniform(uint32_t expected, int w, int h, bool& uniform) const
{
    uniform = true;
    int errors = 0;
    w = std::min(w, mWidth);
    h = std::min(h, mHeight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = mBits[size_t(y) * size_t(mWidth) + size_t(x)];
            // 768 is 3 x 16 x 16: a pixel that is off by 16 in all three channels still passes,
            // one off by 17 in all three gives 867 and fails. This leaves room for the rounding of
            // 16-bit colour.
            if (ColorDistance(p, expected) > 768)
                ++errors;
            if (p != mBits[0])
                uniform = false;
        }
    return errors;
}

// The stripe colour follows the column within the area, not within the image, so the area has to
// start on a black stripe. Pixels outside the image count as errors.
int D3DTestImage::CountStripeErrors(int w, int h, int x, int y) const
{
    int errors = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) {
                ++errors;
                continue;
            }
            const uint32_t expected = (i & 1) ? 0xFFFFFF : 0x000000;
            if (ColorDistance(mBits[size_t(py) * size_t(mWidth) + size_t(px)], expected) > 768)
                ++errors;
        }
    return errors;
}

// ---- Tester ----------------------------------------------------------------------------------

D3DTester::D3DTester() = default;

D3DTester::~D3DTester()
{
    Cleanup();
}

// Both limits are in megabytes and are read during TestDevice, so they must be set before Run to
// have an effect.
void D3DTester::SetVideoMemoryThresholds(int minimumMB, int recommendedMB)
{
    mMinVideoMemory = minimumMB;
    mRecommendedVideoMemory = recommendedMB;
}

// Returns false so that a test can record its reason and fail in one statement.
bool D3DTester::SetFailure(const std::string& text)
{
    mFailureReason = text;
    return false;
}

// Returns true because a warning doesn't fail a test. A later warning replaces an earlier one.
bool D3DTester::SetWarning(const std::string& text)
{
    mWarning = text;
    return true;
}

// Releases the device before the Direct3D object and surfaces it was made from, and DirectDraw
// last. Members already null are skipped, so it is fine after a setup that stopped halfway.
void D3DTester::Cleanup()
{
    SafeRelease(mDevice);
    SafeRelease(mDirect3D);
    SafeRelease(mTextureSurface1);
    SafeRelease(mTextureSurface2);
    SafeRelease(mPrimarySurface);
    SafeRelease(mDirectDraw7);
}

// Tests the device unless a demo is being replayed, in which case the verdict comes from the demo
// alone. The result of the blend tests isn't needed here, since a failure is already in
// mFailureReason.
void D3DTester::Run(void* hwnd, IDirectDraw7* dd)
{
    if (!mApp || !mApp->mPlayingDemo) {
        mPreChecksPassed = false;
        if (TestDevice(hwnd, dd))
            RunBlendTests();
        else if (!mPreChecksPassed) {
            // Reached only when setup failed before the video memory check was passed. Failures
            // after that point leave the report flag as it was.
            mReportFailure = true;
            mPreChecksPassed = true;
        }
        Cleanup();
    }
    // A demo carries the verdict, so that its replay picks 2D or 3D as the recorded run did,
    // whatever this machine would answer.
    if (mApp) {
        mApp->DemoSyncString(mFailureReason);
        mApp->DemoSyncString(mWarning);
        mApp->DemoSyncBool(mReportFailure);
    }
}

// Builds everything the blend tests draw with and returns false at the first thing they can't do
// without. The objects stay in members for the tests, and Run releases them afterwards, whatever
// the outcome.
bool D3DTester::TestDevice(void* hwnd, IDirectDraw7* dd)
{
    Cleanup();
    mDriverYear = 0;
    InstallDirect3DDevice();
    try {
        if (dd) {
            // Cleanup releases mDirectDraw7 in either case, so a caller's object needs a reference
            // of its own here.
            dd->AddRef();
            mDirectDraw7 = dd;
        } else {
            auto create = reinterpret_cast<DirectDrawCreateExProc>(DirectDrawGetProcAddress("DirectDrawCreateEx"));
            if (!create)
                return SetFailure("No DirectDrawCreateEx");
            void* out = nullptr;
            DXError(create(nullptr, &out, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx");
            mDirectDraw7 = static_cast<IDirectDraw7*>(out);
        }

        if (!ProbeDirect3D8(mDriverName, mCardDescription, mDeviceGuid)) {
            DDDEVICEIDENTIFIER2 id{};
            DXError(mDirectDraw7->GetDeviceIdentifier(&id, 0), "GetDeviceIdentifier");
            // The identifier's texts are fixed arrays; ending them by force keeps the string
            // copies below from reading past them.
            id.szDriver[sizeof(id.szDriver) - 1] = 0;
            id.szDescription[sizeof(id.szDescription) - 1] = 0;
            mDeviceGuid = id.guidDeviceIdentifier;
            mDriverName = id.szDriver;
            mCardDescription = id.szDescription;
        }

        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        uint32_t total = 0, free = 0;
        HRESULT hr = mDirectDraw7->GetAvailableVidMem(&caps, &total, &free);
        // With no memory figure there is nothing to compare, so both limits are skipped and only a
        // warning remains.
        if (FAILED(hr)) {
            SetWarning(FormatString("GetAvailableVidMem failed: %s", DXResultName(hr).c_str()));
        } else {
            DDSURFACEDESC2 mode{};
            mode.dwSize = sizeof(mode);
            uint64_t screenBytes = 0;
            // The visible screen's own memory is added to the reported total. A 1024 x 768 mode at
            // 32 bits takes 3 MB, so a total of 61 MB counts as 64. If the mode can't be read,
            // nothing is added.
            if (SUCCEEDED(mDirectDraw7->GetDisplayMode(&mode)))
                screenBytes = uint64_t(mode.ddpfPixelFormat.dwRGBBitCount / 8) * mode.dwHeight * mode.dwWidth;
            const int64_t mb = int64_t((screenBytes + total) >> 20);
            if (mb < mMinVideoMemory)
                return SetFailure("Not enough video memory.");
            if (mb < mRecommendedVideoMemory)
                SetWarning("Low video memory.");
        }
        // From here on a failure no longer makes Run set the report flag.
        mPreChecksPassed = true;

        std::string driverPath = mDriverName;
        // A bare driver file name is looked up in the system folder; one that holds a slash of
        // either kind is used as it is.
        if (driverPath.find('/') == std::string::npos && driverPath.find('\\') == std::string::npos)
            driverPath = AddTrailingSlash(SystemFolder()) + driverPath;
        // Must come before IsCardAccepted, which reads the year.
        mDriverYear = FileYear(driverPath);

        if (!IsCardAccepted(mCardDescription))
            SetWarning(FormatString("Unsupported video card: %s", mCardDescription.c_str()));

        void* d3d = nullptr;
        DXError(mDirectDraw7->QueryInterface(IID_IDirect3D7, &d3d), "QueryInterface IID_IDirect3D7");
        mDirect3D = static_cast<IDirect3D7*>(d3d);
        // DirectDraw wants a cooperative level before it creates surfaces.
        DXError(mDirectDraw7->SetCooperativeLevel(hwnd, DDSCL_NORMAL), "SetCooperativeLevel");

        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        // The render target is a 100 x 100 offscreen surface, so the test pictures don't show on
        // the display. mTestImage gets the same size to take its pixels.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = desc.dwHeight = 100;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        DXError(mDirectDraw7->CreateSurface(&desc, &mPrimarySurface, nullptr), "CreateSurface (Primary)");
        mTestImage.Create(100, 100);

        DXError(mDirect3D->CreateDevice(IID_IDirect3DHALDevice, mPrimarySurface, &mDevice), "CreateDevice");
        uint32_t formats = 0;
        DXError(mDevice->EnumTextureFormats(&CollectFormats, &formats), "EnumTextureFormats");
        // 32-bit textures are preferred. Without them the tests go on with 4 bits per channel and
        // a warning, and a device with neither format fails.
        if (formats & kD3DFormatA8R8G8B8) {
            gTesterTextures32 = true;
        } else {
            SetWarning("A8R8G8B8 texture format not supported.");
            if (!(formats & kD3DFormatA4R4G4B4))
                return SetFailure("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            gTesterTextures32 = false;
        }

        DDSURFACEDESC2 tex{};
        tex.dwSize = sizeof(tex);
        tex.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        // DrawTestImage cuts pictures into 64 x 64 tiles and relies on this size.
        tex.dwWidth = tex.dwHeight = 64;
        tex.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        tex.ddpfPixelFormat = Direct3DFormatFor(gTesterTextures32 ? kD3DFormatA8R8G8B8 : kD3DFormatA4R4G4B4);
        DXError(mDirectDraw7->CreateSurface(&tex, &mTextureSurface1, nullptr), "CreateSurface (TextureSurface1)");
        DXError(mDirectDraw7->CreateSurface(&tex, &mTextureSurface2, nullptr), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        return SetFailure(e.mMessage);
    }
}

std::string D3DTester::SystemFolder()
{
    // The software device's driver is the program itself, which lies in no system folder.
    return ".";
}

// Each line of the file is a piece of text to look for anywhere in the description, ignoring case.
// Blank lines are skipped, and a file that can't be opened matches nothing.
bool D3DTester::ListMatches(const std::string& file, const std::string& description)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 3999)
            line.resize(3999);
        const std::string fragment = Trim(line);
        if (!fragment.empty() && FindNoCase(description.c_str(), fragment.c_str()) >= 0)
            return true;
    }
    return false;
}

bool D3DTester::IsCardAccepted(const std::string& description)
{
    if (std::ifstream("vhwb.dat") && ListMatches("vhwb.dat", description))
        return false;
    if (std::ifstream("vhw.dat"))
        return ListMatches("vhw.dat", description);
    if (mDriverYear >= 2002)
        return true;
    // The space in "ati " matters: without it, a word such as "compatible" would match.
    for (const char* name : {"nvidia", "radeon", "ati "})
        if (FindNoCase(description.c_str(), name) >= 0)
            return true;
    return false;
}

// ---- Blend tests -----------------------------------------------------------------------------

struct D3DTester::BlendTest {
    uint32_t srcBlend;
    uint32_t destBlend;
    // When set, the texture's alpha is multiplied by the vertex alpha.
    bool modulateAlpha;
    // Drawn first over black with a white vertex colour; secondFill is then blended over it using
    // vertexColour.
    uint32_t firstFill;
    uint32_t secondFill;
    uint32_t vertexColour;
    // Red, green and blue only, as the comparison ignores alpha.
    uint32_t expected;
    // The failure text is used when the colour is wrong, the warning text when it is close enough
    // but varies between pixels.
    const char* failure;
    const char* warning;
};

// Opens a scene, clears the target to black and sets the blend. The caller has to end the scene,
// also when a call in here throws.
void D3DTester::BeginTest(uint32_t srcBlend, uint32_t destBlend, bool modulateAlpha)
{
    DXError(mDevice->BeginScene(), "");
    DXError(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), "Clear");
    DXError(mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    DXError(mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, srcBlend),
            srcBlend == D3DBLEND_ONE ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE" : "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA");
    DXError(mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, destBlend),
            destBlend == D3DBLEND_ONE ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE"
                                      : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    DXError(mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
    // Nothing switches this back, so it also holds for later tests on the same device. The clip
    // test that follows uses a vertex alpha of 255, which leaves the texture's alpha unchanged.
    if (modulateAlpha)
        DXError(mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
}

// Draws the image tile by tile through the one 64 x 64 texture: fill it, draw a quad, move on. It
// must be called inside an open scene.
void D3DTester::DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t vertexColour)
{
    for (int by = 0; by < image.mHeight; by += 64) {
        for (int bx = 0; bx < image.mWidth; bx += 64) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof(desc);
            DXError(mTextureSurface1->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), "Lock Texture");
            const int w = std::min(64, image.mWidth - bx), h = std::min(64, image.mHeight - by);
            uint8_t* base = static_cast<uint8_t*>(desc.lpSurface);
            // The quad below always covers the full tile, so the unused rest of a partial one is
            // cleared to zero, which adds nothing to the target.
            if (w < 64 || h < 64)
                std::memset(base, 0, size_t(desc.lPitch) * 64);
            for (int row = 0; row < h; ++row) {
                const uint32_t* src = image.mBits + size_t(by + row) * size_t(image.mWidth) + size_t(bx);
                uint8_t* out = base + size_t(row) * desc.lPitch;
                for (int i = 0; i < w; ++i) {
                    const uint32_t c = src[i];
                    // The 16-bit form keeps the top four bits of each channel: 0x80FF0000 becomes
                    // 0x8F00.
                    if (gTesterTextures32)
                        reinterpret_cast<uint32_t*>(out)[i] = c;
                    else
                        reinterpret_cast<uint16_t*>(out)[i] = uint16_t(((c >> 28) << 12) | (((c >> 20) & 15) << 8) |
                                                                       (((c >> 12) & 15) << 4) | ((c >> 4) & 15));
                }
            }
            DXError(mTextureSurface1->Unlock(nullptr), "Texture Unlock");
            // Direct3D 7 puts pixel centres on whole coordinates. Moving the quad by half a pixel
            // lines each texel up with one pixel, without which filtering could blur the stripes.
            const float l = float(x + bx) - 0.5f, t = float(y + by) - 0.5f;
            D3DTLVERTEX q[4] = {{l, t, 0, 1, vertexColour, 0, 0, 0},
                                {l, t + 64, 0, 1, vertexColour, 0, 0, 1},
                                {l + 64, t, 0, 1, vertexColour, 0, 1, 0},
                                {l + 64, t + 64, 0, 1, vertexColour, 0, 1, 1}};
            DXError(mDevice->SetTexture(0, mTextureSurface1), "SetTexture theTexture");
            DXError(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), "DrawPrimitive");
            DXError(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
        }
    }
}

// Reads the render surface back into mTestImage as opaque 32-bit colour, whatever 16- or 32-bit
// layout it has.
void D3DTester::CopyPrimary()
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    DXError(mPrimarySurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), "CopyPrimary Lock");
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    const uint32_t bpp = f.dwRGBBitCount;
    if (bpp == 24 || (bpp != 16 && bpp != 32)) {
        // The surface must be unlocked before the throw, as nothing further up does it.
        mPrimarySurface->Unlock(nullptr);
        throw TestException(bpp == 24 ? "Can't test 24-bit mode." : "Invalid Color Depth");
    }
    // Shifts a channel so that its highest mask bit lands on topBit, then keeps eight bits. For a
    // red mask of 0xF800 the top bit 15 moves to 23, and full red reads as 0xF8 rather than 0xFF,
    // a gap the colour tolerance absorbs.
    auto place = [](uint32_t v, uint32_t mask, int topBit) -> uint32_t {
        if (!mask)
            return 0;
        int high = 31;
        while (!(mask & (1u << high)))
            --high;
        v &= mask;
        const uint32_t placed = high > topBit ? v >> (high - topBit) : v << (topBit - high);
        return placed & (0xFFu << (topBit - 7));
    };
    const int w = std::min<int>(int(desc.dwWidth), mTestImage.mWidth);
    const int h = std::min<int>(int(desc.dwHeight), mTestImage.mHeight);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + size_t(y) * desc.lPitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = bpp == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                         : reinterpret_cast<const uint16_t*>(row)[x];
            mTestImage.mBits[size_t(y) * size_t(mTestImage.mWidth) + size_t(x)] =
                0xFF000000u | place(v, f.dwRBitMask, 23) | place(v, f.dwGBitMask, 15) | place(v, f.dwBBitMask, 7);
        }
    }
    mPrimarySurface->Unlock(nullptr);
}

// Draws two fills over each other, ends the scene so the result can be read, and checks the top
// left 10 x 10 pixels. A wrong colour fails; an uneven but close one only warns.
bool D3DTester::RunBlendTest(const BlendTest& test)
{
    try {
        BeginTest(test.srcBlend, test.destBlend, test.modulateAlpha);
        D3DTestImage image;
        image.Create(64, 64);
        image.FillRect(0, 0, 64, 64, test.firstFill);
        DrawTestImage(image, 0, 0, 0xFFFFFFFFu);
        image.FillRect(0, 0, 64, 64, test.secondFill);
        DrawTestImage(image, 0, 0, test.vertexColour);
        mDevice->EndScene();
        CopyPrimary();
        bool uniform = true;
        if (mTestImage.CheckUniform(test.expected, 10, 10, uniform) > 0)
            return SetFailure(test.failure);
        if (!uniform)
            return SetWarning(test.warning);
        return true;
    } catch (const TestException& e) {
        // Closes a scene that the exception left open. The result is ignored, because the scene
        // has already ended if it was CopyPrimary that threw.
        mDevice->EndScene();
        return SetFailure(e.mMessage);
    }
}

bool D3DTester::RunClipTest()
{
    try {
        BeginTest(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
        D3DTestImage image;
        image.Create(64, 64);
        image.MakeStripes();
        // At -2, -2 two rows and columns fall off the target, leaving 62 x 62. Source column 2
        // lands on column 0, and being even it is black, as CountStripeErrors needs.
        DrawTestImage(image, -2, -2, 0xFFFFFFFFu);
        mDevice->EndScene();
        CopyPrimary();
        // Bad clipping only gives a warning, while a DirectX error in this test is still a
        // failure.
        if (mTestImage.CountStripeErrors(62, 62, 0, 0) > 0)
            return SetWarning("Clip problem detected.");
        return true;
    } catch (const TestException& e) {
        mDevice->EndScene();
        return SetFailure(e.mMessage);
    }
}

bool D3DTester::RunBlendTests()
{
    // Expected values follow from the blend: red at alpha 0x80 over blue gives about half of each,
    // 0x7F007F; 0x40 plus 0x40 gives 0x80; and 0x80 at half alpha adds 0x40 to 0x40, again 0x80.
    // The last row gets its half alpha from the vertex colour instead of the texture.
    static const BlendTest tests[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF0000FFu, 0x80FF0000u, 0xFFFFFFFFu, 0x7F007Fu,
         "Alpha blend Not Supported", "Alpha blend test not uniform."},
        {D3DBLEND_ONE, D3DBLEND_ONE, false, 0xFF404040u, 0xFF404040u, 0xFFFFFFFFu, 0x808080u,
         "Additive blend not supported.", "Additive blend test not uniform."},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFF404040u, 0x80808080u, 0xFFFFFFFFu, 0x808080u,
         "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFF0000FFu, 0xFFFF0000u, 0x80FFFFFFu, 0x7F007Fu,
         "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."},
    };
    // The first failed blend ends the run, so its reason isn't overwritten by a later test.
    for (const BlendTest& test : tests)
        if (!RunBlendTest(test))
            return false;
    return RunClipTest();
}

} // namespace Orvo
