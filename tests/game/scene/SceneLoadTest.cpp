/*
 * Checks what a scene becomes once its atlas and object files are read: layers and texts taken
 * from names, links between objects, tracks, child scenes and numbered variants. Most tests
 * describe a scene with SceneSpec, have SceneDir write it into the temporary working folder, and
 * load it by name with QelFile. NamedScene is shared by the naming, lookup and visibility tests.
 * The last two tests run the qelpack tool on a text description instead, then load its output or
 * check that it refused to write one.
 */
#include "SceneFixture.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace SceneLoadTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// One object per name in the same order, so object index and name index agree. Object i stands at
// (10i, 5i), which later gives the expected home positions.
SceneSpec NamedScene()
{
    SceneSpec s;
    // A leading # starts a depth code: z marks a floor plane, v a wall plane, and the digits give
    // the layer and the second layer. #z23FLOOR has layers 2 and 3, and #z2KEY ends up with the
    // same pair although it names only one digit.
    s.AddName("#z2KEY", {{0, 0, 10, 10}});
    s.AddName("#z23FLOOR", {{0, 0, 8, 6}});
    s.AddName("#v12WALL", {{0, 0, 4, 4}});
    s.AddName("#3TREE", {{10, 0, 20, 30}});
    s.AddName("OLD_LAMP", {{0, 0, 2, 2}, {2, 0, 4, 2}, {4, 0, 6, 2}});
    // Exactly as long as the name field, so the reader gets no terminator and must stop by length.
    s.AddName(std::string(32, 'L'), {{0, 0, 1, 1}});
    s.AddName("SALT_2_BIG", {{0, 0, 1, 1}});
    s.AddName("h2so4", {{0, 0, 1, 1}});
    for (uint16_t i = 0; i < 8; ++i)
        s.Add(i, int16_t(10 * i), int16_t(5 * i));
    s.objects[4].frame = 4; // wraps to frame 1 of three
    // 0x04 is not set, so no track follows although other bits are.
    s.objects[4].flags = 0x01 | 0x80;
    return s;
}

} // namespace

