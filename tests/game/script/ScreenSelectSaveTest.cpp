// The saved game: the Player's and the in-game screen's keys written into a profile store and
// laid over a freshly built game; stores without a game, of another version or with damaged
// values; the delayed commands settled at save time; and the save on entering a plain location.
#include "NavigationFixture.h"

#include "game/script/Diary.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ScreenSelectSaveTest {

using NavTest::Game;
using NavTest::kCellar;
using NavTest::kHall;
using NavTest::kSafe;
using NavTest::kShop;

namespace {

// Through the file, as the profile keeps it.
std::unique_ptr<KeyValueStore> ThroughFile(KeyValueStore& store, const std::string& path)
{
    // Writes the store to disk and returns a second one filled only from that file, so a value
    // that survives in memory but not in the file's text shows up as a loss. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(store.Save(path.c_str()));
    auto loaded = std::make_unique<KeyValueStore>();
    EXPECT_TRUE(loaded->Load(path.c_str()));
    return loaded;
}

ScriptItem& Global(Game& game, const char* name)
{
    ScriptItem* item = game.player.FindItem(name, nullptr);
    EXPECT_NE(item, nullptr) << name;
    return *item;
}

} // namespace

// Changes fields away from their fresh values in one game, saves it, then loads the file into a
// second game and compares. A few things are deliberately left alone, such as LAMP_OIL, to show
// that loading does not disturb them.
TEST(ScreenSelectSave, SaveAndLoadRestoreTheGame)
{
    // Outlives the inner block, so the first game is already destroyed when the second is built
    // and only the store can carry values across.
    std::unique_ptr<KeyValueStore> saved;
    {
        Game game;
        Player& p = game.player;
        ScreenSelect& s = game.Screen();
        // The route matters: the safe is visited between the cellar and the shop, yet the previous
        // screen expected after loading is the cellar, so a close-up does not count as the way
        // back.
        game.Go(kCellar);
        game.Go(kSafe);
        game.Go(kShop);
        game.host.log.clear();

        game.Execute(SC_SET, "DOOR_OPEN");
        game.Execute(SC_SET, "PERSONA");
        p.fHint = 0.25f;
        p.mUsedHints = 3;
        p.mUsedSkips = 2;
        p.mTipID = 7;
        p.fShowHelp = 0.5f;
        p.bSparkles = false;
        p.mSpawnLater = {"ROPE"};
        ScriptItem& key = Global(game, "KEY");
        key.used = 0;
        key.group = 4;
        // Fractions on purpose: the position comes back as a whole number, 120.75 as 120 and 640.5
        // as 640, and the current position is set to the target as well.
        key.targetX = 120.75f;
        key.targetY = 640.5f;
        key.flySoundPending = false;
        key.object = game.Scene(kHall)->objects[0]; // index 0: no key is written
        // Object 2 of the cellar's scene is stored as two numbers, the object's index in I.OT_0
        // and the screen's index, 3, in I.OTSID_0. A pointer could not be restored in another
        // game.
        key.secondObject = game.Scene(kCellar)->objects[2];
        ScriptItem& rope = Global(game, "ROPE");
        rope.used = 1;
        rope.maxUses = 2;

        // False leaves no key behind, as zero does, so the store answers with empty text below and
        // loading must take the missing key as false.
        s.GUI = false;
        s.RAIN = true;
        s.InventoryPos = 2;
        s.LockedInventory = true;
        ScreenRecord& cellar = game.Record(kCellar);
        cellar.HOScene = true;
        cellar.HOItem = "ROPE";
        cellar.HOSceneItems = {2, 0, 1};
        cellar.AllFound = true;
        cellar.JigsawElementsPlaced = 5;
        game.Puzzle()->value = 42;
        // This one is not expected to come back: after loading, the vase is hidden again, as the
        // fresh scene has it.
        game.Scene(kHall)->FindObject("VASE")->Hide(false);
        s.Journal->AddPage("", "A page");

        KeyValueStore store;
        EXPECT_TRUE(p.SaveState(&store));
        EXPECT_EQ(store.GetInt("SAVE_GAME_VERSION"), 1);
        EXPECT_EQ(store.GetInt("mScreenSelect->mID"), 4);
        // Index 0 is absent; no object is the text -1.
        EXPECT_STREQ(store.GetString("I.O_0"), "");
        EXPECT_STREQ(store.GetString("I.OT_0"), "2");
        EXPECT_STREQ(store.GetString("I.OTSID_0"), "3");
        EXPECT_STREQ(store.GetString("I.O_1"), "-1");
        EXPECT_STREQ(store.GetString("GUI"), "");
        saved = ThroughFile(store, game.dir.Path() + "/game.profile");
    }

    Game game;
    Player& p = game.player;
    EXPECT_TRUE(p.LoadState(saved.get()));
    ScreenSelect& s = game.Screen();
    EXPECT_EQ(s.ActiveScreenID, kShop);
    EXPECT_EQ(s.PrevScreenID, kCellar);
    // Entering the saved location ran its LEAVE and ENTER.
    EXPECT_EQ(game.host.log, (std::vector<std::string>{"LEAVE_SHOP", "ENTER_SHOP"}));
    EXPECT_TRUE(p.HasFlag("DOOR_OPEN"));
    EXPECT_TRUE(p.HasFlag("PERSONA"));
    EXPECT_EQ(p.fHint, 0.25f);
    EXPECT_EQ(p.mUsedHints, 3);
    EXPECT_EQ(p.mUsedSkips, 2);
    EXPECT_EQ(p.mTipID, 7);
    EXPECT_EQ(p.fShowHelp, 0.5f);
    EXPECT_FALSE(p.bSparkles);
    EXPECT_EQ(p.mSpawnLater, (std::vector<std::string>{"ROPE"}));

    const ScriptItem& key = Global(game, "KEY");
    EXPECT_EQ(key.used, 0);
    EXPECT_EQ(key.group, 4);
    EXPECT_EQ(key.maxUses, 1);
    // Both the target and the current position are checked, so the item is already in place after
    // loading rather than still on its way.
    EXPECT_EQ(key.targetX, 120);
    EXPECT_EQ(key.currentX, 120);
    EXPECT_EQ(key.targetY, 640);
    EXPECT_EQ(key.currentY, 640);
    EXPECT_FALSE(key.flySoundPending);
    EXPECT_EQ(key.object, game.Scene(kHall)->objects[0]);
    EXPECT_EQ(key.secondObject, game.Scene(kCellar)->objects[2]);
    const ScriptItem& rope = Global(game, "ROPE");
    EXPECT_EQ(rope.used, 1);
    EXPECT_EQ(rope.maxUses, 2);
    // The text -1 written for the rope's object turns back into a null pointer, unlike a missing
    // key, which stands for object 0 as with the key item above.
    EXPECT_EQ(rope.object, nullptr);
    EXPECT_TRUE(rope.flySoundPending);
    // An untouched item keeps -1, which differs from the 0 given to KEY. Since 0 is saved as a
    // missing key, -1 has to be written out for the two to stay apart.
    EXPECT_EQ(Global(game, "LAMP_OIL").used, -1);

    EXPECT_FALSE(s.GUI);
    EXPECT_TRUE(s.RAIN);
    EXPECT_EQ(s.InventoryPos, 2);
    EXPECT_TRUE(s.LockedInventory);
    const ScreenRecord& cellar = game.Record(kCellar);
    EXPECT_TRUE(cellar.HOScene);
    EXPECT_EQ(cellar.HOItem, "ROPE");
    EXPECT_EQ(cellar.HOSceneItems, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(cellar.AllFound);
    EXPECT_FALSE(cellar.Scene->depthShading);
    EXPECT_EQ(cellar.JigsawElementsPlaced, 5);
    EXPECT_EQ(game.Puzzle()->value, 42);
    EXPECT_TRUE(game.Scene(kHall)->FindObject("VASE")->hidden);
    EXPECT_FALSE(game.Scene(kHall)->FindObject("DOOR")->hidden);
    ASSERT_EQ(s.Journal->Pages.size(), 1u);
    EXPECT_EQ(s.Journal->Pages[0], "A page");
    EXPECT_EQ(s.FadeLevel, 0);
}

// Loading enters the saved location, and entering normally records where one came from. The saved
// previous screen has to win over that, which the PREV command then proves by leading back to the
// hall.
TEST(ScreenSelectSave, TheWayBackSurvivesLoadingIntoAPlainLocation)
{
    KeyValueStore store;
    {
        Game game;
        game.Go(kCellar);
        ASSERT_EQ(game.Screen().PrevScreenID, kHall);
        game.player.SaveState(&store);
    }
    Game game;
    ASSERT_TRUE(game.player.LoadState(&store));
    EXPECT_EQ(game.Screen().ActiveScreenID, kCellar);
    EXPECT_EQ(game.Screen().PrevScreenID, kHall);
    game.Execute(SC_NAV, "PREV");
    EXPECT_EQ(game.Screen().ActiveScreenID, kHall);
}

// Tells three outcomes apart: no game in the store, where LoadState returns false and changes
// nothing; another version, where the Player loads and returns true; and the screens alone, which
// refuse that version.
TEST(ScreenSelectSave, AStoreWithoutAGameOrOfAnotherVersion)
{
    Game game;
    Player& p = game.player;
    game.Execute(SC_SET, "KEPT");
    game.Go(kCellar);

    // No game: nothing changes.
    KeyValueStore empty;
    empty.SetString("PROFILE_NAME", "Ann");
    EXPECT_FALSE(p.LoadState(&empty));
    EXPECT_TRUE(p.HasFlag("KEPT"));
    EXPECT_EQ(game.Screen().ActiveScreenID, kCellar);

    // Another version: the screens stay as the scripts build them, the Player's keys are read.
    for (int version : {0, 2}) {
        // One value below and one above the written version 1, so a mere lower or upper limit
        // would not pass.
        SCOPED_TRACE(version);
        KeyValueStore store;
        store.SetInt("mScreenSelect->mID", 4);
        store.SetInt("SAVE_GAME_VERSION", version);
        store.SetInt("ActiveScreenID", kCellar);
        store.SetInt("SF.size", 1);
        store.SetString("SF_0", "FROM_SAVE");
        EXPECT_TRUE(p.LoadState(&store));
        EXPECT_TRUE(p.HasFlag("FROM_SAVE"));
        // The saved flags replace the current ones instead of being added to them.
        EXPECT_FALSE(p.HasFlag("KEPT"));
        // The store asks for the cellar and the running game was there too, yet the hall is
        // active: the screens were built anew and the store's screen keys ignored.
        EXPECT_EQ(game.Screen().ActiveScreenID, kHall);
        EXPECT_FALSE(game.Screen().LoadState(&store));
        EXPECT_EQ(game.Screen().ActiveScreenID, kHall);
    }
}

// Each case starts from a complete, valid save and spoils a single key, then checks that what was
// loaded still obeys the limits the rest of the game relies on.
TEST(ScreenSelectSave, DamagedValuesLoadWithoutHarm)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Covers sizes that are huge or negative, indexes beyond either end, and names that match
    // nothing. A suffix such as _3_1 means record 3, entry 1. The same key may appear more than
    // once, since each row runs in its own game.
    const Case cases[] = {
        {"Screens.size", "2000000000"},
        {"ActiveScreenID", "77"},
        {"ActiveScreenID", "-3"},
        {"PrevScreenID", "-9"},
        {"PrevScreenID", "40"},
        {"InventoryPos", "-4"},
        {"HOSceneItemsSize_3", "2000000000"},
        {"HOSceneItemsSize_3", "-1"},
        {"HOSceneItems_3_0", "999"},
        {"HOSceneItems_3_1", "-1"},
        {"mItems.size", "2000000000"},
        {"mItems.size", "-5"},
        {"I.N_0", "NO_SUCH_ITEM"},
        {"I.O_0", "500"},
        {"I.OSID_0", "99"},
        {"I.OSID_0", "-2"},
        {"I.OT_0", "-7"},
        {"SF.size", "2000000000"},
        {"mSpawnLater.size", "-1"},
        {"fHint", "99999999"},
        {"PagesSize", "-2"},
        {"Jigsaw_3", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Game game;
        KeyValueStore store;
        game.player.SaveState(&store);
        // A valid hidden-object list to damage, and an item to point elsewhere.
        store.SetInt("HOSceneItemsSize_3", 2);
        store.SetInt("HOSceneItems_3_0", 1);
        store.SetInt("HOSceneItems_3_1", 2);
        // Must come after the valid list above, because some cases overwrite those very keys.
        store.SetString(c.key, c.value);
        EXPECT_TRUE(game.player.LoadState(&store));
        ScreenSelect& s = game.Screen();
        // An ASSERT, as a game without an active screen makes the remaining checks pointless.
        // Cases 77 and -3 must end on some existing screen.
        ASSERT_NE(s.ActiveScreen(), nullptr);
        // The previous screen may be -1 but nothing lower, and must otherwise be an index into
        // Screens.
        EXPECT_GE(s.PrevScreenID, -1);
        EXPECT_LT(s.PrevScreenID, int(s.Screens.size()));
        EXPECT_GE(s.InventoryPos, 0);
        EXPECT_LE(game.player.fHint, 1);
        for (const ScreenRecord& r : s.Screens)
            for (int k : r.HOSceneItems) {
                // Entries are indexes into the scene's objects, so 999 and -1 must not survive
                // loading.
                EXPECT_GE(k, 0);
                EXPECT_LT(k, r.Scene->ObjectCount());
            }
        for (const ScriptItem& item : game.player.mItems) {
            if (item.object) {
                // An item may lose its object, but one it keeps has to belong to the scene of a
                // known screen, or its screen index could not be saved.
                EXPECT_GE(s.FindScreenByScene(item.object->scene), 0);
            }
        }
        // A stored size of 2000000000 must not decide how many entries are created; the lists stay
        // within 10000.
        EXPECT_LE(game.player.mItems.size(), 10000u);
        EXPECT_LE(game.player.SF.size(), 10000u);
        // The damaged game saves again.
        KeyValueStore again;
        EXPECT_TRUE(game.player.SaveState(&again));
    }
}

// Saving settles the queue first, so the effect of a waiting command ends up among the saved keys
// instead of being lost with the queue.
TEST(ScreenSelectSave, PendingDelayedCommandsRunBeforeTheKeysAreWritten)
{
    Game game;
    Player& p = game.player;
    game.Queue(SC_SET, "LATER", 30);
    KeyValueStore store;
    p.SaveState(&store);
    EXPECT_TRUE(p.mDelayed.empty());
    EXPECT_TRUE(p.HasFlag("LATER"));
    // LATER is the sole flag and sits at index 0, which shows it was set before the flags were
    // written and not merely by the end of the save.
    EXPECT_STREQ(store.GetString("SF_0"), "LATER");

    // A command that queues itself again stops after two passes of a hundred runs.
    game.host.log.clear();
    ScriptItem& looper = Global(game, "LOOPER");
    // The first run happens here, logs once and queues the item again. Saving then adds two passes
    // of 100 runs, which makes the 201 log entries expected below. What is still queued after that
    // is dropped.
    p.RunCommands(looper.actions[0].commands, &looper, false);
    ASSERT_EQ(p.mDelayed.size(), 1u);
    p.SaveState(&store);
    EXPECT_EQ(game.host.log.size(), 201u);
    EXPECT_TRUE(p.mDelayed.empty());
}

// Checks two things that were on screen at save time: the message, saved only while its box is
// visible, and the video, saved by its name and created again on loading.
TEST(ScreenSelectSave, TheAllCluesMessageAndARunningVideoComeBack)
{
    std::unique_ptr<KeyValueStore> saved;
    {
        Game game;
        Player& p = game.player;
        p.mSpawnLater = {"KEY"};
        game.Screen().SpawnFrame = true;
        // Above zero, so the box counts as being up. The last part of the test repeats the save
        // with 0 and gets no bSpawnFrame.
        game.Screen().MessageAlpha = 0.5f;
        p.mIntro = new Intro(nullptr, "SHORE_WAVES", 1, 1, 0.0f, true, false, true, true);
        KeyValueStore store;
        p.SaveState(&store);
        EXPECT_TRUE(store.GetBool("bSpawnFrame"));
        EXPECT_STREQ(store.GetString("mIntro"), "SHORE_WAVES");
        saved = ThroughFile(store, game.dir.Path() + "/game.profile");
    }
    Game game;
    Player& p = game.player;
    ASSERT_TRUE(p.LoadState(saved.get()));
    EXPECT_TRUE(game.Screen().SpawnFrame);
    ASSERT_NE(p.mIntro, nullptr);
    EXPECT_EQ(p.mIntro->GetName(), "SHORE_WAVES");
    EXPECT_FALSE(p.mIntro->mEmbedded);

    // Without the message box up there is nothing to show again.
    KeyValueStore store;
    game.Screen().SpawnFrame = true;
    game.Screen().MessageAlpha = 0;
    p.SaveState(&store);
    EXPECT_FALSE(store.GetBool("bSpawnFrame"));
}

// The profile's own file, written by the main menu of an application in a folder of its own.
class ProfileSave : public ::testing::Test {
protected:
    // Order matters: the data folder variable is set before the application and menu are built,
    // and the profile's path is asked of the menu's list only once that exists.
    void SetUp() override
    {
        mOldDir = std::filesystem::current_path();
        // The text is copied into mOldData before setenv, which may invalidate the pointer
        // returned by getenv.
        const char* old = std::getenv("XDG_DATA_HOME");
        mHadData = old != nullptr;
        if (old)
            mOldData = old;
        setenv("XDG_DATA_HOME", mHome.File("data").c_str(), 1);
        mApp = std::make_unique<GameApp>();
        std::filesystem::current_path(mHome.Path());
        mMenu = std::make_unique<MainMenu>(mApp.get());
        mMenu->CurrentName() = "Nav";
        mGame = std::make_unique<Game>(mApp.get(), mMenu.get());
        // Makes the menu work on the fixture's player, so that saving and selecting a profile act
        // on the game under test.
        mMenu->mPlayer = &mGame->player;
        mProfile = mMenu->mProfileList.GetFolder() + "/0.profile";
    }
    void TearDown() override
    {
        // Unhooked before the game goes, or the menu would be left pointing at a destroyed player.
        // The rest is then taken down in the reverse order of its creation.
        mMenu->mPlayer = nullptr;
        mGame.reset();
        mMenu.reset();
        mApp.reset();
        // An unset variable and an empty one are different, hence the separate flag instead of a
        // test for empty text.
        if (mHadData)
            setenv("XDG_DATA_HOME", mOldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::filesystem::current_path(mOldDir);
    }
    // Reports only that the file exists, not when it was written, so a test has to remove an
    // earlier save before looking for a new one.
    bool Saved() const { return std::filesystem::exists(mProfile); }

    // Declared first and therefore destroyed last, after the objects that used the folder.
    OrvoTest::TempDir mHome;
    std::filesystem::path mOldDir;
    std::string mOldData;
    bool mHadData = false;
    std::unique_ptr<GameApp> mApp;
    std::unique_ptr<MainMenu> mMenu;
    std::unique_ptr<Game> mGame;
    std::string mProfile;
};

// Follows the profile file through a close-up, a plain location, a location entered while a
// command waits, and one entered after the queue is empty again.
TEST_F(ProfileSave, EnteringAPlainLocationSavesUnlessCommandsWait)
{
    Game& game = *mGame;
    game.Go(kSafe);
    EXPECT_FALSE(Saved()) << "close-ups never save";
    game.Go(kHall);
    // Leaving the close-up may take several updates. The limit of 300 keeps a game that never
    // leaves it from hanging the test; the ASSERT then reports it.
    for (int i = 0; i < 300 && game.Screen().ActiveScreenID == kSafe; ++i)
        game.Screen().Update(1);
    ASSERT_EQ(game.Screen().ActiveScreenID, kHall);
    EXPECT_TRUE(Saved());
    std::filesystem::remove(mProfile);

    game.Queue(SC_SET, "WAITING", 10);
    game.Go(kCellar);
    EXPECT_FALSE(Saved()) << "a delayed command is pending";
    // Emptied by hand, not run, so the queue is the one thing that changes between the refused
    // save and the next one.
    game.player.mDelayed.clear();
    game.Go(kHall);
    ASSERT_TRUE(Saved());
    KeyValueStore store(mProfile.c_str());
    EXPECT_STREQ(store.GetString("PROFILE_NAME"), "Nav");
    EXPECT_EQ(store.GetInt("ActiveScreenID"), kHall);
    EXPECT_EQ(store.GetInt("PrevScreenID"), kCellar);
}

// LoadState enters the saved location, which in ordinary play saves the profile. Done in the
// middle of loading, that would replace the file with a game only partly restored.
TEST_F(ProfileSave, LoadingDoesNotOverwriteTheProfileHalfWay)
{
    Game& game = *mGame;
    // Chosen because 0 is saved as a missing key. A save made before the inventory was back would
    // write the rope's unrestored value under I.U_1, and the check for empty text would fail.
    Global(game, "ROPE").used = 0;
    game.Screen().Journal->AddPage("", "Kept page");
    game.Go(kCellar);
    ASSERT_TRUE(Saved());
    KeyValueStore store(mProfile.c_str());
    ASSERT_STREQ(store.GetString("I.U_1"), "");

    ASSERT_TRUE(game.player.LoadState(&store));
    EXPECT_EQ(game.Screen().ActiveScreenID, kCellar);
    // Entering the saved location wrote nothing: the journal and the inventory were not back yet.
    KeyValueStore after(mProfile.c_str());
    EXPECT_STREQ(after.GetString("PagesText_0"), "Kept page");
    EXPECT_STREQ(after.GetString("I.U_1"), "");
}

// Loading a profile through the main menu rebuilds the game from the scripts, whose locations
// set their starting flags as they are bound, and only then puts back the saved flags: a flag the
// saved game had cleared stays cleared, and the flags of the game running before the load are
// gone. The binding sees the flags as they were before the load.
TEST_F(ProfileSave, SavedFlagsReplaceWhatTheScriptsSetOnLoading)
{
    Game& game = *mGame;
    // Binding DOOR sets a flag every time, while LAMP runs BOUND_LIT only if LAMP_LIT is set at
    // that moment. The log thus tells which flags the binding saw.
    NavTest::WriteText(game.dir.Path() + "/Data/Scripts/HALL.xml",
              "<items><item name=\"DOOR\" script=\"SET=DOOR_SHUT\"/>"
              "<item name=\"LAMP\" script=\"IFSET=LAMP_LIT CMD=BOUND_LIT\"/></items>");
    game.player.LoadAll();
    ASSERT_TRUE(game.player.HasFlag("DOOR_SHUT")) << "the hall starts with its door shut";

    // Leaves LAMP_LIT and SAVED, in that order, as the flags that go into the profile.
    game.Execute(SC_CLEAR, "DOOR_SHUT");
    game.Execute(SC_SET, "LAMP_LIT");
    game.Execute(SC_SET, "SAVED");
    ASSERT_TRUE(mMenu->SaveProfile("Nav"));

    struct Case {
        const char* what;
        std::vector<const char*> before; // the running game's flags when the profile is loaded
        bool bindingSawLamp;
    } cases[] = {
        {"the running game had no flags", {}, false},
        {"the running game had other flags", {"LAMP_LIT", "OTHER_GAME"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.player.SF.clear();
        for (const char* flag : c.before)
            game.Execute(SC_SET, flag);
        // Cleared after the flags are set up, so a BOUND_LIT found later comes from this load.
        game.host.log.clear();
        ASSERT_TRUE(mMenu->SelectProfile("Nav"));
        // DOOR_SHUT is set anew by the binding and OTHER_GAME came from the running game; neither
        // may remain once the saved list is put in place.
        EXPECT_EQ(game.player.SF, (std::vector<std::string>{"LAMP_LIT", "SAVED"}))
            << "exactly the saved flags, in their order";
        const bool sawLamp = std::find(game.host.log.begin(), game.host.log.end(), "BOUND_LIT") != game.host.log.end();
        // In the first case LAMP_LIT is in the profile but not in the running game, and the
        // command must not run. Restoring the flags before the binding would make it run.
        EXPECT_EQ(sawLamp, c.bindingSawLamp);
    }
}

}  // namespace ScreenSelectSaveTest
