#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/TestSupport.h"
#include "app/OrvoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "TestFrame.h"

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
    GraphicsTest::DrawTestFrame(mDisplay->GetScreenImage());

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
