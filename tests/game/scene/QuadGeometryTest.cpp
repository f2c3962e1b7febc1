/*
 * Checks the six-vertex quad that BuildQuad makes for a scene object: where its corners lie, which
 * part of the picture they map, and their shade and alpha. QuadScene writes and loads a one-object
 * scene, the tests set fields on the object and the scene, build, and compare the vertices with
 * values worked out by hand. Fields have to be set before the build, because a finished quad is
 * kept until InvalidateQuad drops it.
 */
#include "SceneFixture.h"
#include "game/scene/LightGrid.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace QuadGeometryTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// One object of the given name on a frame of w x h at (x, y), with a 256x128 picture to map.
struct QuadScene {
    // Members are destroyed in reverse order, so the scene, which was given a pointer to app, goes
    // before app and dir do.
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage image;

    QuadScene(const std::string& name, int16_t w, int16_t h, int16_t x, int16_t y)
    {
        SceneSpec s;
        // The frame starts at (8, 4) and not at the origin, so that a texture offset left out of u
        // or v would show.
        s.Add(s.AddName(name, {{8, 4, int16_t(8 + w), int16_t(4 + h)}}), x, y);
        dir.Write("QUD", s);
        scene = std::make_unique<QelFile>(&app, "QUD", false);
        image.Create(256, 128);
    }
    SceneObject& Obj() { return *scene->objects[0]; }
};

uint32_t Alpha(const TexturedVertex& v) { return v.color >> 24; }
// Reads the red byte alone, which stands for the shade as long as the tint is neutral.
uint32_t Grey(const TexturedVertex& v) { return (v.color >> 16) & 0xFF; }

} // namespace

TEST(QuadGeometry, ScaledRotatedCornersAndTextureFrame)
{
    // Half the 40x20 frame at scale 150 gives the 30 and 15 of the local corners, and 500 + 3 + 2
    // (scene offset and layer slide) gives the centre x of 505.
    QuadScene fx("BOX", 40, 20, 500, 300);
    SceneObject& o = fx.Obj();
    o.scale = 150;
    o.angle = 30;
    fx.scene->offsetX = 3;
    fx.scene->parallax[1] = 2;
    EXPECT_EQ(o.BuildQuad(&fx.image, fx.scene.get()), 0);
    EXPECT_TRUE(o.quadValid);
    const float c = std::cos(float(M_PI) / 6), s = std::sin(float(M_PI) / 6);
    const float local[4][2] = {{-30, -15}, {30, -15}, {30, 15}, {-30, 15}};
    // Corners run clockwise from the top left. The quad is two triangles, and vertices 3 and 4
    // repeat corners 0 and 2, so corner 3 is vertex 5.
    const int vertexOf[4] = {0, 1, 2, 5};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const TexturedVertex& v = o.quad[vertexOf[k]];
        // With y pointing down, a positive angle turns the object anticlockwise on screen: corner
        // 0 lands at 505 - 25.98 - 7.5 = 471.52.
        EXPECT_NEAR(v.x, 505 + local[k][0] * c + local[k][1] * s, 1e-3f);
        EXPECT_NEAR(v.y, 300 + local[k][1] * c - local[k][0] * s, 1e-3f);
        EXPECT_EQ(v.color, 0xFEFFFFFFu); // tint white, alpha 255 x 255 / 256
    }
    EXPECT_FLOAT_EQ(o.quad[0].u, 8 / 256.0f);
    EXPECT_FLOAT_EQ(o.quad[2].u, 48 / 256.0f);
    EXPECT_FLOAT_EQ(o.quad[0].v, 4 / 128.0f);
    EXPECT_FLOAT_EQ(o.quad[2].v, 24 / 128.0f);
    EXPECT_EQ(o.quad[3].x, o.quad[0].x);
    EXPECT_EQ(o.quad[4].y, o.quad[2].y);

    // A valid quad is kept until invalidated.
    o.x = 0;
    // This build changes nothing: x is already 0, but the corner stays at its place around 505
    // until the quad is invalidated.
    o.BuildQuad(&fx.image, fx.scene.get());
    EXPECT_NEAR(o.quad[0].x, 505 - 30 * c - 15 * s, 1e-3f);
    o.InvalidateQuad();
    o.BuildQuad(&fx.image, fx.scene.get());
    EXPECT_NEAR(o.quad[0].x, 5 - 30 * c - 15 * s, 1e-3f);
}

