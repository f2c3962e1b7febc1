// Pixels drawn through the Direct3D stand-in's device: fill convention, blend factor pairs,
// texture sampling and addressing, texture formats, lines, viewport clipping and 16-bit targets.
#include "raster/DeviceRasterizer.h"
#include "support/DDSurfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Direct3DRasterTest {

namespace {

D3DTLVERTEX V(float x, float y, uint32_t colour = 0xFFFFFFFFu, float u = 0.0f, float v = 0.0f)
{
    return {x, y, 0.0f, 1.0f, colour, 0, u, v};
}

class Direct3DRasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        Direct3DResetConfig();
        Orvo::InstallDirect3DDevice();
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        mDD = static_cast<IDirectDraw7*>(out);
        void* d3d = nullptr;
        ASSERT_EQ(mDD->QueryInterface(IID_IDirect3D7, &d3d), DD_OK);
        mD3D = static_cast<IDirect3D7*>(d3d);
        MakeTarget(16, 16, nullptr);
    }
    void TearDown() override
    {
        for (IDirectDrawSurface7* t : mTextures)
            t->Release();
        if (mDevice)
            mDevice->Release();
        if (mTarget)
            mTarget->Release();
        // A set-up that failed (no display without ORVO_HEADLESS) leaves these unset.
        if (mD3D)
            mD3D->Release();
        if (mDD)
            mDD->Release();
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }

    void MakeTarget(int w, int h, const DDPIXELFORMAT* format)
    {
        if (mDevice)
            mDevice->Release();
        if (mTarget)
            mTarget->Release();
        mDevice = nullptr;
        mTarget = Surface(w, h, format, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        ASSERT_NE(mTarget, nullptr);
        ASSERT_EQ(mD3D->CreateDevice(IID_IDirect3DHALDevice, mTarget, &mDevice), D3D_OK);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        mDevice->BeginScene();
    }

    IDirectDrawSurface7* Surface(int w, int h, const DDPIXELFORMAT* format, uint32_t caps)
    {
        return OrvoTest::CreateSurface(mDD, uint32_t(w), uint32_t(h), format, caps);
    }

    // A texture of the given format from raw texel values, row by row.
    IDirectDrawSurface7* Texture(uint32_t formatBit, int w, int h, const std::vector<uint32_t>& texels)
    {
        DDPIXELFORMAT f = Direct3DFormatFor(formatBit);
        IDirectDrawSurface7* t = Surface(w, h, &f, DDSCAPS_TEXTURE);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(t->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch;
                const uint32_t v = texels[size_t(y * w + x)];
                switch (f.dwRGBBitCount) {
                case 32: reinterpret_cast<uint32_t*>(p)[x] = v; break;
                case 16: reinterpret_cast<uint16_t*>(p)[x] = uint16_t(v); break;
                default: p[x] = uint8_t(v); break;
                }
            }
        t->Unlock(nullptr);
        mTextures.push_back(t);
        return t;
    }

    uint32_t Pixel(int x, int y)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(mTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const uint8_t* row = static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch;
        uint32_t v = Direct3DReadPixel(Direct3DClassifyFormat(desc.ddpfPixelFormat),
                                       row + x * int(desc.ddpfPixelFormat.dwRGBBitCount / 8), nullptr);
        mTarget->Unlock(nullptr);
        return v & 0xFFFFFF;
    }

    // Which pixels of the top-left n x n differ from black, as rows of '#' and '.'.
    std::string Coverage(int n)
    {
        std::string s;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x)
                s += Pixel(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    void Quad(float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1)
    {
        D3DTLVERTEX q[4] = {V(x0, y0, colour, u0, v0), V(x0, y1, colour, u0, v1), V(x1, y0, colour, u1, v0),
                            V(x1, y1, colour, u1, v1)};
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
    }

    // Texture times diffuse in colour and alpha, as the renderer draws images.
    void ModulateTextureByDiffuse()
    {
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    void Blend(uint32_t src, uint32_t dest)
    {
        mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
        mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
    }

    IDirectDraw7* mDD = nullptr;
    IDirect3D7* mD3D = nullptr;
    IDirectDrawSurface7* mTarget = nullptr;
    IDirect3DDevice7* mDevice = nullptr;
    std::vector<IDirectDrawSurface7*> mTextures;
};

TEST_F(Direct3DRasterTest, PixelCentresAtIntegersWithTopLeftFill)
{
    const struct {
        float x0, y0, x1, y1;
        const char* covered;
    } cases[] = {
        // The renderer's rectangles: moved by half a pixel, they cover exactly their pixels.
        {-0.5f, -0.5f, 1.5f, 0.5f, "##..\n....\n....\n....\n"},
        // Centres on the top and left edges are in, on the bottom and right edges out.
        {0.0f, 0.0f, 2.0f, 2.0f, "##..\n##..\n....\n....\n"},
        {0.5f, 0.5f, 2.5f, 2.5f, "....\n.##.\n.##.\n....\n"},
        {1.1f, 1.1f, 1.9f, 1.9f, "....\n....\n....\n....\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covered);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Quad(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Coverage(4), c.covered);
    }
}

TEST_F(Direct3DRasterTest, TrianglesSharingAnEdgeDrawEachPixelOnce)
{
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    // A fan of awkward triangles around an interior point, drawn additively: overlap shows as 0x80.
    D3DTLVERTEX fan[6] = {V(7.3f, 6.9f, 0xFF404040u), V(0.2f, 0.1f, 0xFF404040u), V(15.7f, 0.4f, 0xFF404040u),
                          V(14.9f, 15.2f, 0xFF404040u), V(0.6f, 14.8f, 0xFF404040u), V(0.2f, 0.1f, 0xFF404040u)};
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, fan, 6, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = Pixel(x, y);
            EXPECT_TRUE(p == 0 || p == 0x404040u) << x << "," << y << " " << std::hex << p;
        }
    EXPECT_EQ(Pixel(7, 7), 0x404040u);
}

TEST_F(Direct3DRasterTest, BlendFactorPairsAreLinear)
{
    const struct {
        const char* name;
        uint32_t src, dest;
        bool modulateAlpha;
        uint32_t first, second, vertex, expected;
    } cases[] = {
        {"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF0000FFu, 0x80FF0000u, 0xFFFFFFFFu, 0x80007Fu},
        {"additive", D3DBLEND_ONE, D3DBLEND_ONE, false, 0xFF404040u, 0xFF404040u, 0xFFFFFFFFu, 0x808080u},
        {"alpha-add", D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFF404040u, 0x80808080u, 0xFFFFFFFFu, 0x808080u},
        {"alpha-modulated", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFF0000FFu, 0xFFFF0000u, 0x80FFFFFFu,
         0x80007Fu},
        {"multiply", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, false, 0xFF80FF40u, 0xFF808080u, 0xFFFFFFFFu, 0x408020u},
        {"additive saturates", D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFFF0F0F0u, 0xFF808080u, 0xFFFFFFFFu,
         0xFFFFFFu},
        {"transparent", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF123456u, 0x00FFFFFFu, 0xFFFFFFFFu,
         0x123456u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first colour goes down opaque, the second blends over it.
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        mDevice->SetTexture(0, Texture(kD3DFormatA8R8G8B8, 1, 1, {c.first}));
        Quad(-0.5f, -0.5f, 3.5f, 3.5f);
        Blend(c.src, c.dest);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, c.modulateAlpha ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        mDevice->SetTexture(0, Texture(kD3DFormatA8R8G8B8, 1, 1, {c.second}));
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, c.vertex);
        mDevice->SetTexture(0, nullptr);
        EXPECT_EQ(Pixel(0, 0), c.expected) << std::hex << Pixel(0, 0);
        EXPECT_EQ(Pixel(3, 3), c.expected);
        EXPECT_EQ(Pixel(4, 4), 0u);
    }
}

TEST_F(Direct3DRasterTest, UntexturedDrawsTakeTheDiffuseColourAndItsGradient)
{
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0x80FF0000u);
    EXPECT_EQ(Pixel(0, 0), 0x800000u);
    // Red falls from 255 to 0 across eight pixels; centres sample at 1/16, 3/16, ...
    mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    D3DTLVERTEX q[4] = {V(-0.5f, 1.5f, 0xFFFF0000u), V(-0.5f, 2.5f, 0xFFFF0000u), V(7.5f, 1.5f, 0xFF000000u),
                        V(7.5f, 2.5f, 0xFF000000u)};
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
    for (int x = 0; x < 8; ++x) {
        const int expected = int(255.0 * (1.0 - (x + 0.5) / 8.0));
        EXPECT_NEAR(int(Pixel(x, 2) >> 16), expected, 1) << x;
    }
}

TEST_F(Direct3DRasterTest, PointAndLinearSamplingWithClampAndWrap)
{
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, 2, 1, {0xFF000000u, 0xFFFF0000u});
    mDevice->SetTexture(0, t);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    const struct {
        uint32_t filter;
        uint32_t address;
        float u1;
        int expected[8];
    } cases[] = {
        // Two texels over eight pixels.
        {D3DTFG_POINT, D3DTADDRESS_CLAMP, 1.0f, {0, 0, 0, 0, 255, 255, 255, 255}},
        {D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 1.0f, {0, 0, 32, 96, 159, 223, 255, 255}},
        // u to 2 repeats the texture with wrap, holds the last texel with clamp.
        {D3DTFG_POINT, D3DTADDRESS_WRAP, 2.0f, {0, 0, 255, 255, 0, 0, 255, 255}},
        {D3DTFG_POINT, D3DTADDRESS_CLAMP, 2.0f, {0, 0, 255, 255, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter * 10 + c.address);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, c.address);
        Quad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f, c.u1, 1.0f);
        for (int x = 0; x < 8; ++x)
            EXPECT_NEAR(int(Pixel(x, 0) >> 16), c.expected[x], 1) << x;
    }
}

