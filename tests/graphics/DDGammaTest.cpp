/*
 * Checks the gamma ramp's arithmetic on its own, then its effect on a presented full-screen frame.
 * The second test writes one known pixel into the draw surface, sets the gamma, redraws and reads
 * the presented frame back, so each new setting is followed by a redraw before it is judged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/OrvoAppBase.h"
#include "graphics/DDInterface.h"
#include "graphics/GammaRamp.h"

namespace DDGammaTest {

using namespace Orvo;

TEST(DDGamma, RampFollowsGammaContrastAndBrightness)
{
    uint16_t ramp[3][256];
    BuildGammaRamp(ramp, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ramp[0][i], 256 * i) << i;
    BuildGammaRamp(ramp, 1.4f, 1.4f, 1.0f);
    EXPECT_EQ(ramp[0][0], 0);
    EXPECT_EQ(ramp[1][255], 65535); // clamped
    EXPECT_EQ(ramp[2][64], ramp[0][64]);
    // Entry 64 is 64 / 256 = 0.25 of the range; the power lifts it to about 0.37 before contrast
    // scales it, and the cast drops the fraction.
    EXPECT_EQ(ramp[0][64], uint16_t(std::pow(0.25f, 1.0f / 1.4f) * 256.0f * 1.4f * 256.0f));
    BuildGammaRamp(ramp, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(ramp[0][100], 0); // 25600 - 32768 clamps at 0
    EXPECT_EQ(ramp[0][200], 51200 - 32768);
}

TEST(DDGamma, SettingReachesTheFullScreenPresent)
{
    DirectDrawResetConfig();
    auto app = std::make_unique<OrvoAppBase>();
    app->mWidth = 1024;
    app->mHeight = 768;
    auto* display = new DDInterface(app.get());
    app->mDDInterface = display;
    void* window = reinterpret_cast<void*>(uintptr_t(0x7000));
    ASSERT_EQ(display->Init(window, true), 0);
    SetGamma(display, 0.0f); // windowed: no gamma control, nothing happens
    // The same display is initialised again, now full screen, which is what makes the gamma
    // control available.
    ASSERT_EQ(display->Init(window, false), 0);
    ASSERT_TRUE(display->HasGammaControl());

    DDSURFACEDESC d{};
    // DirectDraw requires dwSize to be filled in before Lock accepts the descriptor.
    d.dwSize = sizeof(d);
    ASSERT_EQ(display->mDrawSurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    static_cast<uint32_t*>(d.lpSurface)[0] = 0x00404040;
    display->mDrawSurface->Unlock(nullptr);

    SetGamma(display, 0.5f);
    ASSERT_TRUE(display->Redraw(static_cast<const Rect*>(nullptr)));
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    // The buffer's first pixel shows at the corner of the presentation, wherever the desktop
    // puts it.
    const size_t corner = size_t(display->mPresentationRect.mY) * size_t(w) + size_t(display->mPresentationRect.mX);
    EXPECT_EQ(frame[corner], 0xFF404040u); // neutral
    SetGamma(display, 1.0f);
    ASSERT_TRUE(display->Redraw(static_cast<const Rect*>(nullptr)));
    ASSERT_TRUE(DirectDrawGetPresentedFrame(frame, w, h));
    // The index still holds because only the gamma changed between the two presentations.
    EXPECT_GT(frame[corner] & 0xFF, 0x40u); // brighter
    app.reset();
    DirectDrawResetConfig();
}

}  // namespace DDGammaTest