// Covers what is worked out from a name alone. Object 5 is missing from the table because its
// 32-character name is checked on its own below.
TEST(SceneLoad, NamesLayersFramesAndTexts)
{
    SceneDir dir;
    dir.Write("ROOM", NamedScene());
    ImageApp app;
    // Stored under the text made from the name OLD_LAMP, so the object can find its display text
    // through that key.
    app.SetString("Old lamp", L"Lantern");
    QelFile scene(&app, "ROOM", false);
    ASSERT_TRUE(scene.loaded) << scene.GetErrorText();
    ASSERT_EQ(scene.ObjectCount(), 8);

    struct Case {
        int index;
        const char* display;
        int layer, second;
        bool floor, wall;
        const char* text;
    } cases[] = {
        {0, "KEY", 2, 3, true, false, "Key"},
        {1, "FLOOR", 2, 3, true, false, "Floor"},
        {2, "WALL", 1, 2, false, true, "Wall"},
        {3, "TREE", 3, 1, false, false, "Tree"},
        {4, "OLD_LAMP", 1, 1, false, false, "Old lamp"},
        {6, "SALT_2_BIG", 1, 1, false, false, "Salt"},
        {7, "h2so4", 1, 1, false, false, "h2so4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        SceneObject* o = scene.objects[c.index];
        EXPECT_STREQ(scene.GetObjectName(c.index), c.display);
        EXPECT_EQ(o->depthLayer, c.layer);
        EXPECT_EQ(o->secondLayer, c.second);
        EXPECT_EQ(o->floorPlane, c.floor);
        EXPECT_EQ(o->wallPlane, c.wall);
        // Underscores become spaces and only the first letter stays a capital. A numbered part and
        // what follows are dropped, so SALT_2_BIG gives Salt, while the lower-case h2so4 is kept
        // whole.
        EXPECT_EQ(o->textKey, c.text);
        EXPECT_EQ(o->index, c.index);
    }
    EXPECT_EQ(scene.objects[4]->displayText, "Lantern");
    // The four names before OLD_LAMP have one frame each, so its frames start at 4, and 4 + (4 mod
    // 3) = 5. The frame clock below keeps the 4 from the file.
    EXPECT_EQ(scene.objects[4]->frame, 5) << "frame 4 of three wraps to the second rectangle of OLD_LAMP";
    EXPECT_EQ(scene.objects[4]->frameClock, 4.0f);
    EXPECT_EQ(scene.objects[4]->flags, 0x81u);
    EXPECT_STREQ(scene.GetObjectName(5), std::string(32, 'L').c_str());
    EXPECT_EQ(scene.objects[5]->frame, 7) << "the first-frame index follows a 32-character name directly";
    EXPECT_EQ(scene.GetFrameCount(4), 3);
    EXPECT_EQ(scene.GetFrameCount(7), 1);
    // Rectangles are left, top, right, bottom: TREE is {10, 0, 20, 30}, so 20 - 10 = 10 wide and
    // 30 high.
    EXPECT_EQ(scene.GetRectWidth(3), 10);
    EXPECT_EQ(scene.GetRectHeight(3), 30);
    // No object has a track, so there is nothing to give the scene a length.
    EXPECT_EQ(scene.sceneLength, 0.0f);
    EXPECT_EQ(scene.objects[3]->homeX, 30.0f);
}

// FindObject and FindObjectIndex compare display names without regard to case. FindNameIndex wants
// the name as stored, depth code and case included, and gives 255 when nothing matches.
TEST(SceneLoad, LookupsIgnoreCaseExceptNameIndex)
{
    SceneDir dir;
    SceneSpec s = NamedScene();
    // This becomes object 8 of nine, and shares its name with object 4 to show which of two equals
    // a lookup picks.
    s.Add(4, 1, 1); // a second OLD_LAMP
    dir.Write("ROOM", s);
    ImageApp app;
    QelFile scene(&app, "ROOM", false);
    EXPECT_EQ(scene.FindObject("key"), scene.objects[0]);
    EXPECT_EQ(scene.FindObjectIndex("tReE"), 3);
    EXPECT_EQ(scene.FindObject("#z2KEY"), nullptr);
    EXPECT_EQ(scene.FindNameIndex("KEY"), 255);
    EXPECT_EQ(scene.FindNameIndex("#z2KEY"), 0);
    EXPECT_EQ(scene.FindNameIndex("old_lamp"), 255);

    SceneObject* first = scene.FindObject("old_lamp");
    EXPECT_EQ(first, scene.objects[4]);
    // The result is the new list position, here the last of nine. The other OLD_LAMP now comes
    // earlier in the list, so the next lookup finds that one.
    EXPECT_EQ(scene.BringToFront(4), 8);
    EXPECT_NE(scene.FindObject("OLD_LAMP"), first);
    EXPECT_EQ(first->index, 4) << "moving changes list positions, not indices";
    // A position outside the list moves nothing and gives -1.
    EXPECT_EQ(scene.SendToBack(-1), -1);
    EXPECT_EQ(scene.BringToFront(-1), -1);
    // Position 8 holds the object just brought to the front, so this takes that same object to the
    // start of the list.
    EXPECT_EQ(scene.SendToBack(8), 0);
    EXPECT_EQ(scene.objects[0], first);
}

// No application is passed, so the scene must load and change visibility without one.
TEST(SceneLoad, ShowHideAndTransforms)
{
    SceneDir dir;
    dir.Write("ROOM", NamedScene());
    QelFile scene(nullptr, "ROOM", false);
    SceneObject* o = scene.objects[0];

    o->Hide(false);
    EXPECT_TRUE(o->hidden);
    EXPECT_EQ(o->alpha, 0);
    // A faded show clears hidden at once but leaves alpha at 0; the flag marks the fade that is
    // still to run.
    o->Show(true);
    EXPECT_EQ(o->alpha, 0);
    EXPECT_TRUE(o->flags & kFlagFadingIn);
    EXPECT_FALSE(o->hidden);

    SceneObject* p = scene.objects[1];
    p->flags |= kFlagFadingOut;
    p->Show(true); // fully visible already: nothing changes
    EXPECT_TRUE(p->flags & kFlagFadingOut);

    // The result is 8 although KEY is the only name beginning with KE, so it must not be read as
    // the number of matches.
    EXPECT_EQ(scene.HideByPrefix("KE", true), 8);
    EXPECT_TRUE(o->flags & kFlagFadingOut);

    p->invisible = true;
    p->x = 99;
    p->hidden = true;
    // A null prefix matches every object. Showing also puts the object back home, so x returns
    // from 99 to 10, but invisible is a separate switch and stays set.
    scene.ShowByPrefix(nullptr, false);
    EXPECT_FALSE(p->hidden);
    EXPECT_TRUE(p->invisible);
    EXPECT_EQ(p->x, 10);

    // Offsets of 0.9 and 0.2 and an angle of 0.7 still count as home.
    p->x = 100.9f;
    p->y = 50.2f;
    p->homeX = 100;
    p->homeY = 50;
    p->angle = 0.7f;
    EXPECT_TRUE(p->IsAtHome());
    // An index beyond the list gives false instead of reading past it.
    EXPECT_FALSE(scene.IsObjectAtHome(42));
}

// All links come from names sharing the stem KEY or LAMP. One object is added per name, in the
// order the indices below rely on.
TEST(SceneLoad, TracksLinksMasksAndShadows)
{
    SceneSpec s;
    uint16_t part = s.AddName("PART_KEY", {{0, 0, 4, 4}});
    uint16_t target = s.AddName("target_KEY", {{0, 0, 4, 4}});
    uint16_t key = s.AddName("KEY", {{0, 0, 4, 4}});
    uint16_t anim1 = s.AddName("anim_PART_KEY", {{0, 0, 4, 4}});
    uint16_t anim2 = s.AddName("anim_PART_KEY_2", {{0, 0, 4, 4}});
    uint16_t lamp = s.AddName("LAMP", {{0, 0, 4, 4}});
    uint16_t maskLamp = s.AddName("MASK_LAMP", {{0, 0, 4, 4}});
    uint16_t shadow = s.AddName("LAMP_Shadow", {{0, 0, 4, 4}});
    s.Add(part, 0, 0);
    s.Add(target, 0, 0);
    s.Add(key, 0, 0);
    auto& a1 = s.Add(anim1, 0, 0, 0x04);
    a1.track.start = 500;
    a1.track.end = 2000;
    a1.track.mode = "exp";
    auto& a2 = s.Add(anim2, 0, 0, 0x04);
    a2.track.end = 3250;
    a2.track.fade = 250;
    s.Add(lamp, 0, 0);
    s.Add(maskLamp, 0, 0);
    s.Add(shadow, 0, 0);
    SceneDir dir;
    dir.Write("LINKS", s);
    QelFile scene(nullptr, "LINKS", false);
    ASSERT_EQ(scene.ObjectCount(), 8) << scene.GetErrorText();

    SceneObject* P = scene.objects[0];
    SceneObject* T = scene.objects[1];
    SceneObject* K = scene.objects[2];
    // The links form a ring: the part leads to its target, the target to the placed piece, and the
    // placed piece back to the part.
    EXPECT_EQ(P->partLink, T);
    EXPECT_EQ(T->placedPart, K);
    EXPECT_EQ(K->partLink, P);
    // The placed piece starts hidden, because the end of the last animation is what shows it.
    EXPECT_TRUE(K->hidden && K->isPlacedPart);
    EXPECT_TRUE(P->isPartObject && T->isPartObject);

    SceneObject* A1 = scene.objects[3];
    SceneObject* A2 = scene.objects[4];
    ASSERT_TRUE(A1->track && A2->track);
    EXPECT_FLOAT_EQ(A1->track->start, 0.5f);
    EXPECT_EQ(A1->track->mode, "exp");
    EXPECT_FLOAT_EQ(A2->track->fade, 0.25f);
    // The length is the latest track end, here 3.25 s over 2 s.
    EXPECT_FLOAT_EQ(scene.sceneLength, 3.25f);
    EXPECT_TRUE(A1->hidden && A2->hidden);
    EXPECT_TRUE(A1->track->hideAtEnd && A2->track->hideAtEnd);
    // Of the two numbered animations only the last one swaps the target for the placed piece. If
    // the first did so too, the piece would appear before the sequence is over.
    EXPECT_EQ(A1->track->endShowObject, nullptr);
    EXPECT_EQ(A2->track->endShowObject, K);
    EXPECT_EQ(A2->track->endHideObject, T);

    SceneObject* L = scene.objects[5];
    EXPECT_EQ(L->mask, scene.objects[6]);
    // Mask and shadow serve LAMP and do not stand as objects of their own: the mask is hidden, the
    // shadow inactive and static.
    EXPECT_TRUE(scene.objects[6]->hidden);
    EXPECT_EQ(L->shadow, scene.objects[7]);
    EXPECT_TRUE(scene.objects[7]->inactive);
    EXPECT_TRUE(scene.objects[7]->flags & kFlagStatic);
}

// The chain needs part, target and placed piece together. With no target the other two keep their
// normal state, so KEY and its animation stay visible.
TEST(SceneLoad, PartWithoutTargetLinksNothing)
{
    SceneSpec s;
    uint16_t part = s.AddName("PART_KEY", {{0, 0, 4, 4}});
    uint16_t key = s.AddName("KEY", {{0, 0, 4, 4}});
    uint16_t anim = s.AddName("anim_PART_KEY", {{0, 0, 4, 4}});
    s.Add(part, 0, 0);
    s.Add(key, 0, 0);
    s.Add(anim, 0, 0, 0x04).track.end = 1000;
    SceneDir dir;
    dir.Write("NOLINK", s);
    QelFile scene(nullptr, "NOLINK", false);
    ASSERT_EQ(scene.ObjectCount(), 3);
    EXPECT_FALSE(scene.objects[1]->hidden);
    EXPECT_FALSE(scene.objects[2]->hidden);
    EXPECT_EQ(scene.objects[0]->partLink, nullptr);
}

// A name beginning with QEL_ loads the scene called by the rest of the name as a child. A numbered
// variant brings only its own objects and shares the atlas already loaded.
TEST(SceneLoad, ChildSceneAndNumberedVariant)
{
    SceneSpec child;
    child.Add(child.AddName("DOOR", {{0, 0, 2, 2}}), 0, 0, 0x04).track.end = 1500;
    SceneSpec parent;
    parent.Add(parent.AddName("QEL_DIARY", {{0, 0, 2, 2}}), 5, 5);
    SceneDir dir;
    dir.Write("DIARY", child);
    dir.Write("HALL", parent);
    SceneSpec variant;
    variant.Add(variant.AddName("QEL_DIARY", {{0, 0, 2, 2}}), 1, 2);
    // Index 0 refers to the atlas of HALL, which has the same single name.
    variant.Add(0, 3, 4);
    dir.WriteRaw("HALL", "HALL_2.dat", ObjectBytes(variant));

    QelFile scene(nullptr, "HALL", false);
    ASSERT_EQ(scene.ObjectCount(), 1);
    SceneObject* o = scene.objects[0];
    ASSERT_NE(o->childScene, nullptr);
    EXPECT_EQ(o->childScene->name, "DIARY");
    // The object had no track in its own file. It gets one running from 0 to the child's length of
    // 1500 ms.
    ASSERT_NE(o->track, nullptr);
    EXPECT_EQ(o->track->start, 0);
    EXPECT_FLOAT_EQ(o->track->end, 1.5f);

    // Loading replaces the object list instead of adding to it: one object becomes two.
    EXPECT_TRUE(scene.LoadObjects(2));
    EXPECT_EQ(scene.ObjectCount(), 2);
    EXPECT_EQ(scene.objects[1]->x, 3);
    // There is no file for variant 3. The old objects are gone even so, so a caller cannot go on
    // with the previous list after a false result.
    EXPECT_FALSE(scene.LoadObjects(3));
    EXPECT_EQ(scene.ObjectCount(), 0);
}

// The scene's only object names the scene itself. Reaching the check at all shows that loading
// ends.
TEST(SceneLoad, SelfNamedChildSceneDoesNotRecurseForever)
{
    SceneSpec s;
    s.Add(s.AddName("QEL_LOOP", {{0, 0, 2, 2}}), 0, 0);
    SceneDir dir;
    dir.Write("LOOP", s);
    QelFile scene(nullptr, "LOOP", false);
    EXPECT_EQ(scene.ObjectCount(), 1);
}

// Counts the given scene and, by recursion, all scenes nested below it.
int CountScenes(const QelFile& scene)
{
    int count = 1;
    for (const SceneObject* o : scene.objects)
        if (o->childScene)
            count += CountScenes(*o->childScene);
    return count;
}

TEST(SceneLoad, ChildScenesThatFanOutLoadABoundedNumber)
{
    // Each level names the scene four times: without a bound, 4^8 scenes below the first.
    SceneSpec s;
    const uint16_t loop = s.AddName("QEL_FAN", {{0, 0, 2, 2}});
    for (int i = 0; i < 4; ++i)
        s.Add(loop, i, 0);
    SceneDir dir;
    dir.Write("FAN", s);
    QelFile scene(nullptr, "FAN", false);
    EXPECT_EQ(scene.ObjectCount(), 4);
    // The 1 is the top scene itself; 256 is the limit for all child scenes under it together.
    EXPECT_LE(CountScenes(scene), 1 + 256);
    // The next scene has the whole allowance again.
    QelFile again(nullptr, "FAN", false);
    // An allowance used up by the first scene and not renewed would leave this one with fewer
    // children.
    EXPECT_EQ(CountScenes(again), CountScenes(scene));
}

// Runs the tool as a separate process with the description, the output folder and the scene name,
// then reads the result with the game's own loader.
TEST(SceneLoad, ToolWritesALoadableScene)
{
    SceneDir dir;
    // An object line gives name, x, y, frame, scale, angle and flags, and a track line belongs to
    // the object above it. LID has 0 for its flags and still comes out with a track. Track values
    // run start, end, fade, mode, then the target state, ending in the angle 180.
    dir.WriteRaw("x", "desc.txt",
                 "; a small scene\n"
                 "rect 0 0 8 4\nrect 8 0 16 4\n"
                 "name #2BOX 0 1\n"
                 "name LID 1\n"
                 "object #2BOX 40 30 1 100 0 1\n"
                 "object LID 41 20 0 50 90 0\n"
                 "track 1000 3000 500 exp 60 20 0 100 180\n");
    std::string cmd = OrvoTest::ToolPath("qelpack") + " " + dir.Path() + "/Data/x/desc.txt " + dir.Path() + " TOOL";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QelFile scene(nullptr, "TOOL", false);
    ASSERT_TRUE(scene.loaded) << scene.GetErrorText();
    ASSERT_EQ(scene.ObjectCount(), 2);
    EXPECT_STREQ(scene.GetObjectName(0), "BOX");
    EXPECT_EQ(scene.objects[0]->depthLayer, 2);
    EXPECT_EQ(scene.objects[0]->frame, 1);
    EXPECT_EQ(scene.objects[1]->scale, 50);
    ASSERT_NE(scene.objects[1]->track, nullptr);
    EXPECT_FLOAT_EQ(scene.objects[1]->track->end, 3.0f);
    EXPECT_EQ(scene.objects[1]->track->targetAngle, 180);
    EXPECT_FLOAT_EQ(scene.sceneLength, 3.0f);
}

// Each description has one fault, and the tool must answer with a failing exit code before any
// atlas is written.
TEST(SceneLoad, ToolRefusesWhatTheGameWouldNotLoad)
{
    struct Case {
        const char* what;
        const char* description;
        const char* variant;
    } cases[] = {
        {"a frame naming a missing rectangle", "rect 0 0 8 4\nname BOX 3\nobject BOX 1 1 0 100 0 0\n", "0"},
        {"an object of an unknown name", "rect 0 0 8 4\nname BOX 0\nobject LID 1 1 0 100 0 0\n", "0"},
        {"a variant that is not a number", "rect 0 0 8 4\nname BOX 0\nobject BOX 1 1 0 100 0 0\n", "x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, so a file found below can only come from this run.
        SceneDir dir;
        dir.WriteRaw("x", "desc.txt", c.description);
        // The tool's error text is discarded, since the refusals are expected.
        const std::string cmd = OrvoTest::ToolPath("qelpack") + " " + dir.Path() + "/Data/x/desc.txt " + dir.Path() +
                                " TOOL " + c.variant + " 2>/dev/null";
        EXPECT_NE(std::system(cmd.c_str()), 0);
        // Nothing half-written is left for the game to trip over.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Data/TOOL/TOOL.scr"));
    }
}

}  // namespace SceneLoadTest