TEST_F(Direct3DRasterTest, TextureFormatsSampleTheirColours)
{
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    IDirectDrawSurface7* pal = Texture(kD3DFormatPalette8, 2, 1, {1, 2});
    IDirectDrawPalette* palette = nullptr;
    PALETTEENTRY entries[256] = {};
    entries[1] = {0xFF, 0x00, 0x00, 0xFF};
    entries[2] = {0x00, 0xFF, 0x00, 0x80}; // alpha lives in the flags byte
    ASSERT_EQ(mDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    pal->SetPalette(palette);
    palette->Release();
    const struct {
        IDirectDrawSurface7* texture;
        uint32_t left, right;
    } cases[] = {
        {Texture(kD3DFormatA8R8G8B8, 2, 1, {0xFF102030u, 0x80FFFFFFu}), 0x102030u, 0x808080u},
        {Texture(kD3DFormatA4R4G4B4, 2, 1, {0xF1F3u, 0x8FFFu}), 0x11FF33u, 0x888888u},
        {Texture(kD3DFormatR5G6B5, 2, 1, {0xF800u, 0x07E0u}), 0xFF0000u, 0x00FF00u},
        {pal, 0xFF0000u, 0x008000u},
    };
    for (const auto& c : cases) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetTexture(0, c.texture);
        Quad(-0.5f, -0.5f, 1.5f, 0.5f);
        EXPECT_EQ(Pixel(0, 0), c.left) << std::hex << Pixel(0, 0);
        EXPECT_EQ(Pixel(1, 0), c.right) << std::hex << Pixel(1, 0);
    }
}

TEST_F(Direct3DRasterTest, ModulateMultipliesTextureAndDiffuse)
{
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    mDevice->SetTexture(0, Texture(kD3DFormatA8R8G8B8, 1, 1, {0xFF80FF40u}));
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFF808080u);
    EXPECT_EQ(Pixel(0, 0), 0x408020u);
    Quad(-0.5f, 0.5f, 0.5f, 1.5f, 0x80FFFFFFu);
    EXPECT_EQ(Pixel(0, 1), 0x408020u);
}

