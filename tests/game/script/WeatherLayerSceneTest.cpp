// A scene's drawing hooks feeding the weather layer it borrows: a drip object starts and draws its
// drip, a snow backdrop puts the flakes inside its frame.
#include "WeatherTestFixture.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"

#include <gtest/gtest.h>

namespace WeatherLayerSceneTest {

TEST(WeatherScene, DripAndSnowBackdropObjectsDriveTheLayer)
{
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec spec;
    const uint16_t drip = spec.AddName("EFFECT_DRIP", {{0, 0, 8, 20}});
    const uint16_t backdrop = spec.AddName("EFFECT_SNOW_BG", {{0, 0, 200, 140}});
    spec.Add(backdrop, 400, 300);
    spec.Add(drip, 100, 50);
    dir.Write("OUTSIDE", spec);

    WeatherTest::WeatherFixture f; // made after the folder: it keeps the test's folder
    f.mApp->mSizes["Data/OUTSIDE/OUTSIDE"] = {200, 160};
    Orvo::QelFile scene(f.mApp.get(), "OUTSIDE", true);
    ASSERT_EQ(scene.FindObjectIndex("EFFECT_DRIP"), 1);
    WeatherLayer& w = *f.mLayer;
    scene.weatherLayer = &w;
    for (WeatherParticle& p : w.Snowflakes) {
        p.X = 500;
        p.Y = 500;
        p.Z = 500;
    }

    auto g = f.Context(true);
    scene.Draw(g.get(), 0);

    ASSERT_EQ(w.Drips.size(), 1u);
    EXPECT_EQ(w.Drips[0].Key, 1);
    EXPECT_EQ(w.Drips[0].X, 100);
    EXPECT_EQ(w.Drips[0].Y, 40.0f);
    EXPECT_EQ(w.Drips[0].EndY, 60.0f);
    // The backdrop's frame, 40 px shorter than the object, in the in-game screen's names.
    EXPECT_TRUE(w.FrameMode);
    EXPECT_FALSE(w.FrameCircle);
    EXPECT_EQ(w.FrameWidth, 200);
    EXPECT_EQ(w.FrameHeight, 100);
    EXPECT_EQ(w.FrameX, 300);
    EXPECT_EQ(w.FrameY, 250);

    // The flakes (all at the screen's (640, 200)) fall outside that frame; the swelling drop draws.
    bool flakes = false, swelling = false;
    for (const WeatherTest::DrawCall& call : f.mScreen.calls) {
        flakes |= call.image == w.SnowImage;
        swelling |= call.image == w.DropStartImage;
    }
    EXPECT_FALSE(flakes);
    EXPECT_TRUE(swelling);

    // Drawn again, the object keeps its one drip.
    scene.Draw(g.get(), 0);
    EXPECT_EQ(w.Drips.size(), 1u);
}

}  // namespace WeatherLayerSceneTest
