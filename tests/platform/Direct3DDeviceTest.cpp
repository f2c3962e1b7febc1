// The Direct3D stand-in's object surface: caps and texture formats as configured, states,
// viewport, Clear, scene rules, primitive assembly and injected failures. The pixels of
// triangles and lines are the rasterizer's; here a recording rasterizer stands in for it.
#include "platform/Direct3D.h"
#include "support/DDSurfaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace Direct3DDeviceTest {

namespace {

// Tests the work done in front of the rasterizer: checking calls, keeping state, clearing,
// assembling primitives and culling. A recording rasterizer notes each triangle, line or point it
// is handed, and the tests compare that list with what they expect. The fixture builds DirectDraw,
// a 16 by 8 target, Direct3D and the device in that order, and releases them in reverse. Clear is
// checked by reading pixels back from the target. Configuration and injected failures are reached
// through global functions, so they are reset around each test.
struct Recorded {
    char kind; // 't', 'l' or 'p'
    // Screen x of the vertices in the order they were passed. Tests that give each vertex its own
    // x can read the vertex order from it.
    std::vector<float> xs;
    // Held by value, so states set after the draw do not alter what was recorded.
    D3DRasterState state;
    bool textured;
    D3DRasterRect viewport;
};

class RecordingRasterizer : public Direct3DRasterizer {
public:
    void DrawTriangle(const D3DRasterSurface&, const D3DRasterRect& vp, const D3DRasterState& s,
                      const D3DRasterSurface* t, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                      const D3DTLVERTEX& c) override
    {
        calls.push_back({'t', {a.sx, b.sx, c.sx}, s, t != nullptr, vp});
    }
    void DrawLine(const D3DRasterSurface&, const D3DRasterRect& vp, const D3DRasterState& s,
                  const D3DRasterSurface* t, const D3DTLVERTEX& a, const D3DTLVERTEX& b) override
    {
        calls.push_back({'l', {a.sx, b.sx}, s, t != nullptr, vp});
    }
    void DrawPoint(const D3DRasterSurface&, const D3DRasterRect& vp, const D3DRasterState& s,
                   const D3DRasterSurface* t, const D3DTLVERTEX& p) override
    {
        calls.push_back({'p', {p.sx}, s, t != nullptr, vp});
    }
    // In draw order. A test that draws several cases has to clear it between them.
    std::vector<Recorded> calls;
};

class Direct3DDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        Direct3DResetConfig();
        // Has to come before CreateDevice, which answers DDERR_NO3D when no rasterizer is
        // installed.
        Direct3DInstall(&mRaster);
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        mDD = static_cast<IDirectDraw7*>(out);
        ASSERT_EQ(mDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        // DDSCAPS_3DDEVICE marks the surface as one that Direct3D may render to.
        mTarget = MakeSurface(16, 8, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        ASSERT_NE(mTarget, nullptr);
        void* d3d = nullptr;
        ASSERT_EQ(mDD->QueryInterface(IID_IDirect3D7, &d3d), DD_OK);
        mD3D = static_cast<IDirect3D7*>(d3d);
        ASSERT_EQ(mD3D->CreateDevice(IID_IDirect3DHALDevice, mTarget, &mDevice), D3D_OK);
    }
    void TearDown() override
    {
        // The pointers are tested because an ASSERT in SetUp may have stopped it halfway, leaving
        // the later ones null.
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        if (mTarget)
            mTarget->Release();
        if (mDD)
            mDD->Release();
        // Counted once the fixture has released its own objects, so anything left is a reference
        // that the test or the device failed to give back.
        EXPECT_EQ(Direct3DLiveObjectCount(), 0);
        // The rasterizer is a member of the fixture and dies with it, so the installed pointer
        // must be dropped first.
        Direct3DInstall(nullptr);
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }

    IDirectDrawSurface7* MakeSurface(int w, int h, const DDPIXELFORMAT* format, uint32_t caps)
    {
        return OrvoTest::CreateSurface(mDD, uint32_t(w), uint32_t(h), format, caps);
    }

    // Reads one pixel of the target as 32 bits. The row offset is counted in bytes, since lPitch
    // is in bytes, and only then is x applied in whole pixels. Callers mask off the top byte to
    // compare colour alone.
    uint32_t Pixel(int x, int y)
    {
        DDSURFACEDESC2 desc{};
        // DirectDraw expects the size to be filled in before the structure is passed to Lock.
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(mTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        uint32_t v = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x];
        mTarget->Unlock(nullptr);
        return v;
    }

    RecordingRasterizer mRaster;
    IDirectDraw7* mDD = nullptr;
    IDirectDrawSurface7* mTarget = nullptr;
    IDirect3D7* mD3D = nullptr;
    IDirect3DDevice7* mDevice = nullptr;
};

// A white vertex where just the position varies: depth 0, reciprocal w of 1, no specular colour
// and texture coordinates of 0.
D3DTLVERTEX V(float x, float y)
{
    return {x, y, 0.0f, 1.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f};
}

TEST_F(Direct3DDeviceTest, CapsAndTextureFormatsFollowTheConfiguration)
{
    // The device already exists at this point, so the checks below also show that caps and formats
    // are read from the configuration at the time of the call.
    Direct3DConfig& config = Direct3DGetConfig();
    config.maxTextureWidth = 512;
    config.maxTextureHeight = 256;
    config.minTextureWidth = 8;
    config.maxTextureAspectRatio = 4;
    config.triTextureCaps = D3DPTEXTURECAPS_POW2;
    config.textureFormats = kD3DFormatR5G6B5 | kD3DFormatPalette8;

    D3DDEVICEDESC7 caps{};
    ASSERT_EQ(mDevice->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.dwMaxTextureWidth, 512u);
    EXPECT_EQ(caps.dwMaxTextureHeight, 256u);
    EXPECT_EQ(caps.dwMinTextureWidth, 8u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 4u);
    EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps, D3DPTEXTURECAPS_POW2);

