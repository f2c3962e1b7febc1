// Hint pictures: loaded once on demand, retried after a failed load, drawn centred on the scene
// point (20, 480) only on the 3D display.
#include "game/scene/SceneFixture.h"

#include "game/puzzles/HintPicture.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace HintPictureTest {

namespace {

// Runs a hint picture against an in-memory application that logs each requested path, and a small
// white target whose pixels can be read back. A test registers a picture in the app under a path,
// lets Draw trigger the load, then counts the requests and compares single pixels. Each test
// builds its own fixture, so no requests or pixels carry over.
struct HintFixture {
    SceneTest::ImageApp app;
    // Must stay below app, because members are built in declaration order and the scene receives
    // the app's address.
    Orvo::QelFile scene{&app, "no_such_scene", false};
    Orvo::MemoryImage target;
    std::unique_ptr<Orvo::Graphics> g;

    HintFixture()
    {
        target.Create(40, 20);
        std::fill(target.GetBits(), target.GetBits() + 40 * 20, 0xFFFFFFFF);
        target.NotifyBitsChanged();
        g = std::make_unique<Orvo::Graphics>(&target);
        // Brings the scene point (20, 480) to (20, 10) of the small target.
        scene.offsetY = -470;
    }
    // Row-major lookup with the target's width of 40 and no bounds check: (20, 10) reads index
    // 420.
    uint32_t At(int x, int y) { return target.GetBits()[y * 40 + x]; }
    int Loads(const std::string& path) { return int(std::count(app.requested.begin(), app.requested.end(), path)); }
};

TEST(HintPicture, DrawsCentredOnlyOnThe3DDisplayAndLoadsOnce)
{
    HintFixture f;
    f.app.pictures["Data/pics/freq_hint"] = {4, 6, std::vector<uint32_t>(24, 0xFFFF0000)};
    HintPicture hint("Data/pics/freq_hint");
    EXPECT_EQ(hint.GetImage(), nullptr);

    // Drawn before mIs3D is set, this call loads the picture yet leaves the target white.
    hint.Draw(f.g.get(), &f.scene);
    EXPECT_NE(hint.GetImage(), nullptr);
    EXPECT_EQ(f.At(20, 10), 0xFFFFFFFFu);

    f.g->mIs3D = true;
    hint.Draw(f.g.get(), &f.scene);
    // A 4x6 picture centred on (20, 10) covers x 18 to 21 and y 7 to 12. The probes take two
    // opposite corners and one pixel just beyond each side.
    struct Probe {
        int x, y;
        bool red;
    } probes[] = {{18, 7, true}, {21, 12, true}, {17, 10, false}, {22, 10, false}, {20, 6, false}, {20, 13, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(f.At(p.x, p.y), p.red ? 0xFFFF0000u : 0xFFFFFFFFu);
    }
    EXPECT_EQ(f.Loads("Data/pics/freq_hint"), 1);
}

TEST(HintPicture, AMissingPictureIsTriedAgainAndANewPathDropsTheOld)
{
    HintFixture f;
    f.g->mIs3D = true;
    HintPicture hint("Data/pics/late");
    hint.Draw(f.g.get(), &f.scene);
    hint.Draw(f.g.get(), &f.scene);
    EXPECT_EQ(f.Loads("Data/pics/late"), 2);
    EXPECT_EQ(f.At(20, 10), 0xFFFFFFFFu);

    // Registered only after two failed loads, so the third draw has to ask again to turn the pixel
    // green.
    f.app.pictures["Data/pics/late"] = {2, 2, std::vector<uint32_t>(4, 0xFF00FF00)};
    hint.Draw(f.g.get(), &f.scene);
    EXPECT_EQ(f.At(20, 10), 0xFF00FF00u);

    hint.SetPath("Data/pics/other");
    EXPECT_EQ(hint.GetImage(), nullptr);
    EXPECT_FALSE(hint.Load(nullptr));
    HintPicture empty;
    EXPECT_FALSE(empty.Load(&f.scene));
    // With no path set, Draw has to return without using the null Graphics.
    empty.Draw(nullptr, &f.scene);
}

} // namespace

}  // namespace HintPictureTest
