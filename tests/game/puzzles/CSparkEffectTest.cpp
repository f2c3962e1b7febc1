// The fuse box sparks: one spark a tenth of a second from the fixed point (shifted with the
// scene), made and aged whatever the box and flag say, drawn only while the box is open and the
// fuse is not set.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CSparkEffect.h"
#include "game/scene/ParticleEmitter.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace CSparkEffectTest {

using namespace PuzzleTest;

namespace {

SceneTest::SceneSpec FuseBox()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("STATIC_FuseBoxe_Closed", {{0, 0, 40, 40}}), 790, 235);
    return s;
}

// The fireworks image for the length of a test.
struct Fireworks {
    Orvo::MemoryImage image;
    // Member initializers run before the constructor body, so this keeps the old pointer before
    // the body replaces it.
    Orvo::Image* saved = Orvo::IMAGE_FIREWORKS;
    Fireworks()
    {
        image.Create(4, 4);
        // 16 is the 4 by 4 pixel count; opaque white is sure to show against the black target.
        std::fill(image.GetBits(), image.GetBits() + 16, 0xFFFFFFFFu);
        image.NotifyBitsChanged();
        Orvo::IMAGE_FIREWORKS = &image;
    }
    // Without this the global would go on pointing to an image that no longer exists.
    ~Fireworks() { Orvo::IMAGE_FIREWORKS = saved; }
};

// Anything drawn onto a black 64 x 64 target?
bool DrawsSomething(CSparkEffect& p)
{
    Orvo::MemoryImage target;
    // Large enough to hold the spark point, which the tests' offset puts at (30, 35).
    target.Create(64, 64);
    std::fill(target.GetBits(), target.GetBits() + 64 * 64, 0xFF000000u);
    target.NotifyBitsChanged();
    Orvo::Graphics g(&target);
    p.Draw(&g);
    // The effect must leave the draw mode as it found it, or later drawing would be affected.
    EXPECT_EQ(g.GetDrawMode(), Orvo::DrawMode::Normal);
    return std::any_of(target.GetBits(), target.GetBits() + 64 * 64, [](uint32_t c) { return c != 0xFF000000u; });
}

} // namespace

// Follows the first spark's values, then the interval between sparks, then how many live at once.
TEST(CSparkEffect, OneSparkATenthOfASecondFromTheFixedPoint)
{
    PuzzleScene ps(FuseBox());
    ps.scene->offsetX = -760;
    ps.scene->offsetY = -200;
    auto p = ps.Make<CSparkEffect>("02_CORRIDOR_SPARK");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mTypeID, 1001);
    EXPECT_FALSE(p->IsInPlay());
    const Orvo::ParticleEmitter& e = p->GetEmitter();
    EXPECT_FLOAT_EQ(e.lifetime, 1.0f);
    EXPECT_FLOAT_EQ(e.opacity, 150);
    EXPECT_TRUE(e.particles.empty());

    // Works out the expected direction by drawing the same two numbers, x first, and then seeding
    // again so the effect gets them too. Each lies between -128 and 126.
    Orvo::CrtSRand(33);
    int rx = Orvo::CrtRand() % 255 - 128, ry = Orvo::CrtRand() % 255 - 128;
    Orvo::CrtSRand(33);
    p->Update(1);
    ASSERT_EQ(e.particles.size(), 1u);
    const Orvo::Particle& s = e.particles[0];
    // The fixed point (790, 235) plus the offset (-760, -200) gives (30, 35).
    EXPECT_FLOAT_EQ(s.x, 30);
    EXPECT_FLOAT_EQ(s.y, 35);
    float len = std::sqrt(float(rx * rx + ry * ry));
    // The random direction is brought to length 1 and multiplied by 15, so the speed is the same
    // whatever the numbers were.
    EXPECT_NEAR(s.vx, rx / len * 15, 1e-4);
    EXPECT_NEAR(s.vy, ry / len * 15, 1e-4);
    EXPECT_FLOAT_EQ(s.ay, 50);
    EXPECT_EQ(s.r, 100);
    EXPECT_EQ(s.b, 255);
    EXPECT_EQ(s.depthLayer, -1);

    // Nine units after the first spark the tenth of a second, ten units, is not over; the next
    // five pass it.
    p->Update(4);
    p->Update(5);
    EXPECT_EQ(e.particles.size(), 1u) << "the next spark waits a tenth of a second";
    p->Update(5);
    EXPECT_EQ(e.particles.size(), 2u);
    // Sparks live a third of a second of frames (the emitter runs at three units a second).
    for (int i = 0; i < 200; ++i)
        p->Update(1);
    // A life of about 33 units with a new spark every 10 leaves three or four alive at any moment.
    EXPECT_LE(e.particles.size(), 4u);
    EXPECT_GE(e.particles.size(), 3u);
}

TEST(CSparkEffect, DrawnOnlyWhileTheBoxIsOpenAndTheFuseIsNotSet)
{
    // Declared first and so destroyed last, which keeps the image in place for as long as the
    // puzzle exists.
    Fireworks fireworks;
    PuzzleScene ps(FuseBox());
    ps.scene->offsetX = -760;
    ps.scene->offsetY = -200;
    auto p = ps.Make<CSparkEffect>("02_corridor_spark");
    ASSERT_TRUE(p);
    // A quarter of a second gives several sparks of different ages before the first case.
    for (int i = 0; i < 25; ++i)
        p->Update(1);
    Orvo::SceneObject* closed = ps.scene->FindObject("STATIC_FuseBoxe_Closed");

    struct Case {
        bool boxClosed, fuseSet, drawn;
    } cases[] = {{true, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    // Goes through the four combinations of box and flag; only an open box without the flag may
    // show sparks.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxClosed << c.fuseSet);
        closed->hidden = !c.boxClosed;
        ps.host.setFlags.clear();
        if (c.fuseSet)
            ps.host.setFlags.push_back("FUSE_SET");
        // A tenth of a second per case brings a fresh spark, so an empty picture cannot come from
        // a lack of particles.
        p->Update(10);
        EXPECT_FALSE(p->GetEmitter().particles.empty()) << "made whatever is drawn";
        EXPECT_EQ(p->SparksShown(), c.drawn);
        EXPECT_EQ(DrawsSomething(*p), c.drawn);
    }
    // The flag is asked for through the host as a script command, and the log proves that the
    // question was put.
    EXPECT_GT(ps.host.Count("cmd " + std::to_string(SC_IFSET) + " FUSE_SET"), 0);
}

// A scene with no fuse box counts as one whose box is open.
TEST(CSparkEffect, WithoutTheBoxTheSparksShow)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("WIRE", {{0, 0, 4, 4}}), 10, 10);
    PuzzleScene ps(s);
    auto p = ps.Make<CSparkEffect>("02_corridor_spark");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->SparksShown());
    p->Update(100);
    // There is nothing to compare with null graphics; the test passes if the call returns.
    p->Draw(nullptr);
}

}  // namespace CSparkEffectTest