    std::vector<DDPIXELFORMAT> formats;
    // The callback is a plain function pointer and cannot capture, so the vector travels through
    // the context argument.
    auto collect = [](DDPIXELFORMAT* f, void* ctx) -> HRESULT {
        static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*f);
        return D3DENUMRET_OK;
    };
    ASSERT_EQ(mDevice->EnumTextureFormats(collect, &formats), D3D_OK);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(Direct3DClassifyFormat(formats[0]), D3DPixelLayout::R5G6B5);
    EXPECT_EQ(Direct3DClassifyFormat(formats[1]), D3DPixelLayout::Palette8);

    // Cancelling stops the enumeration.
    formats.clear();
    // With three formats enabled, the one collected must be A8R8G8B8: its alpha mask is the top
    // byte of 32 bits. Cancelling is not an error, so the enumeration still returns D3D_OK.
    config.textureFormats = kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5;
    auto first = [](DDPIXELFORMAT* f, void* ctx) -> HRESULT {
        static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*f);
        return D3DENUMRET_CANCEL;
    };
    ASSERT_EQ(mDevice->EnumTextureFormats(first, &formats), D3D_OK);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].dwRGBAlphaBitMask, 0xFF000000u);
    EXPECT_EQ(formats[0].dwRGBBitCount, 32u);
}

