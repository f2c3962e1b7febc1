// The test frame drawn through Graphics on the screen image of a display started in 3D: the
// screen's draws go to the renderer on the software device, and the picture matches its golden
// one and, within a small tolerance per pixel, the frame the 2D path draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/OrvoAppBase.h"
#include "app/SettingsStore.h"
#include "graphics/D3DInterface.h"
#include "graphics/D3DTester.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "support/TestSupport.h"
#include "TestFrame.h"

namespace D3DFrameTest {

using namespace Orvo;
using GraphicsTest::DrawTestFrame;

namespace {

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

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
        // As the application starts a display with "Is3D" on: tested first, then in 3D.
        mApp->mTest3D = true;
        mDisplay->mIs3D = true;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0) << mDisplay->GetErrorText();
    }
    void TearDown() override
    {
        mApp.reset();
        Direct3DResetConfig();
        DirectDrawResetConfig();
    }

    // The frame the window gets from a whole redraw.
    std::vector<uint32_t> Present()
    {
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
        EXPECT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
        return frame;
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};


TEST_F(D3DFrameTest, TestFrameOnThe3DScreenMatchesItsGoldenAndThe2DFrame)
{
    auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
    ASSERT_TRUE(screen->Is3DScreen());
    const int before = Direct3DCallCount("DrawPrimitive");
    DrawTestFrame(screen);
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

// Kept pixels of the 3D screen come back byte for byte and only inside their area, whether the
// area's rows lie one after another in the buffer (a whole-width area) or apart.
TEST_F(D3DFrameTest, KeptPixelsArePutBackExactlyInTheirArea)
{
    IDirectDrawSurface* surface = mDisplay->mDrawSurface;
    ASSERT_NE(surface, nullptr);
    const auto fill = [&](uint32_t base) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] =
                    base + y * 0x1000u + x;
        surface->Unlock(nullptr);
    };
    struct Case {
        const char* name;
        AppRect area;
    };
    const Case cases[] = {
        {"the whole screen", {0, 0, 160, 120}},
        {"whole rows in the middle", {0, 30, 160, 50}},
        {"a part of the rows", {20, 10, 100, 70}},
        {"the last column", {159, 0, 1, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0x01000000u);
        std::vector<uint8_t> kept;
        ASSERT_TRUE(mDisplay->KeepDrawn(c.area, kept));
        ASSERT_EQ(kept.size(), size_t(c.area.width) * size_t(c.area.height) * 4);
        int wrongKept = 0;
        for (int y = 0; y < c.area.height; ++y)
            for (int x = 0; x < c.area.width; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, &kept[(size_t(y) * size_t(c.area.width) + size_t(x)) * 4], 4);
                wrongKept += v != 0x01000000u + uint32_t(c.area.y + y) * 0x1000u + uint32_t(c.area.x + x);
            }
        EXPECT_EQ(wrongKept, 0) << "kept pixels wrong";

        fill(0x02000000u);
        ASSERT_TRUE(mDisplay->PutBackDrawn(c.area, kept));
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        int wrong = 0;
        for (int y = 0; y < int(d.dwHeight); ++y)
            for (int x = 0; x < int(d.dwWidth); ++x) {
                const bool inside = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height;
                const uint32_t want = (inside ? 0x01000000u : 0x02000000u) + uint32_t(y) * 0x1000u + uint32_t(x);
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) +
                                                                    size_t(y) * size_t(d.lPitch));
                wrong += row[x] != want;
            }
        surface->Unlock(nullptr);
        EXPECT_EQ(wrong, 0) << "pixels put back wrong";
    }
}

