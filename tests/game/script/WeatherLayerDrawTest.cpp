// What the weather layer hands the destination: flake and glint batches, ripple stages, dust
// motes and the three looks of a drip, on the 3D screen and without it.
#include "WeatherTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace WeatherLayerDrawTest {

using WeatherTest::DrawCall;
using WeatherTest::WeatherFixture;

namespace {

// Puts every flake where it is fully transparent (at the front edge of the depth range).
void HideAllFlakes(WeatherLayer& w)
{
    // X and Y stay in the middle of the field, so depth alone hides the flakes, and a test can
    // bring one back by changing its Z.
    for (WeatherParticle& f : w.Snowflakes) {
        f.X = 500;
        f.Y = 500;
        f.Z = 150;
    }
}

// The top byte of the colour word: 0x80406080 gives 128.
int Alpha(uint32_t argb)
{
    return int(argb >> 24);
}

} // namespace

// The amount scales both the flake count, out of 3000, and the opacity, out of 150. At 0.5 that is
// 1500 flakes of alpha 75; at 1.5 the count stops at 3000 while the alpha goes on to 225.
TEST(WeatherDraw, SnowAmountChoosesHowManyFlakesAndTheirOpacity)
{
    struct Case {
        float amount;
        int flakes;
        int alpha;
    };
    // A rain level that pushes the amount past 1 still draws only the pool's 3000 flakes.
    const Case cases[] = {{0.0f, 0, 0}, {-1.0f, 0, 0}, {0.5f, 1500, 75}, {1.0f, 3000, 150}, {1.5f, 3000, 225}};
    for (bool is3D : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (is3D ? "3D " : "2D ") << c.amount);
            WeatherFixture f;
            WeatherLayer& w = *f.mLayer;
            // In the middle of the field no edge fade applies, so the alpha depends on the amount
            // alone.
            for (WeatherParticle& p : w.Snowflakes) {
                p.X = 500;
                p.Y = 500;
                p.Z = 500;
            }
            auto g = f.Context(is3D);
            w.DrawSnow(g.get(), 0, c.amount, 0, false);
            EXPECT_FALSE(g->GetModulateImages());
            const auto& calls = f.mScreen.calls;
            // A zero or negative amount must hand over nothing at all, not an empty batch.
            if (c.flakes == 0) {
                EXPECT_TRUE(calls.empty());
                continue;
            }
            // In 3D all flakes go out as one batch with three vertices each, 4500 for an amount of
            // 0.5. Without 3D each flake is a draw of its own, with a different image.
            if (is3D) {
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].image, w.SnowImage);
                ASSERT_EQ(calls[0].vertices.size(), size_t(c.flakes) * 3);
                EXPECT_EQ(Alpha(calls[0].vertices.back().color), c.alpha);
                EXPECT_EQ(calls[0].vertices.back().color & 0xFFFFFF, 0xFFFFFFu);
            } else {
                ASSERT_EQ(calls.size(), size_t(c.flakes));
                EXPECT_EQ(calls[0].image, w.SnowLowImage);
                EXPECT_EQ(calls.back().color.mAlpha, c.alpha);
            }
        }
    }
}

