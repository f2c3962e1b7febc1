/*
 * Saves the state of a scene's objects into a key-value store and loads it back, checking keys,
 * defaults and bad values. StateScene writes one small scene and Load reads it afresh each time,
 * so a test can change one copy, save it, and compare with an untouched copy. The keys are built
 * from a value number, the scene index and the object index, which lets one store serve several
 * scenes. Values equal to their default are not written, and loading takes a missing or unusable
 * key as that default.
 */
#include "SceneFixture.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace SceneStateTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// Three objects: a plain one, one with a track from 0 to 2 s, another plain one.
struct StateScene {
    SceneDir dir;
    ImageApp app;

    // Without the track no object has flags set, which the test for an unwritten store needs,
    // since the track bit itself would be saved.
    explicit StateScene(bool withTrack = true)
    {
        SceneSpec s;
        uint16_t n = s.AddName("THING", {{0, 0, 2, 2}});
        s.Add(n, 10, 10);
        if (withTrack)
            s.Add(n, 20, 20, 0x04).track = TrackSpec{0, 2000, 0, "", 0, 0, 0, 100, 0};
        else
            s.Add(n, 20, 20);
        s.Add(n, 30, 30);
        dir.Write("STATE", s);
    }
    // A separate scene from the same files on each call. It uses this fixture's application and
    // folder, so it must not outlive the fixture.
    std::unique_ptr<QelFile> Load() { return std::make_unique<QelFile>(&app, "STATE", false); }
};