TEST_F(D3DFrameTest, FailedDrawPrimitiveDropsTheNextFrameAndIsRecorded)
{
    SettingsStore::Instance().Set("Test3D\\RuntimeError", "");
    Graphics g(mDisplay->GetScreenImage());
    Direct3DFailCall("DrawPrimitive", D3DERR_INVALIDCURRENTVIEWPORT);
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 10, 10);
    EXPECT_EQ(SettingsStore::Instance().Get("Test3D\\RuntimeError"),
              "DrawPrimitive (Rect): D3DERR_INVALIDCURRENTVIEWPORT");
    const int presents = DirectDrawPresentCount();
    EXPECT_FALSE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(DirectDrawPresentCount(), presents);
    g.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    EXPECT_EQ(DirectDrawPresentCount(), presents + 1);
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    EXPECT_EQ(frame[0] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(D3DFrameTest, OnlyTheScreenOfThe3DDisplayMakesGraphicsThreeDimensional)
{
    ASSERT_NE(mDisplay->mTester, nullptr);
    EXPECT_EQ(mDisplay->mTester->mFailureReason, "");
    EXPECT_TRUE(Graphics(mDisplay->GetScreenImage()).mIs3D);
    DDImage offscreen(mDisplay);
    offscreen.Create(8, 8);
    MemoryImage memory;
    memory.Create(8, 8);
    EXPECT_FALSE(Graphics(&offscreen).mIs3D);
    EXPECT_FALSE(Graphics(&memory).mIs3D);
    EXPECT_FALSE(Graphics(nullptr).mIs3D);
    mDisplay->mIs3D = false;
    ASSERT_EQ(mDisplay->Init(kWindow, true), 0) << mDisplay->GetErrorText();
    EXPECT_FALSE(Graphics(mDisplay->GetScreenImage()).mIs3D);
}

TEST_F(D3DFrameTest, ClearingTheScreenKeepsItsPictureIn2DAnd3D)
{
    // A clear empties memory pixels; the screen's picture is in its surface or, in 3D, in the
    // renderer's, so what is shown stays in either mode.
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        mDisplay->mIs3D = is3D;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0) << mDisplay->GetErrorText();
        auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
        ASSERT_EQ(screen->Is3DScreen(), is3D);
        Graphics g(screen);
        g.SetColor(Color(200, 40, 40));
        g.FillRect(0, 0, 160, 120);
        const std::vector<uint32_t> before = Present();
        ASSERT_FALSE(before.empty());
        EXPECT_NE(before[0] & 0xFFFFFF, 0u);
        g.ClearRect(10, 10, 50, 50);
        g.ClearRect(0, 0, 160, 120);
        screen->ClearPixels();
        EXPECT_EQ(Present(), before);
    }
}

TEST_F(D3DFrameTest, ScreenDispatchEdgeCases)
{
    auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
    // The renderer has no anti-aliased line: both kinds give the same pixels.
    screen->FillRect(Rect(0, 0, 160, 120), Color::Black, DrawMode::Normal);
    screen->DrawLine(3, 5, 150, 97, Color(255, 255, 0), DrawMode::Normal);
    const std::vector<uint32_t> plain = Present();
    EXPECT_GT(std::count_if(plain.begin(), plain.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFF00; }), 100);
    screen->FillRect(Rect(0, 0, 160, 120), Color::Black, DrawMode::Normal);
    screen->DrawLineAA(3, 5, 150, 97, Color(255, 255, 0), DrawMode::Normal);
    EXPECT_EQ(Present(), plain);

    // The screen takes whole polygons, even ones too small to draw; other images never do.
    const Point two[2] = {Point(0, 0), Point(5, 5)};
    const Rect all(0, 0, 160, 120);
    EXPECT_TRUE(screen->TryFillPolygonHW(two, 2, all, Color::White, DrawMode::Normal, 0, 0, true));
    DDImage offscreen(mDisplay);
    offscreen.Create(8, 8);
    EXPECT_FALSE(offscreen.TryFillPolygonHW(two, 2, all, Color::White, DrawMode::Normal, 0, 0, true));

    // A sub-pixel draw wholly outside the clip reaches no primitive.
    MemoryImage picture;
    picture.Create(8, 8);
    const int before = Direct3DCallCount("DrawPrimitive");
    screen->BltSubpixel(&picture, 40.5f, 40.5f, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), Color::White,
                        DrawMode::Normal);
    EXPECT_EQ(Direct3DCallCount("DrawPrimitive"), before);
    EXPECT_TRUE(picture.mDrawn);
}

} // namespace

}  // namespace D3DFrameTest
