/*
 * Makes each script effect by name on a small scene object, steps it, and checks its particles,
 * its geometry, what it does to its owner and which pixels it draws. FxScene supplies the objects
 * and a black 128x128 target, and Globals swaps in a plain white picture and a host whose
 * callbacks record sounds and actions and answer from a set of flags. Update counts in hundredths
 * of a second, so Update(1) is 0.01 s and a hundred of them make one second. Effects from Make
 * belong to the test, not to the object, and are declared after both fixtures so that they die
 * first.
 */
#include "SceneFixture.h"
#include "app/Random.h"
#include "game/scene/FxCommon.h"
#include "game/scene/FxMesh.h"
#include "game/scene/FxMotion.h"
#include "game/scene/FxParticles.h"
#include "game/scene/FxVial.h"
#include "../../graphics/BoxFont.h"
#include "../script/RecordingImage.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <typeinfo>

namespace FxEffectsTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// A 128x128 screen; an opaque red 80x80 square ("BOX", at 64,64), a clear 8x8 ("GHOST") and a
// second box named "POST" at (20, 30).
struct FxScene {
    // Declaration order matters for teardown: the scene goes before the app and the directory it
    // was loaded from, and the graphics go before the target they draw on.
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage target;
    std::unique_ptr<Graphics> g;

    FxScene()
    {
        SceneSpec s;
        uint16_t box = s.AddName("BOX", {{0, 0, 80, 80}});
        uint16_t ghost = s.AddName("GHOST", {{80, 0, 88, 8}});
        uint16_t post = s.AddName("POST", {{0, 0, 80, 80}});
        s.Add(box, 64, 64);
        s.Add(ghost, 100, 100);
        s.Add(post, 20, 30);
        dir.Write("FX", s);
        app.mWidth = 128;
        app.mHeight = 128;
        // The atlas is 96 px wide but only columns 0 to 79 are filled. The GHOST frame starts at
        // column 80, so it has a size but not a single visible pixel.
        std::vector<uint32_t> atlas(96 * 80, 0);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                atlas[y * 96 + x] = 0xFFFF0000;
        // Has to be in place before the scene is built, which loads its atlas by this name.
        app.pictures["Data/FX/FX"] = {96, 80, atlas};
        scene = std::make_unique<QelFile>(&app, "FX", true);
        target.Create(128, 128);
        Clear();
        g = std::make_unique<Graphics>(&target);
    }
    void Clear()
    {
        // Opaque black, which Lit() counts as dark because it ignores alpha. The bits are written
        // directly, so the image must then be told that they changed.
        std::fill(target.GetBits(), target.GetBits() + 128 * 128, 0xFF000000);
        target.NotifyBitsChanged();
    }
    // Indexes follow the order of the Add calls in the constructor.
    SceneObject* Box() { return scene->objects[0]; }
    SceneObject* Ghost() { return scene->objects[1]; }
    // There is no bounds check, so x and y must both lie in 0 to 127.
    uint32_t At(int x, int y) { return target.GetBits()[y * 128 + x]; }
    int Lit() // pixels not black
    {
        int n = 0;
        for (int i = 0; i < 128 * 128; ++i)
            n += (target.GetBits()[i] & 0xFFFFFF) != 0;
        return n;
    }
};

// Installs a white flare/fireworks picture and an effect host for one test.
struct Globals {
    MemoryImage flare;
    // Member initialisers run before the constructor body, so these hold the real pictures before
    // the body replaces them.
    Image *oldFlare = IMAGE_FLARE, *oldFireworks = IMAGE_FIREWORKS, *oldSmoke = IMAGE_SMOKE;
    std::set<std::string> flags;
    std::vector<std::string> sounds, actions;
    // Null until a test names a scene; the charge effect makes its sound only in the active one.
    QelFile* active = nullptr;

    Globals()
    {
        flare.Create(8, 8);
        std::fill(flare.GetBits(), flare.GetBits() + 64, 0xFFFFFFFF);
        flare.NotifyBitsChanged();
        // All three globals point at one picture owned by this object, so they must be put back
        // before it is destroyed.
        IMAGE_FLARE = IMAGE_FIREWORKS = IMAGE_SMOKE = &flare;
        // The callbacks capture this object, so the host that holds them must not outlast it.
        EffectHost h;
        h.isFlagSet = [this](const char* f) { return flags.count(f) > 0; };
        h.clearFlag = [this](const char* f) { flags.erase(f); };
        h.runItemAction = [this](const char* item, const char* action) {
            // Recorded as "item:action", for example "VIAL:FINISH_SPELL".
            actions.push_back(std::string(item) + ":" + action);
            return true;
        };
        h.activeScene = [this] { return active; };
        h.playSound = [this](const char* name, float, float) {
            sounds.push_back(name);
            return true;
        };
        SetEffectHost(h);
    }
    // The body runs before the members are destroyed, so neither the pictures nor the host point
    // at dead members at any time.
    ~Globals()
    {
        IMAGE_FLARE = oldFlare;
        IMAGE_FIREWORKS = oldFireworks;
        IMAGE_SMOKE = oldSmoke;
        SetEffectHost(EffectHost());
    }
};

// Builds an effect and hands it over as its concrete type. A fatal assertion cannot be used in a
// function that returns a value, so a wrong class is reported, the effect is deleted and null
// comes back.
template <class T>
std::unique_ptr<T> Make(SceneObject* o, const char* name)
{
    QelFx* fx = CreateEffect(o, name, true);
    T* typed = dynamic_cast<T*>(fx);
    EXPECT_NE(typed, nullptr) << name;
    if (!typed)
        delete fx;
    return std::unique_ptr<T>(typed);
}