TEST_F(Direct3DRasterTest, LineStripsLeaveTheirEndPointToTheNextSegment)
{
    const struct {
        D3DTLVERTEX v[3];
        int count;
        const char* covered;
    } cases[] = {
        // The renderer's lines: a short last segment draws the end point too.
        {{V(0, 1), V(3, 1), V(3.5f, 1.5f)}, 3, "....\n####\n....\n....\n"},
        {{V(0, 1), V(3, 1), V(0, 0)}, 2, "....\n###.\n....\n....\n"},
        {{V(1, 0), V(1, 3), V(0, 0)}, 2, ".#..\n.#..\n.#..\n....\n"},
        {{V(0, 0), V(3, 3), V(3.5f, 3.5f)}, 3, "#...\n.#..\n..#.\n...#\n"},
        {{V(3, 0), V(0, 0), V(0, 0)}, 2, ".###\n....\n....\n....\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covered);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, c.v, uint32_t(c.count), 0), D3D_OK);
        EXPECT_EQ(Coverage(4), c.covered);
    }
}

TEST_F(Direct3DRasterTest, NothingIsWrittenOutsideTheViewport)
{
    D3DVIEWPORT7 vp = {1, 1, 2, 2, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&vp), D3D_OK);
    Quad(-100.0f, -50.0f, 300.0f, 200.0f);
    D3DTLVERTEX line[2] = {V(-10, 2), V(20, 2)};
    mDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, line, 2, 0);
    EXPECT_EQ(Coverage(4), "....\n.##.\n.##.\n....\n");
}

// Triangles around a viewport inside the target, with corners past one side, past several or
// all past the same one: each covers exactly the pixel centres inside it and inside the viewport.
// None of the centres lies on an edge, so the coverage is the plain inside test.
TEST_F(Direct3DRasterTest, TrianglesPastTheViewportsSidesCoverTheirCentresInsideIt)
{
    const int w = 24, h = 20;
    const int vx = 5, vy = 4, vw = 12, vh = 10;
    const struct {
        const char* name;
        float x[3], y[3];
    } cases[] = {
        {"around the viewport, each corner past other sides", {-3.3f, 10.2f, 29.4f}, {30.7f, -9.6f, 25.1f}},
        {"two corners past the left", {-4.2f, -2.7f, 9.4f}, {5.3f, 12.6f, 8.2f}},
        {"across, from past the left to past the right", {-3.1f, 27.6f, -2.2f}, {6.3f, 7.4f, 11.7f}},
        {"across, from past the top to past the bottom", {8.3f, 13.6f, 9.7f}, {-5.2f, 26.1f, 24.4f}},
        {"one corner past the bottom right", {7.3f, 22.2f, 11.8f}, {6.1f, 17.7f, 9.4f}},
        {"wholly past the left", {-9.2f, 3.1f, -4.4f}, {5.3f, 9.6f, 13.2f}},
        {"wholly past the right", {17.7f, 23.1f, 19.4f}, {2.3f, 9.6f, 16.2f}},
        {"wholly past the top", {6.3f, 16.2f, 11.1f}, {3.2f, 3.4f, -2.3f}},
        {"wholly past the bottom", {6.2f, 15.3f, 10.1f}, {14.6f, 15.2f, 19.4f}},
    };
    MakeTarget(w, h, nullptr);
    D3DVIEWPORT7 vp = {vx, vy, vw, vh, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&vp), D3D_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double side[3];
                for (int k = 0; k < 3; ++k) {
                    const int j = (k + 1) % 3;
                    side[k] = (double(c.x[j]) - c.x[k]) * (y - double(c.y[k])) -
                              (double(c.y[j]) - c.y[k]) * (x - double(c.x[k]));
                }
                const bool near = x >= *std::min_element(c.x, c.x + 3) && x <= *std::max_element(c.x, c.x + 3) &&
                                  y >= *std::min_element(c.y, c.y + 3) && y <= *std::max_element(c.y, c.y + 3);
                for (int k = 0; k < 3 && near; ++k)
                    ASSERT_GT(std::fabs(side[k]), 1e-3) << "centre " << x << ", " << y << " on an edge";
                const bool in = (side[0] > 0 && side[1] > 0 && side[2] > 0) ||
                                (side[0] < 0 && side[1] < 0 && side[2] < 0);
                const bool inViewport = x >= vx && x < vx + vw && y >= vy && y < vy + vh;
                expected += in && inViewport ? '#' : '.';
            }
            expected += '\n';
        }
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        D3DTLVERTEX t[3] = {V(c.x[0], c.y[0]), V(c.x[1], c.y[1]), V(c.x[2], c.y[2])};
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, t, 3, 0), D3D_OK);
        std::string drawn;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                drawn += Pixel(x, y) ? '#' : '.';
            drawn += '\n';
        }
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(Direct3DRasterTest, SixteenBitTargetsBlendInTheirOwnFormat)
{
    DDPIXELFORMAT f565 = Direct3DFormatFor(kD3DFormatR5G6B5);
    MakeTarget(8, 8, &f565);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFFu);
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0x80000000u);
    EXPECT_EQ(Pixel(1, 0), 0xFFFFFFu);
    EXPECT_NEAR(int(Pixel(0, 0) & 0xFF), 0x7F, 5);
    EXPECT_EQ(Coverage(3), "##.\n...\n...\n");
}

TEST_F(Direct3DRasterTest, ConfiguredFaultsMisdraw)
{
    Direct3DGetConfig().faultClipShift = 1;
    Quad(4.5f, 4.5f, 5.5f, 5.5f); // inside: drawn where it belongs
    Quad(-1.5f, -1.5f, 0.5f, 0.5f); // crossing the edge: one pixel off
    EXPECT_EQ(Coverage(6), "##....\n##....\n......\n......\n......\n.....#\n");
    Direct3DGetConfig().faultClipShift = 0;
    Direct3DGetConfig().faultIgnoreBlend = true;
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0x80FF0000u);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
}

} // namespace

