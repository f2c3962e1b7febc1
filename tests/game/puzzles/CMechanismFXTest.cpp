// The hand fire: its fade-in by time, the flicker starting after two seconds with fresh random
// size and alpha on every draw, and a scene without the two objects.
#include "PuzzleSceneFixture.h"

#include "app/Random.h"
#include "game/puzzles/CMechanismFX.h"

#include <gtest/gtest.h>

namespace CMechanismFXTest {

using namespace PuzzleTest;

namespace {

// Both objects are built visible; the tests look them up by these exact names to read what the
// puzzle did to them.
SceneTest::SceneSpec Hand()
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("SKELETON_HAND_FIRE", {{0, 0, 20, 20}}), 100, 100);
    s.Add(s.AddName("SKELETON_HAND_FIRE_FX", {{0, 0, 20, 20}}), 100, 100);
    return s;
}

} // namespace

// Update counts hundredths of a second. The expected fire alpha rises by 32 per second, 64 after
// two and 96 after three, and is capped at 255 by thirteen.
TEST(CMechanismFX, FireFadesInAndTheFlickerGrowsAfterTwoSeconds)
{
    PuzzleScene ps(Hand());
    auto p = ps.Make<CMechanismFX>("mechanismfx");
    ASSERT_TRUE(p);
    Orvo::SceneObject* fire = ps.scene->FindObject("SKELETON_HAND_FIRE");
    Orvo::SceneObject* fx = ps.scene->FindObject("SKELETON_HAND_FIRE_FX");
    // Hidden beforehand, so a visible fire can only come from Draw.
    fire->hidden = fx->hidden = true;

    p->Update(200); // two seconds
    EXPECT_FLOAT_EQ(p->GetTime(), 1.0f);
    Orvo::CrtSRand(7);
    p->Draw(nullptr);
    EXPECT_FALSE(fire->hidden);
    EXPECT_TRUE(fire->additive);
    EXPECT_FLOAT_EQ(fire->alpha, 64);
    EXPECT_TRUE(fx->hidden) << "no flicker before two seconds";
    // Reseeding gives the same first number again, so if Draw took even one value the next CrtRand
    // would differ from it.
    Orvo::CrtSRand(7);
    int untouched = Orvo::CrtRand();
    Orvo::CrtSRand(7);
    p->Draw(nullptr);
    EXPECT_EQ(Orvo::CrtRand(), untouched) << "no random draw without the flicker";

    p->Update(100); // three seconds: half grown
    // The order matters: the first number sets the scale and the second the alpha. At half growth
    // the steady shares are 0.5 * 0.95 and 0.5 * 0.8, with the random shares added on top.
    Orvo::CrtSRand(7);
    int r1 = Orvo::CrtRand() % 255, r2 = Orvo::CrtRand() % 255;
    Orvo::CrtSRand(7);
    p->Draw(nullptr);
    EXPECT_FALSE(fx->hidden);
    EXPECT_TRUE(fx->additive);
    EXPECT_FLOAT_EQ(fx->scale, (r1 / 255.0f * 0.05f + 0.5f * 0.95f) * 130);
    EXPECT_FLOAT_EQ(fx->alpha, (r2 / 255.0f * 0.2f + 0.5f * 0.8f) * 255 * 0.5f);
    EXPECT_FLOAT_EQ(fire->alpha, 96);

    // Fully grown, the flicker still varies by its random share: scale from 123.5 to 130, alpha
    // from 102 to 127.5.
    p->Update(1000);
    p->Draw(nullptr);
    EXPECT_FLOAT_EQ(fire->alpha, 255);
    EXPECT_GE(fx->scale, 0.95f * 130);
    EXPECT_LE(fx->scale, 130);
    EXPECT_GE(fx->alpha, 0.8f * 127.5f);
    EXPECT_LE(fx->alpha, 127.5f);
}

// The only object has a name that merely begins like the fire's, so a lookup by prefix would
// wrongly make it additive.
TEST(CMechanismFX, WorksOnASceneWithoutTheFire)
{
    SceneTest::SceneSpec s;
    s.Add(s.AddName("SKELETON_HAND", {{0, 0, 20, 20}}), 100, 100);
    PuzzleScene ps(s);
    auto p = ps.Make<CMechanismFX>("MechanismFX");
    ASSERT_TRUE(p);
    p->Update(1000);
    p->Draw(nullptr);
    EXPECT_FALSE(ps.scene->FindObject("SKELETON_HAND")->additive);
}

}  // namespace CMechanismFXTest
