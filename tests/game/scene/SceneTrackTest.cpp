/*
 * Two things are tested: the spline curve on bare control points, and the drawing of a scene
 * object that follows a timed track. For the track tests a small scene is written to disk, loaded
 * as a QelFile and drawn into a 5x5 image. No clock runs: each test sets the track's time by hand
 * and calls DrawTrackedObject, then reads the result from the object's frame and angle or from a
 * single pixel.
 */
#include "SceneFixture.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

namespace SceneTrackTest {

using namespace Orvo;
using namespace SceneTest;

// Init takes the degree, the number of points and the points as x, y pairs. The knots are clamped
// at both ends, degree + 1 zeros and then as many ones, so the curve starts on the first point and
// ends on the last: 4 + 3 + 1 = 8 knots for the cubic, 3 + 2 + 1 = 6 for the quadratic.
TEST(BSplinePath, KnotsAndPoints)
{
    BSplinePath four;
    const float pts4[8] = {0, 0, 0.2f, 4.5f, 0.8f, 85.5f, 1, 90};
    four.Init(3, 4, pts4);
    const int knots4[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(four.knots[i], knots4[i]) << i;

    BSplinePath three;
    const float pts3[6] = {0, 0, 5, 10, 10, 0};
    three.Init(2, 3, pts3);
    const int knots3[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(three.knots[i], knots3[i]) << i;

    // At 0.25 the cubic weights are 27/64, 9/64, 3 x 3/64 for the inner points combined as
    // 0.421875 and 0.140625, and 1/64 for the last one. A parameter past 1, here 2, gives the end
    // point.
    struct Case {
        BSplinePath* path;
        float t, x, y;
    } cases[] = {
        // Cubic Bezier of the eased rotation: at 0.5, (p0 + 3 p1 + 3 p2 + p3) / 8.
        {&four, 0.0f, 0, 0},
        {&four, 0.5f, 0.5f, 45.0f},
        {&four, 0.25f, 0.2125f, 0.421875f * 4.5f + 0.140625f * 85.5f + 0.015625f * 90},
        {&four, 1.0f, 1, 90},
        {&four, 2.0f, 1, 90},
        // Quadratic: at 0.5, (p0 + 2 p1 + p2) / 4.
        {&three, 0.5f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        float out[2];
        c.path->Evaluate(c.t, out);
        EXPECT_NEAR(out[0], c.x, 1e-4);
        EXPECT_NEAR(out[1], c.y, 1e-4);
    }
}

namespace {

// One object with a frame list of four 1x1 rectangles and a track from 1 s to 3 s.
struct TrackScene {
    // Members are destroyed from the last to the first, so the Graphics goes before its image and
    // the scene before the application it was given. Keep this order when adding fields.
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;
    SceneObject* o = nullptr;
    std::unique_ptr<MemoryImage> target;
    std::unique_ptr<Graphics> g;

    explicit TrackScene(const char* mode = "", int16_t targetAngle = 0)
    {
        SceneSpec s;
        uint16_t n = s.AddName("SPIN", {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}});
        auto& obj = s.Add(n, 2, 2, 0x04);
        // Times are in milliseconds: the track runs from 1 s to 3 s with a fade of 0.5 s, a
        // quarter of its length. The 3 is the last frame, so the frame at progress p is 3p.
        obj.track = TrackSpec{1000, 3000, 500, mode, 2, 2, 3, 100, targetAngle};
        s.Add(n, 0, 0, 0x04).track = TrackSpec{0, 5000, 0, "", 0, 0, 0, 100, 0};
        dir.Write("TRACK", s);
        // Four opaque white pixels, one per frame.
        app.pictures["Data/TRACK/TRACK"] = {4, 1, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
        scene = std::make_unique<QelFile>(&app, "TRACK", true);
        o = scene->objects[0];
        target = std::make_unique<MemoryImage>();
        target->Create(5, 5);
        g = std::make_unique<Graphics>(target.get());
    }
    // The object stands at (2, 2), the middle of the 5x5 target, and its frames are one pixel in
    // size.
    uint32_t Pixel() const { return target->GetBits()[2 * 5 + 2]; }
};

} // namespace

TEST(AnimationTrack, VisibilityWindowAndProgress)
{
    TrackScene t;
    // Progress is (time - 1) / 2, so 1.25 s gives 0.125. The end is exclusive: at 3 s nothing is
    // drawn unless the last frame is kept. A p of -1 means the call leaves the caller's value
    // alone.
    struct Case {
        float time;
        bool keepLast;
        bool drawn;
        float p;
    } cases[] = {
        {0.5f, false, false, -1}, {1.25f, false, true, 0.125f}, {2.0f, false, true, 0.5f},
        {3.0f, false, false, -1},
        {3.0f, true, false, 1.0f}, // kept, but the fade-out has reached alpha 0     {3.5f, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        t.o->track->time = c.time;
        t.o->track->keepLastFrame = c.keepLast;
        std::fill(t.target->GetBits(), t.target->GetBits() + 25, 0u);
        float p = -1;
        // The call returns true even when the time lies outside the window and nothing is drawn;
        // only the hidden object below gets false.
        EXPECT_TRUE(t.scene->DrawTrackedObject(t.g.get(), t.o, &p));
        EXPECT_FLOAT_EQ(p, c.p);
        EXPECT_EQ(t.Pixel() != 0, c.drawn);
        EXPECT_EQ(t.o->alpha, 255) << "the object's alpha is restored";
    }
    t.o->hidden = true;
    EXPECT_FALSE(t.scene->DrawTrackedObject(t.g.get(), t.o, nullptr));
}

TEST(AnimationTrack, FadeAndFrameAtTime)
{
    TrackScene t;
    struct Case {
        float time;
        bool crossFade;
        int firstAlpha;
        int16_t firstFrame;
    } cases[] = {
        // p = 0.125, m = 0.25: alpha A / 2; F = 0.375 -> frame 0.
        {1.25f, false, 127, 0},
        // p = 0.5: full alpha; F = 1.5 -> frame 1, cross-fade halves it.
        {2.0f, false, 255, 1},
        {2.0f, true, 127, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        t.o->track->time = c.time;
        t.o->track->crossFade = c.crossFade;
        std::fill(t.target->GetBits(), t.target->GetBits() + 25, 0u);
        t.scene->DrawTrackedObject(t.g.get(), t.o, nullptr);
        // Drawn white over transparent black: the pixel's alpha is the drawn alpha.
        uint32_t a = t.Pixel() >> 24;
        if (!c.crossFade) {
            EXPECT_NEAR(int(a), c.firstAlpha, 1);
            EXPECT_EQ(t.o->frame, c.firstFrame);
        } else {
            // A single frame at half strength would leave 127, so a higher alpha proves that a
            // second frame was blended on top.
            EXPECT_GT(int(a), c.firstAlpha) << "the second frame is drawn over the first";
        }
    }
}

TEST(AnimationTrack, LinearAndEasedRotation)
{
    TrackScene linear("", 90);
    linear.o->track->time = 2.0f;
    linear.scene->DrawTrackedObject(linear.g.get(), linear.o, nullptr);
    EXPECT_FLOAT_EQ(linear.o->angle, 45.0f);
    // Going back in time gives 90 x 0.25 = 22.5, so the angle follows from the time alone and does
    // not build up from draw to draw.
    linear.o->track->time = 1.5f;
    linear.scene->DrawTrackedObject(linear.g.get(), linear.o, nullptr);
    EXPECT_FLOAT_EQ(linear.o->angle, 22.5f);

    TrackScene t("exp", 90);
    // At 1.1 s progress is 0.05, where a linear turn would already be at 4.5 degrees; the eased
    // one must still be below 2. Both meet at 45 degrees half-way.
    struct Case {
        float time, lo, hi;
    } cases[] = {{1.1f, 0.0f, 2.0f}, {2.0f, 44.99f, 45.01f}, {3.0f, 89.99f, 90.01f}};
    // The last case sits exactly on the exclusive end, where the object is drawn only if its last
    // frame is kept.
    t.o->track->keepLastFrame = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        t.o->track->time = c.time;
        t.scene->DrawTrackedObject(t.g.get(), t.o, nullptr);
        EXPECT_GE(t.o->angle, c.lo);
        EXPECT_LE(t.o->angle, c.hi);
    }
}

}  // namespace SceneTrackTest