// Unscaled filtered draws, as a full-screen background is drawn: on texel centres every pixel is
// its texel; half a texel off, the even mix of the two or four texels around it, with the edge
// texel held (clamp) or taken from the other side (wrap).
TEST_F(Direct3DRasterTest, UnscaledLinearDrawsMatchTheFilter)
{
    const int w = 9, h = 7;
    std::vector<uint32_t> texels(size_t(w * h));
    uint32_t state = 5;
    for (uint32_t& t : texels) {
        state = state * 1103515245u + 12345u;
        t = 0xFF000000u | (state >> 8);
    }
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, w, h, texels);
    mDevice->SetTexture(0, t);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
    ModulateTextureByDiffuse();
    auto texel = [&](int x, int y, bool wrap) {
        x = wrap ? (x % w + w) % w : std::min(std::max(x, 0), w - 1);
        y = wrap ? (y % h + h) % h : std::min(std::max(y, 0), h - 1);
        return texels[size_t(y * w + x)];
    };
    for (float offset : {0.0f, 0.5f})
        for (bool wrap : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << (wrap ? " wrap" : " clamp"));
            mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            Quad(offset - 0.5f, offset - 0.5f, offset - 0.5f + w, offset - 0.5f + h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t want = texel(x, y, wrap) & 0xFFFFFF;
                    if (offset != 0.0f) {
                        want = 0;
                        for (int shift = 0; shift < 24; shift += 8) {
                            auto ch = [&](int tx, int ty) { return (texel(tx, ty, wrap) >> shift) & 0xFF; };
                            const uint32_t top = ch(x - 1, y - 1) * 128 + ch(x, y - 1) * 128;
                            const uint32_t bottom = ch(x - 1, y) * 128 + ch(x, y) * 128;
                            want |= ((top * 128 + bottom * 128 + 32768) >> 16) << shift;
                        }
                    }
                    ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
                }
        }
}

// Filtered, blended draws at any scale and angle: the wide loops give exactly the per-pixel
// path's pixels.
TEST_F(Direct3DRasterTest, WideFilteredSamplingMatchesThePerPixelPath)
{
    const int tw = 13, th = 11, size = 48;
    std::vector<uint32_t> texels(size_t(tw * th));
    uint32_t state = 77;
    for (uint32_t& t : texels) {
        state = state * 1103515245u + 12345u;
        t = (state >> 8) | (state << 24);
    }
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, tw, th, texels);
    MakeTarget(size, size, nullptr);
    const struct {
        const char* name;
        float x[4], y[4]; // corners in strip order
        float u1, v1;
    } cases[] = {
        {"enlarged", {2, 2, 45, 45}, {3, 40, 3, 40}, 1, 1},
        {"shrunk", {1, 1, 9, 9}, {1, 8, 1, 8}, 1, 1},
        {"turned", {24, 4, 44, 24}, {2, 22, 22, 42}, 1, 1},
        {"past the edges", {-20, -20, 60, 60}, {-9, 57, -9, 57}, 1.5f, 1.3f},
        // One texel a pixel across, taps read along the rows.
        {"unscaled, a fraction off", {3.3f, 3.3f, 16.3f, 16.3f}, {2.7f, 13.7f, 2.7f, 13.7f}, 1, 1},
        {"stretched only downwards", {0.5f, 0.5f, 13.5f, 13.5f}, {1, 45, 1, 45}, 1, 1},
        {"twice across the width", {1, 1, 27, 27}, {4, 9, 4, 9}, 2, 0.4f},
        {"three times as wide", {0.5f, 0.5f, 39.5f, 39.5f}, {0.5f, 33.5f, 0.5f, 33.5f}, 1, 1},
        {"enlarged a little, a fraction off", {2.6f, 2.6f, 47.1f, 47.1f}, {1.2f, 15.2f, 1.2f, 15.2f}, 1, 1},
    };
    // White leaves the filtered texels as they are; a flat colour modulates every one alike.
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0x9CE07A31u};
    auto draw = [&](const auto& c, uint32_t diffuse) {
        // A destination that is not black, so the blend's both halves count.
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3C96D2u, 1.0f, 0);
        mDevice->SetTexture(0, t);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        ModulateTextureByDiffuse();
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        D3DTLVERTEX q[4] = {V(c.x[0], c.y[0], diffuse, 0, 0), V(c.x[1], c.y[1], diffuse, 0, c.v1),
                            V(c.x[2], c.y[2], diffuse, c.u1, 0), V(c.x[3], c.y[3], diffuse, c.u1, c.v1)};
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    for (const auto& c : cases) {
        for (uint32_t diffuse : diffuses) {
            SCOPED_TRACE(std::string(c.name) + ", diffuse " + std::to_string(diffuse));
            Orvo::SetDeviceRasterizerSimd(false);
            const std::vector<uint32_t> perPixel = draw(c, diffuse);
            Orvo::SetDeviceRasterizerSimd(true);
            const std::vector<uint32_t> wide = draw(c, diffuse);
            EXPECT_EQ(wide, perPixel);
            EXPECT_NE(std::count(perPixel.begin(), perPixel.end(), 0u), ptrdiff_t(perPixel.size()));
        }
    }
}

