// The test frame drawn through Graphics on the 3D screen: the screen's draws go to the renderer
// on the software device, and the picture matches its golden one and, within a small
// tolerance per pixel, the frame the 2D path draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/OrvoAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/D3DScreenDraw.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "support/TestSupport.h"

using namespace Orvo;

namespace {

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

// A screen image whose draws take the 3D halves while it is the 3D screen.
class Screen3D : public DDImage {
public:
    using DDImage::DDImage;
    void Blt(Image* src, int x, int y, const Rect& s, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenBlt(this, src, x, y, s, c, m) : DDImage::Blt(src, x, y, s, c, m);
    }
    void BltSubpixel(Image* src, float x, float y, const Rect& s, const Rect& clip, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenBltSubpixel(this, src, x, y, s, clip, c, m)
                     : DDImage::BltSubpixel(src, x, y, s, clip, c, m);
    }
    void BltRotated(Image* src, float x, float y, const Rect& s, const Rect& clip, const Color& c, int m, double a,
                    float cx, float cy) override
    {
        Is3DScreen() ? D3DScreenBltRotated(this, src, x, y, s, clip, c, m, a, cx, cy)
                     : DDImage::BltRotated(src, x, y, s, clip, c, m, a, cx, cy);
    }
    void BltMirrored(Image* src, int x, int y, const Rect& s, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenBltMirrored(this, src, x, y, s, c, m) : DDImage::BltMirrored(src, x, y, s, c, m);
    }
    void StretchBlt(Image* src, const Rect& d, const Rect& s, const Rect& clip, const Color& c, int m,
                    bool fast) override
    {
        Is3DScreen() ? D3DScreenStretchBlt(this, src, d, s, clip, c, m, fast, false)
                     : DDImage::StretchBlt(src, d, s, clip, c, m, fast);
    }
    void BltTransformed(Image* src, float x, float y, const Matrix3x3& mat, const Rect& clip, const Color& c, int m,
                        const Rect& s, bool linear) override
    {
        Is3DScreen() ? D3DScreenBltTransformed(this, src, x, y, mat, clip, c, m, s, linear)
                     : DDImage::BltTransformed(src, x, y, mat, clip, c, m, s, linear);
    }
    bool TryFillPolygonHW(const Point* v, int n, const Rect& clip, const Color& c, int m, int tx, int ty,
                          bool convex) override
    {
        return Is3DScreen() ? D3DScreenFillPolygon(this, v, n, clip, c, m, tx, ty)
                            : DDImage::TryFillPolygonHW(v, n, clip, c, m, tx, ty, convex);
    }
    void FillRect(const Rect& r, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenFillRect(this, r, c, m) : DDImage::FillRect(r, c, m);
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenDrawLine(this, x1, y1, x2, y2, c, m) : DDImage::DrawLine(x1, y1, x2, y2, c, m);
    }
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& c, int m) override
    {
        Is3DScreen() ? D3DScreenDrawLine(this, x1, y1, x2, y2, c, m) : DDImage::DrawLineAA(x1, y1, x2, y2, c, m);
    }
    void FillSpansWithCoverage(const Span* spans, int count, const Color& c, int m, const uint8_t* cov, int cl,
                               int ct, int cp, int cr) override
    {
        Is3DScreen() ? D3DScreenFillSpansWithCoverage(this, spans, count, c, m, cov, cl, ct, cp, cr)
                     : DDImage::FillSpansWithCoverage(spans, count, c, m, cov, cl, ct, cp, cr);
    }
};

class D3DFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        Direct3DResetConfig();
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 160;
        mApp->mHeight = 120;
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        mDisplay->mIs3D = true;
        mDisplay->mD3DInterface = new D3DInterface;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0) << mDisplay->GetErrorText();
    }
    void TearDown() override
    {
        mApp.reset();
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};

