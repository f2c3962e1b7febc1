#include "../../graphics/BoxFont.h"
#include "resources/ResourceIds.h"
#include "SceneFixture.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Direct3D.h"
#include "platform/DirectDraw.h"

#include <cmath>
#include <gtest/gtest.h>

namespace SceneDrawHitTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Atlas 12x4: a red 4x4 square, a blue 4x4 square, and a 4x4 square whose left half is alpha 200
// and right half opaque green.
struct DrawScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    MemoryImage target;
    std::unique_ptr<Graphics> g;

    explicit DrawScene(const SceneSpec& s)
    {
        dir.Write("PIC", s);
        std::vector<uint32_t> atlas(12 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x)
                atlas[y * 12 + x] = x < 4 ? kRed : x < 8 ? kBlue : (x < 10 ? 0xC800FF00 : 0xFF00FF00);
        app.mWidth = 16;
        app.mHeight = 16;
        app.pictures["Data/PIC/PIC"] = {12, 4, atlas};
        scene = std::make_unique<QelFile>(&app, "PIC", true);
        target.Create(16, 16);
        g = std::make_unique<Graphics>(&target);
    }
    uint32_t At(int x, int y) const { return target.mBits[y * 16 + x]; }
    // The blender may round a channel down by one.
    bool Near(int x, int y, uint32_t want) const
    {
        uint32_t got = At(x, y);
        for (int sh = 0; sh < 32; sh += 8)
            if (std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)) > 1)
                return false;
        return true;
    }
};

SceneSpec ThreeSquares()
{
    SceneSpec s;
    uint16_t red = s.AddName("RED", {{0, 0, 4, 4}});
    uint16_t blue = s.AddName("BLUE", {{4, 0, 8, 4}});
    uint16_t deco = s.AddName("DECO", {{8, 0, 12, 4}});
    s.Add(red, 4, 4);
    s.Add(blue, 6, 6);
    s.Add(deco, 12, 12, 0x02);
    return s;
}

} // namespace

TEST(SceneDraw, ObjectsInListOrderWithOffsetAlphaAndShadow)
{
    DrawScene d(ThreeSquares());
    d.scene->Draw(d.g.get(), 0);
    EXPECT_TRUE(d.Near(2, 2, kRed));
    EXPECT_TRUE(d.Near(5, 5, kBlue)) << "the later object is drawn over the earlier";
    EXPECT_TRUE(d.Near(7, 7, kBlue));
    EXPECT_EQ(d.At(8, 8), 0u);
    EXPECT_TRUE(d.Near(13, 13, 0xFF00FF00u));

    // Over white, so that both the half-transparent object and its shadow show.
    std::fill(d.target.mBits, d.target.mBits + 256, 0xFFFFFFFFu);
    SceneObject* red = d.scene->objects[0];
    d.scene->objects[1]->hidden = true;
    d.scene->objects[2]->hidden = true;
    d.scene->offsetX = 6;
    red->alpha = 128;
    red->shadowOffset = 4;
    d.scene->Draw(d.g.get(), 0);
    EXPECT_NEAR(int(d.At(8, 2) >> 16 & 0xFF), 255, 1) << "the object at alpha 128, moved by the scene offset";
    EXPECT_NEAR(int(d.At(8, 2) & 0xFF), 127, 2);
    EXPECT_NEAR(int(d.At(13, 6) & 0xFF), 223, 2) << "the shadow: black at a quarter of the alpha, four pixels right and down";
    EXPECT_EQ(d.At(7, 2), 0xFFFFFFFFu);

    std::fill(d.target.mBits, d.target.mBits + 256, 0u);
    d.scene->sceneAlpha = 0;
    d.scene->Draw(d.g.get(), 0);
    EXPECT_EQ(d.At(8, 2), 0u);
}

TEST(SceneDraw, ScaleInsetsAndPasses)
{
    SceneSpec s;
    s.Add(s.AddName("RED", {{0, 0, 4, 4}}), 8, 8);
    s.Add(s.AddName("THIN", {{4, 0, 7, 4}}), 2, 2);
    DrawScene d(s);
    SceneObject* red = d.scene->objects[0];
    SceneObject* thin = d.scene->objects[1];
    red->scale = 200;
    thin->SetInset(1);
    d.scene->Draw(d.g.get(), 0);
    EXPECT_TRUE(d.Near(4, 4, kRed)) << "scaled to 8x8 around its centre";
    EXPECT_TRUE(d.Near(11, 11, kRed));
    EXPECT_EQ(d.At(12, 12), 0u);
    EXPECT_TRUE(d.Near(1, 0, kBlue)) << "insets of 1 on a 3x4 frame leave 1x2 pixels";
    EXPECT_TRUE(d.Near(1, 1, kBlue));
    EXPECT_EQ(d.At(2, 1), 0u);
    EXPECT_EQ(d.At(1, 2), 0u);

    // A flying object belongs to pass 1 only.
    std::fill(d.target.mBits, d.target.mBits + 256, 0u);
    red->scale = 100;
    red->flightPath = new BSplinePath();
    d.scene->Draw(d.g.get(), 0);
    EXPECT_EQ(d.At(8, 8), 0u);
    d.scene->Draw(d.g.get(), 1);
    EXPECT_TRUE(d.Near(8, 8, kRed));
    EXPECT_TRUE(d.Near(1, 1, kBlue));
}

