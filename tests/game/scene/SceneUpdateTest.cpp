/*
 * Scene behaviour over time is tested by stepping QelFile::Update in ticks of a hundredth of a
 * second and checking the objects afterwards. The fixture writes and loads a scene of five objects
 * and puts its own sound player in place, which records the names asked for. Tests set the state
 * of an object or track directly, run a number of ticks chosen just before or just after a limit,
 * and compare. Because ticks are added up as floats, the limits are passed by a tick or checked
 * with a small tolerance.
 */
#include "SceneFixture.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SceneUpdateTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// Objects KEY, PART_KEY (tracked 0 to 1 s), target_KEY and a four-frame WHEEL.
struct UpdateScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    // Names in the order they were asked for, including those reported as missing.
    std::vector<std::string> played;
    bool haveNamedSound = true;

    UpdateScene()
    {
        SceneSpec s;
        uint16_t key = s.AddName("KEY", {{0, 0, 2, 2}});
        uint16_t part = s.AddName("PART_KEY", {{0, 0, 2, 2}});
        uint16_t target = s.AddName("target_KEY", {{0, 0, 2, 2}});
        uint16_t wheel = s.AddName("WHEEL", {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}});
        s.Add(key, 10, 10);
        s.Add(part, 20, 20, 0x04).track = TrackSpec{0, 1000, 0, "", 20, 20, 0, 100, 0};
        s.Add(target, 30, 30);
        s.Add(wheel, 40, 40, 0x01);
        s.Add(s.AddName("PLAIN", {{0, 0, 2, 2}}), 50, 50);
        dir.Write("UPD", s);
        scene = std::make_unique<QelFile>(&app, "UPD", false);
        // The player is global and captures this fixture, so the destructor must remove it;
        // otherwise a later scene would call into a dead object.
        SetSceneSoundPlayer([this](const char* name) {
            played.push_back(name);
            // The default sound is found even when the named one is not, which lets a test follow
            // the fallback to its end.
            return haveNamedSound || std::string(name) == "put/default";
        });
    }
    ~UpdateScene() { SetSceneSoundPlayer(nullptr); }
    // Indices follow the order of the Add calls: 0 KEY, 1 PART_KEY, 2 target_KEY, 3 WHEEL, 4
    // PLAIN.
    SceneObject* Obj(int i) { return scene->objects[i]; }
    // Steps one tick at a time instead of passing one large step, so 100 ticks make one second and
    // events fire as they would in play.
    void Run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            scene->Update(1.0f);
    }
};

} // namespace

