#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/AppDisplay.h"
#include "app/OrvoAppBase.h"
#include "game/shell/CEventListener.h"
#include "game/shell/ScreenTransition.h"
#include "graphics/Color.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Direct3D.h"
#include "platform/DirectDraw.h"

namespace TransitionTest {

namespace {

// Only the renderer kind matters to the transition.
class FakeDisplay : public Orvo::AppDisplay {
public:
    explicit FakeDisplay(bool is3D) : mIs3D(is3D) {}
    int Init(void*, bool) override { return 0; }
    bool Redraw(const Orvo::AppRect*) override { return false; }
    Orvo::Image* GetScreenImage() override { return nullptr; }
    std::string ResultToString(int) override { return ""; }
    std::string GetErrorText() override { return ""; }
    bool Is3D() override { return mIs3D; }
    bool mIs3D;
};

// A screen that fills itself with one colour.
class SolidScreen : public CEventListener {
public:
    explicit SolidScreen(Orvo::Color color) : CEventListener(7, nullptr), mColor(color) {}
    void Draw(Orvo::Graphics* g) override
    {
        ++mDraws;
        g->SetColor(mColor);
        g->FillRect(0, 0, 10000, 10000);
    }
    Orvo::Color mColor;
    int mDraws = 0;
};

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp.mWidth = 12;
        mApp.mHeight = 9;
    }
    void Set3D(bool is3D)
    {
        delete mApp.mDDInterface;
        mApp.mDDInterface = new FakeDisplay(is3D);
    }
    // A real display on the emulated 3D device, 48 x 36.
    void Start3DScreen(Orvo::DDInterface*& display, Orvo::DDImage*& screen)
    {
        DirectDrawResetConfig();
        Direct3DResetConfig();
        mApp.mWidth = 48;
        mApp.mHeight = 36;
        delete mApp.mDDInterface;
        display = new Orvo::DDInterface(&mApp);
        mApp.mDDInterface = display;
        mApp.mTest3D = true;
        display->mIs3D = true;
        ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), 0) << display->GetErrorText();
        screen = static_cast<Orvo::DDImage*>(display->GetScreenImage());
        ASSERT_TRUE(screen && screen->Is3DScreen());
    }

    // Draws the transition over a white screen and returns the green level of one pixel, which
    // falls by the overlay's alpha when the red snapshot is blended over it.
    int DrawnGreen(ScreenTransition& t)
    {
        Orvo::MemoryImage screen;
        screen.Create(mApp.mWidth, mApp.mHeight);
        Orvo::Graphics g(&screen);
        g.SetColor(Orvo::Color(255, 255, 255, 255));
        g.FillRect(0, 0, mApp.mWidth, mApp.mHeight);
        t.Draw(&g);
        EXPECT_FALSE(g.GetModulateImages());
        return (screen.GetBits()[4 * mApp.mWidth + 5] >> 8) & 0xFF;
    }

    Orvo::OrvoAppBase mApp;
    SolidScreen mRed{Orvo::Color(255, 0, 0, 255)};
    SolidScreen mBlue{Orvo::Color(0, 0, 255, 255)};
};

} // namespace

TEST_F(TransitionTest, PlainFadeOverTicks)
{
    struct Case {
        bool is3D;
        int ticks;
        float progress;
        bool active;
        int alpha; // of the drawn snapshot; -1 nothing drawn
    };
    // 13.5 units per tick, 9.45 on the Direct3D renderer; drawn up to 800, active up to 1024.
    const Case cases[] = {
        {false, 0, 0.0f, true, 255},      {false, 1, 13.5f, true, 250},     {false, 30, 405.0f, true, 125},
        {false, 59, 796.5f, true, 1},     {false, 60, 810.0f, true, -1},    {false, 75, 1012.5f, true, -1},
        {false, 76, 1026.0f, false, -1},  {true, 1, 9.45f, true, 251},      {true, 60, 567.0f, true, 74},
        {true, 85, 803.25f, true, -1},    {true, 108, 1020.6f, true, -1},   {true, 109, 1030.05f, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.is3D ? "3D " : "2D ") << c.ticks << " ticks");
        Set3D(c.is3D);
        ScreenTransition t(&mApp);
        EXPECT_FALSE(t.IsActive());
        t.Start(&mRed, false);
        for (int i = 0; i < c.ticks; ++i)
            t.Update(1.0f);
        EXPECT_NEAR(t.mProgress, c.progress, 0.01f);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(t.IsFinished(), c.progress >= 800.0f);
        const int green = DrawnGreen(t);
        if (c.alpha < 0)
            EXPECT_EQ(green, 255);
        else
            EXPECT_NEAR(255 - green, c.alpha, 1);
    }
}