TEST(SceneHit, StaticDecorationsMasksPartsAndTracks)
{
    DrawScene d(ThreeSquares());
    QelFile& sc = *d.scene;
    // Red covers 2..5, blue 4..7; the decoration moves to cover x 6..9, y 4..7 with its left half
    // (x 6..7) at alpha 200 and its right half opaque.
    sc.objects[2]->x = 8;
    sc.objects[2]->y = 6;
    struct Case {
        int x, y, expected;
    } cases[] = {
        {2, 2, 0},   // red alone
        {5, 5, 1},   // blue lies above red
        {6, 6, 1},   // a static pixel of alpha 200 lets blue be hit
        {8, 6, -1},  // an opaque static pixel blocks what lies below
        {15, 15, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y);
        EXPECT_EQ(sc.HitTest(c.x, c.y, 0, 32), c.expected);
    }

    sc.objects[2]->x = 6; // its opaque half now over blue
    EXPECT_EQ(sc.HitTest(6, 6, 0, 32), -1);
    sc.objects[2]->effectType = 28; // a static object with a behaviour is transparent to hits
    EXPECT_EQ(sc.HitTest(6, 6, 0, 32), 1);
    sc.objects[2]->effectType = None;
    sc.objects[2]->x = 8;

    sc.objects[1]->inactive = true;
    EXPECT_EQ(sc.HitTest(7, 7, 0, 32), -1);
    sc.objects[1]->inactive = false;
    sc.objects[1]->invisible = true;
    EXPECT_EQ(sc.HitTest(7, 7, 0, 32), 1) << "invisible objects are still hit";
    sc.objects[1]->invisible = false;

    // A mask decides the pixels, even while hidden.
    sc.objects[0]->mask = sc.objects[2];
    sc.objects[2]->hidden = true;
    EXPECT_EQ(sc.HitTest(2, 2, 0, 32), -1);
    EXPECT_EQ(sc.HitTest(9, 6, 0, 32), 0) << "red tests at the mask's place";
    sc.objects[0]->mask = nullptr;

    // A target is hit where its placed part is opaque.
    sc.objects[1]->hidden = true;
    sc.objects[0]->x = 40;
    sc.objects[0]->placedPart = sc.objects[1];
    EXPECT_EQ(sc.HitTest(5, 5, 0, 32), 0);
    sc.objects[0]->placedPart = nullptr;
    sc.objects[0]->x = 4;
    sc.objects[1]->hidden = false;

    // A tracked object is hit only inside its track time.
    sc.objects[1]->ReadTrack(nullptr);
    sc.objects[1]->track->start = 2;
    sc.objects[1]->track->end = 5;
    for (float t : {1.0f, 2.0f, 5.0f, 6.0f}) {
        sc.objects[1]->track->time = t;
        EXPECT_EQ(sc.HitTest(7, 7, 0, 32), t >= 2 && t <= 5 ? 1 : -1) << t;
    }
    sc.objects[1]->track->time = 3;

    // Radius 5 samples offsets -2 and 0: a point two pixels right of red still finds it.
    EXPECT_EQ(sc.HitTest(7, 3, 0, 32), -1);
    EXPECT_EQ(sc.HitTest(7, 3, 5, 32), 0);

    sc.rectangleHitTest = true;
    EXPECT_EQ(sc.HitTest(2, 2, 0, 32), 0);
    EXPECT_EQ(sc.HitTest(9, 6, 0, 32), -1) << "a static rectangle blocks";
}

// On the 3D screen the atlas (it has transparent and translucent pixels) keeps its pixels in its
// texture only once drawn, and hit tests read them there without bringing the copy back.
TEST(SceneHit, OnThe3DScreenTheAtlasLivesInItsTextureAndIsStillHit)
{
    DirectDrawResetConfig();
    Direct3DResetConfig();
    DirectDrawGetConfig().desktopWidth = 1920;
    DirectDrawGetConfig().desktopHeight = 1080;
    {
        DrawScene d(ThreeSquares());
        auto* display = new DDInterface(&d.app);
        d.app.mDDInterface = display;
        display->mIs3D = true;
        ASSERT_EQ(display->Init(reinterpret_cast<void*>(uintptr_t(0x7000)), true), DDInterface::RESULT_OK)
            << display->GetErrorText();
        // Loaded as the game loads it, with the 3D screen already there.
        d.scene = std::make_unique<QelFile>(&d.app, "PIC", true);
        QelFile& sc = *d.scene;
        sc.objects[2]->x = 8;
        sc.objects[2]->y = 6;
        Graphics screen(display->GetScreenImage());
        sc.Draw(&screen, 0);
        auto* atlas = dynamic_cast<MemoryImage*>(sc.atlasImage);
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->mTextureData, nullptr);
        EXPECT_EQ(atlas->mBits, nullptr);
        const struct {
            int x, y, expected;
        } cases[] = {{2, 2, 0}, {5, 5, 1}, {6, 6, 1}, {8, 6, -1}, {15, 15, -1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.x * 100 + c.y);
            EXPECT_EQ(sc.HitTest(c.x, c.y, 0, 32), c.expected);
        }
        EXPECT_EQ(sc.objects[2]->GetPixelAt(9, 6, atlas, &sc, true), 0xFF00FF00u);
        EXPECT_EQ(atlas->mBits, nullptr);
    }
    Direct3DResetConfig();
    DirectDrawResetConfig();
}

