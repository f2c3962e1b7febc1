// A small game for the inventory and spawn tests: a hall with a door, a chest, hotspots and two
// close-ups, an "Items" scene with the inventory pictures, and the scripts that apply items to
// the hall's objects. The locations hit-test by rectangles, so no pictures are needed. The host
// maps the script engine onto the in-game screen's records and records the engine's sounds.
#pragma once

#include "QuietScriptHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace InventoryTest {

// The values are indexes into the in-game screen's Screens, in the order Game's constructor adds
// the locations, so that table and this list must change together.
enum Screen { kHall, kZoom2, kZoom3 };

// Each answer is looked up through the player at the moment of the call, and nothing is cached.
// Until a player with a screen is set, the host reports no screens: a count of 0 and an index of
// -1.
class ScreenHost : public QuietScriptHost {
public:
    // Not owned. It stays null while the Player is being constructed, because Game can only set it
    // once both objects exist.
    Player* player = nullptr;
    std::vector<std::string> sounds;
    // An id put in here makes GetString return an empty string, which lets a test see how a
    // missing text is handled.
    std::set<std::string> untranslated; // ids without text

    // Null in two cases: no player yet, or a player that has no in-game screen.
    ScreenSelect* S() const { return player ? player->mScreenSelect : nullptr; }
    bool HasScreens() const override { return S() != nullptr; }
    int ScreenCount() const override { return S() ? static_cast<int>(S()->Screens.size()) : 0; }
    // Unlike the counting methods this has no null check, so call it only when HasScreens() is
    // true. A bad index throws from at(), and so does -1, which becomes a huge size_t.
    std::vector<ScriptItem>* ScreenItems(int i) override { return &S()->Screens.at(static_cast<size_t>(i)).Items; }
    Orvo::QelFile* ScreenScene(int i) override { return S()->Screens.at(static_cast<size_t>(i)).Scene; }
    int FindScreenIndex(const std::string& name) const override { return S() ? S()->FindScreenIndex(name) : -1; }
    int ActiveScreenIndex() const override { return S() ? S()->ActiveScreenID : -1; }
    // The clock stands still, so script conditions and stamps that read it see the same time on
    // every call.
    float GlobalTime() const override { return 1.0f; }
    // Names are kept in call order with repeats, so a test can check both how often and in what
    // order sounds were asked for. The three flags are dropped.
    void PlaySound(const std::string& name, bool, bool, bool) override { sounds.push_back(name); }
    std::string GetString(const std::string& id) const override
    {
        // Marking the id shows that a text went through the lookup: "KEY" comes back as "<KEY>",
        // which can't be mistaken for the raw id.
        return untranslated.count(id) ? std::string() : "<" + id + ">";
    }
};