TEST(WeatherDraw, FlakeOpacityFadesAtTheEdgesOfTheField)
{
    struct Case {
        float x, y, z;
        int alpha;
    };
    // Full opacity is 150. Across the field the values fit a fade over the outer 50 units: x 10
    // gives 10 / 50 x 150 = 30, and y 970 gives 30 / 50 x 150 = 90. The far edge fits the same,
    // with depth 960 giving 40 / 50 x 150 = 120. The fades are not multiplied: the flake at 10,
    // 20, 200 gets 75 from its depth and nothing off for its place.
    const Case cases[] = {
        {500, 500, 500, 150}, {500, 500, 200, 75},  {500, 500, 960, 120}, {10, 500, 500, 30},
        {990, 500, 500, 30},  {500, 20, 500, 60},   {500, 970, 500, 90},  {10, 20, 200, 75}, // depth first
        {500, 500, 150, 0},   {500, 500, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        // Hide first, then set flake 0, or the helper would overwrite it.
        HideAllFlakes(w);
        w.Snowflakes[0] = WeatherParticle();
        w.Snowflakes[0].X = c.x;
        w.Snowflakes[0].Y = c.y;
        w.Snowflakes[0].Z = c.z;
        auto g = f.Context(true);
        w.DrawSnow(g.get(), 0, 1, 0, false);
        if (c.alpha == 0) {
            // Invisible flakes stay out of the batch: a colour word of 0 would draw opaque.
            EXPECT_TRUE(f.mScreen.calls.empty());
            continue;
        }
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        ASSERT_EQ(f.mScreen.calls[0].vertices.size(), 3u);
        EXPECT_EQ(Alpha(f.mScreen.calls[0].vertices[0].color), c.alpha);
    }
}

TEST(WeatherDraw, FlakeSizeAndPlaceFollowItsDepth)
{
    struct Case {
        bool is3D;
        float z;
    };
    // Both ends of the depth range are just inside the visible part. At 160 the flake is faint but
    // still drawn, and at its largest.
    const Case cases[] = {{true, 940}, {true, 160}, {true, 500}, {false, 940}, {false, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.is3D ? "3D " : "2D ") << c.z);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        HideAllFlakes(w);
        WeatherParticle& p = w.Snowflakes[0];
        p.X = 600;
        p.Y = 600;
        p.Z = c.z;
        auto g = f.Context(c.is3D);
        w.DrawSnow(g.get(), 0, 1, 0, false);
        // Worked for depth 500: d is 0.5, so the flake is 5.5 in size in 3D and 10 without it, and
        // lands at 832, 260. The 100 in the two place formulas is the flake's distance from the
        // field's middle, 600 - 500.
        const float d = c.z / 1000;
        const float size = (c.is3D ? 2.75f : 5.0f) / d;
        // 1280 x 800: the field's middle lands at (640, 200).
        const float sx = 100 / d * 0.25f * 3 * 1280 / 1000 + 640;
        const float sy = 100 / d * 0.25f * 1.5f * 800 / 1000 + 200;
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        const DrawCall& call = f.mScreen.calls[0];
        if (c.is3D) {
            ASSERT_EQ(call.vertices.size(), 3u);
            // The triangle has its tip above the flake's place and its base below, reaching one
            // size out each way; the tip takes the middle of the texture's width.
            EXPECT_FLOAT_EQ(call.vertices[0].x, sx);
            EXPECT_FLOAT_EQ(call.vertices[0].y, sy - size);
            EXPECT_FLOAT_EQ(call.vertices[1].x, sx + size);
            EXPECT_FLOAT_EQ(call.vertices[1].y, sy + size);
            EXPECT_FLOAT_EQ(call.vertices[2].x, sx - size);
            EXPECT_EQ(call.vertices[0].u, 0.5f);
            EXPECT_EQ(call.vertices[1].v, 1.0f);
        } else {
            // Without 3D the size is the full side of a centred square, not the reach to each
            // side: at depth 500 the rectangle is 827, 255, 10, 10.
            EXPECT_EQ(call.dest, Orvo::Rect(int(sx - size / 2), int(sy - size / 2), int(size), int(size)));
        }
    }
}

