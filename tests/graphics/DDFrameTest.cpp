#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/TestSupport.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"

namespace DDFrameTest {

using namespace Orvo;

namespace {

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x7000));

struct Format {
    const char* name;
    DDDesktopFormat format;
};

class DDFrameTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        DirectDrawResetConfig();
        DirectDrawGetConfig().desktopFormat = GetParam().format;
        mApp = std::make_unique<OrvoAppBase>();
        mApp->mWidth = 160;
        mApp->mHeight = 120;
        mDisplay = new DDInterface(mApp.get());
        mApp->mDDInterface = mDisplay;
        ASSERT_EQ(mDisplay->Init(kWindow, true), 0);
    }
    void TearDown() override
    {
        mApp.reset();
        DirectDrawResetConfig();
    }

    uint32_t ScreenRaw(int x, int y)
    {
        auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
        EXPECT_TRUE(screen->LockSurface());
        const DDSURFACEDESC& d = screen->mLockedDesc;
        const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
        uint32_t v = d.ddpfPixelFormat.dwRGBBitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                            : reinterpret_cast<const uint32_t*>(row)[x];
        screen->UnlockSurface();
        return v;
    }
    int Column() const
    {
        return int(GetParam().format == DDDesktopFormat::X1R5G5B5) +
               2 * int(GetParam().format == DDDesktopFormat::X8R8G8B8) +
               3 * int(GetParam().format == DDDesktopFormat::X8B8G8R8);
    }

    std::unique_ptr<OrvoAppBase> mApp;
    DDInterface* mDisplay = nullptr;
};

TEST_P(DDFrameTest, RectanglesAndLinesOnTheScreenSurface)
{
    struct Case {
        const char* name;
        Color color;
        int drawMode;
        uint32_t background;
        uint32_t expected[4];
    };
    const Case cases[] = {
        // 32-bit opaque fills store 254 for 255; 16-bit ones the full mask.
        {"opaque white", Color::White, 0, 0, {0xFFFF, 0x7FFF, 0xFEFEFE, 0xFEFEFE}},
        {"half red on black", Color(255, 0, 0, 128), 0, 0, {0x7800, 0x3C00, 0x7F0000, 0x00007F}},
        {"additive grey on black", Color(128, 128, 128, 255), 1, 0, {0x8410, 0x4210, 0x808080, 0x808080}},
        {"draw mode 2 draws nothing", Color::White, 2, 0, {0, 0, 0, 0}},
    };
    Graphics g(mDisplay->GetScreenImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.SetDrawMode(0);
        g.SetColor(Color::Black);
        g.FillRect(0, 0, 160, 120);
        g.SetDrawMode(c.drawMode);
        g.SetColor(c.color);
        g.FillRect(10, 10, 3, 2);
        EXPECT_EQ(ScreenRaw(11, 11), c.expected[Column()]);
        EXPECT_EQ(ScreenRaw(13, 11), 0u);
    }
    // A 45-degree line plots one pixel per row.
    g.SetDrawMode(0);
    g.SetColor(Color::Black);
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color::White);
    g.DrawLine(20, 20, 24, 24);
    for (int i = 0; i <= 4; ++i) {
        EXPECT_NE(ScreenRaw(20 + i, 20 + i), 0u) << i;
        EXPECT_EQ(ScreenRaw(21 + i, 20 + i), 0u) << i;
    }
}

TEST_P(DDFrameTest, TestFrameLooksTheSameOnEveryFormat)
{
    // Pictures made here: an alpha ramp, an opaque checker and a glow for additive drawing.
    MemoryImage ramp, checker, glow;
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] = (uint32_t(x * 8) << 24) | (uint32_t(y * 8) << 16) | 0x00FF40u;
    ramp.SetBits(px.data(), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] = ((x / 4 + y / 4) & 1) ? 0xFFE0E0E0u : ((x == 0 && y == 0) ? 0x00000000u : 0xFF3050A0u);
    checker.SetBits(px.data(), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int d = std::abs(x - 16) + std::abs(y - 16);
            uint32_t v = uint32_t(std::max(0, 255 - d * 16));
            px[size_t(y) * 32 + x] = (v << 24) | (v << 16) | ((v / 2) << 8) | 0x20u;
        }
    glow.SetBits(px.data(), 32, 32);

    Graphics g(mDisplay->GetScreenImage());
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

    ASSERT_TRUE(mDisplay->Redraw(static_cast<const Rect*>(nullptr)));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_MATCHES_GOLDEN(std::string("ddraw_frame_") + GetParam().name, w, h, frame.data());
}

INSTANTIATE_TEST_SUITE_P(Formats, DDFrameTest,
                         ::testing::Values(Format{"r5g6b5", DDDesktopFormat::R5G6B5},
                                           Format{"x1r5g5b5", DDDesktopFormat::X1R5G5B5},
                                           Format{"x8r8g8b8", DDDesktopFormat::X8R8G8B8},
                                           Format{"x8b8g8r8", DDDesktopFormat::X8B8G8R8}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace DDFrameTest
