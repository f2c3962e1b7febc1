/*
 * Draws a tiny scene into a 32x32 memory image and reads the pixels back to check blinking glints
 * and particle layers. GlintScene writes the scene files, loads them through an application that
 * serves a red picture, and points the shared effect images at a white one. Tests then set object
 * or emitter state, call Update to move timers on, and call Draw, which clears the target first so
 * that each count belongs to one pass. Since the object is pure red, green and blue in a pixel
 * show that an effect was drawn there.
 */
#include "SceneFixture.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>

namespace SceneGlintTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// An opaque red 8x8 object at (16, 16) of a 32x32 view on black, and white pictures standing in
// for the game's glint, lens-flare and smoke images.
struct GlintScene {
    // Members go in reverse order, so the graphics is destroyed before its target, and the scene
    // before the application and the folder. The folder comes first because the scene is loaded by
    // relative path.
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage target, white;
    std::unique_ptr<Graphics> g;
    Image* saved[3];

    GlintScene()
    {
        SceneSpec s;
        s.Add(s.AddName("BLINKER", {{0, 0, 8, 8}}), 16, 16);
        dir.Write("GLT", s);
        // Registered without a file extension; 64 pixels make the 8x8 picture.
        app.pictures["Data/GLT/GLT"] = {8, 8, std::vector<uint32_t>(64, 0xFFFF0000u)};
        app.mWidth = 32;
        app.mHeight = 32;
        scene = std::make_unique<QelFile>(&app, "GLT", true);
        target.Create(32, 32);
        white.Create(4, 4);
        std::fill(white.GetBits(), white.GetBits() + 16, kWhite);
        g = std::make_unique<Graphics>(&target);
        // These image pointers are global. They are kept here and put back in the destructor, or
        // later tests would draw with a pointer to the destroyed white image.
        saved[0] = IMAGE_FIREWORKS;
        saved[1] = IMAGE_LENS_FLARE;
        saved[2] = IMAGE_SMOKESMALL;
        IMAGE_FIREWORKS = IMAGE_LENS_FLARE = IMAGE_SMOKESMALL = &white;
    }
    ~GlintScene()
    {
        IMAGE_FIREWORKS = saved[0];
        IMAGE_LENS_FLARE = saved[1];
        IMAGE_SMOKESMALL = saved[2];
    }
    SceneObject& Obj() { return *scene->objects[0]; }
    void Draw(int pass = 0)
    {
        std::fill(target.GetBits(), target.GetBits() + 32 * 32, 0xFF000000u);
        scene->Draw(g.get(), pass);
    }
    uint32_t At(int x, int y) { return target.GetBits()[y * 32 + x]; }
    // The blender may round a full channel down a little; green and blue only come from white.
    static bool IsWhite(uint32_t p) { return ((p >> 8) & 0xFF) >= 0xF0 && (p & 0xFF) >= 0xF0; }
    int WhitePixels()
    {
        int n = 0;
        for (int i = 0; i < 32 * 32; ++i)
            n += IsWhite(target.GetBits()[i]);
        return n;
    }
};

} // namespace