// X and Y of the frame are the centre of a circle but the top left corner of a rectangle. With
// radius 10 around 640, 200, the flake at Y 515 lands 9 below the centre and is drawn, and the one
// at 520 lands 12 below and is not. The circle's height of 1000 plays no part.
TEST(WeatherDraw, FlakesInsideTheFrameOnlyAndACircleTakesItsWidthAsRadius)
{
    struct Case {
        const char* what;
        bool circle;
        int x, y, w, h;
        float flakeX, flakeY;
        bool drawn;
    };
    // Flakes at depth 500: screen x = (X - 500) x 1.92 + 640, y = (Y - 500) x 0.6 + 200.
    const Case cases[] = {
        {"circle, inside", true, 640, 200, 10, 1000, 500, 515, true},
        {"circle, outside the radius though inside the height", true, 640, 200, 10, 1000, 500, 520, false},
        {"rectangle, inside", false, 600, 190, 100, 30, 500, 530, true},
        {"rectangle, below", false, 600, 190, 100, 30, 500, 600, false},
        {"rectangle, right of it", false, 600, 190, 100, 30, 600, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        // With one visible flake the number of calls answers whether it passed the frame.
        HideAllFlakes(w);
        w.Snowflakes[0].X = c.flakeX;
        w.Snowflakes[0].Y = c.flakeY;
        w.Snowflakes[0].Z = 500;
        w.FrameMode = true;
        w.FrameCircle = c.circle;
        w.FrameX = c.x;
        w.FrameY = c.y;
        w.FrameWidth = c.w;
        w.FrameHeight = c.h;
        // The in-game screen's names and the scene hooks' fields are one and the same.
        EXPECT_TRUE(w.snowAreaOn);
        EXPECT_EQ(w.snowWidth, c.w);
        auto g = f.Context(true);
        w.DrawSnow(g.get(), 0, 1, 0, false);
        EXPECT_EQ(f.mScreen.calls.size(), c.drawn ? 1u : 0u);
    }
}

// The flakes are drawn with the snow images, yet the whole pass also depends on the smoke image
// being there.
TEST(WeatherDraw, FlakePassNeedsTheSmokeImage)
{
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    delete w.SmokeImage;
    // Without this the layer would hold a pointer to a freed image.
    w.SmokeImage = nullptr;
    auto g = f.Context(true);
    w.DrawSnow(g.get(), 0, 1, 0, false);
    EXPECT_TRUE(f.mScreen.calls.empty());
}

TEST(WeatherDraw, GlintsOnlyOnThe3DScreenWhenAskedForAndBlownByTheGust)
{
    struct Case {
        bool is3D;
        bool glints;
        bool drawn;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.is3D << c.glints);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        // The gust moves only part of each glint, as the vertex checks below show.
        w.GustPhase = 0; // the middle of a gust: shift 5
        w.AddSnowDust(100, 50, 10, 20, 30, 200);
        w.AddSnowDust(300, 50, 10, 20, 30, 200);
        w.AddSnowDust(500, 50, 10, 20, 30, 200);
        w.SnowDust[0].Age = 0.1f; // fading in: 50
        w.SnowDust[1].Age = 0.6f; // fading out: about 50
        w.SnowDust[2].Age = 0;    // not yet visible: left out
        auto g = f.Context(c.is3D);
        // An amount of 0 keeps the flakes out, so any call recorded here comes from the glints.
        w.DrawSnow(g.get(), 0, 0, 0, c.glints);
        EXPECT_FALSE(g->GetModulateImages());
        // The glints are drawn additively, and the context must be back in normal mode for
        // whatever is drawn next.
        EXPECT_EQ(g->GetDrawMode(), Orvo::DrawMode::Normal);
        if (!c.drawn) {
            EXPECT_TRUE(f.mScreen.calls.empty());
            continue;
        }
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        const DrawCall& call = f.mScreen.calls[0];
        EXPECT_EQ(call.image, w.SnowImage);
        EXPECT_EQ(call.drawMode, Orvo::DrawMode::Additive);
        // Two glints of three vertices; the one of age 0 is not in the batch.
        ASSERT_EQ(call.vertices.size(), 6u);
        EXPECT_EQ(call.vertices[0].color, Orvo::Color(10, 20, 30, 50).ToInt());
        // The expected alpha peaks at 100 at age 0.2 and falls to 0 at age 1. The expression is
        // spelled out because int() cuts the fraction, and float rounding could turn a plain 50
        // into 49.
        EXPECT_EQ(call.vertices[5].color, Orvo::Color(10, 20, 30, int((1 - (0.6f - 0.2f) / 0.8f) * 100)).ToInt());
        // Places are read back from the record, so the check holds wherever AddSnowDust put the
        // glint. The first vertex ignores the gust while the second is pushed 5 to the right,
        // which stretches the glint downwind.
        EXPECT_FLOAT_EQ(call.vertices[0].x, w.SnowDust[0].X + 2);
        EXPECT_FLOAT_EQ(call.vertices[1].x, w.SnowDust[0].X + 12 + 5);
        EXPECT_FLOAT_EQ(call.vertices[2].y, w.SnowDust[0].Y + 2);
    }
}