// A large filtered draw repeated exactly reuses its shaded colours, but only while nothing that
// decides them changed: every draw equals the per-pixel path's, over a changing destination,
// after a texel of the texture changed in place, and with another vertex colour.
TEST_F(Direct3DRasterTest, RepeatedLargeDrawsMatchThePerPixelPathWhateverChanged)
{
    const int tw = 13, th = 11, size = 300;
    std::vector<uint32_t> texels(size_t(tw * th));
    uint32_t seed = 5;
    for (uint32_t& t : texels) {
        seed = seed * 1103515245u + 12345u;
        t = (seed >> 8) | (seed << 24);
    }
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, tw, th, texels);
    MakeTarget(size, size, nullptr);
    auto draw = [&](uint32_t background, uint32_t diffuse) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        mDevice->SetTexture(0, t);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        ModulateTextureByDiffuse();
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        D3DTLVERTEX q[4] = {V(2.3f, 1.7f, diffuse, 0, 0), V(2.3f, 297.7f, diffuse, 0, 1),
                            V(298.3f, 1.7f, diffuse, 1, 0), V(298.3f, 297.7f, diffuse, 1, 1)};
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < size; y += 3)
            for (int x = 0; x < size; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    auto reference = [&](uint32_t background, uint32_t diffuse) {
        Orvo::SetDeviceRasterizerSimd(false);
        std::vector<uint32_t> px = draw(background, diffuse);
        Orvo::SetDeviceRasterizerSimd(true);
        return px;
    };
    const struct {
        const char* what;
        uint32_t background, diffuse;
        int changeTexel; // index of a texel changed in place first, or -1
    } steps[] = {
        {"first", 0xFF3C96D2u, 0xFFFFFFFFu, -1},
        {"again", 0xFF3C96D2u, 0xFFFFFFFFu, -1},
        {"again, colours kept", 0xFF3C96D2u, 0xFFFFFFFFu, -1},
        {"over another destination", 0xFF102030u, 0xFFFFFFFFu, -1},
        {"one texel changed", 0xFF102030u, 0xFFFFFFFFu, 40},
        {"again after the change", 0xFF102030u, 0xFFFFFFFFu, -1},
        {"another vertex colour", 0xFF102030u, 0xC0FF8040u, -1},
        {"another texel changed", 0xFF102030u, 0xFFFFFFFFu, 77},
        {"the same again", 0xFF102030u, 0xFFFFFFFFu, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.changeTexel >= 0) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof(desc);
            ASSERT_EQ(t->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
            auto* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) +
                                                  (step.changeTexel / tw) * desc.lPitch) + step.changeTexel % tw;
            *p ^= 0x00FF00FFu;
            t->Unlock(nullptr);
        }
        const std::vector<uint32_t> want = reference(step.background, step.diffuse);
        EXPECT_EQ(draw(step.background, step.diffuse), want);
        EXPECT_EQ(draw(step.background, step.diffuse), want);
    }
}

// The colours kept for a repeated large draw live while the draw comes back scene after scene (a
// still backdrop under a dialog) and are let go a few scenes after it stopped coming (the dialog
// closed), counted in scenes; the next draw of it is still exact.
TEST_F(Direct3DRasterTest, KeptColoursGoSomeScenesAfterTheirDrawStopped)
{
    const int tw = 16, th = 16, size = 300;
    std::vector<uint32_t> texels(size_t(tw * th));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 0x010307u);
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, tw, th, texels);
    MakeTarget(size, size, nullptr);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK); // the fixture's own
    auto scene = [&](bool drawn) {
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        if (drawn) {
            mDevice->SetTexture(0, t);
            mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
            mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
            ModulateTextureByDiffuse();
            Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            D3DTLVERTEX q[4] = {V(0, 0, 0xFFFFFFFFu, 0, 0), V(0, 300, 0xFFFFFFFFu, 0, 1),
                                V(300, 0, 0xFFFFFFFFu, 1, 0), V(300, 300, 0xFFFFFFFFu, 1, 1)};
            ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
        }
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    };
    // Whatever an earlier test left in this thread's memo goes first.
    for (int n = 0; n < 64; ++n)
        scene(false);
    ASSERT_EQ(Orvo::DeviceRasterizerKeptBytes(), 0u);
    for (int n = 0; n < 20; ++n)
        scene(true);
    const size_t kept = Orvo::DeviceRasterizerKeptBytes();
    EXPECT_GE(kept, size_t(size) * size * 4 / 2) << "the still draw's colours are kept";
    // One scene without it (a frame that redrew something else) does not lose them.
    scene(false);
    EXPECT_EQ(Orvo::DeviceRasterizerKeptBytes(), kept);
    scene(true);
    for (int n = 0; n < 8; ++n)
        scene(false);
    EXPECT_EQ(Orvo::DeviceRasterizerKeptBytes(), 0u);
    mDevice->BeginScene();
}

// A flat diffuse colour modulates every colour channel of a texel as (t * d + 127) / 255, for
// every pair of bytes, point sampled and filtered (an unscaled filtered draw reads each texel whole), on the
// wide and the per-pixel paths.
TEST_F(Direct3DRasterTest, FlatColourModulatesEveryByteExactly)
{
    std::vector<uint32_t> texels(256);
    for (uint32_t i = 0; i < 256; ++i)
        texels[i] = i * 0x01010101u;
    IDirectDrawSurface7* t = Texture(kD3DFormatA8R8G8B8, 256, 1, texels);
    MakeTarget(256, 1, nullptr);
    for (uint32_t filter : {uint32_t(D3DTFG_POINT), uint32_t(D3DTFG_LINEAR)}) {
        for (bool simd : {false, true}) {
            SCOPED_TRACE(std::string(filter == D3DTFG_POINT ? "point" : "filtered") + (simd ? ", wide" : ", per pixel"));
            Orvo::SetDeviceRasterizerSimd(simd);
            mDevice->SetTexture(0, t);
            mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
            mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
            ModulateTextureByDiffuse();
            Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t diffuse = d * 0x01010101u;
                // Pixel centres at integers: pixel i samples texel i's centre.
                D3DTLVERTEX q[4] = {V(-0.5f, -0.5f, diffuse, 0, 0), V(-0.5f, 0.5f, diffuse, 0, 1),
                                    V(255.5f, -0.5f, diffuse, 1, 0), V(255.5f, 0.5f, diffuse, 1, 1)};
                ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
                for (uint32_t i = 0; i < 256; ++i)
                    ASSERT_EQ(Pixel(int(i), 0) & 0xFFFFFFu, ((i * d + 127) / 255) * 0x010101u)
                        << "texel " << i << ", diffuse " << d;
            }
        }
    }
    Orvo::SetDeviceRasterizerSimd(true);
}