TEST(SceneUpdate, TrackEndsByModeAndPlaysPutSound)
{
    struct Case {
        const char* what;
        bool oneWay, loop, reverse, namedSound;
        float time; // after 1.2 s
        bool playing;
        std::vector<std::string> sounds;
    } cases[] = {
        {"one-way loop jumps back", true, true, false, true, 0.0f, true, {}},
        {"one-way stops at the end", true, false, false, true, 1.0f, false, {"put/KEY"}},
        {"missing sound falls back", true, false, false, false, 1.0f, false, {"put/KEY", "put/default"}},
        {"two-way without loop returns to start", false, false, false, true, 0.0f, false, {}},
        {"reverse one-way stops at start", true, false, true, true, 0.0f, false, {}},
        {"reverse two-way loop jumps to end", false, true, true, true, 1.0f, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateScene fx;
        fx.haveNamedSound = c.namedSound;
        AnimationTrack* t = fx.Obj(1)->track;
        ASSERT_NE(t, nullptr);
        t->oneWay = c.oneWay;
        t->loop = c.loop;
        t->reverse = c.reverse;
        // A reversed track starts from its end, 1 s, and runs down to 0.
        t->time = c.reverse ? 1.0f : 0.0f;
        t->playing = true;
        // As the part links do: the end shows the key and hides the part.
        t->endShowObject = fx.Obj(0);
        t->endHideObject = fx.Obj(1);
        // The key starts hidden so that its being shown can only come from the end of the track.
        fx.Obj(0)->Hide(false);
        // 101 ticks pass the end once (float steps do not add up to exactly 1 s).
        fx.Run(101);
        EXPECT_NEAR(t->time, c.time, 0.02f);
        EXPECT_EQ(t->playing, c.playing);
        EXPECT_EQ(fx.played, c.sounds);
        // Only the forward one-way tracks that stop have sounds listed, and for those the swap of
        // part and key is checked too.
        if (!c.sounds.empty()) {
            EXPECT_FALSE(fx.Obj(0)->hidden);
            EXPECT_TRUE(t->endHideObject->hidden);
        }
    }
}

TEST(SceneUpdate, FadesTakeTheirTimeAndEndTheirFlags)
{
    UpdateScene fx;
    SceneObject* o = fx.Obj(4);
    // Hiding with a fade leaves the object unhidden until its alpha reaches 0: after 0.37 s it is
    // still visible, after 0.38 s it is gone.
    o->Hide(true);
    fx.Run(37);
    EXPECT_FALSE(o->hidden);
    EXPECT_GT(o->alpha, 0);
    fx.Run(1); // 0.38 s: a fade out takes 0.375 s
    EXPECT_TRUE(o->hidden);
    EXPECT_EQ(o->alpha, 0);
    EXPECT_EQ(o->flags & kFlagFadingOut, 0u);

    o->Show(true);
    EXPECT_EQ(o->alpha, 0);
    fx.Run(29);
    EXPECT_FALSE(o->hidden);
    EXPECT_LT(o->alpha, 255);
    // 31 ticks make 0.31 s, one more than needed, in case 30 float steps add up to slightly less
    // than 0.3.
    fx.Run(2); // a fade in takes 0.3 s
    EXPECT_EQ(o->alpha, 255);
    EXPECT_EQ(o->flags & kFlagFadingIn, 0u);
}

TEST(SceneUpdate, ReturnHomeFrameCyclingQuakeAndBlinkRestart)
{
    UpdateScene fx;
    SceneObject* o = fx.Obj(0);
    o->homeX = 10;
    o->homeY = 10;
    // 76.8 px from home, which takes 0.2 s at 384 px/s. The 21st tick leaves room for rounding,
    // after which x must be exactly home and the flag cleared.
    o->x = 10 + 38.4f * 2;
    o->linearReturn = true;
    o->flags |= kFlagReturningHome;
    fx.Run(10); // 384 px/s: halfway after 0.1 s
    EXPECT_NEAR(o->x, 10 + 38.4f, 0.1f);
    fx.Run(11);
    EXPECT_FLOAT_EQ(o->x, 10);
    EXPECT_EQ(o->flags & kFlagReturningHome, 0u);

    // Ten frames a second, wrapping around the name's four frames.
    SceneObject* wheel = fx.Obj(3);
    // An object's frame holds the scene's rectangle index, not the frame number within its name,
    // so the numbers 0 to 3 are translated first.
    const int16_t rects[4] = {fx.scene->GetFrameRect(wheel->nameIndex, 0), fx.scene->GetFrameRect(wheel->nameIndex, 1),
                              fx.scene->GetFrameRect(wheel->nameIndex, 2), fx.scene->GetFrameRect(wheel->nameIndex, 3)};
    EXPECT_NEAR(wheel->frameClock, 2.1f, 0.01f); // 21 ticks so far
    fx.Run(25);
    // After 46 ticks the clock is near 4.6; 4 % 4 = 0, so the wheel has wrapped to its first
    // frame.
    EXPECT_EQ(wheel->frame, rects[int(wheel->frameClock) % 4]);

    // A quake shakes the offset and returns it to the base.
    fx.scene->baseOffsetX = 7;
    fx.scene->baseOffsetY = 3;
    fx.scene->quakeTimer = 0.3f;
    fx.Run(31);
    EXPECT_EQ(fx.scene->quakeTimer, 0);
    EXPECT_EQ(fx.scene->offsetX, 7);
    EXPECT_EQ(fx.scene->offsetY, 3);

    // Orders 1, 2, 3: the cycle restarts when the order-3 timer runs out.
    for (int i = 0; i < 3; ++i) {
        fx.Obj(i)->blink = true;
        fx.Obj(i)->blinkOrder = float(i + 1);
        fx.Obj(i)->behaviourA = float(i + 1);
    }
    // The first timer started at 1 and now stands near -1.5: timers run on below zero while they
    // wait for the highest order.
    fx.Run(250);
    EXPECT_LT(fx.Obj(0)->behaviourA, 0); // not restarted by the order-1 object running out
    fx.Run(51);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fx.Obj(i)->behaviourA, i + 1 + 2, 0.02f) << i;
}

TEST(SceneUpdate, HintTrailStartsAtTheCornerAndEndsAfterTenSeconds)
{
    UpdateScene fx;
    fx.app.mWidth = 1280;
    fx.app.mHeight = 800;
    SceneObject* o = fx.Obj(0);
    o->hintMark = true;
    fx.Run(1);
    ASSERT_EQ(fx.scene->trailEmitter->particles.size(), 5u);
    for (const Particle& p : fx.scene->trailEmitter->particles) {
        // One hundredth of the way toward the object (10, 10).
        EXPECT_NEAR(p.x, 1211 + 0.01f * (10 - 1211), 0.5f);
        EXPECT_NEAR(p.y, 707 + 0.01f * (10 - 707), 0.5f);
        EXPECT_EQ(p.depthLayer, -1);
    }
    // With the first tick this makes 10.01 s, just past the ten seconds a hint lasts.
    fx.Run(1000);
    EXPECT_FALSE(o->hintMark);
    fx.scene->ClearHintMarks();
    EXPECT_TRUE(fx.scene->trailEmitter->particles.empty());
}

}  // namespace SceneUpdateTest