TEST(WeatherDraw, RippleStageSizeAndShiftFollowLifeAndDistanceFromTheMiddleLine)
{
    struct Case {
        float life;
        float y;
        int stage; // 1-based raindrop image
    };
    // The stages fit 6 - int(life x 5): a life of 0.75 gives 3.75, cut to 3, so stage 3, and 0.1
    // gives 0, so the last stage.
    const Case cases[] = {{1.0f, 384, 1}, {0.5f, 0, 4}, {0.1f, 768, 6}, {0.75f, 192, 3}};
    const float offsets[4] = {40, 30, 20, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.life << " at " << c.y);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        w.AddRipple(200, int(c.y), 6, 0x80406080u);
        w.AddRipple(200, int(c.y), 7, 0x80406080u); // another object's
        w.Ripples[0].Life = c.life;
        auto g = f.Context(true);
        w.DrawRipples(g.get(), 6, offsets, 0.5f, 1);
        EXPECT_FALSE(g->GetModulateImages());
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        const DrawCall& call = f.mScreen.calls[0];
        Orvo::Image* image = w.RippleImages[c.stage - 1];
        EXPECT_EQ(call.image, image);
        // The distance from the middle line at 384 runs from 0 to 1 at the top and bottom. For y
        // 192 it is 0.5, so the shift is 32 x 0.5 x 0.5 + 8 = 16 and the scale 1.25. Only the
        // first and last of the four offsets count.
        const float fy = std::fabs(c.y - 384) / 384;
        const float shift = (40 - 8) * fy * 0.5f + 8;
        const float scale = fy * 0.5f + 1;
        // The scaled size is cut to whole pixels before it is halved, and the halving is an
        // integer division too, so the order matters for odd sizes.
        const int iw = int(image->mWidth * scale), ih = int(image->mHeight * scale);
        EXPECT_EQ(call.dest, Orvo::Rect(int(200 + shift - iw / 2), int(c.y - ih / 2), iw, ih));
        EXPECT_EQ(call.color.ToInt(), 0x80406080u);
    }
}

TEST(WeatherDraw, RipplesWithoutTheirStageImageOrBeyondTheHalfPoolIn2DAreSkipped)
{
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        WeatherFixture f(is3D);
        WeatherLayer& w = *f.mLayer;
        // All 60 are fresh and so at stage 1, whose image is taken away next. Ripple 3, aged to
        // stage 4, is then the only one left to draw.
        for (int i = 0; i < 60; ++i)
            w.AddRipple(i, 384, 1, 0xFFFFFFFFu);
        delete w.RippleImages[0];
        w.RippleImages[0] = nullptr;
        w.Ripples[3].Life = 0.5f; // still has its image
        auto g = f.Context(is3D);
        w.DrawRipples(g.get(), 1, nullptr, 1, 1);
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        // No offset table means no shift, and on the middle line the scale is 1, so the picture is
        // simply centred on x 3.
        EXPECT_EQ(f.mScreen.calls[0].dest.mX, 3 - w.RippleImages[3]->mWidth / 2);

        // Lending stage 1 another image makes all the ripples drawable, which brings out the limit
        // of 50 without 3D. The slot is cleared again so that two slots don't share one image when
        // the layer is torn down.
        w.RippleImages[0] = w.RippleImages[5];
        f.mScreen.calls.clear();
        w.DrawRipples(g.get(), 1, nullptr, 1, 1);
        w.RippleImages[0] = nullptr;
        EXPECT_EQ(f.mScreen.calls.size(), is3D ? 60u : 50u);
    }
}