// The point-sampled row loops of every texture layout give what the per-pixel path gives: spans
// along a texture row (unscaled inside the texture, scaled, past its edges with clamp and wrap)
// and spans that cross rows (turned).
TEST_F(Direct3DRasterTest, PointSampledRowsMatchThePerPixelPath)
{
    const int tw = 13, th = 11, size = 48;
    std::vector<uint32_t> texels(size_t(tw * th));
    uint32_t seed = 91;
    for (uint32_t& t : texels) {
        seed = seed * 1103515245u + 12345u;
        t = (seed >> 8) | (seed << 24);
    }
    std::vector<uint32_t> indices(texels.size());
    for (size_t i = 0; i < texels.size(); ++i)
        indices[i] = texels[i] & 0xFF;
    IDirectDrawSurface7* pal = Texture(kD3DFormatPalette8, tw, th, indices);
    IDirectDrawPalette* palette = nullptr;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i)};
    ASSERT_EQ(mDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    pal->SetPalette(palette);
    palette->Release();
    const struct {
        const char* name;
        IDirectDrawSurface7* texture;
    } textures[] = {
        {"A8R8G8B8", Texture(kD3DFormatA8R8G8B8, tw, th, texels)},
        {"A4R4G4B4", Texture(kD3DFormatA4R4G4B4, tw, th, texels)},
        {"R5G6B5", Texture(kD3DFormatR5G6B5, tw, th, texels)},
        {"X1R5G5B5", Texture(kD3DFormatX1R5G5B5, tw, th, texels)},
        {"Palette8", pal},
    };
    const struct {
        const char* name;
        float x[4], y[4]; // corners in strip order
        float u1, v1;
        uint32_t address;
    } cases[] = {
        {"unscaled", {4.5f, 4.5f, 17.5f, 17.5f}, {6.5f, 17.5f, 6.5f, 17.5f}, 1, 1, D3DTADDRESS_CLAMP},
        {"unscaled, half a texel in", {3, 3, 16, 16}, {2, 13, 2, 13}, 1, 1, D3DTADDRESS_CLAMP},
        {"enlarged", {2, 2, 45, 45}, {3, 40, 3, 40}, 1, 1, D3DTADDRESS_CLAMP},
        {"shrunk", {1, 1, 9, 9}, {1, 8, 1, 8}, 1, 1, D3DTADDRESS_CLAMP},
        {"turned", {24, 4, 44, 24}, {2, 22, 22, 42}, 1, 1, D3DTADDRESS_CLAMP},
        {"turned, past the edges, clamped", {24, -6, 52, 22}, {-8, 20, 22, 50}, 1.4f, 1.7f, D3DTADDRESS_CLAMP},
        {"past the edges, clamped", {-20, -20, 60, 60}, {-9, 57, -9, 57}, 1.5f, 1.3f, D3DTADDRESS_CLAMP},
        {"past the edges, wrapped", {-20, -20, 60, 60}, {-9, 57, -9, 57}, 2.5f, 1.3f, D3DTADDRESS_WRAP},
        {"unscaled, wrapped", {0, 0, 39, 39}, {0, 33, 0, 33}, 3, 3, D3DTADDRESS_WRAP},
    };
    // White leaves the texels as they are; a flat colour modulates every one alike.
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0x9CE07A31u};
    auto draw = [&](IDirectDrawSurface7* t, const auto& c, uint32_t diffuse) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3C96D2u, 1.0f, 0);
        mDevice->SetTexture(0, t);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_POINT);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, c.address);
        ModulateTextureByDiffuse();
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        D3DTLVERTEX q[4] = {V(c.x[0], c.y[0], diffuse, 0, 0), V(c.x[1], c.y[1], diffuse, 0, c.v1),
                            V(c.x[2], c.y[2], diffuse, c.u1, 0), V(c.x[3], c.y[3], diffuse, c.u1, c.v1)};
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT), D3D_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                px.push_back(Pixel(x, y));
        return px;
    };
    MakeTarget(size, size, nullptr);
    for (const auto& t : textures) {
        for (const auto& c : cases) {
            for (uint32_t diffuse : diffuses) {
                SCOPED_TRACE(std::string(t.name) + ", " + c.name + ", diffuse " + std::to_string(diffuse));
                Orvo::SetDeviceRasterizerSimd(false);
                const std::vector<uint32_t> perPixel = draw(t.texture, c, diffuse);
                Orvo::SetDeviceRasterizerSimd(true);
                const std::vector<uint32_t> rows = draw(t.texture, c, diffuse);
                EXPECT_EQ(rows, perPixel);
                EXPECT_GT(std::count_if(perPixel.begin(), perPixel.end(), [](uint32_t p) { return p != 0x3C96D2u; }),
                          40);
            }
        }
    }
}

