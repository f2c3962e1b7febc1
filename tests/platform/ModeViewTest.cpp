// A display mode shown on a screen of another size: where its picture lies, and how the pointer's
// points map between the screen and the mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ModeView.h"

namespace ModeViewTest {

using Orvo::Platform::Detail::AreaToMode;
using Orvo::Platform::Detail::FitPicture;
using Orvo::Platform::Detail::ModePlace;
using Orvo::Platform::Detail::ModeToArea;

struct FitCase {
    int modeW, modeH, screenW, screenH;
    ModePlace want;
};

// Modes and screens the game meets: the wide 1366 x 768 mode and the 4:3 one on common desktops,
// and a window's client shape shrunk to fit a small desktop.
const FitCase kFits[] = {
    {1366, 768, 1366, 768, {0, 0, 1366, 768}},
    // Shapes less than a pixel apart (1079.5 rows): the whole screen, no black bottom row.
    {1366, 768, 1920, 1080, {0, 0, 1920, 1080}},
    {1366, 768, 1280, 800, {0, 40, 1280, 720}},
    {1366, 768, 1024, 768, {0, 96, 1024, 576}},
    {1024, 768, 1920, 1080, {240, 0, 1440, 1080}},
    // 1066.7 columns: the two bars alike.
    {1024, 768, 1280, 800, {107, 0, 1066, 800}},
    {1024, 768, 1024, 768, {0, 0, 1024, 768}},
    {1280, 800, 1024, 768, {0, 64, 1024, 640}},
};

TEST(ModeView, ThePictureFillsOneSideAndLeavesEqualWholeBarsOnTheOther)
{
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(testing::Message() << c.modeW << "x" << c.modeH << " on " << c.screenW << "x" << c.screenH);
        const ModePlace got = FitPicture(c.modeW, c.modeH, c.screenW, c.screenH);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(c.screenW - got.x - got.width, got.x) << "bars left and right differ";
        EXPECT_EQ(c.screenH - got.y - got.height, got.y) << "bars above and below differ";
    }
}

// A mode pixel put on the screen lies on the picture and, where the picture has a screen pixel
// for every mode pixel, names that pixel again (a pointer put there by the program is read back
// where it was put); a point on a bar names the picture's nearest edge.
TEST(ModeView, ScreenPointsAndModePixelsMapOntoEachOther)
{
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(testing::Message() << c.modeW << "x" << c.modeH << " on " << c.screenW << "x" << c.screenH);
        const ModePlace place = FitPicture(c.modeW, c.modeH, c.screenW, c.screenH);
        const bool everyPixelShows = place.width >= c.modeW && place.height >= c.modeH;
        for (int m = 0; m < std::max(c.modeW, c.modeH); ++m) {
            int x = std::min(m, c.modeW - 1), y = std::min(m, c.modeH - 1);
            ModeToArea(place, c.modeW, c.modeH, x, y);
            ASSERT_GE(x, place.x);
            ASSERT_LT(x, place.x + place.width);
            ASSERT_GE(y, place.y);
            ASSERT_LT(y, place.y + place.height);
            if (!everyPixelShows)
                continue;
            AreaToMode(place, c.modeW, c.modeH, x, y);
            ASSERT_EQ(x, std::min(m, c.modeW - 1)) << "mode pixel " << m;
            ASSERT_EQ(y, std::min(m, c.modeH - 1)) << "mode pixel " << m;
        }
        const struct {
            int x, y, wantX, wantY;
        } corners[] = {
            {0, 0, 0, 0},
            {c.screenW - 1, c.screenH - 1, c.modeW - 1, c.modeH - 1},
            {place.x, place.y + place.height - 1, 0, c.modeH - 1},
            {place.x + place.width - 1, place.y, c.modeW - 1, 0},
        };
        for (const auto& p : corners) {
            int x = p.x, y = p.y;
            AreaToMode(place, c.modeW, c.modeH, x, y);
            EXPECT_EQ(x, p.wantX) << "screen point " << p.x << "," << p.y;
            EXPECT_EQ(y, p.wantY) << "screen point " << p.x << "," << p.y;
        }
    }
}

} // namespace ModeViewTest
