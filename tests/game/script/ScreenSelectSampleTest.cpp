// The in-game screen over the sample data: the game's scripts build the locations through the
// script engine's host, the screen finds every scene and object it needs, and a few frames run.
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs in a copy of the sample data, so the scenes and scripts load as loose files.
class InSampleData {
public:
    InSampleData() : mOld(fs::current_path())
    {
        fs::copy(OrvoTest::SourcePath("data"), mDir.Path(), fs::copy_options::recursive);
        fs::current_path(mDir.Path());
    }
    ~InSampleData() { fs::current_path(mOld); }

private:
    OrvoTest::TempDir mDir;
    fs::path mOld;
};

} // namespace

TEST(ScreenSelectSample, LoadAllBuildsTheSampleGame)
{
    InSampleData data;
    ScreenSelectHost host;
    Player player(nullptr, nullptr, &host);
    host.SetPlayer(&player);
    player.LoadAll();

    ScreenSelect* screen = player.mScreenSelect;
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->ItemsScene, nullptr);
    EXPECT_TRUE(screen->ItemsScene->loaded);
    const char* const names[] = {"SHORE",    "CABIN",     "CABIN_DESK", "LIGHTHOUSE",       "LIGHTHOUSE_SHELF",
                                 "PIER",     "PIER_BOAT", "GALLERY",    "GALLERY_SPYGLASS", "COVE"};
    // The sample's own locations come first; the puzzle wings' tools add theirs after them.
    const size_t count = sizeof(names) / sizeof(names[0]);
    ASSERT_GE(screen->Screens.size(), count);
    for (size_t i = 0; i < screen->Screens.size(); ++i) {
        SCOPED_TRACE(screen->Screens[i].Name);
        if (i < count) {
            EXPECT_EQ(screen->Screens[i].Name, names[i]);
        }
        ASSERT_NE(screen->Screens[i].Scene, nullptr);
        EXPECT_FALSE(screen->Screens[i].Items.empty());
        for (const ScriptItem& item : screen->Screens[i].Items) {
            if (item.name != "INIT") {
                EXPECT_NE(item.object, nullptr) << item.name;
            }
        }
    }
    EXPECT_EQ(screen->Screens[2].ParentName, "CABIN");
    EXPECT_FALSE(player.mItems.empty());

    // Every scene and HUD object the construction looks up is in the sample data.
    for (Orvo::QelFile* scene : {screen->AchievementsScene, screen->FrostScene, screen->PuzzleFrame, screen->TipScene,
                                 screen->GuiPanel, screen->FoundScene, screen->FrameBig, screen->FrameRound1,
                                 screen->FrameRound2}) {
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->loaded) << scene->name;
    }
    const ScreenSelect::HudObjects& hud = screen->Hud;
    for (Orvo::SceneObject* o :
         {hud.HintButtonHighlight, hud.HintButtonPressed, hud.HintButton, hud.DiaryButton, hud.MenuHighlight,
          hud.MenuPressed, hud.Menu, hud.OkHighlight, hud.OkPressed, hud.Ok, hud.Slot, hud.LeftArrow, hud.RightArrow,
          hud.Panel, hud.PanelLeft, hud.PanelRight, hud.Close, hud.PencilAnim, hud.Lock, hud.Unlock, hud.Map,
          hud.CompassOpen, hud.CompassReload, hud.Arrow, hud.LensFlare, hud.DiaryAnim})
        EXPECT_NE(o, nullptr);
    EXPECT_NE(screen->AchievementsScene->FindObject("SHOP_Unpressed"), nullptr);

    // A few frames of play, drawn on the 3D display.
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    for (int i = 0; i < 5; ++i) {
        screen->Update(10);
        screen->Draw(&g);
    }
    screen->MouseMove(300, 500);
    screen->MouseDown(300, 500, 1);
    screen->Update(10);
    screen->Draw(&g);
}