TEST(FxFactory, EveryNameMakesItsClass)
{
    FxScene f;
    Globals gl;
    struct Case {
        const char* name;
        const char* cls;
    };
    // Type names are compared as text, so a failure prints both classes.
    const Case cases[] = {
        {"portal", typeid(CFxPortal).name()},       {"BURN", typeid(CFxBurn).name()},
        {"vial", typeid(CFxVial).name()},           {"follow_cursor", typeid(CFxFollowCursor).name()},
        {"dust", typeid(CFxDust).name()},           {"magic", typeid(CFxMagic).name()},
        {"fountain", typeid(CFxFountain).name()},   {"magichit", typeid(CFxMagicHit).name()},
        {"warp", typeid(CFxWarp).name()},           {"shakeflare", typeid(CFxShakeFlare).name()},
        {"sleep", typeid(CFxSleep).name()},         {"flare", typeid(CFxFlare).name()},
        {"softcolor", typeid(CFxSoftColor).name()}, {"roots", typeid(CFxRoots).name()},
        {"GLOW", typeid(CFxGlowContour).name()},    {"float", typeid(CFxFloat).name()},
        {"charge", typeid(CChargeHit).name()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The effect is not attached to the box, so it is deleted at the end of each round and the
        // next one starts afresh.
        std::unique_ptr<QelFx> fx(CreateEffect(f.Box(), c.name, true));
        ASSERT_NE(fx, nullptr);
        EXPECT_STREQ(typeid(*fx).name(), c.cls);
        EXPECT_EQ(fx->owner, f.Box());
    }
    // Sounds of creation, once each; dust only with its flag.
    EXPECT_EQ(gl.sounds, (std::vector<std::string>{"Magic", "fire", "stucco", "Magic", "Magic2"}));
    gl.sounds.clear();
    // With the flag off, dust is made silently.
    delete CreateEffect(f.Box(), "dust", false);
    EXPECT_TRUE(gl.sounds.empty());
}

TEST(FxParticles, PickSkipsOwnersBelowOnePixelAndTransparentPoints)
{
    FxScene f;
    Globals gl;
    // Scale is a percentage, so 1.0 shrinks the 80 px box to 0.8 px, still less than one pixel.
    for (float scale : {0.0f, 1.0f}) {
        SCOPED_TRACE(scale);
        f.Box()->scale = scale;
        for (const char* name : {"burn", "magic", "dust", "sleep", "portal"}) {
            SCOPED_TRACE(name);
            auto fx = Make<FxEmitterBase>(f.Box(), name);
            fx->SetParam("5");
            for (int i = 0; i < 30; ++i)
                fx->Update(1);
            // The portal throws its particles from an ellipse rather than from points picked on
            // the picture, so it may emit even here.
            if (std::string(name) != "portal") {
                EXPECT_TRUE(fx->emitter->particles.empty());
            }
        }
    }
    // GHOST is 8x8 at full scale, so this time it is transparency alone that leaves no point to
    // emit from.
    auto burn = Make<CFxBurn>(f.Ghost(), "burn");
    for (int i = 0; i < 50; ++i)
        burn->Update(1);
    EXPECT_TRUE(burn->emitter->particles.empty());
}

TEST(FxParticles, BurnEmitsFlamesOnTheObjectAndDrawsOnlyIn3D)
{
    FxScene f;
    Globals gl;
    auto burn = Make<CFxBurn>(f.Box(), "burn");
    burn->Update(1);
    ASSERT_EQ(burn->emitter->particles.size(), 1u);
    // This reference points into the particle vector and may dangle once more are added, so all
    // its checks come before the next updates.
    const Particle& p = burn->emitter->particles[0];
    EXPECT_EQ(p.r, 255);
    EXPECT_GE(p.g, 100);
    EXPECT_LT(p.g, 200);
    EXPECT_EQ(p.depthLayer, -1);
    EXPECT_LE(p.vy, 0);
    // Half the box is 40 px, and one more allows for movement during the first step.
    EXPECT_NEAR(p.x, 64, 41);
    EXPECT_NEAR(p.y, 64, 41);
    for (int i = 0; i < 20; ++i)
        burn->Update(1);
    burn->Draw(f.g.get());
    EXPECT_EQ(f.Lit(), 0);
    f.g->mIs3D = true;
    burn->Draw(f.g.get());
    EXPECT_GT(f.Lit(), 0);
}

TEST(FxParticles, MagicSparklesForItsCountdownAndWhileMoving)
{
    FxScene f;
    Globals gl;
    auto magic = Make<CFxMagic>(f.Box(), "magic");
    // Particles now outlive the test, so the size of the list equals the number emitted so far.
    magic->emitter->lifetime = 1e6f;
    // One particle per update for one second gives 100.
    for (int i = 0; i < 100; ++i)
        magic->Update(1);
    EXPECT_EQ(magic->emitter->particles.size(), 100u);
    // The countdown is over and the owner stands still, so another second of updates and draws
    // adds nothing.
    for (int i = 0; i < 100; ++i) {
        magic->Update(1);
        magic->Draw(f.g.get());
    }
    EXPECT_EQ(magic->emitter->particles.size(), 100u);
    // Moving the owner by one pixel brings exactly one more particle at the next update.
    f.Box()->x += 1;
    magic->Draw(f.g.get());
    magic->Update(1);
    EXPECT_EQ(magic->emitter->particles.size(), 101u);
    // The number is a time in seconds: 0.1 s is 10 updates, so of the 20 below only the first 10
    // emit, and 101 becomes 111.
    magic->SetParam("0.1");
    for (int i = 0; i < 20; ++i)
        magic->Update(1);
    EXPECT_EQ(magic->emitter->particles.size(), 111u);
}

TEST(FxParticles, DustRateFromParameter)
{
    FxScene f;
    Globals gl;
    auto dust = Make<CFxDust>(f.Box(), "dust");
    dust->emitter->lifetime = 1e6f;
    // Half a particle per second means one every 200 updates. The first comes at once, the next
    // 200 updates add none, and the one after them brings the second.
    dust->SetParam("0.5");
    dust->Update(1);
    EXPECT_EQ(dust->emitter->particles.size(), 1u);
    int v = dust->emitter->particles[0].r;
    // Red and green are equal, as in a grey.
    EXPECT_EQ(dust->emitter->particles[0].g, v);
    EXPECT_EQ(dust->emitter->particles[0].alpha, 127);
    for (int i = 0; i < 200; ++i)
        dust->Update(1);
    EXPECT_EQ(dust->emitter->particles.size(), 1u);
    dust->Update(1);
    EXPECT_EQ(dust->emitter->particles.size(), 2u);
    // Neither zero nor text that is no number may emit: at the earlier rate, the 500 updates below
    // would have added at least two.
    dust->SetParam("0");
    dust->SetParam("garbage");
    for (int i = 0; i < 500; ++i)
        dust->Update(1);
    EXPECT_EQ(dust->emitter->particles.size(), 2u);
}

TEST(FxParticles, FountainSpraysFromAFixedScreenPoint)
{
    FxScene f;
    Globals gl;
    // The owner is moved away to show that the spray does not start from it.
    f.Box()->x = 5;
    auto fountain = Make<CFxFountain>(f.Box(), "fountain");
    // The step is tiny so that the particles are still within 0.1 px of their starting point, and
    // it already brings ten of them.
    fountain->Update(0.001f);
    ASSERT_EQ(fountain->emitter->particles.size(), 10u);
    for (const Particle& p : fountain->emitter->particles) {
        EXPECT_NEAR(p.x, 604, 0.1);
        EXPECT_NEAR(p.y, 100, 0.1);
        EXPECT_EQ(p.ay, 2);
        EXPECT_GE(p.b, 200);
    }
}

TEST(FxParticles, SleepHidesTheOwnerOnlyWhileDrawing)
{
    FxScene f;
    Globals gl;
    auto sleep = Make<CFxSleep>(f.Box(), "sleep");
    // PreDraw hides the owner and the following Update shows it again, so outside the draw the
    // owner looks unchanged.
    sleep->PreDraw(f.g.get());
    EXPECT_TRUE(f.Box()->hidden);
    EXPECT_EQ(f.Box()->alpha, 0);
    sleep->Update(1);
    EXPECT_FALSE(f.Box()->hidden);
    EXPECT_EQ(f.Box()->alpha, 255);
    for (int i = 0; i < 20; ++i)
        sleep->Update(1);
    // 21 updates, about a fifth of a second, have produced a single particle.
    EXPECT_EQ(sleep->emitter->particles.size(), 1u);
    EXPECT_EQ(sleep->emitter->particles[0].b, 200);
    EXPECT_EQ(f.app.requested.back(), "Data/Images/zzzz");
}

TEST(FxParticles, PortalThrowsParticlesOffAnEllipseAndDriftsTheOwner)
{
    FxScene f;
    Globals gl;
    auto portal = Make<CFxPortal>(f.Box(), "portal");
    portal->Update(50); // t = 0.5, a = -2
    ASSERT_EQ(portal->emitter->particles.size(), 1u);
    // The starting x is 64 + sin(-2) * 40, about 27.6, and the particle then flies for the half
    // second of this same update.
    const Particle& p = portal->emitter->particles[0];
    EXPECT_NEAR(std::hypot(p.vx, p.vy), 10, 1e-3);
    // Emitter advanced by 0.5 real seconds.
    EXPECT_NEAR(p.x, 64 + std::sin(-2.0f) * 40 + p.vx * 0.5f, 1e-2);
    const float y = f.Box()->y;
    portal->PreDraw(f.g.get());
    // The second call, with no time passed, must not push the owner further: the drift is set from
    // the starting place, not added up.
    portal->PreDraw(f.g.get());
    EXPECT_NEAR(f.Box()->y, y + 20 * std::sin(0.5f), 1e-3);
}

TEST(FxMotion, FlareSwellsAndIsGoneAfterFourSeconds)
{
    FxScene f;
    Globals gl;
    auto flare = Make<CFxFlare>(f.Box(), "flare");
    for (int i = 0; i < 200; ++i)
        flare->Update(1);
    flare->Draw(f.g.get());
    EXPECT_GT(f.Lit(), 100);
    // The flare must leave the graphics in normal mode, or later drawing would be blended wrongly.
    EXPECT_EQ(f.g->mDrawMode, int(DrawMode::Normal));
    f.Clear();
    // These 200 updates bring the total to 400, the end of the fourth second.
    for (int i = 0; i < 200; ++i)
        flare->Update(1);
    flare->Draw(f.g.get());
    EXPECT_EQ(f.Lit(), 0);
}

TEST(FxMotion, ShakeFlareTremblesAroundHomeThenRests)
{
    FxScene f;
    Globals gl;
    auto shake = Make<CFxShakeFlare>(f.Box(), "shakeflare");
    for (int i = 0; i < 100; ++i) // c = 1.5, a = 80 * 0.5 / 10 = 4
        shake->Update(1);
    for (int i = 0; i < 20; ++i) {
        shake->PreDraw(f.g.get());
        // With a strength of 4, the offsets run in whole pixels from -2 to +1 around 64.
        EXPECT_GE(f.Box()->x, 62);
        EXPECT_LE(f.Box()->x, 65);
    }
    for (int i = 0; i < 101; ++i)
        shake->Update(1);
    // Taken after the shaking has ended, so the next PreDraw has to leave it exactly alone.
    const float x = f.Box()->x;
    shake->PreDraw(f.g.get());
    EXPECT_EQ(f.Box()->x, x);
    shake->Draw(f.g.get());
    EXPECT_NE(f.At(64, 64) & 0xFF, 0u); // magenta flare
}

TEST(FxMotion, FloatBobsTiltsAndBreathes)
{
    FxScene f;
    Globals gl;
    auto fl = Make<CFxFloat>(f.Box(), "float");
    // One second in a single step: y is 64 + sin(1) * 3, about 66.5, the angle about 0.96 and the
    // scale about 101.
    fl->Update(100);
    fl->PreDraw(f.g.get());
    EXPECT_NEAR(f.Box()->y, 64 + std::sin(1.0f) * 3, 1e-4);
    EXPECT_NEAR(f.Box()->angle, std::sin(0.5f) * 2, 1e-4);
    EXPECT_NEAR(f.Box()->scale, std::cos(3.0f) + 102, 1e-4);
    // The owner was moved, turned and scaled, so its stored quad must no longer count as valid.
    EXPECT_FALSE(f.Box()->quadValid);
}

TEST(FxMotion, FollowCursorDrawsItsOwnerOnThePointerWhereverTheSceneStands)
{
    // The 4:3 view draws a scene 128 px to the left and a cropped full screen 32 px lower; a
    // sliding layer adds its parallax. The owner must still be drawn under the pointer.
    struct Case {
        const char* name;
        int offsetX, offsetY;
        float slide;
    } cases[] = {{"unshifted", 0, 0, 0}, {"view's middle", -30, 0, 0}, {"cropped top", 0, 20, 0},
                 {"sliding layer", 0, 0, 25}, {"all at once", -30, 20, -12}};
    FxScene f;
    Globals gl;
    // The host from Globals is copied and extended, so its other callbacks stay in place; Globals
    // clears the whole host at the end.
    EffectHost host = GetEffectHost();
    host.cursorPosition = [](int& x, int& y) {
        x = 60;
        y = 70;
        return true;
    };
    SetEffectHost(host);
    SceneObject* box = f.Box();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.scene->offsetX = c.offsetX;
        f.scene->offsetY = c.offsetY;
        std::fill(f.scene->parallax, f.scene->parallax + 4, 0.0f);
        // Only the box's own layer slides; the line above has cleared what the previous case left
        // in the others.
        f.scene->parallax[box->depthLayer] = c.slide;
        auto follow = Make<CFxFollowCursor>(box, "follow_cursor");
        // PreDraw must run before the box is drawn, because it is what moves the box under the
        // pointer.
        follow->PreDraw(f.g.get());
        f.Clear();
        // The scene is passed along so that its offset and slide act on the box; the effect has to
        // cancel them out.
        box->Draw(f.g.get(), f.scene->atlasImage, f.scene.get());
        // The 80 px box spans the pointer +- 40 and nothing beyond it.
        auto red = [&f](int x, int y) { return ((f.At(x, y) >> 16) & 0xFF) > 200; };
        EXPECT_TRUE(red(60, 70));
        EXPECT_TRUE(red(60 - 38, 70 - 38));
        EXPECT_TRUE(red(60 + 38, 70 + 38));
        EXPECT_FALSE(red(60 - 43, 70));
        EXPECT_FALSE(red(60 + 43, 70));
        EXPECT_FALSE(red(60, 70 - 43));
        EXPECT_FALSE(red(60, 70 + 43));
    }
}