inline void WriteText(const std::string& path, const std::string& text)
{
    // fopen does not create folders, so the Data/Scripts path has to exist first. Folders already
    // there are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed assertion leaves only this function; the caller goes on to write its remaining
    // files.
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Every object is a 20 x 20 frame around its position.
inline void WriteScenes(const SceneTest::SceneDir& dir)
{
    using SceneTest::SceneSpec;
    auto scene = [&](const char* name, std::vector<std::pair<const char*, std::pair<int16_t, int16_t>>> objects) {
        SceneSpec s;
        for (auto& o : objects)
            s.Add(s.AddName(o.first, {{0, 0, 20, 20}}), o.second.first, o.second.second);
        dir.Write(name, s);
    };
    // DOOR and CHEST are the closest pair: 34 apart with frames 20 wide, so 14 is left between
    // them and no point hits both. LAMP has no item in HALL.xml, which makes it a scene object
    // without a script.
    scene("HALL", {{"DOOR", {100, 100}},
                   {"CHEST", {66, 100}},
                   {"SAFE", {300, 100}},
                   {"SHELF", {400, 100}},
                   {"ZI_2", {500, 100}},
                   {"ZI_3", {600, 100}},
                   {"LAMP", {200, 300}}});
    scene("HALL_ZOOM2", {{"BOX", {100, 100}}});
    scene("HALL_ZOOM3", {{"BOX", {100, 100}}});
    // These names must match the items in main.xml, because PickUp finds an item's picture here by
    // the item's name.
    scene("Items", {{"KEY", {10, 10}}, {"ROPE", {50, 10}}, {"GEM", {90, 10}}, {"PEARL", {130, 10}}});
}

inline void WriteScripts(const SceneTest::SceneDir& dir)
{
    const std::string scripts = dir.Path() + "/Data/Scripts/";
    // Each action sets a flag of its own, so a test can tell which script ran. SAFE and SHELF are
    // each listed twice to show how items of the same name are chosen; only the first SAFE carries
    // TOP. GEM has a different outcome on each target: a flag with FREEZE, USE, or a flag alone.
    WriteText(scripts + "HALL.xml",
              "<items>"
              "<item name=\"INIT\">"
              "<action name=\"END_TALK\" script=\"SET=TALK_ENDED\"/>"
              "<action name=\"SPAWN\" script=\"SET=GOAL_SPAWN\"/>"
              "<action name=\"SPAWN_KEY\" script=\"IFNOTHAVE=KEY SET=KEY_SPAWN_BEFORE_ADD\"/>"
              "<action name=\"SPAWN_ROPE\" script=\"IFNOTHAVE=KEY SET=ROPE_SPAWN_BEFORE_ADD\"/>"
              "<action name=\"SPAWN_GEM\" script=\"ADD=PEARL\"/>"
              "</item>"
              "<item name=\"DOOR\"><action name=\"CLICK\" script=\"SET=DOOR_CLICKED\"/></item>"
              "<item name=\"SAFE\" script=\"TOP\"><action name=\"CLICK\" script=\"SET=SAFE_FIRST\"/></item>"
              "<item name=\"SAFE\"><action name=\"CLICK\" script=\"SET=SAFE_SECOND\"/></item>"
              "<item name=\"SHELF\"><action name=\"CLICK\" script=\"SET=SHELF_FIRST\"/></item>"
              "<item name=\"SHELF\"><action name=\"CLICK\" script=\"SET=SHELF_SECOND\"/></item>"
              "<item name=\"ZI_2\"/><item name=\"ZI_3\"/>"
              "<item name=\"NAV_BACK\"><action name=\"CLICK\" script=\"SET=WENT_BACK\"/></item>"
              "<item name=\"KEY\">"
              "<action name=\"APPLY\" target=\"DOOR\" script=\"SET=DOOR_UNLOCKED\"/>"
              "<action name=\"APPLY\" target=\"CHEST\" script=\"SET=CHEST_OPENED\"/>"
              "</item>"
              "<item name=\"ROPE\"><action name=\"APPLY\" target=\"DOOR\" script=\"SET=ROPE_TIED\"/></item>"
              "<item name=\"GEM\"><action name=\"APPLY\" target=\"CHEST\" script=\"SET=GEM_TRIED FREEZE\"/>"
              "<action name=\"APPLY\" target=\"SAFE\" script=\"USE\"/>"
              "<action name=\"APPLY\" target=\"DOOR\" script=\"SET=GEM_ON_DOOR\"/></item>"
              "</items>");
    // The close-ups hold bare KEY and ROPE items, names that also occur in the hall's script and
    // in main.xml.
    WriteText(scripts + "HALL_ZOOM2.xml", "<items><item name=\"KEY\"/></items>");
    WriteText(scripts + "HALL_ZOOM3.xml", "<items><item name=\"ROPE\"/></items>");
    // SPAWN is defined here as well as in the hall, with another flag, so GLOBAL_SPAWN and
    // GOAL_SPAWN show which of the two ran.
    WriteText(scripts + "main.xml",
              "<items><item name=\"INIT\"><action name=\"SPAWN\" script=\"SET=GLOBAL_SPAWN\"/></item>"
              "<item name=\"KEY\"/><item name=\"ROPE\" script=\"USE=2\"/><item name=\"GEM\"/>"
              "<item name=\"PEARL\" script=\"GROUP=1\"/></items>");
}

// The game. Members are made in order: the folder, the host, then the player, which owns the
// in-game screen.
struct Game {
    // Declared first and so destroyed last: the folder outlives the player that loaded from it.
    SceneTest::SceneDir dir;
    ScreenHost host;
    Player player{&host};
    // A second pointer to the screen the player owns, so it is not deleted here.
    ScreenSelect* screen = nullptr;

    Game()
    {
        // The files have to be on disk before the scenes and scripts below are opened.
        WriteScenes(dir);
        WriteScripts(dir);
        // Set before any script loads, since the host reaches the screens only through this
        // pointer.
        host.player = &player;
        screen = new ScreenSelect(nullptr, &player);
        player.mScreenSelect = screen;
        screen->ItemsScene = new Orvo::QelFile(nullptr, "Items", false);
        // Each row is a location and its parent, with an empty parent for the hall. The hall comes
        // first, ahead of the close-ups that name it.
        const char* const locations[][2] = {{"HALL", ""}, {"HALL_ZOOM2", "HALL"}, {"HALL_ZOOM3", "HALL"}};
        for (const auto& l : locations) {
            ScreenRecord* record = screen->AddScreen(l[0], l[1]);
            // An ASSERT returns from the function, which a constructor does not allow, so a
            // failure is only reported and the null record is skipped.
            EXPECT_NE(record, nullptr) << l[0];
            if (record)
                record->Scene->rectangleHitTest = true;
        }
        // The index passed with each name ties the script's items to that location's record.
        for (size_t i = 0; i < screen->Screens.size(); ++i)
            player.LoadScript(screen->Screens[i].Name, static_cast<int>(i));
        // The index -1 stands for no location: these are the items shared by the whole game.
        player.LoadScript("main", -1);
    }

    ScreenSelect& S() { return *screen; }
    Orvo::QelFile* Hall() { return screen->Screens.at(kHall).Scene; }
    Orvo::SceneObject* Object(const char* name) { return Hall()->FindObject(name); }
    ScriptItem* Global(const char* name) { return player.FindItem(name, nullptr); }
    bool Flag(const char* flag) const { return player.HasFlag(flag); }

    // Picks the item up and lets it rest in a slot.
    ScriptItem* PickUp(const char* name, float slotX = 600, float slotY = 720)
    {
        // The name must be an item of main.xml, because the pointer found below is used without a
        // check.
        EXPECT_TRUE(player.AddToInventory(name, 100.0f)) << name;
        ScriptItem* item = Global(name);
        // Current and target position are set alike, so the item is already at rest and has no
        // flight left to its slot.
        item->currentX = item->targetX = slotX;
        item->currentY = item->targetY = slotY;
        item->cursorObject = screen->ItemsScene->FindObject(name);
        return item;
    }
    // Takes the picked-up item into the hand with its picture at the pointer.
    ScriptItem* Hold(const char* name, int x, int y)
    {
        ScriptItem* item = Global(name);
        // An item already held keeps its slot and is not added a second time.
        if (!item->IsHeld())
            item = PickUp(name);
        // Set before the move, so that the screen handles the pointer with the item already in
        // hand.
        screen->HeldItem = item;
        screen->MouseMove(x, y);
        if (Orvo::SceneObject* image = item->cursorObject) {
            // The picture's position is relative to the Items scene, so the scene's offset comes
            // off: with an offset of 10, pointer 110 gives x = 100.
            image->x = static_cast<float>(x - screen->ItemsScene->offsetX);
            image->y = static_cast<float>(y - screen->ItemsScene->offsetY);
            image->scale = item->size;
        }
        return item;
    }
    void Click(int x, int y, int clickCount = 1)
    {
        // The move comes first so that whatever the screen tracks under the pointer is current
        // when the button goes down. No release is sent.
        screen->MouseMove(x, y);
        screen->MouseDown(x, y, clickCount);
    }
};

} // namespace InventoryTest
