/*
 * Checks which drawing path an object takes, a plain blit or a textured quad, and how depth
 * shading colours the quad. QuadDrawScene builds a one-object scene over a memory target; each
 * test sets flags on the object, the scene and the Graphics, calls Draw once, then looks at
 * quadValid and at the centre pixel. The flags must be set before Draw, since the choice of path
 * is made there. A new fixture for each case keeps a cached quad or painted pixels from carrying
 * over.
 */
#include "SceneFixture.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace QuadDrawTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// One object on a red 20x20 frame at (32, 32) of a 64x64 view; whether it was drawn as a quad
// shows in its cached quad, which only the quad form builds.
struct QuadDrawScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage target;
    std::unique_ptr<Graphics> g;

    QuadDrawScene()
    {
        SceneSpec s;
        s.Add(s.AddName("THING", {{0, 0, 20, 20}}), 32, 32);
        dir.Write("QDR", s);
        // The picture is registered under the scene's own name before the scene is constructed, so
        // that it can be found when the scene asks for it.
        app.pictures["Data/QDR/QDR"] = {32, 32, std::vector<uint32_t>(32 * 32, 0xFFFF0000u)};
        app.mWidth = 64;
        app.mHeight = 64;
        scene = std::make_unique<QelFile>(&app, "QDR", true);
        target.Create(64, 64);
        g = std::make_unique<Graphics>(&target);
    }
    SceneObject& Obj() { return *scene->objects[0]; }
    uint32_t At(int x, int y) { return target.GetBits()[y * 64 + x]; }
};

} // namespace

TEST(QuadDraw, ObjectsNeedingMoreThanABlitTakeTheQuadFormOnThe3DScreen)
{
    struct Case {
        const char* what;
        int type;
        bool on3D;
        bool floor, depthShading, quadDrawing, tracked;
        float scale, angle;
        bool quad;  // drawn through the quad form (its quad built and kept)
        bool drawn; // something shows at the object's centre
    } cases[] = {
        {"a plain object is blitted", None, true, false, false, false, false, 100, 0, false, true},
        {"a floor object of a depth-shaded scene", None, true, true, true, false, false, 100, 0, true, true},
        {"the same off the 3D screen", None, false, true, true, false, false, 100, 0, false, true},
        {"a lamp of a quad-drawing, depth-shaded scene", Lamp, true, false, true, true, false, 100, 0, true, true},
        {"depth shading alone is not enough", None, true, false, true, false, false, 100, 0, false, true},
        {"a tracked object of a quad-drawing scene", None, true, false, false, true, true, 100, 0, true, true},
        {"a flashlight object while the light is off", Flashlight, true, false, false, false, false, 100, 0, false, false},
        {"a flashlight object off the 3D screen", Flashlight, false, false, false, false, false, 100, 0, false, true},
        {"cloth sways as a quad rebuilt each draw", Cloth, true, false, false, false, false, 100, 0, false, true},
        {"scaled and turned without 3D acceleration", None, true, false, false, false, false, 150, 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadDrawScene f;
        SceneObject& o = f.Obj();
        o.effectType = c.type;
        o.floorPlane = c.floor;
        o.scale = c.scale;
        o.angle = c.angle;
        if (c.tracked)
            o.ReadTrack(nullptr);
        f.scene->depthShading = c.depthShading;
        f.scene->quadDrawing = c.quadDrawing;
        // The flag is set by hand, so the 3D choice can be tested although the target is an
        // ordinary memory image.
        f.g->mIs3D = c.on3D;
        o.Draw(f.g.get(), nullptr, nullptr);
        // False does not always mean a blit: cloth is drawn as a quad too, but rebuilds it on each
        // draw and so never leaves a valid one behind.
        EXPECT_EQ(o.quadValid, c.quad);
        // Pixels nobody has painted read as zero, so a nonzero value at the centre shows that the
        // object was drawn.
        EXPECT_EQ(f.At(32, 32) != 0, c.drawn);
        if (c.drawn) {
            EXPECT_GE(int((f.At(32, 32) >> 16) & 0xFF), 0xF0);
        }
    }
}

TEST(QuadDraw, DepthShadingGreysTheQuadByLayer)
{
    QuadDrawScene f;
    SceneObject& o = f.Obj();
    o.floorPlane = true;
    o.depthLayer = 2;
    f.scene->depthShading = true;
    // Rain level scales both kinds of shading checked below, the layer tint and the floor corner's
    // grey.
    f.scene->rainLevel = 0.5f;
    f.g->mIs3D = true;
    o.Draw(f.g.get(), nullptr, nullptr);
    EXPECT_EQ(o.tintR, 215) << "255 - 2 x 40 x 0.5";
    EXPECT_TRUE(o.quadValid);
    // A floor corner is shaded by its distance from the middle line, not by the tint.
    EXPECT_EQ((o.quad[0].color >> 16) & 0xFF, uint32_t(255 - int((1 - (384 - 22.0f) / 384) * 120 * 0.5f)));
    EXPECT_NE(f.At(32, 32), 0u);
}

}  // namespace QuadDrawTest