TEST(FxMotion, SoftColorReachesItsTargetsAndDrawsNewOnes)
{
    FxScene f;
    Globals gl;
    CrtSRand(7);
    auto soft = Make<CFxSoftColor>(f.Box(), "softcolor");
    // No two channel values lie more than 255 apart, so one step per update is enough to reach any
    // target.
    for (int i = 0; i < 255; ++i)
        soft->Update(1);
    EXPECT_EQ(f.Box()->tintR, soft->red);
    EXPECT_EQ(f.Box()->tintG, soft->green);
    EXPECT_EQ(f.Box()->tintB, soft->blue);
    const int r = soft->red, g = soft->green, b = soft->blue;
    // The text itself has no meaning here; this call only has to pick new targets.
    soft->SetParam("x");
    // It is enough that one channel differs. The fixed seed makes the outcome the same on every
    // run.
    EXPECT_FALSE(r == soft->red && g == soft->green && b == soft->blue);
}

TEST(FxMotion, MagicHitDrawsEchoesAndKeepsTheLastPlace)
{
    FxScene f;
    Globals gl;
    auto hit = Make<CFxMagicHit>(f.Box(), "magichit");
    // The effect is attached while it draws, as it would be in a scene.
    f.Box()->effect = hit.get();
    hit->Draw(f.g.get()); // n = 0 at creation
    EXPECT_EQ(f.Lit(), 0);
    hit->Update(100); // c = 1: five echoes
    hit->Draw(f.g.get());
    // Detached again before the end, or the scene and the test's pointer would both delete the
    // effect.
    f.Box()->effect = nullptr;
    EXPECT_GT(f.Lit(), 0);
    EXPECT_NEAR(f.Box()->x, 64, 10);
    // Drawing the echoes must not leave the owner in additive mode.
    EXPECT_FALSE(f.Box()->additive);
    for (int i = 0; i < 5; ++i)
        hit->Update(100);
    EXPECT_EQ(hit->c, 0);
}