// Saves to a real file and returns its content, so two stores can be compared without listing
// their keys.
std::string SavedBytes(const KeyValueStore& store, const std::string& path)
{
    EXPECT_TRUE(store.Save(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(SceneState, UntouchedSceneWritesNothing)
{
    StateScene fx(false);
    auto scene = fx.Load();
    ASSERT_EQ(scene->ObjectCount(), 3);
    KeyValueStore store, empty;
    EXPECT_TRUE(scene->SaveObjectStates(store, 3));
    // Compared with a store that was never touched, so a single needless key would make the files
    // differ.
    EXPECT_EQ(SavedBytes(store, fx.dir.Path() + "/a.dat"), SavedBytes(empty, fx.dir.Path() + "/b.dat"));
}

// S3_3_1 is value 3 of object 1 in scene 3. Of the values, 1 is hidden, 2 invisible, 3 the flags,
// 4 alpha, 5 the track time, 6 to 8 the track's switches and 9 piece. An empty string stands for a
// key that was not written.
TEST(SceneState, KeysAndValuesWritten)
{
    StateScene fx;
    auto scene = fx.Load();
    SceneObject* a = scene->objects[0];
    SceneObject* t = scene->objects[1];
    a->flags = kFlagStatic | kFlagFadingIn;
    a->alpha = 127.6f;
    a->hidden = true;
    a->piece = true;
    t->invisible = true;
    // Saved as whole milliseconds with the rest cut off, so 1.2345 s becomes 1234.
    t->track->time = 1.2345f;
    t->track->playing = true;
    t->track->loop = true;
    t->track->keepLastFrame = true;
    scene->objects[2]->track = new AnimationTrack;
    // 0.4 ms is cut to 0, which is the default, so S5_3_2 must stay unwritten.
    scene->objects[2]->track->time = 0.0004f;

    KeyValueStore store;
    scene->SaveObjectStates(store, 3);
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"S1_3_0", "1"},   {"S2_3_0", ""},    {"S3_3_0", "130"}, {"S4_3_0", "127"}, {"S9_3_0", "1"},
        {"S1_3_1", ""},    {"S2_3_1", "1"},   {"S3_3_1", "4"},    {"S4_3_1", ""},    {"S5_3_1", "1234"},
        {"S6_3_1", "1"},   {"S7_3_1", "1"},   {"S8_3_1", "1"},   {"S9_3_1", ""},    {"S5_3_2", ""},
        {"S6_3_2", ""},    {"S5_3_0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(store.GetString(c.key), c.value);
    }
}

// Goes through a file on disk and a second store, so the values have to survive as text and not
// just in memory.
TEST(SceneState, RoundTripThroughProfileFile)
{
    StateScene fx;
    auto scene = fx.Load();
    scene->objects[0]->alpha = 127.6f;
    scene->objects[0]->flags = kFlagStatic | kFlagFadingIn;
    scene->objects[0]->piece = true;
    scene->objects[1]->hidden = true;
    scene->objects[1]->track->time = 1.5f;
    scene->objects[1]->track->playing = true;
    scene->objects[2]->invisible = true;
    KeyValueStore store;
    scene->SaveObjectStates(store, 10003);
    const std::string path = fx.dir.Path() + "/profile.dat";
    ASSERT_TRUE(store.Save(path.c_str()));

    KeyValueStore loaded(path.c_str());
    auto fresh = fx.Load();
    // A state saved for another scene index is not picked up.
    auto other = fx.Load();
    // Succeeds although the store has nothing for scene 3. The keys of 10003 must not match it
    // just because the number ends in 3.
    EXPECT_TRUE(other->LoadObjectStates(loaded, 3));
    EXPECT_FALSE(other->objects[1]->hidden);

    EXPECT_TRUE(fresh->LoadObjectStates(loaded, 10003));
    EXPECT_FLOAT_EQ(fresh->objects[0]->alpha, 128);
    EXPECT_EQ(fresh->objects[0]->flags, uint32_t(kFlagStatic | kFlagFadingIn));
    EXPECT_TRUE(fresh->objects[0]->piece);
    EXPECT_TRUE(fresh->objects[1]->hidden);
    EXPECT_FLOAT_EQ(fresh->objects[1]->track->time, 1.5f);
    EXPECT_TRUE(fresh->objects[1]->track->playing);
    EXPECT_FALSE(fresh->objects[1]->track->loop);
    EXPECT_TRUE(fresh->objects[2]->invisible);
    EXPECT_FALSE(fresh->objects[2]->hidden);
    // The track bit was part of the flags when saved, so it comes back with them.
    EXPECT_EQ(fresh->objects[1]->flags, uint32_t(kFlagTrackInFile));
}

// Loading sets every value, not just those found, so what was changed since the scene was loaded
// does not leak into the restored state.
TEST(SceneState, LoadOverwritesWithDefaultsAndIgnoresTrackKeysWithoutTrack)
{
    StateScene fx;
    auto scene = fx.Load();
    SceneObject* o = scene->objects[0];
    o->hidden = o->invisible = o->piece = true;
    o->alpha = 3;
    o->flags = kFlagFadingOut;
    scene->objects[1]->track->time = 1;
    scene->objects[1]->track->playing = true;
    KeyValueStore store;
    // Object 0 has no track. These keys must be passed over, and no track may be made to hold
    // them.
    store.SetString("S5_0_0", "1500");
    store.SetString("S6_0_0", "1");
    ASSERT_TRUE(scene->LoadObjectStates(store, 0));
    EXPECT_FALSE(o->hidden);
    EXPECT_FALSE(o->invisible);
    EXPECT_FALSE(o->piece);
    EXPECT_EQ(o->flags, 0u);
    EXPECT_FLOAT_EQ(o->alpha, 255);
    EXPECT_EQ(o->track, nullptr);
    EXPECT_FLOAT_EQ(scene->objects[1]->track->time, 0);
    EXPECT_FALSE(scene->objects[1]->track->playing);
}

// A saved number counts only if the whole text is a whole number within range: 12x, a trailing
// space, 1e3 and 2.5 all fail, as do 300 and -1 for alpha and a negative time.
TEST(SceneState, BadSavedValuesKeepDefaults)
{
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"S4_0_1", "abc"},  {"S4_0_1", "300"},         {"S4_0_1", "-1"},  {"S4_0_1", "12x"},
        {"S3_0_1", "99999999999999"}, {"S3_0_1", "7 "}, {"S1_0_1", "1e3"}, {"S5_0_1", "-2000"},
        {"S5_0_1", "2.5"},  {"S6_0_1", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        StateScene fx;
        auto scene = fx.Load();
        KeyValueStore store;
        store.SetString(c.key, c.value);
        scene->LoadObjectStates(store, 0);
        // The keys all end in 1, the object with the track, so the time and playing cases have
        // something they could wrongly change.
        SceneObject* o = scene->objects[1];
        EXPECT_FLOAT_EQ(o->alpha, 255);
        EXPECT_EQ(o->flags, 0u); // nothing saved: the loaded track bit is not kept either
        EXPECT_FALSE(o->hidden);
        EXPECT_FLOAT_EQ(o->track->time, 0);
        EXPECT_FALSE(o->track->playing);
    }
}

}  // namespace SceneStateTest