TEST(WeatherDraw, DustMotesOnlyOnThe3DScreenForTheirOwnObject)
{
    const float offsets[4] = {1, 2, 3, 4};
    struct Case {
        bool is3D;
        int layer;
        float shift;
        bool drawn;
    };
    // A depth layer outside the four gets no shift rather than a read past the table.
    const Case cases[] = {{true, 2, 3, true}, {true, 9, 0, true}, {true, -1, 0, true}, {false, 2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.is3D << " layer " << c.layer);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        w.AddStucco(100, 200, 5, 30, 40, 50, 200);
        w.AddStucco(110, 200, 6, 30, 40, 50, 200);
        w.StuccoMotes[0].Age = 0.6f; // fade (1 - 0.6) / 0.8 = 0.5
        w.StuccoMotes[1].Age = 0.1f;
        // Object 0's draw: every free record has key 0 and stays invisible.
        auto g = f.Context(c.is3D);
        w.DrawStucco(g.get(), 0, 0, offsets);
        EXPECT_TRUE(f.mScreen.calls.empty());
        // Only the mote added under key 5 may show; the one under key 6 is visible too and would
        // add three more vertices.
        w.DrawStucco(g.get(), 5, c.layer, offsets);
        EXPECT_FALSE(g->GetModulateImages());
        if (!c.drawn) {
            EXPECT_TRUE(f.mScreen.calls.empty());
            continue;
        }
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        const DrawCall& call = f.mScreen.calls[0];
        EXPECT_EQ(call.image, w.SmokeImage);
        ASSERT_EQ(call.vertices.size(), 3u);
        EXPECT_EQ(call.vertices[0].color, Orvo::Color(30, 40, 50, int(200 * ((1 - 0.6f) / 0.8f))).ToInt());
        // The depth layer picks the shift, here offsets[2] = 3, and it moves the mote sideways
        // only.
        EXPECT_FLOAT_EQ(call.vertices[0].x, w.StuccoMotes[0].X + c.shift);
        EXPECT_FLOAT_EQ(call.vertices[1].x, w.StuccoMotes[0].X + 4 + c.shift);
        EXPECT_FLOAT_EQ(call.vertices[2].y, w.StuccoMotes[0].Y + 4);
    }
}