TEST(FxMotion, ChargeParametersAndStrikes)
{
    FxScene f;
    Globals gl;
    auto charge = Make<CChargeHit>(f.Box(), "charge");
    EXPECT_GE(charge->countdown, 1);
    EXPECT_LE(charge->countdown, 3);
    // The rows run in order on one effect, and each starts from what the row before it left. "X17"
    // changes only the x of "4" and keeps its y of 197; "Yabc" is no number and gives 0; an
    // unknown target, an unknown letter and empty text change nothing.
    struct Case {
        const char* text;
        int fromX, fromY, targetX, targetY;
    };
    const Case cases[] = {
        {"1", 630, 250, 890, 470}, {"4", 936, 197, 890, 470}, {"X17", 17, 197, 890, 470},
        {"Yabc", 17, 0, 890, 470}, {"TPOST", 17, 0, 20, 30},  {"TNOBODY", 17, 0, 20, 30},
        {"Q", 17, 0, 20, 30},      {"", 17, 0, 20, 30},       {"FBOX", 64, 64, 20, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        charge->SetParam(c.text);
        EXPECT_EQ(charge->fromX, c.fromX);
        EXPECT_EQ(charge->fromY, c.fromY);
        EXPECT_EQ(charge->targetX, c.targetX);
        EXPECT_EQ(charge->targetY, c.targetY);
    }
    // Null text sets off a strike at once: full level and no waiting time.
    charge->SetParam(nullptr);
    EXPECT_EQ(charge->level, 1.0f);
    EXPECT_EQ(charge->countdown, 0);
    // Silent outside the active scene; a strike lasts 20 ticks.
    charge->Update(1);
    EXPECT_TRUE(gl.sounds.empty());
    // Each tick takes 0.05 off the level, so 20 ticks use it up.
    EXPECT_NEAR(charge->level, 0.95f, 1e-5);
    for (int i = 0; i < 19; ++i)
        charge->Update(1);
    EXPECT_EQ(charge->level, 0);
    // Once the strike is over a new waiting time of at least 1 has been set.
    EXPECT_GE(charge->countdown, 1);
    gl.active = f.scene.get();
    // F without a name also starts a strike at once, and the end points stay as the table left
    // them.
    charge->SetParam("F");
    charge->Update(1);
    EXPECT_EQ(gl.sounds, (std::vector<std::string>{"zap"}));
    // Halfway through the strike the bolt from (64,64) to (20,30) is drawn.
    for (int i = 0; i < 9; ++i)
        charge->Update(1);
    charge->Draw(f.g.get());
    EXPECT_GT(f.Lit(), 0);
}

TEST(FxMesh, RootsGridAndDrawing)
{
    struct Case {
        int a, b, columns, rows;
    };
    // The counts are whole 64 px steps: 200 gives 3, 100 gives 1 and 40 gives 0. Each side stops
    // at 22, so the 6400 px square gets 22 * 22 = 484 cells rather than 100 * 100.
    const Case cases[] = {{200, 100, 3, 1}, {64, 64, 1, 1}, {200, 40, 3, 0}, {6400, 6400, 22, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        int columns, rows;
        CFxRoots::GridOf(c.a, c.b, columns, rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_LE(columns * rows, CFxRoots::kMaxCells);
    }

    FxScene f;
    Globals gl;
    SceneObject* box = f.Box();
    // Attached to the object, so this effect belongs to the scene and must not be deleted by the
    // test.
    box->effect = CreateEffect(box, "roots", true);
    box->Draw(f.g.get(), nullptr, nullptr); // software: the image draws as usual
    EXPECT_GE((f.At(64, 64) >> 16) & 0xFF, 0xFEu);
    EXPECT_EQ(box->alpha, 255);
    f.Clear();
    f.g->mIs3D = true;
    box->Draw(f.g.get(), nullptr, nullptr); // 80x80: one swaying cell replaces the image
    // The picture was replaced by the mesh, yet the alpha must be back at 255 after the draw.
    EXPECT_EQ(box->alpha, 255);
    EXPECT_GE((f.At(64, 64) >> 16) & 0xFF, 0xF0u);
    // Green and blue are zero, so the mesh shows the plain red of the picture without a tint.
    EXPECT_EQ(f.At(64, 64) & 0xFFFF, 0u);
    f.Clear();
    SceneObject* ghost = f.Ghost();
    ghost->effect = CreateEffect(ghost, "roots", true);
    // An 8x8 object is smaller than one cell and its pixels are transparent, so nothing may
    // appear.
    ghost->Draw(f.g.get(), nullptr, nullptr);
    EXPECT_EQ(f.Lit(), 0);
    // Freezing: the wave dies out within one second.
    auto* roots = static_cast<CFxRoots*>(box->effect);
    roots->SetParam("stop");
    // One update more than a full second leaves room for rounding in the summed time.
    for (int i = 0; i < 101; ++i)
        roots->Update(1);
    EXPECT_EQ(roots->level, 0);
}

TEST(FxMesh, WarpAddsRaysEveryHundredthAndDropsSpentOnes)
{
    FxScene f;
    Globals gl;
    MemoryImage warp;
    warp.Create(4, 4);
    std::fill(warp.GetBits(), warp.GetBits() + 16, 0xFFFFFFFF);
    // Registered before the effect is made, because its texture is checked straight after
    // creation.
    f.app.pictures["Data/Images/warp"] = {4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)};
    auto fx = Make<CFxWarp>(f.Box(), "warp");
    ASSERT_NE(fx->texture, nullptr);
    for (int i = 0; i < 10; ++i)
        fx->Update(1);
    EXPECT_NEAR(double(fx->rays.size()), 10, 1); // float clock
    // The outer end moves 10 per update, so ten updates bring the first ray to 100, while its
    // inner end has not started yet.
    EXPECT_NEAR(fx->rays[0].outer, 100, 1e-3);
    EXPECT_EQ(fx->rays[0].inner, 0);
    EXPECT_NEAR(fx->rays[0].halfWidth, 5.1f, 1e-4);
    // The rays need the 3D mode; in software mode this call draws nothing.
    fx->PreDraw(f.g.get());
    EXPECT_EQ(f.Lit(), 0);
    f.g->mIs3D = true;
    fx->PreDraw(f.g.get());
    EXPECT_GT(f.Lit(), 0);
    // The first ray: its inner end follows once the outer passes 200 x 5.1, and the ray goes
    // when the inner end passes 1000.
    for (int i = 0; i < 192; ++i)
        fx->Update(1);
    // After 202 updates the outer end is at 2020, and 2020 - 200 * 5.1 = 1000. That is the limit
    // but not past it, so the ray is still in the list.
    EXPECT_NEAR(fx->rays[0].inner, 1000, 1e-2);
    // The angle serves to recognise the ray: once the first is dropped, the second one takes index
    // 0.
    const float firstAngle = fx->rays[0].angle;
    fx->Update(1);
    EXPECT_NE(fx->rays[0].angle, firstAngle);
    EXPECT_LT(fx->rays[0].inner, 1000);
}

TEST(FxMesh, GlowFindsTheOutlineAndTakesScriptColours)
{
    FxScene f;
    Globals gl;
    auto glow = Make<CFxGlowContour>(f.Box(), "glow");
    // Every direction meets the red square.
    ASSERT_EQ(glow->points.size(), 60u);
    // The first direction is vertical, so it has no x part.
    EXPECT_EQ(glow->points[0].dx, 0);
    // Until a script sets a colour, the point takes it from the picture, here red.
    EXPECT_EQ(glow->points[0].red, 255);
    // A picture without visible pixels has no outline, so no points are made.
    auto dark = Make<CFxGlowContour>(f.Ghost(), "glow");
    EXPECT_TRUE(dark->points.empty());
    glow->SetParam("D1");
    EXPECT_EQ(glow->points[5].green, 0);
    // The new colour replaces the one from "D1" outright: green goes from 0 to 120, and a plain
    // "C" below takes it to 255.
    glow->SetParam("C1");
    EXPECT_EQ(glow->points[5].red, 255);
    EXPECT_EQ(glow->points[5].green, 120);
    glow->SetParam("C");
    EXPECT_EQ(glow->points[5].green, 255);
    glow->Update(5);
    f.g->mIs3D = true;
    glow->Draw(f.g.get());
    EXPECT_GT(f.Lit(), 0);
    // Together with the step of 5 above, 71 hundredths have passed.
    for (int i = 0; i < 66; ++i)
        glow->Update(1);
    EXPECT_EQ(glow->c, 0);
    // An effect without any points has to survive an update too.
    dark->Update(20);
    EXPECT_EQ(dark->c, 0);
}

TEST(FxVial, CountsFromFlagsReadyGlowAndFinish)
{
    FxScene f;
    Globals gl;
    auto vial = Make<CFxVial>(f.Box(), "vial");
    // Two different component flags are set at once, and the lower one, 2, is expected to win.
    gl.flags = {"VIAL_COMPONENTS_2", "VIAL_COMPONENTS_4", "VIAL_USED_5"};
    vial->Update(1);
    EXPECT_EQ(vial->neededCount, 2);
    // Used flags are counted rather than read as numbers: VIAL_USED_5 on its own makes 1, so the
    // vial is not ready.
    EXPECT_EQ(vial->usedCount, 1);
    EXPECT_EQ(vial->readyTime, 0);

    gl.flags = {"VIAL_COMPONENTS_3", "VIAL_USED_1", "VIAL_USED_2", "VIAL_USED_3", "VIAL_SHAKE"};
    vial->Update(1);
    // The effect clears the shake flag itself, so one request gives one shake of half a second.
    EXPECT_EQ(gl.flags.count("VIAL_SHAKE"), 0u);
    EXPECT_FLOAT_EQ(vial->shakeTime, 0.5f);
    // Starts at 1 because the update above already belongs to the count.
    int ticks = 1;
    // The limit of 1000 keeps a vial that never gets ready from hanging the test.
    while (!vial->ready && ticks < 1000) {
        vial->Update(1);
        ++ticks;
    }
    // All three components are in, and the vial becomes ready after about one second.
    EXPECT_NEAR(ticks, 101, 1);
    EXPECT_EQ(gl.sounds.back(), "Vial");
    // The finishing action follows six seconds after that, at about update 701.
    while (gl.actions.empty() && ticks < 1000) {
        vial->Update(1);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 701, 1); // seconds summed in floats
    EXPECT_EQ(gl.actions, (std::vector<std::string>{"VIAL:FINISH_SPELL"}));
    // Finishing puts the effect back to its idle state, so it can start over.
    EXPECT_EQ(vial->ready, nullptr);
    EXPECT_EQ(vial->readyTime, 0);

    // One component is used but no flag says how many are needed; that must not count as complete.
    gl.flags = {"VIAL_USED_1"};
    // Ten seconds is longer than the seven a complete vial takes, so a wrong start would show up
    // as a second action.
    for (int i = 0; i < 1000; ++i)
        vial->Update(1);
    EXPECT_EQ(vial->readyTime, 0);
    EXPECT_EQ(gl.actions.size(), 1u);
}

TEST(FxVial, TremblesAboutItsPlaceAndStaysThere)
{
    FxScene f;
    Globals gl;
    auto vial = Make<CFxVial>(f.Box(), "vial");
    // The vial is moved after the effect was made, so the tremble has to take its place from the
    // owner as it stands now.
    f.Box()->x = 300;
    // Three components put in one after another, each shaking the vial for half a second.
    for (int used = 1; used <= 3; ++used) {
        // The flags are set anew in each round because the effect has removed the shake flag. Five
        // components are needed and at most three used, so the vial never becomes ready and starts
        // to glide.
        gl.flags = {"VIAL_COMPONENTS_5", "VIAL_SHAKE"};
        for (int i = 1; i <= used; ++i)
            gl.flags.insert("VIAL_USED_" + std::to_string(i));
        // 60 frames are 0.6 s, a little longer than the shake, so each round also covers its end.
        // An offset that built up from round to round would leave the range of 300 to 304.
        for (int frame = 0; frame < 60; ++frame) {
            vial->Update(1);
            vial->PreDraw(f.g.get());
            ASSERT_GE(f.Box()->x, 300) << "component " << used << ", frame " << frame;
            ASSERT_LE(f.Box()->x, 304) << "component " << used << ", frame " << frame;
        }
    }
    // The shaking over, it rests where it stood.
    EXPECT_FLOAT_EQ(f.Box()->x, 300);
}

TEST(FxVial, GlidesToTheScreenCentreAndDraws)
{
    FxScene f;
    Globals gl;
    auto vial = Make<CFxVial>(f.Box(), "vial");
    gl.flags = {"VIAL_COMPONENTS_1", "VIAL_USED_1", "VIAL_RECIPE"};
    // One second to become ready and three more to finish the glide.
    for (int i = 0; i < 401; ++i)
        vial->Update(1);
    ASSERT_NE(vial->ready, nullptr);
    // The owner is placed elsewhere just before the draw; PreDraw has to put it at the centre all
    // the same.
    f.Box()->x = 10;
    f.Box()->y = 10;
    vial->PreDraw(f.g.get());
    // The x check leaves 5 px of room, while y has to be almost exact.
    EXPECT_NEAR(f.Box()->x, 64, 5);
    EXPECT_NEAR(f.Box()->y, 64, 0.01);
    vial->Draw(f.g.get());
    EXPECT_GT(f.Lit(), 0);
}

TEST(FxVial, RecipeCountSitsOnTheScreensSmallTipPicture)
{
    FxScene f;
    Globals gl;
    OrvoTestFonts::BoxFont font;
    // The global font is replaced by a local one, so it must be put back before the test returns.
    Font* oldFont = FONT_OSPRAVENSMALL;
    FONT_OSPRAVENSMALL = &font;
    f.app.pictures["Data/Images/recipe"] = {4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)};
    MemoryImage tip;
    tip.Create(4, 4);
    // Pure green, a colour that neither the white pictures nor the red atlas has, so the tip can
    // be counted on its own.
    std::fill(tip.GetBits(), tip.GetBits() + 16, 0xFF00FF00);
    tip.NotifyBitsChanged();
    auto vial = Make<CFxVial>(f.Box(), "vial");
    gl.flags = {"VIAL_COMPONENTS_2", "VIAL_USED_1", "VIAL_RECIPE"};
    vial->Update(1);
    // Counts opaque pixels without red or blue whose green is above 250; the small margin allows
    // for rounding in the blender.
    auto greenPixels = [&f] {
        int n = 0;
        for (int i = 0; i < 128 * 128; ++i)
            n += (f.target.GetBits()[i] & 0xFFFF00FF) == 0xFF000000 && (f.target.GetBits()[i] >> 8 & 0xFF) > 250;
        return n;
    };
    for (bool withTip : {false, true}) {
        SCOPED_TRACE(withTip ? "with the tip picture" : "without");
        EffectHost host = GetEffectHost();
        // The switch is captured by value and the host is set again in each round, so the vial
        // sees the change without being rebuilt.
        host.smallTip = [&tip, withTip]() -> Image* { return withTip ? &tip : nullptr; };
        SetEffectHost(host);
        f.Clear();
        f.Box()->x = f.Box()->y = 40;
        vial->Draw(f.g.get());
        // The count "1/2" is drawn either way; the tip picture lies under it, wider than the text.
        EXPECT_GT(f.Lit(), 0);
        // With the tip more than 66 green pixels must show; without it there must be none at all.
        if (withTip)
            EXPECT_GT(greenPixels(), 3 * 11 * 2);
        else
            EXPECT_EQ(greenPixels(), 0);
    }
    FONT_OSPRAVENSMALL = oldFont;
}

// The count is read over the bright vial and the lens behind it: it and its tip picture are drawn
// plainly over them, never added to them like the glowing recipe (white on white read as nothing).
TEST(FxVial, RecipeCountIsDrawnPlainOverTheGlowingRecipe)
{
    // Notes each text together with the draw mode in force, such as "1/3@" and the mode number,
    // and draws nothing.
    class ModeFont : public OrvoTestFonts::BoxFont {
    public:
        void DrawString(Graphics* g, int, int, const std::string& text, const Color&, const Rect&) override
        {
            modes.push_back(text + "@" + std::to_string(g->GetDrawMode()));
        }
        std::vector<std::string> modes;
    };
    FxScene f;
    Globals gl;
    ModeFont font;
    Font* oldFont = FONT_OSPRAVENSMALL;
    FONT_OSPRAVENSMALL = &font;
    f.app.pictures["Data/Images/recipe"] = {4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)};
    MemoryImage tip;
    tip.Create(4, 4);
    tip.NotifyBitsChanged();
    EffectHost host = GetEffectHost();
    host.smallTip = [&tip]() -> Image* { return &tip; };
    SetEffectHost(host);
    auto vial = Make<CFxVial>(f.Box(), "vial");
    ASSERT_NE(vial->recipeImage, nullptr);
    gl.flags = {"VIAL_COMPONENTS_3", "VIAL_USED_1", "VIAL_RECIPE"};
    vial->Update(1);
    // This canvas records the draw calls, so the mode of each picture can be checked rather than
    // its pixels.
    DrawRecording::RecordingImage canvas(128, 128);
    Graphics g(&canvas);
    vial->Draw(&g);
    // Without this mark the test would also pass if the tip were never drawn, since the loop would
    // then check nothing.
    bool tipDrawn = false;
    for (const DrawRecording::DrawCall& call : canvas.calls)
        if (call.image == &tip) {
            tipDrawn = true;
            EXPECT_EQ(call.drawMode, DrawMode::Normal) << "the count's tip picture";
        }
    EXPECT_TRUE(tipDrawn);
    // Comparing the full list also shows that the count is drawn exactly once.
    EXPECT_EQ(font.modes, std::vector<std::string>{"1/3@" + std::to_string(DrawMode::Normal)});
    // The recipe is drawn glowing, so the normal mode has to be restored before Draw returns.
    EXPECT_EQ(g.GetDrawMode(), DrawMode::Normal);
    FONT_OSPRAVENSMALL = oldFont;
}