// The frame of the 2D screen test, unchanged.
void DrawTestFrame(Image* screen)
{
    MemoryImage ramp, checker, glow;
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] = (uint32_t(x * 8) << 24) | (uint32_t(y * 8) << 16) | 0x00FF40u;
    ramp.SetBits(px.data(), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] =
                ((x / 4 + y / 4) & 1) ? 0xFFE0E0E0u : ((x == 0 && y == 0) ? 0x00000000u : 0xFF3050A0u);
    checker.SetBits(px.data(), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int d = std::abs(x - 16) + std::abs(y - 16);
            uint32_t v = uint32_t(std::max(0, 255 - d * 16));
            px[size_t(y) * 32 + x] = (v << 24) | (v << 16) | ((v / 2) << 8) | 0x20u;
        }
    glow.SetBits(px.data(), 32, 32);

    Graphics g(screen);
    g.SetColor(Color(20, 30, 70));
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color(255, 40, 40, 140));
    g.FillRect(100, 8, 50, 30);
    g.DrawImage(&checker, 4, 4);
    g.DrawImage(&ramp, 40, 4);
    g.DrawImageMirror(&ramp, 76, 4);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImage(&glow, 112, 20);
    g.SetColor(Color(60, 60, 0));
    g.FillRect(4, 44, 30, 10);
    g.SetDrawMode(DrawMode::Normal);
    g.SetModulateImages(true);
    g.SetColor(Color(255, 160, 80, 200));
    g.DrawImage(&checker, 4, 60);
    g.SetModulateImages(false);
    g.SetFastStretch(true);
    g.DrawImage(&checker, Rect(40, 44, 45, 30), Rect(0, 0, 32, 32));
    g.SetFastStretch(false);
    g.DrawImage(&ramp, Rect(90, 44, 50, 40), Rect(0, 0, 32, 32));
    g.SetColor(Color::White);
    g.DrawLine(4, 100, 150, 88);
    g.SetColor(Color(255, 255, 0));
    g.DrawLineAA(4, 116, 150, 92);
    g.DrawImageRotated(&checker, 120.0f, 84.0f, 0.5);
    g.DrawImageF(&ramp, 60.5f, 86.25f);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImageRotated(&glow, 130.0f, 60.0f, -0.8);
    g.SetDrawMode(DrawMode::Normal);
    g.SetColor(Color(0, 255, 255, 180));
    Point triangle[3] = {Point(40, 112), Point(70, 80), Point(90, 116)};
    g.FillPolygonAA(triangle, 3);
}

TEST_F(D3DFrameTest, TestFrameOnThe3DScreenMatchesItsGoldenAndThe2DFrame)
{
    Screen3D screen(mDisplay);
    screen.SetSurface(mDisplay->mDrawSurface);
    screen.ForceAlphaFlags(false, false);
    ASSERT_TRUE(screen.Is3DScreen());
    const int before = Direct3DCallCount("DrawPrimitive");
    DrawTestFrame(&screen);
    EXPECT_GT(Direct3DCallCount("DrawPrimitive") - before, 12);
    ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_MATCHES_GOLDEN("d3d_frame", w, h, frame.data());

    // Beside the 2D frame: filtering, rounding and rasterisation rules differ a little, so most
    // pixels are close and only edges of the rotated and stretched pictures differ much. The
    // filtered stretch is left out: the 2D kernel weighs translucent texels its own way, while
    // the device blends the linearly filtered texel as it is.
    const Rect filteredStretch(90, 44, 50, 40);
    std::vector<uint32_t> flat;
    int fw = 0, fh = 0;
    ASSERT_TRUE(OrvoTest::ReadPngArgb(OrvoTest::SourcePath("tests/golden/ddraw_frame_x8r8g8b8.png"), fw, fh, flat));
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);
    int close = 0, compared = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const int x = int(i) % w, y = int(i) / w;
        if (x >= filteredStretch.mX && x < filteredStretch.mX + filteredStretch.mWidth && y >= filteredStretch.mY &&
            y < filteredStretch.mY + filteredStretch.mHeight)
            continue;
        ++compared;
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((frame[i] >> shift) & 0xFF) - int((flat[i] >> shift) & 0xFF)));
        close += worst <= 24;
    }
    EXPECT_GE(close * 100, compared * 94) << close << " of " << compared << " pixels close";
}

TEST_F(D3DFrameTest, FailedDrawPrimitiveDropsTheNextFrame)
{
    Screen3D screen(mDisplay);
    screen.SetSurface(mDisplay->mDrawSurface);
    Graphics g(&screen);
    Direct3DFailCall("DrawPrimitive", D3DERR_INVALIDCURRENTVIEWPORT);
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 10, 10);
    const int presents = DirectDrawPresentCount();
    EXPECT_FALSE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(DirectDrawPresentCount(), presents);
    g.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(DirectDrawPresentCount(), presents + 1);
}

} // namespace