TEST_F(Direct3DDeviceTest, FormatDescriptionsRoundTrip)
{
    // Goes from format bit to description and back to layout. 0x40 stands for no format: its
    // description still carries a valid size but must be classified as Unknown.
    const struct {
        uint32_t bit;
        D3DPixelLayout layout;
    } cases[] = {{kD3DFormatA8R8G8B8, D3DPixelLayout::A8R8G8B8},
                 {kD3DFormatA4R4G4B4, D3DPixelLayout::A4R4G4B4},
                 {kD3DFormatR5G6B5, D3DPixelLayout::R5G6B5},
                 {kD3DFormatPalette8, D3DPixelLayout::Palette8},
                 {0x40, D3DPixelLayout::Unknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        DDPIXELFORMAT f = Direct3DFormatFor(c.bit);
        EXPECT_EQ(f.dwSize, 32u);
        EXPECT_EQ(Direct3DClassifyFormat(f), c.layout);
    }
}

TEST_F(Direct3DDeviceTest, ReadAndWritePixelsConvertEveryLayout)
{
    uint8_t buffer[4] = {};
    // Narrow layouts lose low bits on writing and refill them from the high bits on reading. In
    // R5G6B5, red 0x80 is stored as 16 and read as 128+4=0x84, green 0x40 is stored as 16 and read
    // as 64+1=0x41, and blue 0xC0 is stored as 24 and read as 192+6=0xC6. With five bits, green is
    // stored as 8 and read as 64+2=0x42. Layouts without alpha read back as opaque, so the 0x80 in
    // the first row becomes 0xFF.
    const struct {
        D3DPixelLayout layout;
        uint32_t written;
        uint32_t readBack;
    } cases[] = {
        {D3DPixelLayout::X8R8G8B8, 0x80123456u, 0xFF123456u},
        {D3DPixelLayout::X8B8G8R8, 0xFF123456u, 0xFF123456u},
        {D3DPixelLayout::R8G8B8, 0xFF123456u, 0xFF123456u},
        {D3DPixelLayout::R5G6B5, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {D3DPixelLayout::R5G6B5, 0xFF8040C0u, 0xFF8441C6u},
        {D3DPixelLayout::X1R5G5B5, 0xFF8040C0u, 0xFF8442C6u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.layout));
        Direct3DWritePixel(c.layout, buffer, c.written);
        EXPECT_EQ(Direct3DReadPixel(c.layout, buffer, nullptr), c.readBack);
    }
    // Each four-bit channel is doubled: 8, F, 0 and A become 88, FF, 00 and AA.
    const uint16_t a4 = 0x8F0A;
    EXPECT_EQ(Direct3DReadPixel(D3DPixelLayout::A4R4G4B4, reinterpret_cast<const uint8_t*>(&a4), nullptr),
              0x88FF00AAu);
    PALETTEENTRY palette[256] = {};
    // The fourth member, peFlags, serves as alpha, so the entry reads back as 0x80112233.
    palette[7] = {0x11, 0x22, 0x33, 0x80};
    const uint8_t index = 7;
    EXPECT_EQ(Direct3DReadPixel(D3DPixelLayout::Palette8, &index, palette), 0x80112233u);
}

TEST_F(Direct3DDeviceTest, ClearFillsTheViewportOrTheGivenRectangles)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel(15, 7) & 0xFFFFFF, 0x102030u);

    // Covers columns 2 to 5 and rows 1 to 3. The rectangle below ends before column 3, so their
    // overlap is column 2 in rows 1 to 3. The probes check both ends of that strip and its
    // neighbours to the left, right and below.
    D3DVIEWPORT7 vp = {2, 1, 4, 3, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&vp), D3D_OK);
    const D3DRECT r = {0, 0, 3, 16}; // cut to the viewport
    ASSERT_EQ(mDevice->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(2, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(2, 4) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel(3, 1) & 0xFFFFFF, 0x102030u);

    // The target has no depth buffer attached, and asking to clear one is an error instead of
    // being ignored.
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
}

TEST_F(Direct3DDeviceTest, ViewportMustLieInsideTheTarget)
{
    // The refused rows are, in order, one pixel too far right, zero width, a sum that wraps, and a
    // near depth above the far one. In the third, 0xFFFFFFF0 + 32 is 16 in 32 bits, so comparing
    // the plain sum with the target width would let it through.
    const struct {
        D3DVIEWPORT7 vp;
        HRESULT expected;
    } cases[] = {
        {{0, 0, 16, 8, 0.0f, 1.0f}, D3D_OK},
        {{1, 0, 16, 8, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0, 0, 0, 8, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0xFFFFFFF0u, 0, 32, 8, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0, 0, 16, 8, 0.5f, 0.25f}, DDERR_INVALIDPARAMS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vp.dwX);
        EXPECT_EQ(mDevice->SetViewport(&c.vp), c.expected);
    }
    // A refused viewport must leave the accepted one in place: a width of 0 or 32 here would mean
    // that a bad row had stuck.
    D3DVIEWPORT7 got{};
    ASSERT_EQ(mDevice->GetViewport(&got), D3D_OK);
    EXPECT_EQ(got.dwWidth, 16u);
}