// Height and phase together pick the look: at the landing height it is a splash, above it a
// swelling drop up to phase 1 and a falling one beyond. Each picture is centred on x 310, the
// drip's 300 plus the offset of its layer. The falling drop is drawn at two thirds of its image, 4
// x 8 from 6 x 12, so its left edge is 310 - 2 = 308.
TEST(WeatherDraw, DripLooksWhileSwellingFallingAndSplashing)
{
    const float offsets[4] = {0, 10, 0, 0};
    struct Case {
        const char* state;
        float phase;
        float y;
        const char* image;
        Orvo::Rect dest;
        Orvo::Rect src;
        int alpha;
    };
    // Drip at x 300 on layer 1 (offset 10), landing at y 200. drop_start is 30 x 20 (cells of
    // 10), drops_animation 240 x 24 (cells of 20), drop 6 x 12.
    const Case cases[] = {
        {"swelling, first cell", 0.2f, 100, "Data/Images/droplet/drop_start", {305, 90, 10, 20}, {0, 0, 10, 20}, 255},
        {"swelling, middle cell", 0.5f, 100, "Data/Images/droplet/drop_start", {305, 90, 10, 20}, {10, 0, 10, 20}, 255},
        {"swelling, last cell", 1.0f, 100, "Data/Images/droplet/drop_start", {305, 90, 10, 20}, {20, 0, 10, 20}, 255},
        {"falling", 2.5f, 150.5f, "Data/Images/droplet/drop", {308, 146, 4, 8}, {0, 0, 6, 12}, 255},
        {"landed", 0.0f, 200, "Data/Images/droplet/drops_animation", {300, 188, 20, 24}, {0, 0, 20, 24}, 255},
        // Phase 0.99: cell 10, scale 1.99, alpha 255 - 252.
        {"splash held", 0.99f, 200, "Data/Images/droplet/drops_animation", {290, 176, 39, 47}, {200, 0, 20, 24}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        WeatherFixture f;
        WeatherLayer& w = *f.mLayer;
        w.AddDrip(4, 300, 50, 200, 1);
        w.Drips[0].Phase = c.phase;
        w.Drips[0].Y = c.y;
        Drip other = w.Drips[0]; // a second record for the key is never drawn
        // Moved far off, so that drawing this record in place of the first would fail the
        // rectangle check as well.
        other.X = 900;
        w.Drips.push_back(other);
        auto g = f.Context(false);
        w.DrawDrips(g.get(), 4, offsets);
        w.DrawDrips(g.get(), 5, offsets); // no drip for this key
        EXPECT_FALSE(g->GetModulateImages());
        ASSERT_EQ(f.mScreen.calls.size(), 1u);
        const DrawCall& call = f.mScreen.calls[0];
        ASSERT_NE(call.image, nullptr);
        EXPECT_EQ(call.image->mFilePath, c.image);
        EXPECT_EQ(call.dest, c.dest);
        EXPECT_EQ(call.src, c.src);
        EXPECT_EQ(call.color.mAlpha, c.alpha);
        EXPECT_EQ(call.drawMode, Orvo::DrawMode::Normal);
    }
}

TEST(WeatherDraw, InvisibleMotesAndGlintsLeaveTheScreenUntouched)
{
    // The software renderer reads a vertex colour of 0 as "no vertex colour" and would draw the
    // free records (black, alpha 0, at the origin) in the context's opaque colour.
    WeatherFixture f;
    WeatherLayer& w = *f.mLayer;
    auto* smoke = static_cast<Orvo::MemoryImage*>(w.SmokeImage);
    auto* snow = static_cast<Orvo::MemoryImage*>(w.SnowImage);
    // Opaque white textures make sure that a triangle drawn by mistake leaves a mark.
    for (Orvo::MemoryImage* texture : {smoke, snow}) {
        std::fill(texture->GetBits(), texture->GetBits() + texture->mWidth * texture->mHeight, 0xFFFFFFFFu);
        texture->NotifyBitsChanged();
    }
    // Placed in the middle of the 16 x 16 screen, where a wrongly drawn glint would be seen.
    w.AddSnowDust(8, 8, 0, 0, 0, 0); // born this frame: alpha 0
    Orvo::MemoryImage screen;
    screen.Create(16, 16);
    Orvo::Graphics g(&screen);
    g.mIs3D = true;
    // The opaque colour that a vertex colour of 0 would fall back to.
    g.SetColor(Orvo::Color(255, 255, 255, 255));
    const float offsets[4] = {0, 0, 0, 0};
    w.DrawStucco(&g, 0, 0, offsets);
    w.DrawSnow(&g, 0, 0, 0, true);
    // Reads real pixels, not recorded calls, so it also covers what the renderer makes of the
    // vertices. It relies on a new image starting out as all 0.
    for (int i = 0; i < 16 * 16; ++i)
        ASSERT_EQ(screen.GetBits()[i], 0u) << "pixel " << i % 16 << "," << i / 16;
}

}  // namespace WeatherLayerDrawTest