// Small flat-coloured triangles and thin strips (spans of one to twenty pixels), sampled point
// and filtered, magnified and minified, turned or not, with clamped and wrapped addressing, over
// the texture's edges and the target's, from textures narrower and wider than 32 texels, with a
// white, a half-clear, a clear and an opaque tinted vertex colour, on the display's and an
// A8R8G8B8 target: the wide loops give every byte of every pixel, alpha included, as the
// per-pixel path does.
TEST_F(Direct3DRasterTest, SmallFlatTexturedDrawsMatchThePerPixelPathInEveryByte)
{
    const int size = 48;
    auto makeTexture = [&](int tw, int th, size_t kindFrom = 0) {
        std::vector<uint32_t> texels(size_t(tw * th));
        uint32_t seed = 23;
        for (size_t i = 0; i < texels.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // Clear and opaque texels among the partly clear ones, eight of a kind in a row now and
            // then, so that the wide loop's whole-step shortcuts are taken too.
            const size_t kind = ((i + kindFrom) / 8) % 4;
            const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : (seed >> 24);
            texels[i] = (alpha << 24) | ((seed >> 4) & 0xFFFFFFu);
        }
        return Texture(kD3DFormatA8R8G8B8, tw, th, texels);
    };
    // Held in registers up to 32 texels across (13: a part-filled block), gathered above. Two
    // texels across: every filtered pair is the row's only one; one across: no pair at all.
    const struct {
        const char* name;
        IDirectDrawSurface7* texture;
    } textures[] = {{"13x11", makeTexture(13, 11)}, {"32x7", makeTexture(32, 7)}, {"40x9", makeTexture(40, 9)},
                    {"2x3", makeTexture(2, 3, 16)}, {"1x5", makeTexture(1, 5, 16)}};
    auto rawPixels = [&]() {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(mTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            px.insert(px.end(), row, row + size);
        }
        mTarget->Unlock(nullptr);
        return px;
    };
    const struct {
        const char* name;
        uint32_t filter, address;
        float uScale, vScale, uShift, vShift; // texture coordinates of the unit square
        float x, y;                           // where the drawing starts on the target
        float turn;                           // radians
    } cases[] = {
        {"point, inside", D3DTFG_POINT, D3DTADDRESS_CLAMP, 1, 1, 0, 0, 2.3f, 1.6f, 0},
        {"filtered, inside", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 1, 1, 0, 0, 2.3f, 1.6f, 0},
        {"point, enlarged", D3DTFG_POINT, D3DTADDRESS_CLAMP, 0.2f, 0.3f, 0.1f, 0.2f, 0.5f, 0.5f, 0},
        {"filtered, enlarged", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 0.2f, 0.3f, 0.1f, 0.2f, 0.5f, 0.5f, 0},
        {"point, shrunk", D3DTFG_POINT, D3DTADDRESS_CLAMP, 6, 5, 0, 0, 1.2f, 3.7f, 0},
        {"filtered, shrunk", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 6, 5, 0, 0, 1.2f, 3.7f, 0},
        {"point, past the texture's edges", D3DTFG_POINT, D3DTADDRESS_CLAMP, 1.6f, 1.5f, -0.3f, -0.2f, 2, 2, 0},
        {"filtered, past the texture's edges", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 1.6f, 1.5f, -0.3f, -0.2f, 2, 2, 0},
        {"filtered, wrapped", D3DTFG_LINEAR, D3DTADDRESS_WRAP, 1.6f, 1.5f, -0.3f, -0.2f, 2, 2, 0},
        {"point, wrapped", D3DTFG_POINT, D3DTADDRESS_WRAP, 1.6f, 1.5f, -0.3f, -0.2f, 2, 2, 0},
        {"point, over the target's edges", D3DTFG_POINT, D3DTADDRESS_CLAMP, 1, 1, 0, 0, -6.6f, -5.2f, 0},
        {"filtered, over the target's edges", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 1, 1, 0, 0, 30.4f, 27.3f, 0},
        {"point, turned", D3DTFG_POINT, D3DTADDRESS_CLAMP, 1, 1, 0, 0, 14.2f, 3.1f, 0.4f},
        {"filtered, turned", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 1, 1, 0, 0, 14.2f, 3.1f, 0.4f},
        {"filtered, shrunk and turned", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 5, 4, 0, 0, 14.2f, 3.1f, -0.3f},
        {"filtered, shrunk, turned, past the edges", D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 3, 2.5f, -0.4f, -0.3f, 14.2f,
         3.1f, 0.7f},
        {"point, shrunk, turned, past the edges", D3DTFG_POINT, D3DTADDRESS_CLAMP, 3, 2.5f, -0.4f, -0.3f, 14.2f,
         3.1f, 0.7f},
    };
    // Alpha near 0 and near 255 too: a flake faded almost out, or almost opaque.
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu, 0xFF4080C0u, 0x01FFFFFFu, 0xFE20F0FFu};
    auto draw = [&](IDirectDrawSurface7* t, const auto& c, uint32_t diffuse) {
        // A destination whose every channel counts, alpha included.
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x9A3C96D2u, 1.0f, 0);
        mDevice->SetTexture(0, t);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, c.address);
        ModulateTextureByDiffuse();
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        const float cs = std::cos(c.turn), sn = std::sin(c.turn);
        auto vertex = [&](float x, float y, float s, float r) {
            return V(c.x + x * cs - y * sn, c.y + x * sn + y * cs, diffuse, c.uShift + s * c.uScale,
                     c.vShift + r * c.vScale);
        };
        std::vector<D3DTLVERTEX> list;
        // Strips one to twenty pixels wide, two rows high, each starting at another fraction.
        for (int w = 1; w <= 20; ++w) {
            const float x0 = 0.37f * float(w % 5), y0 = float(w - 1) * 2.0f - 0.5f;
            const float x1 = x0 + float(w), y1 = y0 + 2.0f;
            const D3DTLVERTEX a = vertex(x0, y0, 0, 0), b = vertex(x1, y0, 1, 0);
            const D3DTLVERTEX d = vertex(x0, y1, 0, 1), e = vertex(x1, y1, 1, 1);
            list.insert(list.end(), {a, b, d, b, e, d});
        }
        // Flakes as the weather draws them: apex at the top, texture's top centre to its bottom corners.
        // The small ones, at fractions of a pixel, have rows of four pixels or fewer that are drawn
        // two rows to a step; a flake under a pixel wide may cover one pixel or none.
        const float flakes[][3] = {{26, 3, 1.4f},     {32, 10, 2.75f},     {40, 20, 5.5f},   {27, 30, 9.3f},
                                   {38, 36, 11.7f},   {44.3f, 3.6f, 0.3f}, {44.6f, 8.2f, 0.8f}, {44.1f, 13.5f, 1.7f},
                                   {43.7f, 40.4f, 2.2f}, {21.5f, 41.5f, 3.6f}};
        for (const auto& f : flakes) {
            list.push_back(vertex(f[0], f[1] - f[2], 0.5f, 0));
            list.push_back(vertex(f[0] + f[2], f[1] + f[2], 1, 1));
            list.push_back(vertex(f[0] - f[2], f[1] + f[2], 0, 1));
        }
        // Edge on (all three corners on one line) and a sliver a hair wide: nothing or a few pixels.
        list.insert(list.end(), {vertex(30, 44, 0, 0), vertex(33, 45, 1, 0.5f), vertex(36, 46, 0, 1),
                                 vertex(10.2f, 40, 0, 0), vertex(10.4f, 47, 1, 1), vertex(10.25f, 47, 0, 1)});
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list.data(), uint32_t(list.size()),
                                         D3DDP_WAIT),
                  D3D_OK);
        return rawPixels();
    };
    DDPIXELFORMAT argb = Direct3DFormatFor(kD3DFormatA8R8G8B8);
    const DDPIXELFORMAT* targets[] = {nullptr, &argb};
    for (const DDPIXELFORMAT* format : targets) {
        MakeTarget(size, size, format);
        for (const auto& tex : textures) {
            for (const auto& c : cases) {
                for (uint32_t diffuse : diffuses) {
                    SCOPED_TRACE(std::string(tex.name) + ", " + c.name + ", diffuse " + std::to_string(diffuse) +
                                 (format ? ", A8R8G8B8 target" : ", display target"));
                    Orvo::SetDeviceRasterizerSimd(false);
                    const std::vector<uint32_t> perPixel = draw(tex.texture, c, diffuse);
                    Orvo::SetDeviceRasterizerSimd(true);
                    const std::vector<uint32_t> wide = draw(tex.texture, c, diffuse);
                    ASSERT_EQ(wide.size(), perPixel.size());
                    size_t differ = 0, drawn = 0;
                    for (size_t i = 0; i < wide.size(); ++i) {
                        differ += wide[i] != perPixel[i];
                        drawn += perPixel[i] != 0x9A3C96D2u;
                    }
                    EXPECT_EQ(differ, 0u);
                    // Something is drawn unless the colour is clear or nearly so (an alpha of 1
                    // leaves most pixels as they were).
                    if ((diffuse >> 24) > 1) {
                        EXPECT_GT(drawn, 40u);
                    }
                }
            }
        }
    }
}