TEST_F(TransitionTest, StartsTooSoonOrWithoutAScreenAreIgnored)
{
    ScreenTransition t(&mApp);
    // A null screen changes nothing, not even the progress.
    t.Start(nullptr, false);
    EXPECT_EQ(t.mProgress, 800.0f);
    EXPECT_FALSE(t.mBlurMode);

    t.Start(&mRed, false);
    EXPECT_EQ(mRed.mDraws, 1);
    t.Start(&mBlue, false); // same frame: ignored
    EXPECT_EQ(mBlue.mDraws, 0);
    EXPECT_EQ(t.mProgress, 0.0f);
    EXPECT_NEAR(255 - DrawnGreen(t), 255, 1);

    for (int i = 0; i < 18; ++i) // 243 units
        t.Update(1.0f);
    t.Start(&mBlue, false);
    EXPECT_EQ(mBlue.mDraws, 0);
    t.Update(1.0f); // 256.5
    t.Start(&mBlue, false);
    EXPECT_EQ(mBlue.mDraws, 1);
    EXPECT_EQ(t.mProgress, 0.0f);

    // A plain fade right after a blur start waits for the blur start to age the same way.
    ScreenTransition blur(&mApp);
    blur.Start(&mRed, true);
    blur.Update(1.0f);
    blur.Start(&mBlue, false);
    EXPECT_TRUE(blur.mBlurMode);
    EXPECT_FALSE(blur.IsActive());
}

TEST_F(TransitionTest, ChangingTheLogicalSizeEndsTheFade)
{
    ScreenTransition t(&mApp);
    t.Start(&mRed, false);
    t.Update(1.0f);
    mApp.mWidth = 15;
    EXPECT_EQ(DrawnGreen(t), 255);
    EXPECT_EQ(t.mProgress, 800.0f);
    t.Update(1.0f);
    EXPECT_TRUE(t.IsFinished());
    // The next fade is made at the new size.
    t.mProgress = ScreenTransition::kActiveProgress;
    t.Start(&mBlue, false);
    ASSERT_NE(t.mSnapshot, nullptr);
    EXPECT_EQ(t.mSnapshot->GetWidth(), 15);
    EXPECT_NEAR(255 - DrawnGreen(t), 255, 1);
}

// A screen-sized snapshot is held only while an effect reads it: a plain fade keeps it while it
// is active and lets it go after; a blur reads it in its first draw only. Each new effect still
// draws what it should.
TEST_F(TransitionTest, PicturesGoOnceNoEffectReadsThem)
{
    ScreenTransition t(&mApp);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.Start(&mRed, false);
        EXPECT_NEAR(255 - DrawnGreen(t), 255, 1);
        for (int i = 0; i < 75; ++i) // 1012.5 units: still active
            t.Update(1.0f);
        EXPECT_TRUE(t.IsActive());
        EXPECT_NE(t.mSnapshot, nullptr);
        t.Update(1.0f);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(t.mSnapshot, nullptr);
        EXPECT_EQ(DrawnGreen(t), 255);
    }
    const Orvo::Color colours[] = {Orvo::Color(255, 0, 0, 255), Orvo::Color(0, 0, 255, 255)};
    for (const Orvo::Color& colour : colours) {
        SCOPED_TRACE(colour.mBlue);
        SolidScreen screen(colour);
        t.mProgress = ScreenTransition::kActiveProgress;
        t.Start(&screen, true);
        ASSERT_NE(t.mSnapshot, nullptr);
        for (int frame = 0; frame < 11; ++frame) {
            DrawnGreen(t);
            t.Update(1.0f);
            EXPECT_EQ(t.mSnapshot, nullptr) << "after draw " << frame;
        }
        ASSERT_NE(t.mBlurB, nullptr);
        const uint32_t blurred = t.mBlurB->GetBits()[5];
        const uint32_t main = colour.mBlue ? blurred & 0xFF : (blurred >> 16) & 0xFF;
        const uint32_t other = colour.mBlue ? (blurred >> 16) & 0xFF : blurred & 0xFF;
        EXPECT_GE(main, 0xF0u);
        EXPECT_LE(other, 8u) << "the blur shows the new screen";
        EXPECT_EQ((blurred >> 8) & 0xFF, 0u);
        for (int tick = 0; tick < 30; ++tick) {
            DrawnGreen(t);
            t.Update(1.0f);
        }
        EXPECT_LE(DrawnGreen(t), 10) << "the finished blur shows at full opacity";
        t.mFadingOut = true;
        for (int tick = 0; tick < 30; ++tick)
            t.Update(1.0f);
    }
}