TEST_F(Direct3DDeviceTest, PrimitivesNeedAScene)
{
    D3DTLVERTEX v[3] = {V(0, 0), V(4, 0), V(0, 4)};
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(mDevice->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    EXPECT_EQ(mDevice->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW, v, 3, 0), D3DERR_INVALIDVERTEXTYPE);
    // The primitive types run from 1 to 6, so 7 is the first invalid one.
    EXPECT_EQ(mDevice->DrawPrimitive(7, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    // Of the four draws just the valid one may reach the rasterizer. Its triangle turns clockwise,
    // so the default cull mode lets it through.
    EXPECT_EQ(mRaster.calls.size(), 1u);
}

TEST_F(Direct3DDeviceTest, PrimitivesAreAssembledAsDirect3DDoes)
{
    // The vertices below all have y 0, so their triangles have no area and no winding to judge.
    // Culling is turned off to keep it out of the result.
    mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Each x equals the vertex's index, so the recorded values spell out which vertices were used.
    D3DTLVERTEX v[5] = {V(0, 0), V(1, 0), V(2, 0), V(3, 0), V(4, 0)};
    // A letter gives the kind and the digits give the vertices. In a strip every second triangle
    // swaps its first two vertices to keep the winding, so 1,2,3 is drawn as 213. Vertices that do
    // not complete a primitive are dropped: 3 and 4 in the triangle list, 4 in the line list. A
    // strip of two vertices succeeds and draws nothing.
    const struct {
        uint32_t type;
        uint32_t count;
        const char* expected;
    } cases[] = {
        {D3DPT_TRIANGLELIST, 5, "t012"},
        {D3DPT_TRIANGLESTRIP, 5, "t012t213t234"},
        {D3DPT_TRIANGLEFAN, 5, "t012t023t034"},
        {D3DPT_LINESTRIP, 3, "l01l12"},
        {D3DPT_LINELIST, 5, "l01l23"},
        {D3DPT_POINTLIST, 2, "p0p1"},
        {D3DPT_TRIANGLESTRIP, 2, ""},
    };
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        mRaster.calls.clear();
        ASSERT_EQ(mDevice->DrawPrimitive(c.type, D3DFVF_TLVERTEX, v, c.count, D3DDP_WAIT), D3D_OK);
        std::string got;
        for (const Recorded& r : mRaster.calls) {
            got += r.kind;
            for (float x : r.xs)
                got += char('0' + int(x));
        }
        EXPECT_EQ(got, c.expected);
    }
    mDevice->EndScene();
}

TEST_F(Direct3DDeviceTest, CullModeDropsOneWinding)
{
    // (0,0) (4,0) (0,4) turns clockwise on a screen whose y grows downwards.
    D3DTLVERTEX cw[3] = {V(0, 0), V(4, 0), V(0, 4)};
    // The same corners with the last two swapped, which reverses the winding.
    D3DTLVERTEX ccw[3] = {V(0, 0), V(0, 4), V(4, 0)};
    // The mode names the winding that is dropped, not the one that is kept: D3DCULL_CCW draws the
    // clockwise triangle and drops the other.
    const struct {
        uint32_t mode;
        size_t cwDrawn;
        size_t ccwDrawn;
    } cases[] = {{D3DCULL_CCW, 1, 0}, {D3DCULL_CW, 0, 1}, {D3DCULL_NONE, 1, 1}};
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
        mRaster.calls.clear();
        mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, cw, 3, 0);
        EXPECT_EQ(mRaster.calls.size(), c.cwDrawn);
        mRaster.calls.clear();
        mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, ccw, 3, 0);
        EXPECT_EQ(mRaster.calls.size(), c.ccwDrawn);
    }
    mDevice->EndScene();
}