// An opaque 5-6-5 texture drawn unscaled (the backdrop) is widened straight into the target: runs
// of one to seventy texels, starting at every offset within a 64-byte line of the target and at
// odd texels, and a whole-row quad split by its diagonal, give every byte the per-pixel path
// gives, with the 512-bit, the 256-bit and no wide loop.
TEST_F(Direct3DRasterTest, UnscaledOpaque565RunsMatchThePerPixelPathInEveryByte)
{
    const int tw = 96, th = 3, w = 100, h = 80;
    std::vector<uint32_t> texels(size_t(tw * th));
    uint32_t seed = 7;
    for (size_t i = 0; i < texels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Every bit pattern of the top bits shows: pure channel maxima now and then.
        texels[i] = i % 17 == 0 ? 0xFFFFu : i % 13 == 0 ? 0xF800u : (seed >> 9) & 0xFFFFu;
    }
    IDirectDrawSurface7* texture = Texture(kD3DFormatR5G6B5, tw, th, texels);
    auto rawPixels = [&]() {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(mTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        std::vector<uint32_t> px;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            px.insert(px.end(), row, row + w);
        }
        mTarget->Unlock(nullptr);
        return px;
    };
    // Corners in pixels (pixel centres at integers) and the texel the top-left one maps to.
    struct Strip {
        float x, y, width, height;
        int tx, ty;
    };
    auto draw = [&](const std::vector<Strip>& strips) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x9A3C96D2u, 1.0f, 0);
        mDevice->SetTexture(0, texture);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_POINT);
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        ModulateTextureByDiffuse();
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        for (const Strip& s : strips) {
            const float u0 = float(s.tx) / tw, v0 = float(s.ty) / th;
            const float u1 = float(s.tx + s.width) / tw, v1 = float(s.ty + s.height) / th;
            Quad(s.x - 0.5f, s.y - 0.5f, s.x + s.width - 0.5f, s.y + s.height - 0.5f, 0xFFFFFFFFu, u0, v0, u1, v1);
        }
        return rawPixels();
    };
    std::vector<Strip> runs;
    for (int n = 1; n <= 70; ++n)
        runs.push_back({float(n % 19), float(n - 1), float(n), 1, n % 23, n % th});
    const struct {
        const char* name;
        std::vector<Strip> strips;
    } cases[] = {
        {"runs of 1..70 at every offset", runs},
        {"whole rows split by the diagonal", {{0, 72, float(tw), float(th), 0, 0}}},
        {"rows past the target's right edge", {{13, 76, float(tw), float(th), 0, 0}}},
    };
    DDPIXELFORMAT argb = Direct3DFormatFor(kD3DFormatA8R8G8B8);
    const DDPIXELFORMAT* targets[] = {nullptr, &argb};
    for (const DDPIXELFORMAT* format : targets) {
        MakeTarget(w, h, format);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format ? ", A8R8G8B8 target" : ", display target"));
            Orvo::SetDeviceRasterizerSimd(false);
            const std::vector<uint32_t> perPixel = draw(c.strips);
            size_t drawn = 0;
            for (uint32_t p : perPixel)
                drawn += p != 0x9A3C96D2u;
            EXPECT_GT(drawn, 200u);
            for (bool wide512 : {true, false}) {
                SCOPED_TRACE(wide512 ? "512-bit loops allowed" : "256-bit loops");
                Orvo::SetDeviceRasterizerSimd(true);
                Orvo::SetDeviceRasterizerAvx512(wide512);
                const std::vector<uint32_t> wide = draw(c.strips);
                ASSERT_EQ(wide.size(), perPixel.size());
                for (size_t i = 0; i < wide.size(); ++i)
                    ASSERT_EQ(wide[i], perPixel[i]) << "pixel " << i % w << ", " << i / w;
            }
            Orvo::SetDeviceRasterizerAvx512(true);
        }
    }
}

}  // namespace Direct3DRasterTest
