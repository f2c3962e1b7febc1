/*
 * Checks how an animation turns a time into a frame number and how an image turns that number into
 * a rectangle of its sheet. Compute must run after the type and delays are set, since it builds
 * the frame map and total time that the lookups use. The image tests then combine such an
 * animation with row and column counts, and check what copying an image carries over.
 */
#include "graphics/CelAnimation.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace CelAnimationTest {

using namespace Orvo;

TEST(CelAnimation, ComputeBuildsDelaysAndMaps)
{
    CelAnimation pp;
    pp.mType = CelAnimation::TYPE_PINGPONG;
    pp.mFrameDelay = 10;
    // Ping-pong does not repeat either end frame, so 4 frames make 4 + 2 = 6 cels, lasting 6 * 10
    // = 60.
    pp.Compute(4, 0, 0);
    EXPECT_EQ(pp.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pp.mNumCels, 6);
    EXPECT_EQ(pp.mTotalTime, 60);

    CelAnimation d;
    d.mFrameDelay = 2;
    // The second and third arguments set the delays of the first and last frames; the middle one
    // keeps mFrameDelay, giving 7 + 2 + 9 = 18.
    d.Compute(3, 7, 9);
    EXPECT_EQ(d.mPerFrameDelay, (std::vector<int>{7, 2, 9}));
    EXPECT_EQ(d.mTotalTime, 18);

    CelAnimation z;
    z.mFrameDelay = 0;
    // A count and a delay of zero are both raised to 1, so the total time is never zero after this
    // call.
    z.Compute(0, 0, 0);
    EXPECT_EQ(z.mNumCels, 1);
    EXPECT_EQ(z.mFrameDelay, 1);
    EXPECT_EQ(z.mTotalTime, 1);
}

TEST(CelAnimation, GetCelByType)
{
    CelAnimation pp;
    pp.mType = CelAnimation::TYPE_PINGPONG;
    pp.mFrameDelay = 10;
    pp.Compute(4, 0, 0);
    CelAnimation once;
    once.mType = CelAnimation::TYPE_ONCE;
    once.mFrameDelay = 10;
    once.Compute(3, 0, 0);
    CelAnimation loop;
    loop.mType = CelAnimation::TYPE_LOOP;
    loop.mFrameDelay = 10;
    loop.Compute(3, 0, 0);
    CelAnimation perFrame;
    perFrame.mType = CelAnimation::TYPE_LOOP;
    perFrame.mFrameDelay = 5;
    perFrame.Compute(2, 0, 0);
    perFrame.SetPerFrameDelay(1, 5);
    // Compute runs again once the delay is set. Both frames last 5, so time 4 is still frame 0 and
    // time 5 is already frame 1.
    perFrame.Compute(2, 0, 0);
    struct Case {
        const char* name;
        const CelAnimation* anim;
        int time;
        int cel;
    } cases[] = {
        {"ping-pong rising", &pp, 35, 3},   {"ping-pong falling", &pp, 45, 2}, {"ping-pong wraps", &pp, 65, 0},
        {"once holds last", &once, 30, 2},  {"once holds later", &once, 1000, 2}, {"once inside", &once, 15, 1},
        {"loop wraps", &loop, 30, 0},       {"loop inside", &loop, 25, 2},    {"per-frame boundary", &perFrame, 5, 1},
        {"per-frame before", &perFrame, 4, 0},
    };
    // For ping-pong, time 45 is map entry 4, which holds frame 2, and 65 wraps to 5, in frame 0. A
    // one-shot animation stays on its last frame from time 30 on, where the loop starts again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.anim->GetCel(c.time), c.cel);
    }
    EXPECT_EQ(perFrame.GetPerFrameCel(5), 1);
    // This lookup does not wrap: beyond the total of 10 it stays on the last frame.
    EXPECT_EQ(perFrame.GetPerFrameCel(100), 1);
}

TEST(CelAnimation, GetCelBeforeComputeIsFirstFrame)
{
    CelAnimation a; // total time 0: must not divide by zero
    a.mType = CelAnimation::TYPE_LOOP;
    EXPECT_EQ(a.GetCel(0), 0);
    EXPECT_EQ(a.GetCel(123), 0);
    // With the total time still zero, any time gives the first map entry rather than a literal 0.
    a.mFrameMap = {4, 5};
    EXPECT_EQ(a.GetCel(7), 4);
}

TEST(Image, CelGeometry)
{
    Image img;
    img.mWidth = 120;
    img.mHeight = 200;
    img.mNumRows = 4;
    img.mNumCols = 1;
    img.mAnimInfo = new CelAnimation;
    img.mAnimInfo->mType = CelAnimation::TYPE_LOOP;
    img.mAnimInfo->mFrameDelay = 10;
    img.mAnimInfo->Compute(4, 0, 0);
    img.mFilePath = "images/strip.png";
    // Four rows of 200 / 4 = 50 pixels; time 25 at 10 per frame is cel 2, so the top is 2 * 50 =
    // 100.
    EXPECT_EQ(img.GetAnimCelRect(25), Rect(0, 100, 120, 50));
    EXPECT_EQ(img.GetCelRect(3), Rect(0, 150, 120, 50));

    Image copy(img);
    EXPECT_TRUE(copy.mFilePath.empty());
    ASSERT_NE(copy.mAnimInfo, nullptr);
    // The copy has an animation object of its own with the same timing, while the file path is
    // left behind.
    EXPECT_NE(copy.mAnimInfo, img.mAnimInfo);
    EXPECT_EQ(copy.GetAnimCel(25), 2);

    Image grid;
    grid.mWidth = 90;
    grid.mHeight = 40;
    grid.mNumCols = 3;
    grid.mNumRows = 2;
    // Cels are 30x20 and numbered along the rows: 4 % 3 = column 1 and 4 / 3 = row 1.
    EXPECT_EQ(grid.GetCelRect(4), Rect(30, 20, 30, 20));
    EXPECT_EQ(grid.GetCelRect(2, 1), Rect(60, 20, 30, 20));
    EXPECT_EQ(grid.GetAnimCelRect(0), Rect(0, 0, 30, 40)); // horizontal strip with several columns
    // Takes over the cel layout and the animation but leaves the image's own size alone.
    grid.CopyAttributes(img);
    EXPECT_EQ(grid.mNumCols, 1);
    EXPECT_EQ(grid.mNumRows, 4);
    ASSERT_NE(grid.mAnimInfo, nullptr);
    EXPECT_EQ(grid.mWidth, 90);

    // The caller owns the returned Graphics and must delete it.
    Graphics* g = img.CreateGraphics();
    EXPECT_EQ(g->mDestImage, &img);
    delete g;
}

}  // namespace CelAnimationTest