TEST_F(Direct3DDeviceTest, StatesReachTheRasterizerResolved)
{
    DDPIXELFORMAT argb = Direct3DFormatFor(kD3DFormatA8R8G8B8);
    IDirectDrawSurface7* texture = MakeSurface(4, 4, &argb, DDSCAPS_TEXTURE);
    ASSERT_EQ(mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), D3D_OK); // accepted, no effect
    // One address state sets both directions. V is read back from the device below, and U is
    // checked in the state the rasterizer received.
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP), D3D_OK);
    // The minification filter is left alone, so linearMin must stay false while linearMag becomes
    // true.
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR), D3D_OK);
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(mDevice->SetTexture(0, texture), D3D_OK);
    uint32_t value = 0;
    ASSERT_EQ(mDevice->GetTextureStageState(0, D3DTSS_ADDRESSV, &value), D3D_OK);
    EXPECT_EQ(value, uint32_t(D3DTADDRESS_CLAMP));

    D3DTLVERTEX v[3] = {V(0, 0), V(4, 0), V(0, 4)};
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    // Taking the texture away between two otherwise equal draws shows that the rasterizer gets a
    // null texture when none is set.
    ASSERT_EQ(mDevice->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    mDevice->EndScene();
    ASSERT_EQ(mRaster.calls.size(), 2u);
    const D3DRasterState& s = mRaster.calls[0].state;
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.srcBlend, uint32_t(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(s.destBlend, uint32_t(D3DBLEND_ZERO));
    EXPECT_EQ(s.addressU, uint32_t(D3DTADDRESS_CLAMP));
    EXPECT_TRUE(s.linearMag);
    EXPECT_FALSE(s.linearMin);
    EXPECT_EQ(s.alphaOp, uint32_t(D3DTOP_MODULATE));
    EXPECT_TRUE(mRaster.calls[0].textured);
    EXPECT_FALSE(mRaster.calls[1].textured);
    EXPECT_EQ(mRaster.calls[0].viewport.width, 16);
    texture->Release();
}

TEST_F(Direct3DDeviceTest, TexturesOfOtherFormatsAreRefused)
{
    // Plain RGB at 24 bits per pixel, which is not among the texture formats the device offers.
    DDPIXELFORMAT rgb24 = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    IDirectDrawSurface7* texture = MakeSurface(4, 4, &rgb24, DDSCAPS_TEXTURE);
    EXPECT_EQ(mDevice->SetTexture(0, texture), D3DERR_WRONGTEXTUREFORMAT);
    // Starts as a non-null marker, so a null afterwards proves both that GetTexture wrote the
    // result and that the refused texture was not kept.
    IDirectDrawSurface7* got = reinterpret_cast<IDirectDrawSurface7*>(1);
    ASSERT_EQ(mDevice->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, nullptr);
    texture->Release();
}

TEST_F(Direct3DDeviceTest, EveryCallCanBeMadeToFail)
{
    // These names are the keys for injecting failures, and the chain of comparisons below picks
    // the matching call by the same text.
    const char* calls[] = {"BeginScene", "EndScene", "Clear", "SetViewport", "SetRenderState",
                           "SetTextureStageState", "SetTexture", "DrawPrimitive", "GetCaps",
                           "EnumTextureFormats", "SetRenderTarget", "CreateDevice"};
    D3DTLVERTEX v[3] = {V(0, 0), V(4, 0), V(0, 4)};
    D3DVIEWPORT7 vp = {0, 0, 4, 4, 0.0f, 1.0f};
    D3DDEVICEDESC7 caps{};
    auto none = [](DDPIXELFORMAT*, void*) -> HRESULT { return D3DENUMRET_OK; };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // The loop expects the first attempt to pass, the second to fail with this code and the
        // third to pass again, so the failure must neither come early nor linger.
        Direct3DFailCall(call, D3DERR_INVALIDCURRENTVIEWPORT, 1, 1);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const HRESULT expected = attempt == 1 ? D3DERR_INVALIDCURRENTVIEWPORT : D3D_OK;
            HRESULT hr = D3D_OK;
            const std::string name = call;
            if (name == "BeginScene") {
                hr = mDevice->BeginScene();
                // The scene has to be closed again, or the next attempt would get
                // D3DERR_SCENE_IN_SCENE.
                if (SUCCEEDED(hr))
                    mDevice->EndScene();
            } else if (name == "EndScene") {
                mDevice->BeginScene();
                hr = mDevice->EndScene();
                // The scene may still be open after the injected failure. Failures are cleared
                // first so that this second EndScene goes through and the third attempt can begin
                // a new scene.
                if (FAILED(hr)) {
                    Direct3DClearFailures();
                    mDevice->EndScene();
                }
            } else if (name == "Clear") {
                hr = mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            } else if (name == "SetViewport") {
                hr = mDevice->SetViewport(&vp);
            } else if (name == "SetRenderState") {
                hr = mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
            } else if (name == "SetTextureStageState") {
                hr = mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
            } else if (name == "SetTexture") {
                hr = mDevice->SetTexture(0, nullptr);
            } else if (name == "DrawPrimitive") {
                mDevice->BeginScene();
                hr = mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0);
                mDevice->EndScene();
            } else if (name == "GetCaps") {
                hr = mDevice->GetCaps(&caps);
            } else if (name == "EnumTextureFormats") {
                hr = mDevice->EnumTextureFormats(none, nullptr);
            } else if (name == "SetRenderTarget") {
                hr = mDevice->SetRenderTarget(mTarget, 0);
            } else if (name == "CreateDevice") {
                IDirect3DDevice7* d = nullptr;
                hr = mD3D->CreateDevice(IID_IDirect3DHALDevice, mTarget, &d);
                // The extra device has to be released, or the live object count in TearDown would
                // not reach 0. On the failing attempt the pointer stays null.
                if (d)
                    d->Release();
            }
            EXPECT_EQ(hr, expected) << "attempt " << attempt;
        }
        Direct3DClearFailures();
    }
}

