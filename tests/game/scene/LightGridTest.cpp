/*
 * Checks how a flashlight object is cut into a grid of cells whose corner alphas depend on their
 * distance from the light. GridScene writes and loads a one-object scene, and Fill puts the lit
 * cells into the shared SceneTriangleBatch, two triangles per cell, and returns the triangle
 * count. The tests read vertices straight from that batch, so they have to look before another
 * Fill writes to it.
 */
#include "SceneFixture.h"
#include "game/scene/LightGrid.h"
#include "game/scene/QelFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace LightGridTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// A 200 x 100 flashlight object centred at (300, 200) on a 256 x 128 picture.
struct GridScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage image;

    GridScene()
    {
        SceneSpec s;
        s.Add(s.AddName("EFFECT_FLASHLIGHT", {{0, 0, 200, 100}}), 300, 200);
        dir.Write("GRD", s);
        scene = std::make_unique<QelFile>(&app, "GRD", false);
        scene->flashlightOn = true;
        image.Create(256, 128);
    }
    int Fill()
    {
        SceneObject& o = *scene->objects[0];
        return FillLightToolGrid(o, image, *scene, QuadFrameOf(o, image, *scene));
    }
};

} // namespace

TEST(LightGrid, CellsFadeWithTheSpotAndDarkCellsAreSkipped)
{
    struct Case {
        const char* what;
        int lightX, lightY;
        int triangles;
        uint32_t firstAlpha; // top-left corner of the first drawn cell
    } cases[] = {
        {"spot 150 below the top-left corner: three cells", 200, 300, 6, 127},
        {"spot left: the right cell is dark", 0, 200, 4, uint32_t(254.0039f * (1 - 206.155f / 300))},
        {"spot far away: nothing", -400, 200, 0, 0},
        {"spot on a corner: that corner is dark", 200, 150, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridScene fx;
        fx.scene->lightX = c.lightX;
        fx.scene->lightY = c.lightY;
        ASSERT_EQ(fx.Fill(), c.triangles);
        if (c.triangles == 0)
            continue;
        const TexturedVertex& tl = SceneTriangleBatch[0][0];
        // Alpha falls to zero 300 pixels from the light. In the first case the corner (200, 150)
        // is 150 away, so 254.0039 x (1 - 150 / 300) gives 127; in the second it is 206.155 away,
        // and 79.46 is cut to 79.
        EXPECT_EQ(tl.color >> 24, c.firstAlpha);
        EXPECT_EQ(tl.color & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_FLOAT_EQ(tl.x, 200);
        EXPECT_FLOAT_EQ(tl.y, 150);
        EXPECT_FLOAT_EQ(tl.u, 0);
        EXPECT_FLOAT_EQ(SceneTriangleBatch[0][2].x, 200 + 200 / 3.0f);
        EXPECT_FLOAT_EQ(SceneTriangleBatch[0][2].y, 250);
        // Texture coordinates are offsets inside the object divided by the picture size, so this
        // corner, 66.67 across and 100 down, gets u 0.26 and v 0.78.
        EXPECT_FLOAT_EQ(SceneTriangleBatch[0][2].u, 200 / 3.0f / 256);
        EXPECT_FLOAT_EQ(SceneTriangleBatch[0][2].v, 100 / 128.0f);
        // The second triangle closes the cell through its bottom-left corner.
        EXPECT_FLOAT_EQ(SceneTriangleBatch[1][2].x, 200);
        EXPECT_FLOAT_EQ(SceneTriangleBatch[1][2].y, 250);
    }
}

TEST(LightGrid, SmallScaleHasNoCellsAndHugeGridsStopAtTheTable)
{
    GridScene fx;
    fx.scene->lightX = 300;
    // One pixel off the centre, because the 40 x 20 grid below has a corner at (300, 200), and a
    // corner directly under the light is dark.
    fx.scene->lightY = 201;
    fx.scene->objects[0]->scale = 50; // 100 x 50: no row
    EXPECT_EQ(fx.Fill(), 0);
    // 40 x 20 cells: only those the light reaches are drawn, and never more than the table holds.
    fx.scene->objects[0]->scale = 1280;
    const int n = fx.Fill();
    EXPECT_GT(n, 0);
    EXPECT_LE(n, kSceneBatchTriangles);
}

}  // namespace LightGridTest
