// The dialog screens' pointer test against a scene's pixels: a point counts as on an object when
// the alpha under it is above 0, so half-transparent edges take clicks and clear pixels do not.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/scene/SceneFixture.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/ServedPictures.h"

namespace MenuPointerTest {

namespace {

class PictureApp : public GameApp {
public:
    Orvo::Image* LoadImageFile(const std::string& path, bool) override { return ShellTest::LoadPngPicture(path); }
};

} // namespace

TEST(MenuPointer, AlphaAboveZeroUnderThePointIsOnTheObject)
{
    SceneTest::SceneDir dir;
    // One 8 x 2 rectangle: alpha 1 in the first column, 128 in the next three, clear in the rest.
    std::vector<uint32_t> atlas(8 * 2, 0x00FFFFFFu);
    for (int y = 0; y < 2; ++y) {
        atlas[y * 8] = 0x01FF0000u;
        for (int x = 1; x < 4; ++x)
            atlas[y * 8 + x] = 0x80FF0000u;
    }
    SceneTest::SceneSpec spec;
    spec.Add(spec.AddName("BUTTON", {{0, 0, 8, 2}}), 100, 50);
    dir.Write("Tiny", spec);
    ASSERT_TRUE(OrvoTest::WritePngArgb(dir.Path() + "/Data/Tiny/Tiny.png", 8, 2, atlas.data()));

    PictureApp app;
    // The application moves to the program's folder when it is made; come back to the scene.
    std::filesystem::current_path(dir.Path());
    MenuFrame frame(&app, 3, "Tiny", false, false);
    ASSERT_TRUE(frame.loaded);
    // The object's left edge lies at scene x 96, so at screen x 96 + the frame's offset.
    const int left = 96 + frame.offsetX;
    struct Case {
        const char* name;
        int x, y;
        bool on;
    } cases[] = {
        {"alpha 1", left, 50, true},
        {"alpha 128", left + 2, 49, true},
        {"clear pixel", left + 5, 50, false},
        {"left of the object", left - 1, 50, false},
        {"below the object", left + 2, 51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame.PointOnObject(0, c.x, c.y), c.on);
        EXPECT_EQ(frame.FindHovered(c.x, c.y), c.on ? 0 : -1);
    }
}

}  // namespace MenuPointerTest