TEST_F(Direct3DDeviceTest, DirectDrawAnswersForDirect3DOnlyOnceInstalled)
{
    void* out = nullptr;
    // The injected failure is used up by one query, since the next one already gets a different
    // answer.
    DirectDrawFailCall("QueryInterface", DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(mDD->QueryInterface(IID_IDirect3D7, &out), DDERR_NODIRECTDRAWHW);
    DirectDrawSetQueryHook(nullptr);
    EXPECT_EQ(mDD->QueryInterface(IID_IDirect3D7, &out), E_NOINTERFACE);
    // Installing brings the query hook back even with a null rasterizer. Direct3D can then be
    // obtained, but creating a device fails for want of something to draw with.
    Direct3DInstall(nullptr);
    ASSERT_EQ(mDD->QueryInterface(IID_IDirect3D7, &out), DD_OK);
    auto* d3d = static_cast<IDirect3D7*>(out);
    IDirect3DDevice7* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, mTarget, &device), DDERR_NO3D);
    // This id names an interface, not a device. The bad argument is reported even though the
    // rasterizer is missing too.
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3D7, mTarget, &device), DDERR_INVALIDPARAMS);
    d3d->Release();
}

TEST_F(Direct3DDeviceTest, SetRenderTargetResetsTheViewport)
{
    // The size differs from the 16 by 8 target in both directions, so a viewport left over from
    // the old target would show.
    IDirectDrawSurface7* other = MakeSurface(5, 3, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    ASSERT_EQ(mDevice->SetRenderTarget(other, 0), D3D_OK);
    D3DVIEWPORT7 vp{};
    mDevice->GetViewport(&vp);
    EXPECT_EQ(vp.dwWidth, 5u);
    EXPECT_EQ(vp.dwHeight, 3u);
    IDirectDrawSurface7* got = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(&got), D3D_OK);
    EXPECT_EQ(got, other);
    // GetRenderTarget hands out a reference of its own, which is released apart from the one
    // returned by MakeSurface.
    got->Release();
    other->Release();
}

} // namespace

}  // namespace Direct3DDeviceTest