TEST_F(TransitionTest, BlurOverlayFadesInAfterItsBuildAndOutOnRequest)
{
    ScreenTransition t(&mApp);
    t.Start(&mRed, true);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsFinished());
    // Drawn each frame, updated each frame: the opacity stays 0 until the 11th draw.
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        DrawnGreen(t);
        EXPECT_EQ(t.mFrameCount, frame + 1);
        t.Update(1.0f);
        EXPECT_EQ(t.mOverlayAlpha, 0.0f);
    }
    ASSERT_NE(t.mBlurB, nullptr);
    EXPECT_EQ(t.mBlurB->GetWidth(), 4);
    EXPECT_EQ(t.mBlurB->GetHeight(), 3);
    // The blur of a solid red screen is red (the soft passes round a little down).
    const uint32_t blurred = t.mBlurB->GetBits()[5];
    EXPECT_GE((blurred >> 16) & 0xFF, 0xF0u);
    EXPECT_EQ(blurred & 0xFFFF, 0u);
    // 0.9 x 0.05 per tick from the 11th draw on, up to 1.
    const float perTick = 0.9f * 0.05f;
    for (int tick = 1; tick <= 30; ++tick) {
        DrawnGreen(t);
        t.Update(1.0f);
        EXPECT_NEAR(t.mOverlayAlpha, std::min(1.0f, tick * perTick), 1e-4f);
    }
    t.mFadingOut = true;
    for (int tick = 1; tick <= 30; ++tick) {
        t.Update(1.0f);
        EXPECT_NEAR(t.mOverlayAlpha, std::max(0.0f, 1.0f - tick * perTick), 1e-4f);
    }
}

TEST_F(TransitionTest, OpaqueBlurHidesTheScreenUnderItAtFullOpacity)
{
    // The white screen shows through a plain blur by a level; an opaque one covers it.
    const struct {
        bool opaque;
        int green;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opaque ? "opaque" : "plain");
        ScreenTransition t(&mApp);
        t.Start(&mRed, true, c.opaque);
        for (int tick = 0; tick < 40; ++tick) {
            DrawnGreen(t);
            t.Update(1.0f);
        }
        ASSERT_EQ(t.mOverlayAlpha, 1.0f);
        EXPECT_EQ(DrawnGreen(t), c.green);
        if (c.opaque) {
            ASSERT_NE(t.mOpaque, nullptr);
            const uint32_t* bits = t.mOpaque->GetBits();
            for (int i = 0; i < t.mOpaque->GetWidth() * t.mOpaque->GetHeight(); ++i)
                ASSERT_EQ(bits[i] >> 24, 0xFFu) << i;
        }
    }
}

namespace {

// A screen of every level in steps of one: what a 16-bit texture would round shows.
class GradientScreen : public CEventListener {
public:
    GradientScreen() : CEventListener(7, nullptr) {}
    void Draw(Orvo::Graphics* g) override
    {
        const int w = g->mDestImage->mWidth, h = g->mDestImage->mHeight;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                g->SetColor(Orvo::Color(i % 256, (i * 7) % 256, (255 - i % 256), 255));
                g->FillRect(x, y, 1, 1);
            }
    }
};

} // namespace

TEST_F(TransitionTest, OpaqueBlurOnThe3DScreenKeepsTheColoursOfThePlainOne)
{
    Orvo::DDInterface* display = nullptr;
    Orvo::DDImage* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start3DScreen(display, screen));
    GradientScreen gradient;
    std::vector<uint32_t> frames[2];
    for (int opaque = 0; opaque < 2; ++opaque) {
        ScreenTransition t(&mApp);
        t.Start(&gradient, true, opaque == 1);
        Orvo::Graphics g(screen);
        for (int draw = 0; draw < 60 && !(t.mOverlayAlpha >= 1.0f); ++draw) {
            t.Draw(&g);
            t.Update(4.0f);
        }
        g.SetColor(Orvo::Color(0, 0, 0, 255));
        g.FillRect(0, 0, mApp.mWidth, mApp.mHeight);
        t.Draw(&g);
        ASSERT_TRUE(display->Redraw(static_cast<const Orvo::Rect*>(nullptr)));
        int w = 0, h = 0;
        ASSERT_TRUE(DirectDrawGetPresentedFrame(frames[opaque], w, h));
        ASSERT_EQ(w * h, mApp.mWidth * mApp.mHeight);
    }
    // The plain blur lets a level of the black under it through; no channel differs by more.
    int worst = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((frames[0][i] >> shift) & 0xFF) - int((frames[1][i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 1);
    delete mApp.mDDInterface;
    mApp.mDDInterface = nullptr;
    Direct3DResetConfig();
    DirectDrawResetConfig();
}

// The blur images are drawn over by the next blur, so a blur depends on the one before it; the
// menu's opaque blur must leave the next blur (the game's own) as a plain one would.
TEST_F(TransitionTest, ABlurAfterAnOpaqueOneIsTheBlurAfterAPlainOne)
{
    mApp.mWidth = 48;
    mApp.mHeight = 36;
    GradientScreen gradient;
    SolidScreen* const firsts[] = {&mRed, &mBlue};
    std::vector<uint32_t> blurs[2];
    for (int opaque = 0; opaque < 2; ++opaque) {
        ScreenTransition t(&mApp);
        auto run = [&](CEventListener* screen, bool opaqueBlur) {
            t.Start(screen, true, opaqueBlur);
            for (int draw = 0; draw < 40; ++draw) {
                DrawnGreen(t);
                t.Update(4.0f);
            }
            t.mFadingOut = true;
            for (int tick = 0; tick < 60; ++tick)
                t.Update(4.0f);
            ASSERT_EQ(t.mOverlayAlpha, 0.0f);
        };
        for (SolidScreen* first : firsts)
            run(first, opaque == 1);
        run(&gradient, false);
        ASSERT_NE(t.mBlurB, nullptr);
        const size_t count = size_t(t.mBlurB->GetWidth()) * size_t(t.mBlurB->GetHeight());
        blurs[opaque].assign(t.mBlurB->GetBits(), t.mBlurB->GetBits() + count);
    }
    EXPECT_EQ(blurs[1], blurs[0]);
}

}  // namespace TransitionTest