// In a scene the view shifts and slides (the narrow view's locations), the recipe and its count
// stay beside the vial where the scene shows it, and the ready vial glides to the middle of the
// screen, not of the scene.
// The recipe, its count and the glide work in the owner's own coordinates taken as screen pixels:
// the scene's offset and its layer's slide do not move them (the sample places its vial where
// that reads in both views).
TEST(FxVial, RecipeAndGlideTakeTheOwnersPlaceAsScreenPixels)
{
    // Unstretched pictures are recorded too.
    class Canvas : public DrawRecording::RecordingImage {
    public:
        using RecordingImage::RecordingImage;
        // Passes the plain copy on as a stretch to the same size, which makes it appear in the
        // recorded calls with its place and size.
        void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override
        {
            StretchBlt(src, Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect, Rect(), color, drawMode, false);
        }
    };
    struct Case {
        const char* name;
        int offsetX, offsetY;
        float slide; // the vial's layer
    } cases[] = {{"unshifted", 0, 0, 0}, {"shifted and slid", -20, 6, -15}, {"slid only", 0, 0, 25}};
    FxScene f;
    Globals gl;
    OrvoTestFonts::BoxFont font;
    Font* oldFont = FONT_OSPRAVENSMALL;
    FONT_OSPRAVENSMALL = &font;
    f.app.pictures["Data/Images/recipe"] = {4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)};
    MemoryImage tip;
    tip.Create(4, 4);
    tip.NotifyBitsChanged();
    EffectHost host = GetEffectHost();
    host.smallTip = [&tip]() -> Image* { return &tip; };
    SetEffectHost(host);
    SceneObject* box = f.Box();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.scene->offsetX = c.offsetX;
        f.scene->offsetY = c.offsetY;
        std::fill(f.scene->parallax, f.scene->parallax + 4, 0.0f);
        f.scene->parallax[box->depthLayer] = c.slide;
        auto vial = Make<CFxVial>(box, "vial");
        ASSERT_NE(vial->recipeImage, nullptr);
        // Set again for each case, because the glide at the end of the case before left other
        // flags behind.
        gl.flags = {"VIAL_COMPONENTS_3", "VIAL_USED_1", "VIAL_RECIPE"};
        // This update turns the flags into the counts that Draw shows.
        vial->Update(1);
        box->x = 70;
        box->y = 30;
        Canvas canvas(128, 128);
        Graphics g(&canvas);
        vial->Draw(&g);
        // Deliberately the owner's raw place: with the offset of -20 and slide of -15 in the
        // second case, a recipe that followed the scene would not be at x = 70.
        const int shownX = 70, shownY = 30;
        bool recipe = false;
        for (const DrawRecording::DrawCall& call : canvas.calls)
            if (call.image == vial->recipeImage) {
                recipe = true;
                EXPECT_EQ(call.dest.mX, shownX);
                EXPECT_EQ(call.dest.mY, shownY + 10);
            } else if (call.image == &tip) {
                // The count's tip is centred below the owner's place.
                EXPECT_NEAR(call.dest.mX + call.dest.mWidth / 2.0, shownX, 2);
            }
        // Both pictures must have been drawn, or the place checks in the loop would have passed
        // without running.
        EXPECT_TRUE(recipe);
        EXPECT_TRUE(std::any_of(canvas.calls.begin(), canvas.calls.end(),
                                [&tip](const DrawRecording::DrawCall& call) { return call.image == &tip; }));

        // Ready: the vial glides until its own place is the middle of the 128 x 128 screen.
        gl.flags = {"VIAL_COMPONENTS_1", "VIAL_USED_1"};
        // As in the glide test above, about four seconds bring the vial to ready and to the end of
        // its glide.
        for (int i = 0; i < 401; ++i)
            vial->Update(1);
        box->x = 10;
        box->y = 10;
        vial->PreDraw(f.g.get());
        EXPECT_NEAR(box->x, 64, 5);
        EXPECT_NEAR(box->y, 64, 0.01);
    }
    // The scene is put back to unshifted once the last case is done.
    f.scene->offsetX = f.scene->offsetY = 0;
    std::fill(f.scene->parallax, f.scene->parallax + 4, 0.0f);
    FONT_OSPRAVENSMALL = oldFont;
}

} // namespace

}  // namespace FxEffectsTest