TEST(SceneGlints, BlinkingObjectsGlintOnTheirOpaquePixelsInTurn)
{
    GlintScene f;
    SceneObject& o = f.Obj();
    o.blink = true;
    o.blinkOrder = 1;
    o.behaviourA = 3; // as BLINK=1 sets it
    f.Draw();
    ASSERT_NE(o.glints, nullptr) << "the first draw samples the picture";
    for (int k = 0; k < kBlinkGlints; ++k) {
        SCOPED_TRACE(k);
        // The object is drawn centred on (16, 16), so its 8 pixels run from 16 - 4 = 12 up to, but
        // not including, 20.
        EXPECT_GE(o.glints[k].x, 12);
        EXPECT_LT(o.glints[k].x, 20);
        EXPECT_GE(o.glints[k].y, 12);
        EXPECT_LT(o.glints[k].y, 20);
        EXPECT_EQ(o.glints[k].timer, 0.0f);
    }
    EXPECT_EQ(f.WhitePixels(), 0) << "timers at 0 show nothing";

    // The first update finds the last timer run out and restarts all, half a second apart.
    f.scene->Update(1.0f);
    for (int k = 0; k < kBlinkGlints; ++k)
        EXPECT_FLOAT_EQ(o.glints[k].timer, k * 0.5f + 1);
    // Each update of 1.0 takes 0.01 off a timer, so 50 of them bring the first from 1 to 0.5.
    for (int i = 0; i < 50; ++i)
        f.scene->Update(1.0f);
    EXPECT_NEAR(o.glints[0].timer, 0.5f, 1e-4f);
    f.Draw();
    EXPECT_TRUE(GlintScene::IsWhite(f.At(o.glints[0].x, o.glints[0].y))) << "at full strength half-way";
    EXPECT_GT(f.WhitePixels(), 0);
    // The second timer is near 1.0 at this point, so the limit leaves room for the first glint
    // alone.
    EXPECT_LE(f.WhitePixels(), 100) << "one 10x10 glint";

    struct Case {
        const char* what;
        bool glintsOff;
        uint32_t flags;
    } hidden[] = {{"glints switched off", true, 0}, {"a static object", false, kFlagStatic},
                  {"a fading object", false, kFlagFadingOut}};
    // The timers stay at the values that just showed a glint, so each case hides it by its own
    // setting and not because time has passed.
    for (const Case& c : hidden) {
        SCOPED_TRACE(c.what);
        f.scene->glintsOff = c.glintsOff;
        o.flags = c.flags;
        f.Draw();
        EXPECT_EQ(f.WhitePixels(), 0);
    }
    f.scene->glintsOff = false;
    o.flags = 0;

    // The large flash of the blink itself: sin(2 pi t) x 48 wide around the object.
    for (int k = 0; k < kBlinkGlints; ++k)
        o.glints[k].timer = 5;
    // sin(2 pi x 0.25) is 1, so the flash has its full width of 48. Centred on 16 it spans -8 to
    // 40 and covers both corners of the view, which a 10x10 glint on the object could not reach.
    o.behaviourA = 0.25f;
    f.Draw();
    EXPECT_TRUE(GlintScene::IsWhite(f.At(0, 0)));
    EXPECT_TRUE(GlintScene::IsWhite(f.At(31, 31)));
}

// One particle is put at the centre of the view, and the pixel there tells whether the pass drew
// it. Each case builds its own scene, so no particle is left over from the case before.
TEST(SceneGlints, ParticleLayersByPassAndDisplay)
{
    struct Case {
        const char* what;
        bool trail;
        int layer;
        int pass;
        bool on3D;
        bool lit;
    } cases[] = {
        {"sparks of layer 1 over the top pass", false, 1, 1, false, true},
        {"not in the scene pass", false, 1, 0, true, false},
        {"sparks of layer 2 over the top pass", false, 2, 1, false, true},
        {"sparks of layer 0 in the scene pass on the 3D screen", false, 0, 0, true, true},
        {"not on a plain screen", false, 0, 0, false, false},
        {"the hint trail over the top pass on the 3D screen", true, 0, 1, true, true},
        {"not on a plain screen", true, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlintScene f;
        // The red object covers (16, 16) too and would make every scene pass look lit.
        f.Obj().hidden = true;
        ParticleEmitter* e = c.trail ? f.scene->trailEmitter : f.scene->sparkEmitter;
        Particle p;
        p.x = 16;
        p.y = 16;
        p.layer = c.layer;
        p.depthLayer = -1;
        e->Emit(p);
        e->Update(0.5f); // half its life: a pulsing trail particle at full size
        f.g->mIs3D = c.on3D;
        f.Draw(c.pass);
        // Whatever differs from the cleared black counts, because the particle's strength is not
        // the point here.
        EXPECT_EQ(f.At(16, 16) != 0xFF000000u, c.lit);
    }
}

}  // namespace SceneGlintTest
