// Reading the script list and location scripts into records, and binding them to scene objects.
#include "ScriptTestHost.h"

#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ScriptLoadTest {

using ScriptTest::TestHost;
using SceneTest::SceneDir;
using SceneTest::SceneSpec;

namespace {

// The ASSERT here ends only this helper: if the file can't be opened, the calling test still runs
// on. Binary mode keeps the text byte for byte, which the size-limit case depends on because it
// expects an exact byte count in the log.
void WriteScript(const SceneDir& dir, const std::string& file, const std::string& text)
{
    std::filesystem::create_directories(dir.Path() + "/Data/Scripts");
    std::FILE* f = std::fopen((dir.Path() + "/Data/Scripts/" + file).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The order of the Add calls fixes the object indices the tests use: in HALL the door is 0 and the
// two lamps, which share one name, are 1 and 2.
void WriteScenes(const SceneDir& dir)
{
    SceneSpec hall;
    const uint16_t door = hall.AddName("DOOR", {{0, 0, 8, 8}});
    const uint16_t lamp = hall.AddName("LAMP", {{0, 0, 8, 8}});
    hall.Add(door, 10, 10);
    hall.Add(lamp, 20, 20);
    hall.Add(lamp, 30, 30);
    dir.Write("HALL", hall);
    SceneSpec cellar;
    cellar.Add(cellar.AddName("BOX", {{0, 0, 8, 8}}), 5, 5);
    dir.Write("CELLAR", cellar);
}

} // namespace

TEST(ScriptLoad, ListLocationsItemsActionsAndBinding)
{
    SceneDir dir;
    WriteScenes(dir);
    // Of these entries only HALL and CELLAR become locations. MISSING has no scene written for it,
    // so the host turns it down, and Main ends up in the player's own item list instead of a
    // screen.
    WriteScript(dir, "all.xml",
                "<scripts><script name=\"HALL\"/><script name=\"Main\"/><script/><script name=\"MISSING\"/>"
                "<script name=\"../HALL\"/><other name=\"X\"/><script name=\"CELLAR\"/></scripts>");
    // The nameless item and the nameless action must be dropped, which leaves five items here and
    // two actions on DOOR. The pairs that differ only in case are both kept.
    WriteScript(dir, "HALL.xml",
                "<items>"
                "<item name=\"INIT\" script=\"HIDE=LAMP SET=HALL_SEEN\">"
                "<action name=\"ENTER\" script=\"SHOW=DOOR\"/><action name=\"enter\" script=\"TIP=X\"/></item>"
                "<item name=\"DOOR\"><action name=\"CLICK\" script=\"TIP=DOOR_LOCKED\" target=\"LAMP\"/>"
                "<action name=\"APPLY\" target=\"DOOR\" script=\"NAV=CELLAR\"/><action script=\"X\"/></item>"
                "<item name=\"NAV_BACK\"/><item name=\"nav_back\"/><item script=\"SET=NO_NAME\"/>"
                "<item name=\"OLD__KEY_\"/></items>");
    WriteScript(dir, "CELLAR.xml", "<items><item name=\"BOX\" script=\"SET=CELLAR_SEEN\"/></items>");
    WriteScript(dir, "main.xml",
                "<items><item name=\"INIT\" script=\"SET=MAIN_SEEN\"><action name=\"SPAWN\" target=\"DOOR\"/>"
                "</item><item name=\"KEY\"/></items>");

    TestHost host;
    Player player(&host);
    // Leftover state from an earlier game: LoadAll has to empty the delayed list and put the hint
    // back to 1, and without these two lines the checks below would prove nothing.
    player.mDelayed.push_back(DelayedCommand());
    player.fHint = 0.2f;
    player.LoadAll();
    EXPECT_EQ(host.transitions, 1);
    EXPECT_TRUE(player.mDelayed.empty());
    EXPECT_EQ(player.fHint, 1.0f);

    ASSERT_EQ(host.screens.size(), 2u);
    EXPECT_EQ(host.screens[0]->name, "HALL");
    EXPECT_EQ(host.screens[1]->name, "CELLAR");
    // Locations bind in list order, the global script last.
    EXPECT_EQ(player.SF, (std::vector<std::string>{"HALL_SEEN", "CELLAR_SEEN", "MAIN_SEEN"}));

    Orvo::QelFile* scene = host.screens[0]->scene.get();
    std::vector<ScriptItem>& hall = host.screens[0]->items;
    ASSERT_EQ(hall.size(), 5u);
    const ScriptItem& init = hall[0];
    EXPECT_EQ(init.screenIndex, 0);
    // HIDE=LAMP acts on both lamps: the copy for the second lies before the first-bound one.
    ASSERT_EQ(init.commands.size(), 3u);
    EXPECT_EQ(init.commands[0].target, scene->objects[2]);
    EXPECT_EQ(init.commands[1].target, scene->objects[1]);
    // The three SET commands don't reach the host; the player keeps their flags in SF.
    EXPECT_EQ(host.Words(), "HIDE=LAMP HIDE=LAMP");
    EXPECT_TRUE(host.log[0].instant);
    // Action names are matched by exact case, so ENTER and enter are two different actions.
    EXPECT_EQ(init.FindAction("ENTER"), 0);
    EXPECT_EQ(init.FindAction("enter"), 1);
    EXPECT_EQ(init.FindAction("LEAVE"), -1);
    EXPECT_EQ(init.actions[0].kind, 0);

    const ScriptItem& door = hall[1];
    EXPECT_EQ(door.object, scene->objects[0]);
    ASSERT_EQ(door.actions.size(), 2u);
    EXPECT_EQ(door.actions[0].kind, SC_CLICK);
    // Unlike HIDE=LAMP, an action's target is a single object: the first of the two lamps.
    EXPECT_EQ(door.actions[0].targetObject, scene->objects[1]);
    EXPECT_EQ(door.actions[1].kind, SC_APPLY);
    // Kind and target name must both match; a CLICK action exists, but none with the target NOPE.
    EXPECT_EQ(door.FindActionByKind(SC_APPLY, "DOOR"), 1);
    EXPECT_EQ(door.FindActionByKind(SC_CLICK, "NOPE"), -1);
    // The search goes by target object, so it passes over action 0, which points at the lamp.
    EXPECT_EQ(door.FindActionFor(scene->objects[0]), 1);
    // The tip has to sit in a CLICK action: INIT also has a TIP, but under "enter", and stays
    // false.
    EXPECT_TRUE(door.clickShowsTip);
    EXPECT_FALSE(init.clickShowsTip);

    // Only the exact upper-case name marks the way back.
    EXPECT_TRUE(hall[2].navBack);
    EXPECT_FALSE(hall[3].navBack);
    // Each underscore becomes a space, the trailing one is dropped, and only the first letter
    // stays upper case.
    EXPECT_EQ(hall[4].displayName, "Old  key");
    EXPECT_EQ(hall[4].object, nullptr);
    EXPECT_EQ(hall[2].used, -1);
    EXPECT_EQ(hall[2].maxUses, 1);
    EXPECT_EQ(hall[2].size, 100.0f);

    // Item lookup ignores case, unlike FindAction. A null list means the global items, where INIT
    // is 0 and KEY is 1.
    EXPECT_NE(player.FindItem("init", &hall), nullptr);
    EXPECT_EQ(player.FindItem("INIT", &host.screens[1]->items), nullptr);
    EXPECT_NE(player.FindItem("INIT", nullptr), nullptr);
    EXPECT_EQ(player.FindItemIndex("key", nullptr), 1);
    // The match is by address: a search by name ignoring case would stop at NAV_BACK, index 2.
    EXPECT_EQ(player.IndexOfItem(&hall[3], &hall), 3);
    EXPECT_EQ(player.IndexOfItem(&hall[3], nullptr), -1);
    EXPECT_EQ(Player::FindItemByObject(hall, scene->objects[0]), 1);

    ASSERT_EQ(player.mItems.size(), 2u);
    EXPECT_EQ(player.mItems[0].screenIndex, -1);
    EXPECT_EQ(player.mItems[0].object, nullptr);
    // The action names DOOR as its target, and HALL has a DOOR, but global items are not tied to
    // any scene's objects.
    EXPECT_EQ(player.mItems[0].actions[0].targetObject, nullptr);

    // Binding again re-resolves the targets and keeps the lists as they were.
    host.log.clear();
    // INIT's commands run again on each bind, so the log fills anew, yet the HIDE already split
    // over two lamps is not split a second time.
    EXPECT_EQ(player.BindScreenObjects(0), 5);
    EXPECT_EQ(hall[0].commands.size(), 3u);
    EXPECT_EQ(hall[0].commands[0].target, scene->objects[2]);
    EXPECT_EQ(host.Words(), "HIDE=LAMP HIDE=LAMP");
}

TEST(ScriptLoad, MissingAndMalformedFiles)
{
    // The item before the nesting is well formed, so an item count of 0 shows that nothing is kept
    // from a file that fails part way.
    std::string deep = "<items><item name=\"A\"/>";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    deep += "</items>";
    const std::string hallLog = "Script file Data/Scripts/HALL.xml not loaded: ";
    struct Case {
        const char* what;
        const char* list;
        std::string hall; // empty: no file
        size_t screens;
        size_t items;
        std::string log; // expected in the log; empty: no script file is named there
    } cases[] = {
        {"no list", nullptr, "<items><item name=\"A\"/></items>", 0, 0, ""},
        {"list without scripts", "<list><script name=\"HALL\"/></list>", "<items/>", 0, 0, ""},
        {"broken list", "<scripts><script name=\"HALL\"", "<items/>", 0, 0,
         "Script file Data/Scripts/all.xml not loaded: "},
        {"missing location script", "<scripts><script name=\"HALL\"/></scripts>", "", 1, 0, ""},
        {"broken location script", "<scripts><script name=\"HALL\"/></scripts>", "<items><item name=\"A\">", 1, 0,
         hallLog},
        {"location script without items", "<scripts><script name=\"HALL\"/></scripts>", "<things/>", 1, 0, ""},
        {"deep nesting", "<scripts><script name=\"HALL\"/></scripts>", deep, 1, 0, hallLog},
        {"over the size limit", "<scripts><script name=\"HALL\"/></scripts>",
         "<items><item name=\"A\"/></items><!--" + std::string(4 << 20, 'x') + "-->", 1, 0,
         hallLog + "the file is 4194342 bytes, more than the 4194304 allowed"},
        {"good", "<scripts><script name=\"HALL\"/></scripts>", "<items><item name=\"A\"/></items>", 1, 1, ""},
    };
    // Each case gets its own folder, host and player, so no file or item carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneDir dir;
        // HALL's scene is there in every case, so a location that comes out empty is due to its
        // script alone.
        WriteScenes(dir);
        std::filesystem::create_directories(dir.Path() + "/Data/Scripts");
        if (c.list)
            WriteScript(dir, "all.xml", c.list);
        if (!c.hall.empty())
            WriteScript(dir, "HALL.xml", c.hall);
        TestHost host;
        Player player(&host);
        testing::internal::CaptureStderr();
        player.LoadAll();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(host.screens.size(), c.screens);
        if (c.screens) {
            EXPECT_EQ(host.screens[0]->items.size(), c.items);
        }
        // No case writes main.xml, so the global list must stay empty even when the location
        // loads.
        EXPECT_TRUE(player.mItems.empty());
        if (c.log.empty())
            EXPECT_EQ(log.find("Script file"), std::string::npos) << log;
        else
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    // With no locations added, index 3 is out of range, and the last name climbs out of the script
    // folder; each call must return false.
    SceneDir dir;
    TestHost host;
    Player player(&host);
    EXPECT_FALSE(player.LoadScript("main", -1));
    EXPECT_FALSE(player.LoadScript("main", 3));
    EXPECT_FALSE(player.LoadScript("../../etc/passwd", -1));
}

}  // namespace ScriptLoadTest
