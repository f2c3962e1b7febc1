/*
 * Feeds damaged scene files to the loader and checks that it gives up with an empty object list
 * and a message naming the file. Good builds a valid scene, and the tests cut its bytes short or
 * overwrite single values with Patch16 at offsets worked out from the file layout. Where one file
 * is damaged its partner stays valid, so the failure has one possible source. Messages also go
 * into a list of reports shared by the whole process, whose limit and order the last test checks
 * after clearing it.
 */
#include "SceneFixture.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneDamage.h"

#include <gtest/gtest.h>

namespace SceneMalformedTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// Two names with three frames on three rectangles, and two objects of which the first has a track.
// The offsets in the tests depend on these sizes, so changing the scene means working them out
// again.
SceneSpec Good()
{
    SceneSpec s;
    s.AddName("A", {{0, 0, 2, 2}, {2, 0, 4, 2}});
    s.AddName("B", {{0, 0, 1, 1}});
    s.Add(0, 1, 1, 0x04).track = TrackSpec{0, 1000, 0, "exp", 0, 0, 1, 100, 0};
    s.Add(1, 2, 2);
    return s;
}

// The string is taken by value, so the caller's good bytes stay intact for the next case. The low
// byte goes first, as in the files.
std::string Patch16(std::string bytes, size_t at, int v)
{
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
    return bytes;
}

} // namespace

// The frame count sits at 2 + 3 x 8 = 26 and the name count at 26 + 2 + 3 x 2 = 34. The first
// name's frame index is behind its 32 characters, at 68. Setting it to 3 puts it above the second
// name's 2, which is the backwards case.
TEST(SceneMalformed, AtlasFilesFailCleanly)
{
    std::string good = AtlasBytes(Good());
    // Layout: rectCount@0, 3 rects, frameCount@26, 3 frames, nameCount@34, names from 36.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside the rectangles", good.substr(0, 10)},
        {"cut inside the names", good.substr(0, good.size() - 5)},
        {"negative rectangle count", Patch16(good, 0, 0xFFFF)},
        {"rectangle count too large", Patch16(good, 0, 30000)},
        {"frame names a missing rectangle", Patch16(good, 28, 9)},
        {"frame count too large", Patch16(good, 26, 500)},
        {"name count too large", Patch16(good, 34, 7)},
        {"first frame beyond the frame table", Patch16(good, 36 + 32, 50)},
        {"first frames going backwards", Patch16(good, 36 + 32, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneDir dir;
        dir.WriteRaw("BAD", "BAD.scr", c.bytes);
        // Valid objects, yet none may be loaded, because their name indices mean nothing without
        // an atlas.
        dir.WriteRaw("BAD", "BAD.dat", ObjectBytes(Good()));
        QelFile scene(nullptr, "BAD", false);
        EXPECT_FALSE(scene.loaded);
        EXPECT_EQ(scene.ObjectCount(), 0);
        // An empty file is held only to the two checks above.
        if (!c.bytes.empty()) {
            EXPECT_NE(scene.GetErrorText().find("in File 'Data/BAD/BAD.scr'"), std::string::npos) << scene.GetErrorText();
            // Logged as found, for the developer overlay.
            ASSERT_FALSE(DamagedSceneReports().empty());
            EXPECT_EQ(DamagedSceneReports().back(), scene.GetErrorText());
        }
    }
}

// The track starts at 12 + 2 x 13 = 38 and its mode length comes after four 32-bit values, at 54.
// The two patches there make 0x7FFFFFFF, which would overflow a careless end-of-text sum. The
// second object's name index is behind five 16-bit values, at 12 + 13 + 10 = 35.
TEST(SceneMalformed, ObjectFilesFailCleanly)
{
    std::string good = ObjectBytes(Good());
    // Header 12 bytes, two records of 13, then the track (mode length at 12 + 26 + 16).
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"as written", good, true},
        {"header cut short", good.substr(0, 6), false},
        {"object count beyond the records", Patch16(good, 8, 40), false},
        {"records cut short", good.substr(0, 12 + 20), false},
        {"track cut short", good.substr(0, good.size() - 4), false},
        {"mode length beyond the file", Patch16(Patch16(good, 12 + 26 + 16, 0xFFFF), 12 + 26 + 18, 0x7FFF), false},
        {"name index beyond the table", Patch16(good, 12 + 13 + 10, 9), false},
        {"negative object count means none", Patch16(good, 8, 0xFFFF), true},
        {"extra bytes after the last track", good + "junk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneDir dir;
        dir.WriteRaw("BAD", "BAD.scr", AtlasBytes(Good()));
        dir.WriteRaw("BAD", "BAD.dat", c.bytes);
        QelFile scene(nullptr, "BAD", false);
        // This reports on the atlas alone, which is valid in every case, so it stays true even
        // when the objects fail.
        EXPECT_TRUE(scene.loaded);
        // Reads the plain object file again, this time for its result.
        EXPECT_EQ(scene.LoadObjects(0), c.loads) << scene.GetErrorText();
        if (!c.loads) {
            EXPECT_EQ(scene.ObjectCount(), 0);
            EXPECT_NE(scene.GetErrorText().find("in File 'Data/BAD/BAD.dat'"), std::string::npos);
            ASSERT_FALSE(DamagedSceneReports().empty());
            EXPECT_EQ(DamagedSceneReports().back(), scene.GetErrorText());
        }
    }
}

