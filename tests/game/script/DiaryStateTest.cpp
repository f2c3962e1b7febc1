// The journal's part of the saved game: a round trip through the profile file, the keys as
// stored, and stores whose journal keys are damaged.
#include "DiaryFixture.h"

#include "game/shell/KeyValueStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace DiaryStateTest {

using namespace DiaryTest;

TEST(DiaryState, RoundTripThroughTheProfileFile)
{
    OrvoTest::TempDir files;
    const std::string path = files.Path() + "/profile.dat";
    std::vector<bool> hidden;
    {
        DiaryScene d;
        Diary& j = *d.diary;
        j.AddPage("STORY", "[img=boat][text=boat]");
        j.AddClue("key");
        j.AddPage("STORY", "[img=map][text=map]");
        j.SetPage(1);
        j.Bookmarks[1] = {"SUSPECTS", 4};
        d.Obj("harbour_location")->hidden = true;
        d.Obj("SELECTION")->Show(false);
        for (Orvo::SceneObject* o : j.objects)
            hidden.push_back(o->hidden);

        KeyValueStore store;
        EXPECT_TRUE(j.SaveState(store));
        ASSERT_TRUE(store.Save(path.c_str()));
    }

    DiaryScene d;
    Diary& j = *d.diary;
    KeyValueStore store;
    ASSERT_TRUE(store.Load(path.c_str()));
    j.CloseSlide = 0;
    EXPECT_TRUE(j.LoadState(store));
    EXPECT_EQ(j.Pages, (std::vector<std::string>{"[img=boat][text=boat]", "#CLUE_key", "[img=map][text=map]"}));
    EXPECT_EQ(j.PageID, 1);
    EXPECT_EQ(j.FindClue("KEY"), 1);
    EXPECT_EQ(j.Bookmarks, (std::vector<std::pair<std::string, int>>{{"STORY", -1}, {"SUSPECTS", 4}, {"CLUES", -1}}));
    ASSERT_EQ(j.objects.size(), hidden.size());
    for (size_t i = 0; i < hidden.size(); ++i) {
        SCOPED_TRACE(j.GetObjectName(int(i)));
        EXPECT_EQ(j.objects[i]->hidden, hidden[i]);
        EXPECT_EQ(j.objects[i]->alpha, 255);
    }
    EXPECT_EQ(j.CloseSlide, 1);
}

TEST(DiaryState, KeysAsStored)
{
    DiaryScene d;
    Diary& j = *d.diary;
    j.AddClue("key");
    j.SetPage(0);
    // A preview shown beside its marker is stored hidden.
    j.MouseMove(500, 300);
    Orvo::SceneObject* preview = d.Obj("harbour_mini");
    ASSERT_FALSE(preview->hidden);

    KeyValueStore store;
    j.SaveState(store);
    EXPECT_TRUE(preview->hidden);
    EXPECT_STREQ(store.GetString("PageID"), ""); // 0 is not stored
    EXPECT_EQ(store.GetInt("BookmarksSize"), 3);
    EXPECT_STREQ(store.GetString("BookmarksTitle_2"), "CLUES");
    EXPECT_STREQ(store.GetString("BookmarksPageID_2"), "-1");
    EXPECT_EQ(store.GetInt("PagesSize"), 1);
    EXPECT_STREQ(store.GetString("PagesText_0"), "#CLUE_key");
    for (int i = 0; i < j.ObjectCount(); ++i) {
        SCOPED_TRACE(j.GetObjectName(i));
        EXPECT_STREQ(store.GetString(store.IndexedKey("DiaryObject", i)), j.objects[size_t(i)]->hidden ? "1" : "");
    }
    EXPECT_STREQ(store.GetString(store.IndexedKey("DiaryObject", j.FindObjectIndex("JOURNAL"))), "");
    EXPECT_STREQ(store.GetString(store.IndexedKey("DiaryObject", j.FindObjectIndex("harbour_mini"))), "1");
}