TEST(QuadGeometry, WallAndFloorCornersTakeLayersAndRainShade)
{
    // The floor numbers follow from one weight, n = |384 - y| / 384. A corner slides by 6 + 24 n
    // and its grey is 255 - 60 (1 - n). At y = 404, n is 20 / 384 = 0.0521, so the slide is 7.25
    // and the grey about 252 - 54 = 198.
    struct Case {
        const char* what;
        bool wall;
        int16_t x, y;
        // expected per corner 0..3
        float dx[4];
        int grey[4];
    } cases[] = {
        // wall: depth layer 1 (5), second layer 2 (20); rain 0.5 darkens near corners by 60
        {"wall left of the middle", true, 300, 200, {5, 20, 20, 5}, {255, 195, 195, 255}},
        {"wall right of the middle", true, 900, 200, {20, 5, 5, 20}, {195, 255, 255, 195}},
        {"wall across the middle", true, 640, 200, {5, 5, 5, 5}, {255, 255, 255, 255}},
        // floor: top corners at y = 384 (n = 0) and y = 0 (n = 1); parallax[3] 6, parallax[0] 30
        {"floor at the horizon", false, 300, 394, {6, 6, 30 - 24 * 0.9479f, 30 - 24 * 0.9479f},
         {195, 195, 255 - int(0.9479f * 60), 255 - int(0.9479f * 60)}},
        {"floor at the top", false, 300, 10, {30, 30, 6 + 24 * 0.9479f, 6 + 24 * 0.9479f},
         {255, 255, 255 - int(0.0521f * 60), 255 - int(0.0521f * 60)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadScene fx("BOX", 40, 20, c.x, c.y);
        SceneObject& o = fx.Obj();
        o.wallPlane = c.wall;
        o.floorPlane = !c.wall;
        o.depthLayer = 1;
        o.secondLayer = 2;
        float* p = fx.scene->parallax;
        p[0] = 30;
        p[1] = 5;
        p[2] = 20;
        p[3] = 6;
        fx.scene->rainLevel = 0.5f;
        o.BuildQuad(&fx.image, fx.scene.get());
        const float lx[4] = {-20, 20, 20, -20};
        const int vertexOf[4] = {0, 1, 2, 5};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const TexturedVertex& v = o.quad[vertexOf[k]];
            // Taking away the object's x and the corner's own offset leaves the slide alone. The
            // tolerance covers the rounded 0.9479 in the table.
            EXPECT_NEAR(v.x - c.x - lx[k], c.dx[k], 0.02f);
            EXPECT_NEAR(int(Grey(v)), c.grey[k], 1);
            // Full 255 here, where the plain quad of the first test comes out at 254.
            EXPECT_EQ(Alpha(v), 255u);
        }
    }
}

TEST(QuadGeometry, SwaysMoveTheirCornersAndAreRebuiltEveryDraw)
{
    struct Case {
        const char* name;
        int moved[4]; // 1 where the corner's x sways by 10 s
    } cases[] = {
        {"GRASS_1", {1, 1, 0, 0}},
        {"EFFECT_CLOTH", {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadScene fx(c.name, 40, 20, 300, 200);
        SceneObject& o = fx.Obj();
        fx.scene->sceneClock = 1.2f;
        o.BuildQuad(&fx.image, fx.scene.get());
        // The sway depends on the scene clock, so the quad must not be marked as kept or it would
        // freeze in one pose.
        EXPECT_FALSE(o.quadValid);
        const float sway = 10 * std::sin(1.2f);
        const float plainX[4] = {280, 320, 320, 280};
        const int vertexOf[4] = {0, 1, 2, 5};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(o.quad[vertexOf[k]].x, plainX[k] + c.moved[k] * sway, 1e-3f);
    }

    QuadScene fx("FISHERMAN", 40, 20, 300, 200);
    SceneObject& o = fx.Obj();
    fx.scene->sceneClock = 1.2f;
    o.BuildQuad(&fx.image, fx.scene.get());
    const float s = std::sin(1.2f);
    // Here the top corners move apart by s, about 0.93, and the top right one also drops by half
    // of that, while the bottom right one keeps its height.
    EXPECT_NEAR(o.quad[0].x, 280 - s, 1e-3f);
    EXPECT_NEAR(o.quad[1].x, 320 + s, 1e-3f);
    EXPECT_NEAR(o.quad[1].y, 190 + s / 2, 1e-3f);
    EXPECT_NEAR(o.quad[2].y, 210, 1e-3f);
}

TEST(QuadGeometry, SmallLightToolObjectFollowsTheSpot)
{
    QuadScene fx("EFFECT_FLASHLIGHT", 64, 64, 300, 200);
    SceneObject& o = fx.Obj();
    // The light is put straight below corner 0, which lies at (268, 168), so the distances are
    // plain differences in y: 150 to corner 0 and 318 - 232 = 86 to corner 3.
    fx.scene->lightX = 268;
    fx.scene->lightY = 168 + 150;
    o.BuildQuad(&fx.image, fx.scene.get());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Alpha(o.quad[i]), 0u);

    fx.scene->flashlightOn = true;
    // A kept quad would still carry the alpha 0 of the build with the light off.
    o.InvalidateQuad();
    o.BuildQuad(&fx.image, fx.scene.get());
    EXPECT_EQ(Alpha(o.quad[0]), 127u); // 150 pixels away: half the alpha
    EXPECT_EQ(Alpha(o.quad[5]), uint32_t(254.0039f * (1 - 86 / 300.0f)));

    // Drawn only while its light tool is on.
    MemoryImage dest;
    dest.Create(640, 480);
    std::fill(fx.image.GetBits(), fx.image.GetBits() + 256 * 128, 0xFFFFFFFFu);
    fx.image.NotifyBitsChanged();
    Graphics g(&dest);
    fx.scene->flashlightOn = false;
    o.DrawQuadForm(&g, &fx.image, fx.scene.get());
    EXPECT_EQ(dest.GetBits()[200 * 640 + 300], 0u);
    fx.scene->flashlightOn = true;
    // The light is now 50 pixels below the object's centre, well within the 300 over which alpha
    // falls to 0, so the centre pixel must be touched.
    fx.scene->lightX = 300;
    fx.scene->lightY = 250;
    o.DrawQuadForm(&g, &fx.image, fx.scene.get());
    EXPECT_NE(dest.GetBits()[200 * 640 + 300], 0u);
}

TEST(QuadGeometry, NoRectangleTableBuildsNothing)
{
    SceneDir dir;
    ImageApp app;
    // Nothing was written under this name, so the scene has no rectangles to give the object its
    // size.
    QelFile scene(&app, "MISSING", false);
    SceneObject o(&scene);
    MemoryImage image;
    image.Create(4, 4);
    o.effectType = Grass;
    // A successful build returns 0 as well, so the result does not tell a caller whether a quad
    // exists.
    EXPECT_EQ(o.BuildQuad(&image, &scene), 0);
    EXPECT_FALSE(o.quadValid);
}

}  // namespace QuadGeometryTest