TEST(SceneMalformed, ObjectsWithoutAtlasAndOddNames)
{
    SceneDir dir;
    dir.WriteRaw("NOATLAS", "NOATLAS.dat", ObjectBytes(Good()));
    QelFile none(nullptr, "NOATLAS", false);
    // With no tables to look in, the getters below must answer 0 or an empty string for whatever
    // index they get.
    EXPECT_FALSE(none.loaded);
    EXPECT_EQ(none.ObjectCount(), 0);
    EXPECT_EQ(none.GetObjectWidth(0), 0);
    EXPECT_EQ(none.GetRectWidth(0), 0);
    EXPECT_STREQ(none.GetName(3), "");

    // Depth codes outside the four layers and names cut right after the code.
    SceneSpec s;
    s.AddName("#9FAR", {{0, 0, 1, 1}});
    s.AddName("#v1", {{0, 0, 1, 1}});
    s.AddName("#", {{0, 0, 1, 1}});
    // With no rectangles its first frame is 3, just past the end of the three-entry frame table.
    // That is allowed as long as the name has no frames.
    s.AddName("EMPTY", {});
    s.Add(0, 0, 0);
    s.Add(1, 0, 0);
    s.Add(2, 0, 0);
    s.Add(3, 0, 0);
    dir.Write("ODD", s);
    QelFile scene(nullptr, "ODD", false);
    ASSERT_EQ(scene.ObjectCount(), 4) << scene.GetErrorText();
    // The digit is kept as written, and a layer beyond the known four has no parallax.
    EXPECT_EQ(scene.objects[0]->depthLayer, 9);
    EXPECT_EQ(scene.ParallaxOf(9), 0.0f);
    EXPECT_STREQ(scene.GetObjectName(1), "1") << "#v with one character is an ordinary depth code";
    EXPECT_STREQ(scene.GetObjectName(2), "#");
    EXPECT_EQ(scene.GetFrameCount(3), 0);
    EXPECT_EQ(scene.objects[3]->frame, 0) << "an empty frame list shows rectangle 0";
    EXPECT_EQ(scene.HitTest(0, 0, 3, 0), -1);
}

TEST(SceneMalformed, MissingFilesAreNotDamageAndReportsStayFew)
{
    // The list outlives a single scene, so reports left by earlier tests have to go first.
    ClearDamagedSceneReports();
    {
        SceneDir dir;
        QelFile missing(nullptr, "NOWHERE", false);
        EXPECT_FALSE(missing.loaded);
    }
    EXPECT_TRUE(DamagedSceneReports().empty());
    // Three more than the list holds, so reports 0 to 2 are pushed out and report 3 becomes the
    // oldest.
    for (int i = 0; i < int(kDamagedSceneReports) + 3; ++i)
        ReportDamagedScene("report " + std::to_string(i));
    ReportDamagedScene("report 5"); // found again: one line, now the latest
    ASSERT_EQ(DamagedSceneReports().size(), kDamagedSceneReports);
    EXPECT_EQ(DamagedSceneReports().back(), "report 5");
    EXPECT_EQ(DamagedSceneReports().front(), "report 3");
    ClearDamagedSceneReports();
}

}  // namespace SceneMalformedTest