TEST(SceneHit, GetPixelAtWithScaleAndRotation)
{
    SceneSpec s;
    s.Add(s.AddName("BAR", {{0, 0, 12, 4}}), 100, 100);
    DrawScene d(s);
    SceneObject* o = d.scene->objects[0];
    Image* img = d.scene->atlasImage;
    o->scale = 200;
    // u = 0.5 * dx + w / 2: dx 10 -> u 11, the right half's opaque green.
    EXPECT_EQ(o->GetPixelAt(110, 100, img, nullptr, true), 0xFF00FF00u);
    EXPECT_EQ(o->GetPixelAt(90, 100, img, nullptr, false), 255u);
    EXPECT_EQ(o->GetPixelAt(113, 100, img, nullptr, false), 0u);
    o->scale = 100;
    o->angle = 90;
    // Rotated a quarter turn the bar stands upright: 4 wide, 12 high.
    EXPECT_EQ(o->GetPixelAt(100, 105, img, nullptr, true), kRed);
    EXPECT_EQ(o->GetPixelAt(105, 100, img, nullptr, true), 0u);

    EXPECT_EQ(d.scene->GetRectPixel(0, 9, 0, img, nullptr, false), 200u);
    EXPECT_EQ(d.scene->GetRectPixel(0, 12, 0, img, nullptr, false), 0u);
    EXPECT_EQ(d.scene->GetRectPixel(5, 0, 0, img, nullptr, false), 0u);
    EXPECT_EQ(d.scene->GetRectPixel(0, 0, 0, nullptr, nullptr, false), 0u);
}

TEST(SceneHit, AngleOfVector)
{
    struct Case {
        float dx, dy, fallback, expected;
    } cases[] = {
        {0, 0, 42, 42}, {-1, 0, 0, 450}, {0, 1, 0, 360}, {0, -1, 0, 180}, {1, 0, 0, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(AngleOfVector(c.dx, c.dy, c.fallback), c.expected, 1e-3);
    }
}

}  // namespace SceneDrawHitTest

namespace SceneDrawHitTest {

// A text object stands by the scene's offset alone, whatever its layer's slide: a scene that
// shows a text on a picture does not slide its layers (the sample's lamp room stands still).
TEST(SceneDraw, ATextObjectKeepsToTheScenesOffsetWhateverItsLayersSlide)
{
    class LoggingFont : public OrvoTestFonts::BoxFont {
    public:
        void DrawString(Graphics* g, int x, int, const std::string& text, const Color&, const Rect&) override
        {
            if (g->mDestImage && g->mDestImage->mWidth > 0)
                lefts.push_back({text, x + int(g->mTransX)});
        }
        std::vector<std::pair<std::string, int>> lefts;
    };
    struct Case {
        float slide; // of the text's layer
        int offsetX;
    } cases[] = {{0, 0}, {-40, 0}, {25, 10}, {-128, -3}};
    SceneSpec s;
    s.Add(s.AddName("!1NOTE", {{0, 0, 60, 20}}), 100, 40);
    DrawScene d(s);
    d.app.SetString("NOTE", L"AB");
    LoggingFont font;
    Font* old = FONT_OSPRAVENMEDIUM;
    FONT_OSPRAVENMEDIUM = &font;
    ASSERT_EQ(d.scene->ObjectCount(), 1);
    SceneObject* note = d.scene->objects[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slide);
        std::fill(d.scene->parallax, d.scene->parallax + 4, 0.0f);
        d.scene->parallax[note->depthLayer] = c.slide;
        d.scene->offsetX = c.offsetX;
        font.lefts.clear();
        note->Draw(d.g.get(), nullptr, d.scene.get());
        ASSERT_EQ(font.lefts.size(), 1u);
        EXPECT_EQ(font.lefts[0].first, "AB");
        // "AB" is 12 px wide, centred in the 60 px box around x 100.
        EXPECT_EQ(font.lefts[0].second, 100 + c.offsetX - 6);
    }
    FONT_OSPRAVENMEDIUM = old;
}

}  // namespace SceneDrawHitTest