TEST(DiaryState, DamagedKeysLoadWithoutHarm)
{
    struct Key {
        const char* name;
        const char* value;
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool intact;
        std::vector<std::string> pages;
        size_t bookmarks;
        int page;
    } cases[] = {
        {"empty store", {}, true, {}, 0, 0},
        {"negative counts and page", {{"PagesSize", "-3"}, {"BookmarksSize", "-1"}, {"PageID", "-7"}}, false, {}, 0, 0},
        {"huge counts",
         {{"PagesSize", "2000000000"}, {"BookmarksSize", "99999999"}, {"PagesText_0", "kept out"}},
         false,
         {},
         0,
         0},
        {"counts that are not numbers", {{"PagesSize", "many"}, {"BookmarksSize", "x3"}}, true, {}, 0, 0},
        {"missing texts read as empty pages",
         {{"PagesSize", "3"}, {"PagesText_1", "middle"}, {"PageID", "9"}},
         true,
         {"", "middle", ""},
         0,
         9},
        {"unclosed mark-up is kept as it was",
         {{"PagesSize", "1"}, {"PagesText_0", "[img=cut[text="}},
         true,
         {"[img=cut[text="},
         0,
         0},
        {"bookmark page missing reads 0", {{"BookmarksSize", "1"}, {"BookmarksTitle_0", "STORY"}}, true, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryScene d;
        Diary& j = *d.diary;
        KeyValueStore store;
        for (const Key& k : c.keys)
            store.SetString(k.name, k.value);
        const int shown = j.FindObjectIndex("SELECTION");
        const int hidden = j.FindObjectIndex("PLAY");
        store.SetString(store.IndexedKey("DiaryObject", shown), "yes"); // not a number: shown
        store.SetString(store.IndexedKey("DiaryObject", hidden), "2");  // above 0: hidden
        store.SetString("DiaryObject_9999", "1");                       // no such object
        EXPECT_EQ(j.LoadState(store), c.intact);
        EXPECT_EQ(j.Pages, c.pages);
        EXPECT_EQ(j.Bookmarks.size(), c.bookmarks);
        EXPECT_EQ(j.PageID, c.page);
        EXPECT_FALSE(j.objects[size_t(shown)]->hidden);
        EXPECT_TRUE(j.objects[size_t(hidden)]->hidden);
        EXPECT_FALSE(d.Obj("JOURNAL")->hidden);

        // Whatever was loaded draws and takes the pointer without harm.
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        j.Draw(&g);
        j.MouseMove(950, 620);
        d.OpenAndSettle();
        j.MouseDown(950, 620, 1);
        j.MouseDown(450, 620, 1);
    }
}

// Objects added to the journal scene after a game was saved (the film frames came before the play
// button): each object the save knows gets its own saved state, and one it does not know keeps
// the state the scripts gave it. A save written before the names were kept beside the indices
// restores by index while it fits the scene, and is not laid over a scene it does not fit.
TEST(DiaryState, ASaveFromAnotherObjectListRestoresNoWrongObject)
{
    struct Case {
        const char* what;
        int savedFrames;
        bool names;
        bool restored; // the saved states come back; otherwise the scripts' states stay
    } const cases[] = {
        {"same list, names kept", 3, true, true},
        {"same list, indices only", 3, false, true},
        {"frames added since, names kept", 0, true, true},
        {"frames added since, indices only", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, bool> saved;
        KeyValueStore store;
        {
            DiaryScene old(c.savedFrames);
            old.Obj("harbour_location")->Hide(false);
            old.Obj("SELECTION")->Show(false);
            for (int i = 0; i < old.diary->ObjectCount(); ++i)
                saved[old.diary->GetObjectName(i)] = old.diary->objects[size_t(i)]->hidden;
            KeyValueStore full;
            old.diary->SaveState(full);
            // A save of before the names: the hidden flags alone.
            for (int i = 0; i < old.diary->ObjectCount(); ++i)
                store.SetString(store.IndexedKey("DiaryObject", i), full.GetString(full.IndexedKey("DiaryObject", i)));
            if (c.names) {
                store.SetInt("DiaryObjectsSize", full.GetInt("DiaryObjectsSize"));
                for (int i = 0; i < old.diary->ObjectCount(); ++i)
                    store.SetString(store.IndexedKey("DiaryObjectName", i),
                                    full.GetString(full.IndexedKey("DiaryObjectName", i)));
            }
        }

        DiaryScene built;
        DiaryScene d;
        d.diary->LoadState(store);
        for (int i = 0; i < d.diary->ObjectCount(); ++i) {
            const std::string name = d.diary->GetObjectName(i);
            SCOPED_TRACE(name);
            const bool fresh = built.diary->objects[size_t(i)]->hidden;
            const auto it = saved.find(name);
            const bool expected = c.restored && it != saved.end() ? it->second : fresh;
            EXPECT_EQ(d.diary->objects[size_t(i)]->hidden, expected);
        }
        // Never shown by a save of another list: the strip's controls and the close button.
        for (const char* name : {"PLAY", "FILMSTRIP_UP", "FILMSTRIP_DOWN", "OK", "OK_PRESSED"})
            EXPECT_TRUE(d.Obj(name)->hidden) << name;
    }
}

}  // namespace DiaryStateTest