namespace TransitionTest {

namespace {

// A screen drawn from a picture (opaque levels with a translucent band), the way a place draws
// its backgrounds and sprites.
class PictureScreen : public CEventListener {
public:
    PictureScreen(int width, int height) : CEventListener(7, nullptr)
    {
        mPicture.Create(width, height);
        uint32_t* bits = mPicture.GetBits();
        for (int i = 0; i < width * height; ++i) {
            const uint32_t alpha = (i / width) % 5 == 2 ? 0x80u : 0xFFu;
            bits[i] = (alpha << 24) | (uint32_t(i % 256) << 16) | (uint32_t((i * 7) % 256) << 8) |
                      uint32_t(255 - i % 256);
        }
        mPicture.NotifyBitsChanged();
    }
    void Draw(Orvo::Graphics* g) override { g->DrawImage(&mPicture, 0, 0); }
    Orvo::MemoryImage mPicture;
};

} // namespace

// The same screen blurs the same whether the snapshot is new or was drawn by a fade before (the
// 3D screen made a texture of it then).
TEST_F(TransitionTest, ABlurIsTheSameFromANewOrAReusedSnapshot)
{
    Orvo::DDInterface* display = nullptr;
    Orvo::DDImage* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start3DScreen(display, screen));
    PictureScreen picture(mApp.mWidth, mApp.mHeight);
    std::vector<uint32_t> blurs[2];
    for (int reused = 0; reused < 2; ++reused) {
        SCOPED_TRACE(reused ? "reused" : "new");
        ScreenTransition t(&mApp);
        Orvo::Graphics g(screen);
        if (reused) {
            t.Start(&mRed, false);
            while (!t.IsFinished() || t.IsActive()) {
                t.Draw(&g);
                ASSERT_TRUE(display->Redraw(static_cast<const Orvo::Rect*>(nullptr)));
                t.Update(4.0f);
            }
        }
        t.Start(&picture, true);
        ASSERT_TRUE(t.mBlurMode);
        // The snapshot is the screen: its opaque pixels exactly the picture's.
        ASSERT_NE(t.mSnapshot, nullptr);
        const uint32_t* shot = t.mSnapshot->GetBits();
        const uint32_t* drawn = picture.mPicture.GetBits();
        for (int i = 0; i < mApp.mWidth * mApp.mHeight; ++i) {
            if (drawn[i] >> 24 == 0xFF) {
                ASSERT_EQ(shot[i], drawn[i]) << "pixel " << i;
            }
        }
        for (int draw = 0; draw < 10; ++draw) {
            t.Draw(&g);
            t.Update(4.0f);
        }
        ASSERT_NE(t.mBlurB, nullptr);
        const size_t count = size_t(t.mBlurB->GetWidth()) * size_t(t.mBlurB->GetHeight());
        blurs[reused].assign(t.mBlurB->GetBits(), t.mBlurB->GetBits() + count);
    }
    EXPECT_EQ(blurs[1], blurs[0]);
    delete mApp.mDDInterface;
    mApp.mDDInterface = nullptr;
    Direct3DResetConfig();
    DirectDrawResetConfig();
}

} // namespace TransitionTest
