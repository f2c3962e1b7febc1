// The in-game screen over the sample data: the game's scripts build the locations through the
// script engine's host, the screen finds every scene and object it needs, and a few frames run.
#include "game/scene/QelFile.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/SceneObject.h"
#include "app/Strings.h"
#include "game/script/CutsceneHooks.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/FontFixtures.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceManager.h"
#include "support/TestSupport.h"

#include "SampleAppFixture.h"
#include "RecordingImage.h"
#include "SampleFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ScreenSelectSampleTest {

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

// The sample game as the game builds it: the scripts' locations made through the in-game
// screen's host, in a copy of the sample data.
struct SampleGame {
    SampleGame()
    {
        host.SetPlayer(&player);
        player.LoadAll();
    }
    ScreenSelect* Screen() const { return player.mScreenSelect; }

    InSampleData data; // first: the game is made in the copy
    ScreenSelectHost host;
    Player player{nullptr, nullptr, &host};
};

// Without an application the scenes load no pictures; the pixel tests get the scene's atlas
// from its PNG file here.
void GiveAtlas(Orvo::QelFile* scene)
{
    ASSERT_NE(scene, nullptr);
    const std::string path = "Data/" + scene->name + "/" + scene->name + ".png";
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path));
    ASSERT_NE(png, nullptr) << path;
    auto* atlas = new Orvo::MemoryImage();
    atlas->Create(png->GetWidth(), png->mHeight);
    std::copy(png->GetBits(), png->GetBits() + size_t(png->GetWidth()) * size_t(png->mHeight), atlas->GetBits());
    delete scene->atlasImage;
    scene->atlasImage = atlas;
    scene->imagesPending = false;
}

// The scene's background picture, blank but of its size, where the screen places a location by
// it (a close-up taller than the view scrolls).
void GiveBackground(Orvo::QelFile* scene)
{
    const std::string path = "Data/" + scene->name + "/" + scene->name + "_bg.png";
    if (!fs::exists(path))
        return;
    std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path));
    ASSERT_NE(png, nullptr) << path;
    auto* background = new Orvo::MemoryImage();
    background->Create(png->GetWidth(), png->mHeight);
    delete scene->backgroundImage;
    scene->backgroundImage = background;
}

// Updates of 10 ms; the arrival cutscene (a real video in the sample data) is stopped as soon
// as it starts, as a player skipping it, so the game goes on at once.
void PlaySkippingCutscenes(Player& player, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        if (player.mIntro)
            player.ExecuteCommand(SC_INTROSTOP, "", nullptr, nullptr, nullptr, false);
        player.Update(1);
    }
}

} // namespace

TEST(ScreenSelectSample, LoadAllBuildsTheSampleGame)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->ItemsScene, nullptr);
    EXPECT_TRUE(screen->ItemsScene->loaded);
    // Every location the scripts list is built with its scene and the objects its items name;
    // the data tools add locations, so these are the ones that must be there at least.
    const char* const names[] = {"SHORE",       "CABIN",         "CABIN_DESK", "LIGHTHOUSE",       "LIGHTHOUSE_SHELF",
                                 "PIER",        "PIER_BOAT",     "GALLERY",    "GALLERY_SPYGLASS", "COVE",
                                 "PIER_FISHER", "PENGUIN_IGLOO", "CREDITS",    "LAMPROOM"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_GE(screen->FindScreenIndex(name), 0);
    }
    for (const ScreenRecord& record : screen->Screens) {
        SCOPED_TRACE(record.Name);
        ASSERT_NE(record.Scene, nullptr);
        EXPECT_FALSE(record.Items.empty());
        for (const ScriptItem& item : record.Items) {
            // An item named after a thing the player carries holds that thing's uses here.
            if (item.name != "INIT" && !player.FindItem(item.name, &player.mItems)) {
                EXPECT_NE(item.object, nullptr) << item.name;
            }
        }
    }
    const int desk = screen->FindScreenIndex("CABIN_DESK");
    ASSERT_GE(desk, 0);
    EXPECT_EQ(screen->Screens[size_t(desk)].ParentName, "CABIN");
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

// The story's start: a new game enters its first location without an ENTER event, so the global
// script's queued arrival gives the player the journal; once the tutorial question has been
// asked the HUD takes presses, and the journal button lies on the left panel, whose pixels make
// a press a HUD press.
TEST(ScreenSelectSample, ArrivalGivesTheJournalAndTheHudButtonsTakePresses)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    PlaySkippingCutscenes(player, 300); // three seconds
    EXPECT_TRUE(player.HasFlag("ARRIVED"));
    EXPECT_TRUE(player.HasFlag("HAVEDIARY"));
    ASSERT_NE(screen->Journal, nullptr);
    EXPECT_EQ(screen->Journal->Pages, (std::vector<std::string>{"[img=STORY_ARRIVAL][text=STORY_ARRIVAL]"}));
    // The arrival's frame is on the journal's film strip, named after the cutscene it replays.
    std::vector<std::string> films;
    for (const Orvo::SceneObject* o : screen->Journal->objects) {
        const char* named = screen->Journal->GetObjectName(o->index);
        const std::string objectName = named ? named : "";
        if (objectName.compare(0, 5, "FILM_") == 0 && !o->hidden)
            films.push_back(objectName.substr(5));
    }
    EXPECT_EQ(films, std::vector<std::string>{"Data/video/arrival"});
    for (const std::string& film : films)
        EXPECT_TRUE(fs::exists("Video/" + film + ".ogv")) << film;
    EXPECT_EQ(player.fShowHelp, 0);

    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    screen->PanelSlide = 1;
    GiveAtlas(screen->GuiPanel);
    ASSERT_NE(screen->Hud.DiaryAnim, nullptr);
    GiveAtlas(screen->Hud.DiaryAnim->childScene);
    screen->Draw(&g);

    // The menu button's press is taken (its release opens the in-game options).
    Orvo::SceneObject* menu = screen->Hud.Menu;
    ASSERT_NE(menu, nullptr);
    const int mx = int(menu->x) + menu->scene->offsetX, my = int(menu->y) + menu->scene->offsetY;
    screen->MouseMove(mx, my);
    ASSERT_TRUE(screen->MenuHover);
    screen->MouseDown(mx, my, 1);
    EXPECT_TRUE(screen->MenuPressed);
    screen->MenuPressed = false;

    // Every point where the pointer is over the journal button is over the panel.
    int over = 0, centreX = 0, centreY = 0;
    for (int y = 560; y < 800; y += 2)
        for (int x = 0; x < 130; x += 2) {
            screen->MouseMove(x, y);
            if (!screen->DiaryHover)
                continue;
            ++over, centreX += x, centreY += y;
            EXPECT_TRUE(screen->IsOverPanel(x, y)) << x << "," << y;
        }
    ASSERT_GT(over, 0);
    centreX /= over, centreY /= over;
    screen->MouseMove(centreX, centreY);
    screen->MouseDown(centreX, centreY, 1);
    EXPECT_TRUE(screen->OpenJournalRequest);

    // The map the HUD draws under the button belongs to the button (the journal holds the map):
    // a press on it opens the journal as well.
    screen->OpenJournalRequest = false;
    Orvo::SceneObject* map = screen->Hud.Map;
    ASSERT_NE(map, nullptr);
    const int px = int(map->x) + map->scene->offsetX, py = int(map->y) + map->scene->offsetY;
    screen->MouseMove(px, py);
    EXPECT_TRUE(screen->DiaryHover);
    screen->MouseDown(px, py, 1);
    EXPECT_TRUE(screen->OpenJournalRequest);
}

// After a hint the sample compass shows the meter coming back: its reload picture is drawn over
// the dial, filled as far as the meter has refilled, and gives way to the needle once full.
TEST(ScreenSelectSample, TheCompassFillsAsTheHintMeterComesBack)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    PlaySkippingCutscenes(player, 300);
    ASSERT_NE(screen->Hud.CompassOpen, nullptr);
    ASSERT_NE(screen->Hud.CompassReload, nullptr);
    ASSERT_NE(screen->Hud.CompassReload->childScene, nullptr);
    GiveAtlas(screen->GuiPanel);
    GiveAtlas(screen->Hud.CompassOpen->childScene);
    GiveAtlas(screen->Hud.CompassReload->childScene);
    screen->PanelSlide = 1;

    // The face's pixels in the filling colour (the blender may round a channel).
    const uint32_t fill = 0xFFF2C860u;
    auto Near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    // The gold pixels of the face, and whether its last twelfth (just before the top, where the
    // clockwise fill ends) is gold.
    struct Face {
        int gold = 0;
        bool lastStepGold = false;
    };
    auto face = [&](float meter) {
        for (int i = 0; i < 150; ++i) {
            player.fHint = meter;
            player.Update(1);
        }
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        screen->DrawHud(&g);
        const Orvo::SceneObject* compass = screen->Hud.CompassReload;
        const int cx = int(compass->x) + screen->GuiPanel->offsetX, cy = int(compass->y) + screen->GuiPanel->offsetY;
        auto at = [&](int x, int y) { return Near(target.GetBits()[size_t(y) * 1280 + size_t(x)], fill); };
        Face f;
        for (int y = cy - 40; y < cy + 40; ++y)
            for (int x = cx - 40; x < cx + 40; ++x)
                f.gold += at(x, y);
        // 15 degrees before the top, 20 px out.
        f.lastStepGold = at(cx - int(20 * std::sin(M_PI / 12)), cy - int(20 * std::cos(M_PI / 12)));
        return f;
    };
    // The share of the face in gold: the frame that the reload time (meter - 0.2) / 0.8 picks, of
    // twelve steps, shows where its step begins. A meter short of full never shows the whole face
    // (a skip pressed then is refused as recharging); the full one shows the needle.
    struct Case {
        float meter;
        float share;
    } const cases[] = {{0.1f, 0}, {0.2f, 0}, {0.5f, 4 / 12.0f}, {0.8f, 9 / 12.0f}, {0.99f, 11 / 12.0f}, {1, 0}};
    std::vector<Face> faces;
    for (const Case& c : cases)
        faces.push_back(face(c.meter));
    // A third of the face, at 0.5, gives the measure.
    const float whole = 3.0f * float(faces[2].gold);
    ASSERT_GT(whole, 2000); // the face is 60 px across
    for (size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(cases[i].meter);
        EXPECT_NEAR(faces[i].gold / whole, cases[i].share, 0.03f);
        EXPECT_FALSE(faces[i].lastStepGold);
    }
}

// Every thing of the shelf search is hit at its centre, where a player (and the walkthrough)
// clicks it, so that no transparent middle or thin shape lets a click through.
TEST(ScreenSelectSample, ShelfSearchObjectsAreHitAtTheirCentres)
{
    SampleGame game;
        ScreenSelect* screen = game.Screen();
    const int shelf = screen->FindScreenIndex("LIGHTHOUSE_SHELF");
    ASSERT_GE(shelf, 0);
    Orvo::QelFile* scene = screen->Screens[size_t(shelf)].Scene;
    GiveAtlas(scene);
    for (const Orvo::SceneObject* o : scene->objects) {
        if (o->hidden)
            continue;
        SCOPED_TRACE(scene->GetName(o->nameIndex));
        const int x = int(o->x) + scene->offsetX, y = int(o->y) + scene->offsetY;
        EXPECT_EQ(scene->HitTest(x, y, 6, 32), scene->PositionOf(o));
    }
}

// Things drawn of thin strokes take a click anywhere across the middle of their picture, not only
// on the strokes: a click between the garden gate's bars, just under its sign, fell through to the
// cove, and one at the fish hook's middle missed its thin steel. A grid over the middle half of
// each picture finds the thing there, or one that does the same (the lighthouse room's shelf
// and the goods on it both open the shelf).
TEST(ScreenSelectSample, OpenWorkThingsAreHitAcrossTheirMiddles)
{
    SampleGame game;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* location;
        const char* object;
        const char* sameAction;
    } cases[] = {{"COVE", "TO_GARDEN", nullptr},
                 {"LIGHTHOUSE_SHELF", "HOOK", nullptr},
                 {"LIGHTHOUSE", "TO_SHELF", "SHELF_GOODS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.object);
        const int location = screen->FindScreenIndex(c.location);
        ASSERT_GE(location, 0);
        Orvo::QelFile* scene = screen->Screens[size_t(location)].Scene;
        GiveAtlas(scene);
        const int index = scene->FindObjectIndex(c.object);
        ASSERT_GE(index, 0);
        const Orvo::SceneObject* o = scene->objects[size_t(index)];
        const int w = scene->GetObjectWidth(index), h = scene->GetObjectHeight(index);
        const int same = c.sameAction ? scene->FindObjectIndex(c.sameAction) : index;
        ASSERT_GE(same, 0);
        int missed = 0;
        for (int gy = 0; gy <= 8; ++gy)
            for (int gx = 0; gx <= 8; ++gx) {
                const int x = int(o->x) + scene->offsetX + int(scene->ParallaxOf(o->depthLayer)) + (gx - 4) * w / 16;
                const int y = int(o->y) + scene->offsetY + (gy - 4) * h / 16;
                const int hit = scene->HitTest(x, y, 6, 32);
                if (hit != index && hit != same && ++missed <= 3)
                    ADD_FAILURE() << "missed at " << x << "," << y << " (" << (gx - 4) * w / 16 << ","
                                  << (gy - 4) * h / 16 << " from the centre)";
            }
        EXPECT_EQ(missed, 0);
    }
}

// The inventory strip as the HUD lays it out on the sample panel, on the wide screen (seven
// slots) and on the 4:3 one (five): every slot lies on the panel, and the scroll arrows lie on
// the panel beside the slots, not over them.
TEST(ScreenSelectSample, TheInventoryStripFitsItsPanelWithTheArrowsBesideTheSlots)
{
    struct Case {
        bool wide;
        int width, height, slots;
    } const cases[] = {{true, 1280, 800, 7}, {false, 1024, 768, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Made first: the application moves to the program's folder.
        GameApp app;
        SampleGame game;
                ScreenSelect* screen = game.Screen();
        ASSERT_NE(screen, nullptr);
        app.mWideScreen = c.wide;
        app.mWidth = c.width;
        app.mHeight = c.height;
        screen->App = &app;
        screen->PanelSlide = 1;
        GiveAtlas(screen->GuiPanel);
        Orvo::MemoryImage target;
        target.Create(c.width, c.height);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        screen->DrawHud(&g);
        screen->App = nullptr;

        const ScreenSelect::HudObjects& hud = screen->Hud;
        ASSERT_NE(hud.Panel, nullptr);
        ASSERT_NE(hud.Slot, nullptr);
        ASSERT_NE(hud.LeftArrow, nullptr);
        ASSERT_NE(hud.RightArrow, nullptr);
        Orvo::QelFile* gui = screen->GuiPanel;
        auto halfWidth = [gui](const Orvo::SceneObject* o) { return gui->GetRectWidth(o->frame) / 2.0f; };
        const float panelLeft = hud.Panel->x - halfWidth(hud.Panel), panelRight = hud.Panel->x + halfWidth(hud.Panel);
        // The slot picture is left where the last slot was drawn; the strip is centred on the panel.
        const float lastSlot = hud.Slot->x;
        const float firstSlot = 2 * hud.Panel->x - lastSlot;
        EXPECT_FLOAT_EQ(lastSlot - firstSlot, float((c.slots - 1) * screen->SlotWidth));
        const float slotsLeft = firstSlot - halfWidth(hud.Slot), slotsRight = lastSlot + halfWidth(hud.Slot);
        EXPECT_GE(slotsLeft, panelLeft);
        EXPECT_LE(slotsRight, panelRight);
        EXPECT_LE(hud.LeftArrow->x + halfWidth(hud.LeftArrow), slotsLeft);
        EXPECT_GE(hud.LeftArrow->x - halfWidth(hud.LeftArrow), panelLeft);
        EXPECT_GE(hud.RightArrow->x - halfWidth(hud.RightArrow), slotsRight);
        EXPECT_LE(hud.RightArrow->x + halfWidth(hud.RightArrow), panelRight);
        // The side pieces (menu and journal, hint) are drawn over the bar: the arrows stay clear.
        ASSERT_NE(hud.PanelLeft, nullptr);
        ASSERT_NE(hud.PanelRight, nullptr);
        EXPECT_GE(hud.LeftArrow->x - halfWidth(hud.LeftArrow), hud.PanelLeft->x + halfWidth(hud.PanelLeft));
        EXPECT_LE(hud.RightArrow->x + halfWidth(hud.RightArrow), hud.PanelRight->x - halfWidth(hud.PanelRight));
    }
}

// The achievement pop-ups step their wrapped lines by 0.7 of the HUD caption font's height. With
// the font the sample's manifest names, loaded as the game loads it, the lines of every pop-up's
// description stand apart (a free pixel row between them) and below its title. Only the text is
// measured: the pop-up's pictures get a transparent atlas.
TEST(ScreenSelectSample, TheAchievementPopupsLinesDoNotOverlap)
{
    GameApp app;
    SampleGame game;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    Orvo::QelFile* scene = screen->AchievementsScene;
    ASSERT_NE(scene, nullptr);
    GiveAtlas(scene);
    auto* atlas = static_cast<Orvo::MemoryImage*>(scene->atlasImage);
    std::fill(atlas->GetBits(), atlas->GetBits() + size_t(atlas->GetWidth()) * size_t(atlas->mHeight), 0u);
    atlas->NotifyBitsChanged();

    screen->App = &app;
    ASSERT_TRUE(app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
    {
        SampleFonts fonts;
        ASSERT_TRUE(fonts.Loaded()) << fonts.Error();
        Orvo::Font* font = Orvo::FONT_OSPRAVENSMALL;
        ASSERT_NE(font, nullptr);
        const int spacing = int(font->GetHeight() * 0.7f);

        for (int index = 0; index < 6; ++index) {
            SCOPED_TRACE(index);
            Orvo::MemoryImage target;
            target.Create(1280, 800);
            Orvo::Graphics g(&target);
            g.mIs3D = true;
            const int x = 200, y = 300;
            screen->DrawAchievementBadge(&g, index, x, y, false);

            // Rows holding the description's white ink and the title's blue ink, around the badge
            // (the shop button's white caption lies lower).
            std::vector<bool> description, title;
            int lastTitleRow = -1, firstDescriptionRow = -1;
            for (int row = y - 60; row < y + 60; ++row) {
                // Two pixels at least: a lone white pixel can sit where the title's glyphs meet.
                int whites = 0, blues = 0;
                for (int col = 0; col < 1280; ++col) {
                    const uint32_t p = target.GetBits()[size_t(row) * 1280 + size_t(col)];
                    const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
                    whites += r > 40 && r == b;
                    blues += b > 40 && b > r;
                }
                const bool white = whites >= 2, blue = blues >= 2;
                description.push_back(white);
                if (blue)
                    lastTitleRow = row;
                if (white && firstDescriptionRow < 0)
                    firstDescriptionRow = row;
            }
            int bands = 0;
            for (size_t i = 0; i < description.size(); ++i)
                bands += description[i] && (i == 0 || !description[i - 1]);

            // The last three show a short count in place of their description.
            g.SetFont(font);
            const std::string text = screen->GetString(Orvo::FormatString("ACH_%d_DESC", index));
            ASSERT_FALSE(text.empty());
            const int lines =
                index >= 3 ? 1 : 1 + (g.GetWrappedTextHeight(215, text, spacing) - font->GetHeight()) / spacing;
            // Lines drawn into each other make one band; an i's dot over a line may make one more.
            EXPECT_GE(bands, lines) << text;
            EXPECT_LT(lastTitleRow, firstDescriptionRow);
        }
    }
    screen->App = nullptr;
}

// A puzzle's help line is wrapped 560 px wide under the help panel's title, in the HUD caption
// font, and centred a little below the panel's middle: three lines fill the panel in either view,
// a fourth runs onto its bottom border (players met such help lines cut off). Every help text
// of the sample, as the game loads the font and the words.
TEST(ScreenSelectSample, EveryHelpLineWrapsToThreeLinesAtMost)
{
    GameApp app;
    SampleGame game;
    ASSERT_TRUE(app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
    std::ifstream in("Data/Lang/Eng/lang.xml");
    ASSERT_TRUE(in.good());
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SampleFonts fonts;
    ASSERT_TRUE(fonts.Loaded()) << fonts.Error();
    Orvo::Font* font = Orvo::FONT_OSPRAVENSMALL;
    ASSERT_NE(font, nullptr);
    Orvo::MemoryImage target;
    target.Create(64, 64);
    Orvo::Graphics g(&target);
    g.SetFont(font);
    const int lineHeight = int(0.9f * float(font->GetHeight()));
    int measured = 0;
    for (size_t at = xml.find("name=\""); at != std::string::npos; at = xml.find("name=\"", at + 1)) {
        const size_t end = xml.find('"', at + 6);
        const std::string id = xml.substr(at + 6, end - at - 6);
        if (id.find("INSTRUCTIONS") == std::string::npos)
            continue;
        const std::string text = app.GetString(id);
        ASSERT_FALSE(text.empty()) << id;
        const int lines = 1 + (g.GetWrappedTextHeight(560, text, lineHeight) - font->GetHeight()) / lineHeight;
        EXPECT_LE(lines, 3) << id << ": " << text;
        ++measured;
    }
    EXPECT_GT(measured, 30);
}

// A popup's shop button hangs 115 px below its panel's centre: the sample's panels reach down
// under it, so the button sits on the panel (with a few pixels of panel round it) on either
// side, for the coin popup (moved 40 px left) as for the others, in both views' widths.
TEST(ScreenSelectSample, TheShopButtonSitsOnItsPopupsPanel)
{
    SampleGame game;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    Orvo::QelFile* scene = screen->AchievementsScene;
    ASSERT_NE(scene, nullptr);
    GiveAtlas(scene);
    struct Case {
        int width;
        int index;
        bool mirrored;
    } const cases[] = {{1280, 0, false}, {1280, 3, false}, {1280, 1, true}, {1024, 3, false}, {1024, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " popup " + std::to_string(c.index) + (c.mirrored ? " right" : " left"));
        Orvo::MemoryImage target;
        target.Create(c.width, 800);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        // In full view: 360 px slid in, from the left or the right edge.
        const int x = c.mirrored ? c.width - 360 + 180 : 360 - 180;
        screen->DrawAchievementBadge(&g, c.index, x, 140, c.mirrored);
        Orvo::SceneObject* panel = scene->FindObject(c.mirrored ? "PANEL1" : "PANEL");
        const int b = scene->FindObjectIndex("SHOP_Unpressed");
        ASSERT_NE(panel, nullptr);
        ASSERT_GE(b, 0);
        const Orvo::SceneObject* button = scene->objects[size_t(b)];
        const int bx = int(button->x), by = int(button->y);
        const int hw = scene->GetObjectWidth(b) / 2 + 6, hh = scene->GetObjectHeight(b) / 2 + 6;
        for (const auto& [dx, dy] : {std::pair{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}, {0, hh}}) {
            SCOPED_TRACE("button " + std::to_string(dx) + "," + std::to_string(dy));
            EXPECT_GT(panel->GetPixelAt(bx + dx, by + dy, scene->atlasImage, scene, false), 0u);
        }
    }
}

// The study's strongbox: the puzzle writes its letters at fixed places in the close-up, and the
// close-up's board is laid so that the lock, its door and the letters' row stand in the middle
// of the view, where the game centres the board.
TEST(ScreenSelectSample, TheStrongboxLockStandsInTheMiddleOfItsBoard)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    const int box = screen->FindScreenIndex("STUDY_STRONGBOX");
    ASSERT_GE(box, 0);
    screen->SetActiveScreen(unsigned(screen->FindScreenIndex("STUDY")));
    screen->SetActiveScreen(unsigned(box));
    Orvo::QelFile* scene = screen->Screens[size_t(box)].Scene;
    GiveAtlas(scene);
    GiveBackground(scene);
    ASSERT_NE(scene->backgroundImage, nullptr);
    screen->ZoomProgress = 1;
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    for (int i = 0; i < 5; ++i) {
        player.Update(1);
        screen->Draw(&g);
    }
    ASSERT_EQ(screen->ActiveScreenID, box);
    // The letters' row runs from 392 to 538 in the close-up.
    const int rowMiddle = scene->offsetX + (392 + 538) / 2;
    EXPECT_NEAR(rowMiddle, 640, 2);
    Orvo::SceneObject* door = scene->FindObject("DOOR_CLOSED");
    ASSERT_NE(door, nullptr);
    EXPECT_NEAR(scene->offsetX + door->x, 640, 2);
}

// The tutorial's arrow as the sample draws it, for the angles the help is given with: its point
// comes close to the spot the help explains, and it is a point, a few pixels across, not the
// blunt end of a shaft or the edge of a disc.
TEST(ScreenSelectSample, TheTutorialArrowPointsAtTheSpot)
{
    const float angles[] = {0, 90, 180, -90, 45, 135};
    for (float angle : angles) {
        SCOPED_TRACE(angle);
        SampleGame game;
        ScreenSelect* screen = game.Screen();
        ASSERT_NE(screen, nullptr);
        Orvo::QelFile* tip = screen->TipScene;
        ASSERT_NE(tip, nullptr);
        GiveAtlas(tip);
        const int x = 640, y = 400;
        screen->ShowHelp(1, x, y, angle, -1);
        Orvo::SceneObject* arrow = tip->FindObject("ARROW");
        ASSERT_NE(arrow, nullptr);
        for (Orvo::SceneObject* o : tip->objects)
            o->hidden = o != arrow;
        arrow->alpha = 255;

        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        tip->Draw(&g, 0);
        std::vector<std::pair<int, int>> ink;
        double nearest = 1e9;
        for (int row = 0; row < 800; ++row)
            for (int col = 0; col < 1280; ++col)
                if (((target.GetBits()[size_t(row) * 1280 + size_t(col)] >> 16) & 0xFF) > 60) {
                    ink.emplace_back(col, row);
                    nearest = std::min(nearest, std::hypot(col - x, row - y));
                }
        ASSERT_FALSE(ink.empty());
        EXPECT_LT(nearest, 25);
        int nearPoint = 0;
        for (const auto& p : ink)
            nearPoint += std::hypot(p.first - x, p.second - y) < nearest + 5;
        EXPECT_LT(nearPoint, 40) << "nearest " << nearest;
    }
}

// The game awards achievements 2 to 5 itself (five quick finds in a search, coins, morphing
// objects, collection pieces): a script that gives one of them shows that achievement's pop-up,
// with its text, for something else. The sample's scripts give only 0 and 1 (or show them all).
TEST(ScreenSelectSample, ScriptsAwardOnlyTheAchievementsLeftToThem)
{
    SampleGame game;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    int seen = 0;
    auto check = [&](const std::string& where, const std::vector<ScriptCommand>& commands) {
        for (const ScriptCommand& c : commands) {
            if (c.code != SC_ACH)
                continue;
            ++seen;
            const int n = ParseScriptInt(c.argument.c_str());
            EXPECT_TRUE(n == 0 || n == 1 || n == -1) << where << ": ACH=" << c.argument;
        }
    };
    auto checkItems = [&](const std::string& where, const std::vector<ScriptItem>& items) {
        for (const ScriptItem& item : items) {
            check(where + "/" + item.name, item.commands);
            for (const ScriptAction& action : item.actions)
                check(where + "/" + item.name + "/" + action.name, action.commands);
        }
    };
    for (const ScreenRecord& record : screen->Screens)
        checkItems(record.Name, record.Items);
    checkItems("global", game.player.mItems);
    // The lamp's and the shelf's awards are there: the scripts were read.
    EXPECT_GE(seen, 2);
}

// The shelf search's mode buttons: the game writes their label 20 px right of the button's
// centre with its baseline 12 px above it, so the picture leaves that box clear, and a click at
// the centre (where a player aims) hits the button.
TEST(ScreenSelectSample, TheSearchModeLabelsStandClearOfTheirButtons)
{
    SampleGame game;
        ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    Orvo::QelFile* frame = screen->PuzzleFrame;
    GiveAtlas(frame);
    for (const char* name : {"PUZZLE_MODE", "PUZZLE_MODE_PRESSED", "HO_MODE", "HO_MODE_PRESSED"}) {
        SCOPED_TRACE(name);
        Orvo::SceneObject* o = frame->FindObject(name);
        ASSERT_NE(o, nullptr);
        const int cx = int(o->x), cy = int(o->y);
        EXPECT_GE(o->GetPixelAt(cx, cy, frame->atlasImage, frame, false), 255u);
        // "Continue", the longest label, is about 70 px wide; the small font rises 12 px.
        int opaque = 0;
        for (int y = cy - 12 - 12; y <= cy - 12 + 2; ++y)
            for (int x = cx + 20 - 40; x <= cx + 20 + 40; ++x)
                opaque += o->GetPixelAt(x, y, frame->atlasImage, frame, false) > 0;
        EXPECT_EQ(opaque, 0);
    }
}

// The end of the story: with the lamp lit and the six rooms of the wings done, coming back to a
// location plays the finale; its end rolls the credits, and they end the game for the menu.
TEST(ScreenSelectSample, TheLitLampAndTheSixRoomsEndInTheCredits)
{
    InstallCutsceneHooks(); // as the game does: cutscene ends reach the scripts
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    ASSERT_TRUE(player.HasFlag("ARRIVED"));
    const char* const needed[] = {"LIGHT_ON",    "WORKSHOP_DONE", "RADIO_DONE", "STUDY_DONE",
                                  "CELLAR_DONE", "GARDEN_DONE",   "ATTIC_DONE"};
    for (const char* flag : needed) {
        SCOPED_TRACE(flag);
        player.ExecuteCommand(SC_ACTION, "CHECK_END", nullptr, nullptr, nullptr, false);
        EXPECT_FALSE(player.HasFlag("ENDED"));
        EXPECT_EQ(player.mIntro, nullptr);
        player.ExecuteCommand(SC_SET, flag, nullptr, nullptr, nullptr, false);
    }
    // Entering the cove, one of the wings' entrances, checks for the end.
    const int cove = screen->FindScreenIndex("COVE");
    ASSERT_GE(cove, 0);
    screen->SetActiveScreen(unsigned(cove));
    EXPECT_TRUE(player.HasFlag("ENDED"));
    ASSERT_NE(player.mIntro, nullptr);
    EXPECT_EQ(player.mIntro->GetName(), "Data/video/finale");

    // Skipped, the finale ends and the credits location opens.
    PlaySkippingCutscenes(player, 100);
    EXPECT_EQ(player.mIntro, nullptr);
    const int credits = screen->FindScreenIndex("CREDITS");
    ASSERT_GE(credits, 0);
    EXPECT_EQ(screen->ActiveScreenID, credits);
    EXPECT_FALSE(screen->GUI);
    Orvo::SceneObject* roll = screen->Screens[size_t(credits)].Scene->FindObject("ROLL");
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(roll->track, nullptr);
    EXPECT_TRUE(roll->track->playing);
    EXPECT_FALSE(player.Profile()->bRestart);
    for (int i = 0; i < 4300; ++i)
        player.Update(1);
    EXPECT_TRUE(player.Profile()->bRestart);
    Intro::SetGameHooks(Intro::GameHooks{});
}

// The journal's map: every place starts as a question mark (the shore, where the story starts,
// as its marker); coming to a place turns its question mark into its marker with its name, and
// the "you are here" ring moves onto it.
TEST(ScreenSelectSample, TheJournalsMapFollowsThePlayerEverywhere)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    ASSERT_TRUE(player.HasFlag("ARRIVED"));
    Diary* journal = screen->Journal;
    ASSERT_NE(journal, nullptr);
    auto shown = [&](const std::string& name) {
        Orvo::SceneObject* o = journal->FindObject(name.c_str());
        return o && !o->hidden;
    };
    EXPECT_TRUE(shown("shore_location"));
    // The ring that marks where the player is shows from the start, not only after a load.
    EXPECT_TRUE(shown("SELECTION"));
    int places = 0;
    for (size_t i = 0; i < screen->Screens.size(); ++i) {
        const ScreenRecord& record = screen->Screens[i];
        if (!record.ParentName.empty() || record.Name == "PENGUIN_IGLOO" || record.Name == "CREDITS")
            continue;
        SCOPED_TRACE(record.Name);
        ++places;
        const std::string stem = Orvo::ToLower(record.Name);
        ASSERT_NE(journal->FindObject((stem + "_location").c_str()), nullptr);
        if (record.Name != "SHORE") {
            EXPECT_TRUE(shown(stem + "_question"));
            EXPECT_FALSE(shown(stem + "_location"));
            EXPECT_FALSE(shown(stem + "_location_label"));
        }
        screen->SetActiveScreen(unsigned(i));
        EXPECT_TRUE(shown(stem + "_location"));
        EXPECT_TRUE(shown(stem + "_location_label"));
        EXPECT_FALSE(shown(stem + "_question"));
        // Work left there or not: exactly one of the two marks.
        EXPECT_NE(shown(stem + "_task"), shown(stem + "_complete"));
        Orvo::SceneObject* marker = journal->FindObject((stem + "_location").c_str());
        Orvo::SceneObject* here = journal->FindObject("SELECTION");
        ASSERT_NE(here, nullptr);
        EXPECT_EQ(here->x, marker->x);
        EXPECT_EQ(here->y, marker->y);
    }
    EXPECT_EQ(places, 15);
}

// What the journal's pages show exists: every clue and story page of the scripts has its
// picture and its texts.
TEST(ScreenSelectSample, EveryClueAndStoryPageHasItsPictureAndTexts)
{
    InSampleData data;
    std::ifstream langFile("Data/Lang/Eng/lang.xml");
    const std::string lang((std::istreambuf_iterator<char>(langFile)), std::istreambuf_iterator<char>());
    auto hasText = [&](const std::string& id) {
        const size_t at = lang.find("name=\"" + id + "\" val=\"");
        return at != std::string::npos && lang.compare(at + id.size() + 13, 3, "\"/>") != 0;
    };
    int clues = 0, stories = 0;
    for (const auto& entry : fs::directory_iterator("Data/Scripts")) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* command : {"CLUE=", "STORY="}) {
            for (size_t at = text.find(command); at != std::string::npos; at = text.find(command, at + 1)) {
                if (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1])))
                    continue; // IFCLUE=, IFNOTCLUE=, CLUEREMOVE=
                const size_t start = at + std::strlen(command);
                const std::string name = text.substr(start, text.find_first_of(" \";", start) - start);
                SCOPED_TRACE(entry.path().filename().string() + ": " + command + name);
                EXPECT_TRUE(fs::exists("Data/pics/" + name + ".png"));
                EXPECT_TRUE(hasText(name));
                if (command[0] == 'C') {
                    ++clues;
                    EXPECT_TRUE(hasText(name + "_desc"));
                } else {
                    ++stories;
                }
            }
        }
    }
    EXPECT_GE(clues, 19);
    EXPECT_GE(stories, 11);
}

// A wing's room done writes its page of the story once, however often its last puzzle reports.
TEST(ScreenSelectSample, ADoneRoomWritesItsStoryPageOnce)
{
    SampleGame game;
    Player& player = game.player;
    PlaySkippingCutscenes(player, 300);
    Diary* journal = game.Screen()->Journal;
    ASSERT_NE(journal, nullptr);
    for (const char* room : {"WORKSHOP", "RADIO", "STUDY", "CELLAR", "GARDEN", "ATTIC"}) {
        SCOPED_TRACE(room);
        const size_t pages = journal->Pages.size();
        const std::string flag = std::string(room) + "_DONE";
        for (int i = 0; i < 2; ++i)
            player.ExecuteCommand(SC_ACTION, flag.c_str(), nullptr, nullptr, nullptr, false);
        EXPECT_TRUE(player.HasFlag(flag));
        ASSERT_EQ(journal->Pages.size(), pages + 1);
        EXPECT_NE(journal->Pages.back().find("STORY_" + std::string(room)), std::string::npos);
    }
}

// A wing's room done says so in a message that points on to the next room while that one still
// waits, and to the journal's map once it is done; the message takes the place of the last
// close-up's own line, which is open when the room's last task reports. (The workshop's and the
// radio room's message waits for the last close-up's zoom-out: a second of play is given.)
TEST(ScreenSelectSample, ADoneRoomSaysSoAndPointsOn)
{
    struct Case {
        const char* room;
        const char* next;
        bool nextDone;
        const char* text;
    };
    const Case cases[] = {
        {"WORKSHOP", "RADIO", false, "WORKSHOP_FINISHED"},      {"RADIO", "STUDY", false, "RADIO_FINISHED"},
        {"STUDY", "CELLAR", true, "STUDY_FINISHED_ELSE"},       {"CELLAR", "GARDEN", false, "CELLAR_FINISHED"},
        {"GARDEN", "ATTIC", true, "GARDEN_FINISHED_ELSE"},      {"ATTIC", "WORKSHOP", false, "ATTIC_FINISHED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        SampleGame game;
        Player& player = game.player;
        ScreenSelect* screen = game.Screen();
        PlaySkippingCutscenes(player, 300);
        if (screen->MessageOpen)
            screen->FireSpawn();
        // The shore's tutorial callout, a message of its own, is put away.
        screen->CloseHelp(false);
        ASSERT_FALSE(screen->IsMessageShown());
        if (c.nextDone)
            player.ExecuteCommand(SC_SET, std::string(c.next) + "_DONE", nullptr, nullptr, nullptr, false);
        // The last close-up's own line is up.
        screen->ShowMessage(game.host.GetString("CLOSEUP_DONE"), true, false, false);
        ASSERT_TRUE(screen->MessageOpen);
        player.ExecuteCommand(SC_ACTION, std::string(c.room) + "_DONE", nullptr, nullptr, nullptr, false);
        PlaySkippingCutscenes(player, 100);
        EXPECT_TRUE(screen->MessageOpen);
        EXPECT_FALSE(screen->TalkMode);
        EXPECT_EQ(screen->MessageText, game.host.GetString(c.text));
        EXPECT_FALSE(game.host.GetString(c.text).empty());
    }
}

// A note read the first time hands its clue to the journal: the clue's picture flies to the
// middle of the view and rests there while the notice's banner says the note's text. No box
// follows with the same words (they read as said twice); read again, the text opens at once.
TEST(ScreenSelectSample, ANoteReadFirstSaysItsTextInTheCluesNoticeOnly)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    if (screen->MessageOpen)
        screen->FireSpawn();
    const int study = screen->FindScreenIndex("STUDY");
    ASSERT_GE(study, 0);
    screen->SetActiveScreen(unsigned(study));
    Orvo::QelFile* scene = screen->Screens[size_t(study)].Scene;
    GiveAtlas(scene);
    GiveBackground(scene);
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    auto frame = [&] {
        player.Update(1);
        screen->Draw(&g);
    };
    for (int i = 0; i < 200; ++i)
        frame();
    if (screen->MessageOpen)
        screen->FireSpawn();
    for (int i = 0; i < 100; ++i)
        frame();
    ASSERT_EQ(screen->ActiveScreenID, study);
    const Orvo::SceneObject* note = scene->FindObject("NOTE_SAFE");
    ASSERT_NE(note, nullptr);
    auto read = [&] {
        const int x = scene->offsetX + int(note->x), y = scene->offsetY + int(note->y);
        screen->MouseMove(x, y);
        screen->MouseDown(x, y, 1);
        screen->MouseUp(x, y, 1);
    };
    read();
    EXPECT_EQ(screen->TopMessage, game.host.GetString("pass") + ". " + game.host.GetString("pass_desc"));
    bool restSeen = false;
    for (int tick = 0; tick < 800; ++tick) {
        restSeen = restSeen || screen->ClueNoticeHold;
        ASSERT_FALSE(screen->MessageOpen) << "a box after the banner says " << screen->MessageText;
        frame();
    }
    EXPECT_TRUE(restSeen);
    EXPECT_EQ(screen->ClueNoticeTime, 0.0f);
    read();
    frame();
    EXPECT_TRUE(screen->MessageOpen);
    EXPECT_EQ(screen->MessageText, game.host.GetString("STUDY_NOTE_SAFE"));
}

// The lamp's light shows only once it burns: on the shore over the tower, in the lamp room in
// the lens and the window's beam; the study's and the cellar's spots carry a seal once done. What
// is taken goes: the boat's coins, and the things on the lighthouse room's shelf once it is
// searched (a bottle stood there after every bottle was found).
TEST(ScreenSelectSample, ThePlacesShowWhatIsDoneAndNotBefore)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    struct Case {
        const char* place;
        const char* object;
        const char* flag;
        bool shownOnceDone; // or shown only until then, as what is taken
    } cases[] = {{"SHORE", "STATIC_SHORE_LIGHT", "LIGHT_ON", true},
                 {"LAMPROOM", "STATIC_LENS_LIT", "LIGHT_ON", true},
                 {"LAMPROOM", "VIDEO_LAMPBEAM", "LIGHT_ON", true},
                 {"STUDY", "STATIC_DONE_TO_BOOKS", "STUDY_BOOKS_DONE", true},
                 {"CELLAR", "STATIC_DONE_TO_CRATES", "CELLAR_CRATES_DONE", true},
                 {"PIER", "BOAT_GOLD", "BOAT_COINS", false},
                 {"LIGHTHOUSE", "SHELF_GOODS", "SHELF_DONE", false}};
    auto visit = [&](const char* place) {
        const int index = screen->FindScreenIndex(place);
        EXPECT_GE(index, 0);
        screen->SetActiveScreen(unsigned(index));
        return screen->Screens[size_t(index)].Scene;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " " + c.object);
        Orvo::QelFile* scene = visit(c.place);
        ASSERT_NE(scene, nullptr);
        Orvo::SceneObject* o = scene->FindObject(c.object);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->hidden, c.shownOnceDone);
        visit(std::string(c.place) == "PIER" ? "SHORE" : "PIER");
        player.ExecuteCommand(SC_SET, c.flag, nullptr, nullptr, nullptr, false);
        visit(c.place);
        EXPECT_EQ(o->hidden, !c.shownOnceDone);
        player.ExecuteCommand(SC_CLEAR, c.flag, nullptr, nullptr, nullptr, false);
    }
    // Only the done spot carries the seal.
    player.ExecuteCommand(SC_SET, "STUDY_BOOKS_DONE", nullptr, nullptr, nullptr, false);
    Orvo::QelFile* study = visit("STUDY");
    ASSERT_NE(study->FindObject("STATIC_DONE_TO_ROSE"), nullptr);
    EXPECT_TRUE(study->FindObject("STATIC_DONE_TO_ROSE")->hidden);
}

// Ewan talks in two boxes in his close-up. A player closes the first box with a click beside it;
// the second line must then come up and stay until it is read, wherever beside the box the click
// lands: inside the round window or outside it.
TEST(ScreenSelectSample, EwansSecondLineFollowsTheFirstWhereverTheBoxIsClosed)
{
    struct Case {
        const char* where;
        int dx, dy; // from the window's centre
    };
    const Case cases[] = {
        {"inside the window, above the box", 0, -200},
        {"outside the window", -300, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SampleGame game;
        Player& player = game.player;
        ScreenSelect* screen = game.Screen();
        PlaySkippingCutscenes(player, 300);
        const int fisher = screen->FindScreenIndex("PIER_FISHER");
        ASSERT_GE(fisher, 0);
        screen->SetActiveScreen(unsigned(screen->FindScreenIndex("PIER")));
        screen->SetActiveScreen(unsigned(fisher));
        Orvo::QelFile* scene = screen->Screens[size_t(fisher)].Scene;
        GiveAtlas(scene);
        GiveBackground(scene);
        ASSERT_NE(scene->backgroundImage, nullptr);
        const int bw = scene->backgroundImage->GetWidth(), bh = scene->backgroundImage->GetHeight();
        screen->ZoomProgress = 1;

        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                player.Update(1);
                screen->Draw(&g);
            }
        };
        auto click = [&](int x, int y) {
            screen->MouseMove(x, y);
            screen->MouseDown(x, y, 1);
            screen->MouseUp(x, y, 1);
            frames(10);
        };
        frames(5);
        ASSERT_EQ(screen->ActiveScreenID, fisher);
        Orvo::SceneObject* ewan = scene->FindObject("EWAN");
        ASSERT_NE(ewan, nullptr);
        click(scene->offsetX + int(ewan->x), scene->offsetY + int(ewan->y));
        ASSERT_TRUE(screen->MessageOpen);
        ASSERT_TRUE(screen->TalkMode);
        EXPECT_EQ(screen->MessageText, game.host.GetString("FISHER_TALK_1"));
        frames(100);

        // His words, written across the top of the view (750 px wide from 60 px down, three lines
        // at most), lie on his picture: no edge of it, and no frame round it, runs under them.
        EXPECT_GE(1280 / 2 - 400 + 25, scene->offsetX);
        EXPECT_LE(1280 / 2 - 400 + 25 + 750, scene->offsetX + bw);
        EXPECT_GE(60, scene->offsetY);
        EXPECT_LE(60 + 100, scene->offsetY + bh);

        // His line's band (and the text written inside it) lies within the window's frame: the
        // picture's rectangle, or the circle of a round window.
        const int cx = scene->offsetX + bw / 2, cy = scene->offsetY + bh / 2;
        const Orvo::Rect band = screen->MessageRect;
        const bool round = bw == 250 || bw == 550;
        for (int corner = 0; corner < 4; ++corner) {
            const int px = band.mX + (corner & 1 ? band.mWidth : 0);
            const int py = band.mY + (corner & 2 ? band.mHeight : 0);
            SCOPED_TRACE(testing::Message() << "band corner " << px << "," << py);
            if (round) {
                EXPECT_LE(std::hypot(px - cx, py - cy), bw / 2.0);
            } else {
                EXPECT_GE(px, scene->offsetX);
                EXPECT_LE(px, scene->offsetX + bw);
                EXPECT_GE(py, scene->offsetY);
                EXPECT_LE(py, scene->offsetY + bh);
            }
        }
        click(std::max(0, cx + c.dx), std::max(0, cy + c.dy));
        frames(100);
        EXPECT_EQ(screen->ActiveScreenID, fisher);
        EXPECT_TRUE(screen->MessageOpen);
        EXPECT_TRUE(screen->TalkMode);
        EXPECT_EQ(screen->MessageText, game.host.GetString("FISHER_TALK_2"));
        EXPECT_FALSE(player.HasFlag("MET_FISHER"));

        // The second box closed, Ewan is met and in the journal.
        click(cx, cy - 200);
        frames(100);
        EXPECT_FALSE(screen->MessageOpen);
        EXPECT_TRUE(player.HasFlag("MET_FISHER"));
        EXPECT_TRUE(player.HasFlag("PERSON1"));
    }
}

// The sample game started from the menu in a view of the given size (no tutorial question: its
// box would wait for an answer). Frames runs updates of 10 ms, cutscenes skipped as they start,
// then draws a frame: the HUD lays its pieces out as it draws them.
// The wide view and the 4:3 one, where the game shows a 1024-wide part of the scene.
struct View {
    const char* name;
    int width, height;
    bool wide;
};
const View kBothViews[] = {{"wide", 1280, 800, true}, {"4:3", 1024, 768, false}};

// A rectangle of the screen (every 4th pixel) lies in the view and under no HUD piece; the first
// pixel that does not is named.
void ExpectInViewAndClearOfTheHud(ScreenSelect* screen, const View& view, int left, int top, int w, int h)
{
    int covered = 0;
    for (int py = top; py < top + h; py += 4)
        for (int px = left; px < left + w; px += 4) {
            const bool off = px < 0 || px >= view.width || py < 0 || py >= view.height;
            const bool hud = !off && (screen->IsOverPanel(px, py) ||
                                      ScreenSelect::IsOverObject(screen->PanelObject, px, py));
            if ((off || hud) && ++covered == 1)
                ADD_FAILURE() << px << "," << py << (off ? " off the view" : " under the HUD") << " of " << left
                              << "," << top << " " << w << "x" << h;
        }
    EXPECT_EQ(covered, 0);
}

struct GameInView {
    SampleAppTest::SampleApp sample;
    MainMenu* menu = nullptr;
    Player* player = nullptr;
    ScreenSelect* screen = nullptr;
    Orvo::MemoryImage target;
    bool left = false; // a location that ends the story took the game back to the menu

    void Start(int width, int height, bool wide)
    {
        sample.app.mWidth = width;
        sample.app.mHeight = height;
        sample.app.mWideScreen = wide;
        menu = sample.StartQuietMenu();
        menu->Update(1.0f);
        menu->RunButtonAction(MainMenu::kPlay);
        player = dynamic_cast<Player*>(menu->mPlayer);
        ASSERT_NE(player, nullptr);
        screen = player->mScreenSelect;
        ASSERT_NE(screen, nullptr);
        player->fShowHelp = 0;
        target.Create(width, height);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n && !left; ++i) {
            if (player->mIntro)
                player->ExecuteCommand(SC_INTROSTOP, "", nullptr, nullptr, nullptr, false);
            menu->Update(1.0f);
            left = menu->mPlayer != player;
            sample.board->mTransition->Update(1.0f);
        }
        if (left)
            return;
        Orvo::Graphics g(&target);
        g.mIs3D = true;
        menu->Draw(&g);
    }
};

// The tutorial's first help points at the shell in the sand, in both views and wherever the
// pointer was when the help opened: the callout follows the shell's depth layer. Given in plain
// screen pixels, it stood at x 640 while the 4:3 view, when the shore still slid with the
// pointer, showed the shell anywhere from about 400 to 640; the shore now stands still there.
TEST(ScreenSelectSample, TheShoresHelpPointsAtTheShellInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        if (screen->MessageOpen)
            screen->FireSpawn();
        game.Frames(100);
        const int shore = screen->FindScreenIndex("SHORE");
        ASSERT_EQ(screen->ActiveScreenID, shore);
        Orvo::QelFile* scene = screen->Screens[size_t(shore)].Scene;
        const Orvo::SceneObject* shell = scene->FindObject("SHELL");
        ASSERT_NE(shell, nullptr);
        Orvo::QelFile* tip = screen->TipScene;
        ASSERT_NE(tip, nullptr);
        const Orvo::SceneObject* arrow = tip->FindObject("ARROW");
        ASSERT_NE(arrow, nullptr);
        game.player->ExecuteCommand(SC_SET, "TUTORIAL", nullptr, nullptr, nullptr, false);
        float leftmost = 1e9f, rightmost = -1e9f;
        for (const int pointerX : {60, view.width / 2, view.width - 60}) {
            SCOPED_TRACE(pointerX);
            screen->CloseHelp(false);
            game.sample.board->MouseMove(pointerX, 300);
            game.Frames(300);
            screen->RunInitAction("SHOW_TUTORIAL", false);
            game.Frames(10);
            ASSERT_FALSE(arrow->hidden);
            // The arrow points straight down at its spot, 50 px below its centre.
            const float shellX = scene->offsetX + shell->x + scene->ParallaxOf(shell->depthLayer);
            const float spotX = tip->offsetX + arrow->x + tip->ParallaxOf(arrow->depthLayer);
            leftmost = std::min(leftmost, shellX);
            rightmost = std::max(rightmost, shellX);
            EXPECT_NEAR(spotX, shellX, 2);
            // Here every layer slides alike (a display without 3D slides them all as the first);
            // the game's own display slides each at its pace, so the callout takes the shell's.
            EXPECT_EQ(arrow->depthLayer, shell->depthLayer);
            EXPECT_NEAR(tip->offsetY + arrow->y + 50, scene->offsetY + shell->y, 2);
        }
        // The shore stands still under the pointer in either view.
        EXPECT_EQ(rightmost, leftmost);
    }
}

// Every location's way back, in the wide view and in the 4:3 one, where the game shows a
// 1024-wide part of the scene that scrolls with the pointer: a click at the plaque's centre
// reaches the plaque, no HUD piece takes it, and it leads out of the location. It is clicked
// at once (the view as the location opened, with the pointer in the middle), after the view has
// followed the pointer onto the plaque, and where the view stands after the pointer has rested
// at either edge of the screen: there the whole plaque must show, on the screen and under no HUD
// piece, before the click. Frames and input go through the board, as the game's loop sends them.
TEST(ScreenSelectSample, EveryWayBackIsClickedAtItsCentreInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        auto frames = [&](int n) { game.Frames(n); };
        frames(300);
        GiveAtlas(screen->GuiPanel);
        // The journal's button stands above the menu's once the journal is found.
        if (!game.player->HasFlag("HAVEDIARY"))
            game.player->SF.push_back("HAVEDIARY");

        const int shore = screen->FindScreenIndex("SHORE");
        ASSERT_GE(shore, 0);
        std::vector<std::string> checked;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            Orvo::QelFile* scene = screen->Screens[i].Scene;
            // The location's NAV_BACK, or a plain way back where the low band of the screen must
            // not lead out (BACK_TO_ and the place it leads to).
            int plaque = scene ? scene->FindObjectIndex("NAV_BACK") : -1;
            for (const ScriptItem& item : screen->Screens[i].Items)
                if (plaque < 0 && scene && item.name.rfind("BACK_TO_", 0) == 0)
                    plaque = scene->FindObjectIndex(item.name.c_str());
            // A close-up taller than the view (the attic's ladder) shows its lower plaque only
            // once its own scrolling has brought it down.
            // The store has none: it leaves by the close button its shop keeps at the view's edge
            // (a puzzle, which this program does not make; the walk leaves the store by it).
            if (plaque < 0 || scene->objects[size_t(plaque)]->y >= 800)
                continue;
            checked.push_back(screen->Screens[i].Name);
            GiveAtlas(scene);
            GiveBackground(scene);
            enum Mode { AtOnce, Followed, PointerRestedLeft, PointerRestedRight };
            static const char* const kModes[] = {", at once", ", view followed the pointer",
                                                 ", pointer rested at the left edge", ", pointer rested at the right edge"};
            for (const Mode mode : {AtOnce, Followed, PointerRestedLeft, PointerRestedRight}) {
                SCOPED_TRACE(screen->Screens[i].Name + kModes[mode]);
                // Entered from the shore (NAV=PREV goes back there) with the pointer in the middle.
                board->MouseMove(view.width / 2, view.height / 2);
                screen->SetActiveScreen(unsigned(shore));
                frames(50);
                screen->SetActiveScreen(unsigned(i));
                screen->ZoomProgress = 1;
                frames(100);
                ASSERT_EQ(screen->ActiveScreenID, int(i));
                Orvo::SceneObject* back = scene->objects[size_t(plaque)];
                auto centre = [&]() {
                    return std::make_pair(int(back->x + scene->offsetX + scene->ParallaxOf(back->depthLayer)),
                                          int(back->y + scene->offsetY));
                };
                auto [x, y] = centre();
                for (int step = 0; mode == Followed && step < 4; ++step) {
                    board->MouseMove(x, y);
                    frames(250);
                    std::tie(x, y) = centre();
                }
                if (mode == PointerRestedLeft || mode == PointerRestedRight) {
                    // Long enough for the layers to come to rest at the far end of their way.
                    board->MouseMove(mode == PointerRestedLeft ? 1 : view.width - 2, view.height / 2);
                    frames(500);
                    std::tie(x, y) = centre();
                    // Every pixel of the plaque's own shows, on the screen and under no HUD piece,
                    // and the plaque is what the pointer finds there.
                    const int w = scene->GetObjectWidth(plaque), h = scene->GetObjectHeight(plaque);
                    const int shift = scene->offsetX + int(scene->ParallaxOf(back->depthLayer));
                    int seen = 0, hidden = 0;
                    for (int py = y - h / 2; py < y + h / 2; py += 3)
                        for (int px = x - w / 2; px < x + w / 2; px += 3) {
                            if (back->GetPixelAt(px - shift, py - scene->offsetY, scene->atlasImage, scene, false) == 0)
                                continue;
                            ++seen;
                            board->MouseMove(px, py);
                            const bool hud = screen->IsOverPanel(px, py) || screen->MenuHover || screen->DiaryHover ||
                                             screen->HintHover;
                            if ((px < 0 || px >= view.width || py < 0 || py >= view.height || hud ||
                                 scene->HitTest(px, py, 6, 32) != plaque) &&
                                ++hidden == 1)
                                ADD_FAILURE() << "plaque pixel " << px << "," << py << " (centre " << x << "," << y
                                              << ")";
                        }
                    EXPECT_EQ(hidden, 0) << "of " << seen << " pixels tried";
                    EXPECT_GT(seen, w * h / 9 / 2);
                }
                EXPECT_GT(x, 0);
                EXPECT_LT(x, view.width);
                EXPECT_GT(y, 0);
                EXPECT_LT(y, view.height);
                board->MouseMove(x, y);
                EXPECT_FALSE(screen->IsOverPanel(x, y)) << x << "," << y;
                EXPECT_FALSE(screen->MenuHover) << x << "," << y;
                EXPECT_FALSE(screen->DiaryHover) << x << "," << y;
                EXPECT_FALSE(screen->HintHover) << x << "," << y;
                EXPECT_EQ(scene->HitTest(x, y, 6, 32), plaque) << x << "," << y;
                if (screen->IsOverPanel(x, y) || screen->MenuHover || screen->DiaryHover || screen->HintHover)
                    continue; // the HUD's own dialogs would wait for an answer
                board->MouseDown(x, y, 1);
                board->MouseUp(x, y, 1);
                frames(100);
                EXPECT_NE(screen->ActiveScreenID, int(i)) << x << "," << y;
                board->MouseMove(view.width / 2, view.height / 2);
            }
        }
        // The rooms the plaque is known from are among them.
        for (const char* room : {"CABIN", "PIER", "COVE", "GALLERY", "COVE_CAVE", "BEACON", "STUDY", "WORKSHOP"})
            EXPECT_NE(std::find(checked.begin(), checked.end(), room), checked.end()) << room;
    }
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// While Ewan talks, the talk's dark band lies across the foot of his close-up (as high as his two
// lines need): it darkens the pier's planks, not him. It stood over his body and the pier in both
// views.
TEST(ScreenSelectSample, EwansTalkBandLeavesHimClearInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        SampleFonts fonts;
        ASSERT_TRUE(fonts.Loaded()) << fonts.Error();
        ASSERT_TRUE(game.sample.app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
        if (screen->MessageOpen)
            screen->FireSpawn();
        screen->CloseHelp(false);
        const int pier = screen->FindScreenIndex("PIER"), fisher = screen->FindScreenIndex("PIER_FISHER");
        ASSERT_GE(pier, 0);
        ASSERT_GE(fisher, 0);
        screen->SetActiveScreen(unsigned(pier));
        game.Frames(100);
        screen->SetActiveScreen(unsigned(fisher));
        game.Frames(200);
        ASSERT_EQ(screen->ActiveScreenID, fisher);
        Orvo::QelFile* scene = screen->Screens[size_t(fisher)].Scene;
        GiveAtlas(scene);
        GiveBackground(scene);
        const int index = scene->FindObjectIndex("EWAN");
        ASSERT_GE(index, 0);
        Orvo::SceneObject* ewan = scene->objects[size_t(index)];
        for (const char* line : {"FISHER_TALK_1", "FISHER_TALK_2", "FISHER_AGAIN"}) {
            SCOPED_TRACE(line);
            game.player->ExecuteCommand(SC_TALK, line, nullptr, nullptr, nullptr, false);
            game.Frames(100);
            ASSERT_TRUE(screen->MessageOpen && screen->TalkMode);
            const int bandTop = screen->MessageRect.mY;
            EXPECT_GT(bandTop, view.height / 2);
            // Ewan's lowest drawn row on the screen lies above the band.
            const int w = scene->GetObjectWidth(index), h = scene->GetObjectHeight(index);
            const int left = int(ewan->x) - w / 2, top = int(ewan->y) - h / 2;
            int lowest = -1;
            for (int y = top; y < top + h; ++y)
                for (int x = left; x < left + w; x += 2)
                    if (ewan->GetPixelAt(x, y, scene->atlasImage, scene, false) != 0)
                        lowest = y;
            EXPECT_LT(lowest + scene->offsetY, bandTop) << "Ewan's foot at " << lowest + scene->offsetY;
            screen->FireSpawn();
            game.Frames(50);
        }
    }
}

// Every object of a location that takes a click is clicked at its centre in both views, once the
// view has followed the pointer there: no HUD piece lies over it, neither the panels and buttons
// nor, where the location has a way back, the strip along the bottom where a click goes back
// (higher up the 4:3 view, which is shorter).
TEST(ScreenSelectSample, EveryClickableThingIsClearOfTheHudInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        const bool& left = game.left;
        auto frames = [&](int n) { game.Frames(n); };
        frames(300);
        GiveAtlas(screen->GuiPanel);

        int checked = 0;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            const ScreenRecord& record = screen->Screens[i];
            Orvo::QelFile* scene = record.Scene;
            // Puzzles and search scenes take their clicks themselves. So does the store, whose
            // shop (a puzzle, which this program does not make) sets its close button at the
            // view's right edge as it draws.
            if (!scene || record.HOScene || record.Puzzle || record.Name == "PENGUIN_IGLOO")
                continue;
            // The credits end the story: the game goes back to the menu.
            if (record.Name == "CREDITS")
                continue;
            GiveBackground(scene);
            const std::string name = record.Name;
            board->MouseMove(view.width / 2, view.height / 2);
            screen->SetActiveScreen(unsigned(i));
            screen->ZoomProgress = 1;
            frames(100);
            ASSERT_FALSE(left) << name << " took the game back to the menu";
            if (screen->ActiveScreenID != int(i))
                continue;
            const bool wayBack = std::any_of(record.Items.begin(), record.Items.end(),
                                             [](const ScriptItem& item) { return item.navBack; });
            for (const ScriptItem& item : record.Items) {
                const Orvo::SceneObject* object = item.object;
                // A close-up taller than the view shows its lower part once scrolled there.
                if (!object || item.navBack || object->y >= 800 || item.FindActionByKind(SC_CLICK, std::string()) < 0)
                    continue;
                SCOPED_TRACE(record.Name + " " + item.name);
                auto centre = [&]() {
                    return std::make_pair(int(object->x + scene->offsetX + scene->ParallaxOf(object->depthLayer)),
                                          int(object->y + scene->offsetY));
                };
                auto [x, y] = centre();
                for (int step = 0; step < 3 && !left; ++step) {
                    board->MouseMove(x, y);
                    frames(150);
                    if (!left)
                        std::tie(x, y) = centre();
                }
                ASSERT_FALSE(left) << name << " took the game back to the menu";
                ++checked;
                board->MouseMove(x, y);
                EXPECT_TRUE(x > 0 && x < view.width && y > 0 && y < view.height) << x << "," << y;
                EXPECT_FALSE(wayBack && screen->IsOverHud(x, y)) << x << "," << y;
                EXPECT_FALSE(screen->IsOverPanel(x, y)) << x << "," << y;
                EXPECT_FALSE(screen->MenuHover || screen->DiaryHover || screen->HintHover) << x << "," << y;
            }
            board->MouseMove(view.width / 2, view.height / 2);
        }
        EXPECT_GT(checked, 20);
    }
}

// Every clickable thing of a location (its exits, signs, clue cards and hot spots, and the things
// that show only later), as the location stands before the pointer has moved: the view followed
// no pointer yet, so the 4:3 view shows the middle 1024 columns of a location that scrolls. A
// player reads what is cut at the window's edge, or lies under a HUD panel there, as cut off, so
// every pixel of each stands inside the view and clear of the panels, and clear of the inventory
// bar as well, as the bar stands when up: it slides shut a while after a message, and a click
// where a slot stood then fell on the thing under it.
TEST(ScreenSelectSample, EveryClickableThingStandsWholeInTheViewAtRestInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        GiveAtlas(screen->GuiPanel);

        // Where the inventory bar stands when up, every second pixel of the view.
        screen->PanelSlide = 1;
        game.Frames(0);
        std::vector<bool> bar(size_t(view.width) * size_t(view.height));
        for (int py = 0; py < view.height; py += 2)
            for (int px = 0; px < view.width; px += 2)
                bar[size_t(py) * size_t(view.width) + size_t(px)] = screen->IsOverPanel(px, py);

        int checked = 0;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            const ScreenRecord& record = screen->Screens[i];
            Orvo::QelFile* scene = record.Scene;
            // As the test above: puzzles, searches, the store and the credits take their own clicks.
            if (!scene || record.HOScene || record.Puzzle || record.Name == "PENGUIN_IGLOO" ||
                record.Name == "CREDITS")
                continue;
            GiveBackground(scene);
            board->MouseMove(view.width / 2, view.height / 2);
            screen->SetActiveScreen(unsigned(i));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_FALSE(game.left) << record.Name << " took the game back to the menu";
            if (screen->ActiveScreenID != int(i))
                continue;
            // A scene without an atlas (the telescope's) draws each object from a picture of its own.
            const bool atlas = fs::exists("Data/" + scene->name + "/" + scene->name + ".png");
            if (atlas) {
                ASSERT_NO_FATAL_FAILURE(GiveAtlas(scene));
            }
            if (scene->parallaxActive) {
                // The camera and the layers at rest, with the pointer in the middle.
                EXPECT_EQ(screen->CameraX, view.width / 2.0f) << record.Name;
                EXPECT_FALSE(scene->layersMoving) << record.Name;
            }
            // What takes a click, and what an item in hand is used on.
            std::vector<std::pair<std::string, Orvo::SceneObject*>> things;
            for (const ScriptItem& item : record.Items) {
                if (item.object && (item.navBack || item.FindActionByKind(SC_CLICK, std::string()) >= 0))
                    things.emplace_back(item.name, item.object);
                for (const ScriptAction& action : item.actions)
                    if (action.kind == SC_APPLY && action.targetObject && action.targetObject->scene == scene &&
                        action.targetObject != item.object)
                        things.emplace_back(action.targetName + " (" + item.name + " used on it)", action.targetObject);
            }
            for (const auto& [name, object] : things) {
                // A close-up taller than the view shows its lower part once scrolled there.
                if (object->y >= 800)
                    continue;
                const int k = int(std::find(scene->objects.begin(), scene->objects.end(), object) -
                                  scene->objects.begin());
                std::unique_ptr<Orvo::ImageLib::Image> own;
                if (!atlas) {
                    const std::string path = "Data/" + scene->name + "/" + scene->GetName(object->nameIndex) + ".png";
                    own.reset(Orvo::ImageLib::ReadPNGImage(path));
                    ASSERT_NE(own, nullptr) << path;
                }
                const int w = own ? own->GetWidth() : scene->GetObjectWidth(k);
                const int h = own ? own->mHeight : scene->GetObjectHeight(k);
                const int shiftX = scene->offsetX + int(scene->ParallaxOf(object->depthLayer));
                const int x0 = int(object->x) - w / 2, y0 = int(object->y) - h / 2;
                int seen = 0, cut = 0, under = 0, underBar = 0;
                int firstX = 0, firstY = 0;
                for (int sy = y0; sy < y0 + h; sy += 2)
                    for (int sx = x0; sx < x0 + w; sx += 2) {
                        const uint32_t alpha =
                            own ? own->GetBits()[size_t(sy - y0) * size_t(w) + size_t(sx - x0)] >> 24
                                : object->GetPixelAt(sx, sy, scene->atlasImage, scene, false);
                        if (alpha == 0)
                            continue;
                        ++seen;
                        const int px = sx + shiftX, py = sy + scene->offsetY;
                        const bool off = px < 0 || px >= view.width || py < 0 || py >= view.height;
                        const bool hud = !off && screen->IsOverPanel(px, py);
                        if ((off || hud) && cut + under == 0) {
                            firstX = px;
                            firstY = py;
                        }
                        cut += off;
                        under += hud;
                        // The grid is even when the scene's offsets are.
                        underBar += !off && bar[size_t(py & ~1) * size_t(view.width) + size_t(px & ~1)];
                    }
                ++checked;
                EXPECT_GT(seen, 0) << record.Name << " " << name;
                EXPECT_TRUE(cut == 0 && under == 0)
                    << record.Name << " " << name << ": of " << seen << " pixels, " << cut
                    << " off the view and " << under << " under the HUD (first at " << firstX << "," << firstY
                    << "; the thing spans x " << x0 + shiftX << " to " << x0 + shiftX + w << ", y "
                    << y0 + scene->offsetY << " to " << y0 + scene->offsetY + h << ")";
                EXPECT_EQ(underBar, 0) << record.Name << " " << name << ": " << underBar
                                       << " pixels under the inventory bar when it is up (the thing spans y "
                                       << y0 + scene->offsetY << " to " << y0 + scene->offsetY + h << ")";
            }
        }
        EXPECT_GT(checked, 100);

    }
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

namespace {

// Stands in for the crate's lock (the puzzles are another library's): a puzzle in play, so the
// close-up's frame shows its restart button.
class PuzzleInPlay : public CEventListener {
public:
    explicit PuzzleInPlay(Orvo::QelFile* scene) : CEventListener(3, scene) {}
    bool IsInPlay() override { return true; }
};

CEventListener* MakePuzzleInPlay(const std::string&, Orvo::QelFile* scene) { return new PuzzleInPlay(scene); }

// The lowest row of the object's own pixels in the column through its centre, on the screen.
int LowestRow(Orvo::SceneObject* object)
{
    Orvo::QelFile* scene = object->scene;
    const int x = int(object->x) + scene->offsetX;
    int lowest = -1;
    for (int y = int(object->y) + scene->offsetY - 100; y < int(object->y) + scene->offsetY + 100; ++y)
        if (ScreenSelect::IsOverObject(object, x, y))
            lowest = y;
    return lowest;
}

} // namespace

// Ewan's crate with its puzzle in play, in both views and in the wide view in full screen on a
// display that cuts the picture's top 32 rows: the frame's restart button ends above the raised
// help panel's edge. The 4:3 view sets the close-up 16 pixels higher than the wide one but the
// panel 32; the cut display sets the close-up 32 lower and leaves the panel, which covered most
// of the button there. The plain wide view keeps the button where its frame has it.
TEST(ScreenSelectSample, TheRestartButtonStandsAboveTheHelpPanelInBothViews)
{
    SetScriptPuzzleMaker(&MakePuzzleInPlay);
    struct Case {
        View view;
        bool cutTop;
    };
    const Case kCases[] = {{kBothViews[0], false}, {kBothViews[1], false}, {kBothViews[0], true}};
    for (const Case& c : kCases) {
        const View& view = c.view;
        SCOPED_TRACE(std::string(view.name) + (c.cutTop ? ", full screen from row 32" : ""));
        GameInView game;
        if (c.cutTop) {
            game.sample.app.mWindowed = false;
            game.sample.app.mSourceOffsetY = 32;
        }
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        const int crate = screen->FindScreenIndex("PIER_CRATE");
        ASSERT_GE(crate, 0);
        GiveBackground(screen->Screens[size_t(crate)].Scene);
        GiveAtlas(screen->GuiPanel);
        screen->SetActiveScreen(unsigned(crate));
        screen->ZoomProgress = 1;
        game.Frames(100);
        ASSERT_EQ(screen->ActiveScreenID, crate);
        Orvo::SceneObject* button = screen->RestartButton;
        ASSERT_NE(button, nullptr);
        GiveAtlas(button->scene);
        game.Frames(1);
        if (view.wide && !c.cutTop) {
            EXPECT_EQ(button->y, button->homeY);
        }
        ASSERT_NE(screen->PanelObject, nullptr);
        Orvo::QelFile* gui = screen->GuiPanel;
        const int panelTop = view.height - gui->GetObjectHeight(gui->PositionOf(screen->PanelObject));
        const int bottom = LowestRow(button);
        EXPECT_GT(bottom, panelTop - 40);
        EXPECT_LT(bottom, panelTop) << "the button's lowest row against the panel's edge";
    }
    SetScriptPuzzleMaker(nullptr);
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// Every close-up stands still in both views while the pointer sweeps across it: only plain
// locations scroll with the pointer in the 4:3 view. The puzzles of a close-up take their clicks
// where their pieces are drawn unscrolled, so a close-up that slid would leave its pieces
// answering clicks beside where they show. Close-ups listed before their parent (the workshop's
// and the radio room's) are among them.
TEST(ScreenSelectSample, CloseUpsStayStillWhileThePointerSweepsInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);

        std::vector<std::string> checked;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            const ScreenRecord& record = screen->Screens[i];
            Orvo::QelFile* scene = record.Scene;
            if (!scene || !record.IsCloseUp() || record.HOScene)
                continue;
            GiveBackground(scene);
            board->MouseMove(view.width / 2, view.height / 2);
            screen->SetActiveScreen(unsigned(i));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_FALSE(game.left) << record.Name;
            if (screen->ActiveScreenID != int(i))
                continue;
            checked.push_back(record.Name);
            const int x0 = scene->offsetX;
            for (const int x : {10, view.width - 10, view.width / 2}) {
                board->MouseMove(x, 100);
                game.Frames(200);
                EXPECT_EQ(scene->offsetX, x0) << record.Name << ", pointer at x " << x;
                for (int layer = 0; layer < 4; ++layer)
                    EXPECT_EQ(scene->ParallaxOf(layer), 0.0f) << record.Name << ", layer " << layer << ", pointer at x " << x;
            }
        }
        for (const char* closeUp : {"CABIN_DESK", "WORKSHOP_CLOCK", "RADIO_PANEL"})
            EXPECT_NE(std::find(checked.begin(), checked.end(), closeUp), checked.end()) << closeUp;
    }
}

// The coast's places do not slide with the pointer in the 4:3 view: everything on them that is
// read or clicked lies in the middle 1024 columns, which the view shows at every pointer
// position. A sliding place moved its signs and its way back by up to 150 pixels as the pointer
// went to them, and a click aimed at where a sign had stood missed it.
TEST(ScreenSelectSample, TheCoastsPlacesStandStillWhileThePointerSweepsTheNarrowView)
{
    GameInView game;
    ASSERT_NO_FATAL_FAILURE(game.Start(1024, 768, false));
    ScreenSelect* screen = game.screen;
    Board* board = game.sample.board;
    game.Frames(300);
    for (const char* place : {"SHORE", "CABIN", "PIER", "COVE", "COVE_CAVE", "LIGHTHOUSE", "GALLERY", "BEACON",
                              "LAMPROOM", "PENGUIN_IGLOO"}) {
        SCOPED_TRACE(place);
        const int index = screen->FindScreenIndex(place);
        ASSERT_GE(index, 0);
        Orvo::QelFile* scene = screen->Screens[size_t(index)].Scene;
        ASSERT_NE(scene, nullptr);
        GiveBackground(scene);
        board->MouseMove(512, 384);
        screen->SetActiveScreen(unsigned(index));
        screen->ZoomProgress = 1;
        game.Frames(100);
        ASSERT_FALSE(game.left);
        ASSERT_EQ(screen->ActiveScreenID, index);
        for (const int x : {10, 1014, 512}) {
            board->MouseMove(x, 300);
            game.Frames(200);
            for (const Orvo::SceneObject* object : scene->objects) {
                // The middle of the scene's 1280 columns, whatever the object's depth.
                EXPECT_EQ(scene->offsetX + int(scene->ParallaxOf(object->depthLayer)), -128)
                    << scene->GetName(object->nameIndex) << ", pointer at x " << x;
            }
        }
    }
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// The hint in the 4:3 view, where a location shows 1024 of its 1280 columns and slides them
// after the pointer. The camera goes where the pointer goes and nowhere else: a hint given with
// the pointer on the hint button leaves it, even when what the hint marks lies outside the view.
// The mark lasts ten seconds; the player follows the sparkle's way with the pointer, and within
// three seconds the mark stands whole in the view, clear of the HUD, still marked.
TEST(ScreenSelectSample, AHintLeavesTheCameraToThePointerAndItsMarkIsReachedInTheNarrowView)
{
    GameInView game;
    ASSERT_NO_FATAL_FAILURE(game.Start(1024, 768, false));
    ScreenSelect* screen = game.screen;
    Board* board = game.sample.board;
    game.Frames(300);
    GiveAtlas(screen->GuiPanel);
    const Orvo::SceneObject* button = screen->Hud.HintButton;
    ASSERT_NE(button, nullptr);
    const int buttonX = int(button->x) + screen->GuiPanel->offsetX;
    const int buttonY = int(button->y) + screen->GuiPanel->offsetY;
    int marked = 0, outside = 0;
    for (size_t i = 0; i < screen->Screens.size() && !game.left; ++i) {
        const ScreenRecord& record = screen->Screens[i];
        Orvo::QelFile* scene = record.Scene;
        if (!scene || record.IsCloseUp() || record.HOScene || record.Puzzle || record.Name == "CREDITS")
            continue;
        GiveBackground(scene);
        // The pointer comes to the button from the middle and from the left edge.
        for (const int from : {512, 40}) {
            board->MouseMove(512, 300);
            screen->SetActiveScreen(unsigned(i));
            game.Frames(50);
            if (game.left || screen->ActiveScreenID != int(i))
                break;
            // The sample's places all stand still in the 4:3 view; each is made to scroll here,
            // as a place without PARALLAX does.
            scene->depthShading = true;
            board->MouseMove(from, buttonY);
            game.Frames(300);
            for (int x = from; x < buttonX; x += 40)
                board->MouseMove(x, buttonY);
            board->MouseMove(buttonX, buttonY);
            game.Frames(300);
            const float camera = screen->CameraX;
            game.player->fHint = 1;
            screen->HintHover = screen->HintPressed = true;
            screen->RunHudButtonActions(buttonX, buttonY);
            game.Frames(100);
            EXPECT_EQ(screen->CameraX, camera) << record.Name;
            int k = 0;
            while (k < scene->ObjectCount() && !scene->objects[size_t(k)]->hintMark)
                ++k;
            if (k == scene->ObjectCount())
                continue;
            ++marked;
            const Orvo::SceneObject* o = scene->objects[size_t(k)];
            const std::string what = record.Name + " " + scene->GetObjectName(k);
            const int w = scene->GetObjectWidth(k);
            auto shownX = [&]() { return int(o->x + scene->offsetX + scene->ParallaxOf(o->depthLayer)); };
            const int y = int(o->y) + scene->offsetY;
            if (shownX() - w / 2 >= 0 && shownX() + w / 2 <= 1024) {
                screen->ClearScreenHintMarks(true, true);
                continue;
            }
            ++outside;
            // After the sparkle: the pointer goes to where the mark shows, as often as it has slid.
            for (int step = 0; step < 3; ++step) {
                board->MouseMove(std::clamp(shownX(), 2, 1021), y);
                game.Frames(100);
            }
            EXPECT_TRUE(o->hintMark) << what;
            EXPECT_GE(shownX() - w / 2, 0) << what;
            EXPECT_LE(shownX() + w / 2, 1024) << what;
            board->MouseMove(shownX(), y);
            EXPECT_FALSE(screen->IsOverPanel(shownX(), y) || screen->MenuHover || screen->DiaryHover || screen->HintHover)
                << what;
            screen->ClearScreenHintMarks(true, true);
        }
    }
    EXPECT_GT(marked, 5);
    // Some marks lay outside the view when the hint was given.
    EXPECT_GT(outside, 0);
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// The lamp room's logbook text is drawn where the scene stands, without a layer's slide; the room
// does not slide after the pointer in either view, so the text stays on its open book wherever
// the pointer rests.
TEST(ScreenSelectSample, TheLampRoomsLogbookTextStaysOnItsBookInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        const int index = screen->FindScreenIndex("LAMPROOM");
        ASSERT_GE(index, 0);
        Orvo::QelFile* scene = screen->Screens[size_t(index)].Scene;
        GiveBackground(scene);
        const int text = scene->FindObjectIndex("!1LAMPROOM_LOG"), book = scene->FindObjectIndex("LOGBOOK");
        ASSERT_GE(text, 0);
        ASSERT_GE(book, 0);
        for (const int x : {2, view.width / 2, view.width - 3}) {
            SCOPED_TRACE(x);
            board->MouseMove(view.width / 2, 300);
            screen->SetActiveScreen(unsigned(index));
            game.Frames(100);
            ASSERT_EQ(screen->ActiveScreenID, index);
            board->MouseMove(x, 300);
            game.Frames(400);
            const Orvo::SceneObject* t = scene->objects[size_t(text)];
            const Orvo::SceneObject* b = scene->objects[size_t(book)];
            const int textW = scene->GetObjectWidth(text), bookW = scene->GetObjectWidth(book);
            const int textLeft = int(t->x) - textW / 2 + scene->offsetX;
            const int bookLeft = int(b->x + scene->ParallaxOf(b->depthLayer)) - bookW / 2 + scene->offsetX;
            EXPECT_GE(textLeft, bookLeft);
            EXPECT_LE(textLeft + textW, bookLeft + bookW);
            EXPECT_GE(textLeft, 0);
            EXPECT_LE(textLeft + textW, view.width);
        }
    }
}

// What the sample's close-ups and the beacon's bench show besides their clickable objects, in
// both views: the hint pictures of the Disk, the Boiler, the radio set, the radar and the wheel
// (centred on the board's lower left corner; what they show of themselves), the search shelf's bottom things, the terminal's
// power button and, on the beacon deck, the recipe that opens in screen pixels from the vial's own
// place with the view slid either way. Each lies whole in the view and under no HUD piece: neither
// the side panels nor the raised bottom panel.
TEST(ScreenSelectSample, PicturesBesideThePuzzlesStandClearOfTheHudInBothViews)
{
    struct Area {
        const char* screen;
        const char* what;
        // A rectangle in the scene's coordinates: from an object, or given.
        const char* object;
        int x, y, w, h;
        // The area stands in screen pixels from the object's own place, unmoved by the scene.
        bool onScreenFromObject;
    };
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        GiveAtlas(screen->GuiPanel);
        // The game runs in a copy of the sample data: its pictures are read from there.
        std::vector<Area> areas;
        auto picture = [&](const char* screen, const char* path) {
            std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path));
            ASSERT_NE(png, nullptr) << path;
            const int w = png->GetWidth(), h = png->mHeight;
            // What it shows: its pixels that are not clear.
            int x0 = w, y0 = h, x1 = -1, y1 = -1;
            const uint32_t* bits = png->GetBits();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (bits[size_t(y) * size_t(w) + size_t(x)] >> 24) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
            ASSERT_GE(x1, 0) << path;
            areas.push_back({screen, path, nullptr, 20 - w / 2 + x0, 480 - h / 2 + y0, x1 - x0 + 1, y1 - y0 + 1, false});
        };
        ASSERT_NO_FATAL_FAILURE(picture("STUDY_DISK", "Data/pics/STUDY_DISK_HELP.png"));
        ASSERT_NO_FATAL_FAILURE(picture("CELLAR_BOILER", "Data/pics/Pressure_hint.png"));
        ASSERT_NO_FATAL_FAILURE(picture("RADIO_SET", "Data/pics/Calendar_hint.png"));
        ASSERT_NO_FATAL_FAILURE(picture("RADIO_RADAR", "Data/pics/freq_hint.png"));
        ASSERT_NO_FATAL_FAILURE(picture("WORKSHOP_WHEEL", "Data/pics/WHEELSOLUTION_HINT.png"));
        areas.push_back({"LIGHTHOUSE_SHELF", "the rope", "ROPE", 0, 0, 0, 0, false});
        areas.push_back({"LIGHTHOUSE_SHELF", "the lamp glass", "PART_LANTERN", 0, 0, 0, 0, false});
        areas.push_back({"RADIO_TERMINAL", "the power button", "POWER", 0, 0, 0, 0, false});
        // The terminal's goal and keys, written above its keypad (it has no help line).
        areas.push_back({"RADIO_TERMINAL", "the terminal's goal", nullptr, 680, 22, 260, 82, false});
        // The scales' legend under the rack's ends, and the rack's sockets (the board in the
        // middle of its full-width bench).
        areas.push_back({"WORKSHOP_SCALES", "the legend", nullptr, 262, 566, 480, 22, false});
        areas.push_back({"WORKSHOP_SCALES", "the rack", nullptr, 272, 500, 460, 60, false});
        // The radio set's help, written under the set.
        areas.push_back({"RADIO_SET", "the radio set's help", nullptr, 110, 488, 500, 76, false});
        // The covers that wait for a click, each saying what it is.
        areas.push_back({"WORKSHOP_SCALES", "the magnet", "TARGET_MAGNET", 0, 0, 0, 0, false});
        areas.push_back({"WORKSHOP_LEVERS", "the missing lever", "TARGET_LEVER", 0, 0, 0, 0, false});
        // The bullet locks' rules under their boards; the second's word on its green ring above.
        areas.push_back({"WORKSHOP_LOCK1", "the lock's rules", nullptr, 60, 420, 540, 108, false});
        areas.push_back({"WORKSHOP_LOCK2", "the lock's rules", nullptr, 60, 420, 540, 108, false});
        areas.push_back({"WORKSHOP_LOCK2", "the green ring's word", nullptr, 60, 26, 540, 28, false});
        // The fuse box's rule beside its board, and the stove's two lines.
        areas.push_back({"WORKSHOP_FUSES", "the fuse rule", nullptr, 690, 368, 240, 44, false});
        areas.push_back({"WORKSHOP_STOVE", "the stove's writing", nullptr, 240, 544, 544, 58, false});
        // The recipe picture (240 x 150) opens with its top left corner 10 px below the vial's own
        // centre taken as a screen point.
        areas.push_back({"BEACON", "the recipe", "VIAL", 0, 10, 240, 150, true});

        for (const Area& area : areas) {
            const int index = screen->FindScreenIndex(area.screen);
            ASSERT_GE(index, 0) << area.screen;
            ScreenRecord& record = screen->Screens[size_t(index)];
            Orvo::QelFile* scene = record.Scene;
            GiveBackground(scene);
            // The pointer rests at either edge (the view slides a location after it), then on the
            // thing itself.
            for (const int edge : {2, view.width - 3}) {
                SCOPED_TRACE(std::string(area.screen) + ", " + area.what + ", pointer from x " + std::to_string(edge));
                board->MouseMove(edge, 300);
                screen->SetActiveScreen(unsigned(index));
                screen->ZoomProgress = 1;
                // The bottom panel raised, as a puzzle's help or a search's list holds it.
                const bool raised = record.IsCloseUp();
                game.Frames(300);
                ASSERT_EQ(screen->ActiveScreenID, index);
                if (raised)
                    screen->PanelSlide = 1;
                game.Frames(1);
                int left = area.x, top = area.y, w = area.w, h = area.h;
                if (area.object) {
                    const int o = scene->FindObjectIndex(area.object);
                    ASSERT_GE(o, 0) << area.object;
                    const Orvo::SceneObject* object = scene->objects[size_t(o)];
                    const int shift = area.onScreenFromObject ? 0 : int(scene->ParallaxOf(object->depthLayer));
                    if (w == 0) {
                        w = scene->GetObjectWidth(o);
                        h = scene->GetObjectHeight(o);
                        left = int(object->x) - w / 2 + shift;
                        top = int(object->y) - h / 2;
                    } else {
                        left += int(object->x) + shift;
                        top += int(object->y);
                    }
                }
                if (!area.onScreenFromObject) {
                    left += scene->offsetX;
                    top += scene->offsetY;
                }
                ExpectInViewAndClearOfTheHud(screen, view, left, top, w, h);
            }
        }
    }
}

// The recipe's count is written as a tip about 60 px wide centred on the recipe picture's left
// edge: the card drawn in the picture keeps the picture's first 30 columns empty, top to bottom,
// so the count stands beside the card's corner, not on it.
TEST(ScreenSelectSample, TheRecipeCardLeavesItsCountsColumnClear)
{
    InSampleData data;
    std::unique_ptr<Orvo::ImageLib::Image> recipe(Orvo::ImageLib::ReadPNGImage("Data/images/recipe.png"));
    ASSERT_NE(recipe, nullptr);
    const int w = recipe->GetWidth(), h = recipe->mHeight;
    ASSERT_GT(w, 30);
    int firstInked = w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // Drawn added to the scene: a black or transparent pixel leaves no mark.
            if ((recipe->GetBits()[size_t(y) * size_t(w) + size_t(x)] & 0x00FFFFFFu) != 0 &&
                (recipe->GetBits()[size_t(y) * size_t(w) + size_t(x)] >> 24) != 0)
                firstInked = std::min(firstInked, x);
    EXPECT_GE(firstInked, 30);
}

// On the beacon deck the keeper's recipe and its count open in screen pixels from the vial's own
// place, while the bench's bottles slide with the view: with the view slid either way, in both
// views, none of the three things that go into the polish lies under the recipe or the count.
TEST(ScreenSelectSample, TheRecipeLeavesTheBenchsBottlesInSightInBothViews)
{
    struct Box {
        int left, top, w, h;
        bool Meets(const Box& o) const
        {
            return left < o.left + o.w && o.left < left + w && top < o.top + o.h && o.top < top + h;
        }
    };
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        const int index = screen->FindScreenIndex("BEACON");
        ASSERT_GE(index, 0);
        Orvo::QelFile* scene = screen->Screens[size_t(index)].Scene;
        GiveBackground(scene);
        for (const int edge : {2, view.width - 3}) {
            SCOPED_TRACE("pointer from x " + std::to_string(edge));
            game.sample.board->MouseMove(edge, 300);
            screen->SetActiveScreen(unsigned(index));
            game.Frames(300);
            ASSERT_EQ(screen->ActiveScreenID, index);
            const Orvo::SceneObject* vial = scene->FindObject("VIAL");
            ASSERT_NE(vial, nullptr);
            const int vx = int(vial->x), vy = int(vial->y);
            // The recipe picture (240 x 150) from 10 px below the vial's centre; the count's tip,
            // centred 30 px below it, about 60 x 40.
            const Box covers[] = {{vx, vy + 10, 240, 150}, {vx - 30, vy + 10, 60, 40}};
            for (const char* name : {"BOTTLE_RAIN", "JAR_SALT", "EMBER_CUP"}) {
                const int o = scene->FindObjectIndex(name);
                ASSERT_GE(o, 0) << name;
                const Orvo::SceneObject* thing = scene->objects[size_t(o)];
                const int w = scene->GetObjectWidth(o), h = scene->GetObjectHeight(o);
                const Box seen{int(thing->x) - w / 2 + int(scene->ParallaxOf(thing->depthLayer)) + scene->offsetX,
                               int(thing->y) - h / 2 + scene->offsetY, w, h};
                for (const Box& cover : covers)
                    EXPECT_FALSE(seen.Meets(cover)) << name << " at " << seen.left << "," << seen.top << " " << w << "x" << h
                                                    << " under " << cover.left << "," << cover.top << " " << cover.w
                                                    << "x" << cover.h;
            }
        }
    }
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

namespace {

// A close-up opened in a view as the game shows it once zoomed in, with its help panel raised
// (as a puzzle's help holds it); its scene has its atlas. Null when it cannot be entered.
Orvo::QelFile* OpenCloseUp(GameInView& game, int width, const char* name)
{
    ScreenSelect* screen = game.screen;
    const int index = screen->FindScreenIndex(name);
    if (index < 0)
        return nullptr;
    Orvo::QelFile* scene = screen->Screens[size_t(index)].Scene;
    GiveAtlas(scene);
    GiveBackground(scene);
    game.sample.board->MouseMove(width / 2, 300);
    screen->SetActiveScreen(unsigned(index));
    screen->ZoomProgress = 1;
    game.Frames(100);
    if (screen->ActiveScreenID != index)
        return nullptr;
    screen->PanelSlide = 1;
    game.Frames(1);
    return scene;
}

// The backdrop's picture as the sample data holds it (the game runs in a copy of it).
std::unique_ptr<Orvo::ImageLib::Image> Backdrop(const Orvo::QelFile* scene)
{
    return std::unique_ptr<Orvo::ImageLib::Image>(
        Orvo::ImageLib::ReadPNGImage("Data/" + scene->name + "/" + scene->name + "_bg.png"));
}

} // namespace

// The workshop's and the radio room's puzzle boards (the brass-rimmed plate on each backdrop,
// where the puzzle lays its pieces at places of its own) stand in the middle of the screen in
// both views, where the close-up's frame stands: a board drawn in the left part of a backdrop as
// wide as the frame sat in the frame's left half beside an empty bench.
TEST(ScreenSelectSample, PuzzleBoardsStandInTheMiddleOfTheirFramesInBothViews)
{
    const char* const kBoards[] = {"WORKSHOP_TRAY",  "WORKSHOP_GATE",  "WORKSHOP_LEVERS", "WORKSHOP_SCALES",
                                   "WORKSHOP_LOCK1", "WORKSHOP_LOCK2", "WORKSHOP_FUSES",  "WORKSHOP_BARS",
                                   "WORKSHOP_WHEEL", "WORKSHOP_GEARS", "WORKSHOP_CLOCK", "WORKSHOP_WEIGHTS",
                                   "WORKSHOP_STOVE", "RADIO_SCREEN",   "RADIO_PANEL",     "RADIO_SET"};
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        game.Frames(300);
        for (const char* name : kBoards) {
            SCOPED_TRACE(name);
            Orvo::QelFile* scene = OpenCloseUp(game, view.width, name);
            ASSERT_NE(scene, nullptr);
            std::unique_ptr<Orvo::ImageLib::Image> png = Backdrop(scene);
            ASSERT_NE(png, nullptr);
            // The board's rim: its brass colour, unshaded.
            const int w = png->GetWidth(), h = png->mHeight;
            int left = w, right = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (png->GetBits()[size_t(y) * size_t(w) + size_t(x)] == 0xFFB08A48u) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, left) << "no board rim";
            EXPECT_NEAR(scene->offsetX + (left + right + 1) / 2.0, view.width / 2.0, 6)
                << "the board from " << left << " to " << right << " of a " << w << " wide backdrop at "
                << scene->offsetX;
        }
    }
}

// The gate box's levers, which its puzzle lays at places of its own (the gate's cells from x 172
// to 364), stand in the middle of the view in both views with their gate: its backdrop centred
// the rim of its plate, while the gate inside stood 52 px left of the middle.
TEST(ScreenSelectSample, TheGateBoxsLeversStandInTheMiddleOfTheViewInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        game.Frames(300);
        Orvo::QelFile* scene = OpenCloseUp(game, view.width, "WORKSHOP_GATE");
        ASSERT_NE(scene, nullptr);
        float left = 1e9f, right = -1e9f;
        for (const char* name : {"LEVER_RED", "LEVER_GREEN", "LEVER_BLUE", "LEVER_YELLOW"}) {
            const Orvo::SceneObject* lever = scene->FindObject(name);
            ASSERT_NE(lever, nullptr) << name;
            left = std::min(left, lever->x);
            right = std::max(right, lever->x);
        }
        ASSERT_GT(right, left);
        EXPECT_NEAR(scene->offsetX + (left + right) / 2.0, view.width / 2.0, 6)
            << "levers from " << left << " to " << right << " in a scene at " << scene->offsetX;
    }
}

// Every close-up of the workshop and the radio room stands in the view where a full-size close-up
// (the clock's, 1024 x 640) does, in both views: its backdrop's middle at the height of the full-size
// one's, so that the close-up's frame, set round that middle, stands where theirs does, and its top
// and bottom in the view. A backdrop narrower than 640 px is taken for a small window and set no
// higher than y 100: a tall one stood low (the gate box 65 px) or, by its width, its top above the
// 4:3 view (the bar case's top was cut).
TEST(ScreenSelectSample, WorkshopCloseUpsStandAtTheTopOfTheViewInBothViews)
{
    const char* const kCloseUps[] = {"WORKSHOP_CLOCK", "WORKSHOP_DRAWER", "WORKSHOP_WEIGHTS", "WORKSHOP_TRAY",
                                     "WORKSHOP_GATE",  "WORKSHOP_LEVERS", "WORKSHOP_SCALES",  "WORKSHOP_LOCK1",
                                     "WORKSHOP_LOCK2", "WORKSHOP_GEARS",  "WORKSHOP_FUSES",   "WORKSHOP_BARS",
                                     "WORKSHOP_WHEEL", "WORKSHOP_STOVE",  "RADIO_PANEL",      "RADIO_ELOCK",
                                     "RADIO_TERMINAL", "RADIO_SET",       "RADIO_RADAR"};
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        game.Frames(300);
        double fullSizeMiddle = -1;
        for (const char* name : kCloseUps) {
            SCOPED_TRACE(name);
            Orvo::QelFile* scene = OpenCloseUp(game, view.width, name);
            ASSERT_NE(scene, nullptr);
            ASSERT_NE(scene->backgroundImage, nullptr);
            const int h = scene->backgroundImage->mHeight;
            if (fullSizeMiddle < 0) {
                ASSERT_EQ(scene->backgroundImage->mWidth, 1024);
                ASSERT_EQ(h, 640);
                EXPECT_LE(scene->offsetY, 40);
                fullSizeMiddle = scene->offsetY + h / 2.0;
            }
            EXPECT_GE(scene->offsetY, 0);
            EXPECT_NEAR(scene->offsetY + h / 2.0, fullSizeMiddle, 4) << "a backdrop " << h << " tall at " << scene->offsetY;
            EXPECT_LE(scene->offsetY + h, view.height);
        }
    }
}

// The reset buttons that puzzles draw on the HUD's bar (at the bar's y + 45, at their own x in
// the scene), in both views: inside the raised help panel's right end, between the end of the
// help's text (280 px right of the view's middle) and the panel's edge, clear of that edge's
// border, the side pieces and the skip button.
TEST(ScreenSelectSample, ResetButtonsStandInsideTheHelpPanelsRightEndInBothViews)
{
    struct CloseUp {
        const char* name;
        bool clearOfTheBorder; // checked so far for the close-ups whose button was mended
    };
    const CloseUp kCloseUps[] = {{"ATTIC_HAYDOOR", true}, {"WORKSHOP_LOCK1", false}, {"WORKSHOP_LOCK2", false}};
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        GiveAtlas(screen->GuiPanel);
        for (const auto& [name, clearOfTheBorder] : kCloseUps) {
            SCOPED_TRACE(name);
            Orvo::QelFile* scene = OpenCloseUp(game, view.width, name);
            ASSERT_NE(scene, nullptr);
            // The panel all the way up, as the puzzle's help holds it (no puzzle is made here).
            screen->PanelSlide = 1;
            game.Frames(0);
            Orvo::SceneObject* panel = screen->PanelObject;
            ASSERT_NE(panel, nullptr);
            const int index = scene->FindObjectIndex("OK");
            ASSERT_GE(index, 0);
            Orvo::SceneObject* button = scene->objects[size_t(index)];
            // Where the puzzle draws it.
            button->y = panel->y + 45 - float(scene->offsetY);
            const int w = scene->GetObjectWidth(index), h = scene->GetObjectHeight(index);
            const int left = int(button->x) + scene->offsetX - w / 2, top = int(button->y) + scene->offsetY - h / 2;
            EXPECT_GE(left, view.width / 2 + 280) << "over the help's text";
            // Inside the panel, clear of its border (a few pixels along its outer edge): the
            // panel goes on some way below and to the right of every pixel of the button, within
            // the view. A button on the border read as lying over the panel's corner.
            const int kClear = 6;
            auto onPanel = [&](int px, int py) {
                return px < view.width && py < view.height && ScreenSelect::IsOverObject(panel, px, py);
            };
            int shown = 0, off = 0, edge = 0;
            for (int py = top; py < top + h; py += 2)
                for (int px = left; px < left + w; px += 2) {
                    if (!ScreenSelect::IsOverObject(button, px, py))
                        continue;
                    ++shown;
                    const bool clear = ScreenSelect::IsOverObject(panel, px, py) &&
                                       !ScreenSelect::IsOverObject(screen->Hud.PanelLeft, px, py) &&
                                       !ScreenSelect::IsOverObject(screen->Hud.PanelRight, px, py) &&
                                       !ScreenSelect::IsOverObject(screen->Hud.HintButton, px, py);
                    if (!clear && ++off == 1)
                        ADD_FAILURE() << px << "," << py << " of the button off the panel or under a side piece";
                    if (clearOfTheBorder && clear && !(onPanel(px + kClear, py) && onPanel(px, py + kClear)) &&
                        ++edge == 1)
                        ADD_FAILURE() << px << "," << py << " of the button within " << kClear
                                      << " px of the panel's edge";
                }
            EXPECT_GT(shown, 100);
            EXPECT_EQ(off, 0);
            EXPECT_EQ(edge, 0);
        }
    }
}

// The puzzles that keep no help line of their own (the terminal, the safe, the strongbox, the
// chest) have their goal and keys written on the board, in light letters on its dark ground
// where the close-up opens (the terminal's are checked clear of the HUD with the pictures beside
// the puzzles).
TEST(ScreenSelectSample, PuzzlesWithoutAHelpLineHaveTheirGoalWrittenOnTheBoard)
{
    struct Writing {
        const char* closeUp;
        int x, y, w, h;
    };
    const Writing kWritings[] = {{"RADIO_TERMINAL", 680, 22, 260, 82},
                                 {"STUDY_SAFE", 40, 34, 560, 24},
                                 {"STUDY_STRONGBOX", 60, 34, 810, 24},
                                 {"CELLAR_CHEST", 20, 26, 600, 20},
                                 {"WORKSHOP_GATE", 104, 4, 328, 58},
                                 {"RADIO_PANEL", 130, 44, 400, 56}};
    SampleGame game;
    for (const Writing& writing : kWritings) {
        SCOPED_TRACE(writing.closeUp);
        const int index = game.Screen()->FindScreenIndex(writing.closeUp);
        ASSERT_GE(index, 0);
        std::unique_ptr<Orvo::ImageLib::Image> png = Backdrop(game.Screen()->Screens[size_t(index)].Scene);
        ASSERT_NE(png, nullptr);
        ASSERT_LE(writing.x + writing.w, png->GetWidth());
        ASSERT_LE(writing.y + writing.h, int(png->mHeight));
        int light = 0;
        for (int y = writing.y; y < writing.y + writing.h; ++y)
            for (int x = writing.x; x < writing.x + writing.w; ++x) {
                const uint32_t p = png->GetBits()[size_t(y) * size_t(png->GetWidth()) + size_t(x)];
                light += ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0x90;
            }
        EXPECT_GT(light, 300);
    }
}

}  // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// The store is also the extras room the main menu's Extras button opens: its back wall shows a
// trophy for each achievement earned in this game and a film for each cutscene seen. A film
// plays its cutscene again and a trophy says what it was earned for; what was not earned or
// seen stays off the wall.
TEST(ScreenSelectSample, TheStoreShowsTheTrophiesEarnedAndPlaysTheFilmsSeen)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    PlaySkippingCutscenes(player, 300);
    ASSERT_TRUE(player.HasFlag("ARRIVED"));
    ASSERT_FALSE(player.HasFlag("LIGHT_ON"));
    screen->AwardAchievement(0);
    screen->AwardAchievement(3);

    // As the menu's button enters it.
    const int store = screen->FindScreenIndex("PENGUIN_IGLOO");
    ASSERT_GE(store, 0);
    player.ExecuteCommand(SC_SET, "PENGUIN_IGLOO", nullptr, nullptr, nullptr, false);
    screen->SetActiveScreen(unsigned(store));
    ASSERT_EQ(screen->ActiveScreenID, store);
    Orvo::QelFile* scene = screen->Screens[size_t(store)].Scene;
    GiveAtlas(scene);
    // (Without an application the texts stay their ids.)
    EXPECT_EQ(screen->TopMessage, "EXTRAS_WELCOME");

    const struct {
        const char* object;
        bool shown;
    } wall[] = {{"TROPHY_1", true},  {"TROPHY_2", false}, {"TROPHY_3", false}, {"TROPHY_4", true}, {"TROPHY_5", false},
                {"TROPHY_6", false}, {"REEL_1", true},    {"REEL_2", false},   {"REEL_3", false},  {"PRINTS", true}};
    for (const auto& c : wall) {
        SCOPED_TRACE(c.object);
        Orvo::SceneObject* o = scene->FindObject(c.object);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(!o->hidden, c.shown);
    }

    auto click = [&](const char* name) {
        Orvo::SceneObject* o = scene->FindObject(name);
        const int x = int(o->x) + scene->offsetX, y = int(o->y) + scene->offsetY;
        screen->MouseMove(x, y);
        screen->MouseDown(x, y, 1);
        screen->Update(1);
    };
    click("TROPHY_1");
    EXPECT_EQ(screen->TopMessage, "EXTRAS_TROPHY_1");
    click("PRINTS");
    EXPECT_EQ(screen->TopMessage, "EXTRAS_PRINTS");
    ASSERT_EQ(player.mIntro, nullptr);
    click("REEL_1");
    ASSERT_NE(player.mIntro, nullptr);
    EXPECT_EQ(player.mIntro->GetName(), "Data/video/arrival");
    EXPECT_EQ(screen->ActiveScreenID, store);
}

// The sample's journal on the in-game screen: an arrow shows only under the pointer (the page
// prints its faint mark), a forward turn is taken at once, a turn back only once its arrow has
// come up in full, and the close button comes once its tab has slid in.
TEST(ScreenSelectSample, TheJournalsArrowsComeUpUnderThePointer)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    ASSERT_NE(screen, nullptr);
    PlaySkippingCutscenes(player, 300);
    Diary* journal = screen->Journal;
    ASSERT_NE(journal, nullptr);
    for (const char* text : {"[text=STORY_ARRIVAL]", "[text=STORY_ARRIVAL]", "[text=STORY_ARRIVAL]"})
        journal->AddPage("STORY", text);
    ASSERT_EQ(journal->Pages.size(), 4u);
    journal->SetPage(1);
    GiveAtlas(journal);

    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            player.Update(1);
            screen->Draw(&g);
        }
    };
    Orvo::SceneObject* left = journal->FindObject("PAGE_LEFT");
    Orvo::SceneObject* right = journal->FindObject("PAGE_RIGHT");
    Orvo::SceneObject* ok = journal->FindObject("OK");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(ok, nullptr);
    auto at = [&](Orvo::SceneObject* o) {
        return std::pair{journal->offsetX + int(o->x), journal->offsetY + int(o->y)};
    };
    // The pixels of a box around an object as the screen drew them.
    auto box = [&](Orvo::SceneObject* o, int halfW, int halfH) {
        auto [cx, cy] = at(o);
        std::vector<uint32_t> pixels;
        for (int y = cy - halfH; y < cy + halfH; ++y)
            for (int x = cx - halfW; x < cx + halfW; ++x)
                pixels.push_back(target.GetBits()[size_t(y) * 1280 + size_t(x)]);
        return pixels;
    };
    // The same frame with neither arrow: the book and its printed marks.
    auto bare = [&](Orvo::SceneObject* o) {
        const float kept[2] = {left->x, right->x};
        for (Orvo::SceneObject* arrow : {left, right}) {
            arrow->x = -2000;
            arrow->InvalidateQuad();
        }
        screen->Draw(&g);
        left->x = kept[0], right->x = kept[1];
        for (Orvo::SceneObject* arrow : {left, right})
            arrow->InvalidateQuad();
        std::vector<uint32_t> pixels = box(o, 25, 20);
        screen->Draw(&g);
        return pixels;
    };
    auto shows = [&](Orvo::SceneObject* o) {
        std::vector<uint32_t> drawn = box(o, 25, 20);
        return drawn != bare(o);
    };
    auto green = [&](Orvo::SceneObject* o) {
        int count = 0;
        for (uint32_t p : box(o, 40, 12)) {
            const int r = int((p >> 16) & 0xFF), gr = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            count += gr > r + 10 && gr > b;
        }
        return count;
    };

    // Opened from the HUD with the pointer on the map page.
    auto [mapX, mapY] = std::pair{journal->offsetX + 820, journal->offsetY + 300};
    screen->MouseMove(mapX, mapY);
    screen->OpenJournalRequest = true;
    for (int i = 0; i < 300 && !(screen->JournalOpen && journal->OpenZoom >= 1); ++i)
        frames(1);
    ASSERT_TRUE(screen->JournalOpen);
    screen->MouseMove(mapX, mapY);
    frames(20);
    ASSERT_GT(journal->CloseSlide, 0);
    EXPECT_EQ(green(ok), 0) << "the close button waits for its tab";
    frames(100);
    ASSERT_EQ(journal->CloseSlide, 0);
    EXPECT_GT(green(ok), 50);

    // At rest on a middle page: the book shows no arrow.
    EXPECT_FALSE(shows(left));
    EXPECT_FALSE(shows(right));

    // A press on the back arrow as the pointer arrives does not turn; once it is up it does.
    auto [lx, ly] = at(left);
    screen->MouseMove(lx, ly);
    frames(1);
    screen->MouseDown(lx, ly, 1);
    screen->MouseUp(lx, ly, 1);
    EXPECT_EQ(journal->PageID, 1);
    frames(100);
    EXPECT_TRUE(shows(left));
    EXPECT_FALSE(shows(right));
    screen->MouseDown(lx, ly, 1);
    screen->MouseUp(lx, ly, 1);
    EXPECT_EQ(journal->PageID, 0);

    // On the first page the back arrow never comes up; the forward one turns at once.
    screen->MouseMove(mapX, mapY);
    frames(100);
    screen->MouseMove(lx, ly);
    frames(100);
    EXPECT_FALSE(shows(left));
    auto [rx, ry] = at(right);
    screen->MouseMove(rx, ry);
    frames(1);
    screen->MouseDown(rx, ry, 1);
    screen->MouseUp(rx, ry, 1);
    EXPECT_EQ(journal->PageID, 1);
    // On the last page the forward arrow never comes up.
    journal->SetPage(3);
    screen->MouseMove(mapX, mapY);
    frames(100);
    screen->MouseMove(rx, ry);
    frames(100);
    EXPECT_FALSE(shows(right));
}

// A plain box on a close-up draws nothing of its own over the picture but its text and button;
// Ewan's talk darkens the foot of his picture a little and writes his line above it.
TEST(ScreenSelectSample, MessageBoxesDrawNoFrameOfTheirOwn)
{
    SampleGame game;
    Player& player = game.player;
    ScreenSelect* screen = game.Screen();
    PlaySkippingCutscenes(player, 300);
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    // Each frame on a cleared target: what lies outside a close-up's window is drawn anew too.
    auto draw = [&]() {
        std::fill(target.GetBits(), target.GetBits() + 1280 * 800, 0xFF808080u);
        target.NotifyBitsChanged();
        screen->Draw(&g);
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            player.Update(1);
            draw();
        }
    };
    auto pixel = [&](int x, int y) { return target.GetBits()[size_t(y) * 1280 + size_t(x)]; };
    GiveAtlas(screen->GuiPanel);

    const int desk = screen->FindScreenIndex("CABIN_DESK");
    ASSERT_GE(desk, 0);
    screen->SetActiveScreen(unsigned(screen->FindScreenIndex("CABIN")));
    screen->SetActiveScreen(unsigned(desk));
    Orvo::QelFile* scene = screen->Screens[size_t(desk)].Scene;
    GiveAtlas(scene);
    screen->ZoomProgress = 1;
    frames(50);
    // Points inside the box clear of its text and button, and on its edges.
    screen->ShowMessage("Locked", true, false, false);
    screen->MessageAlpha = 1;
    draw();
    const Orvo::Rect r = screen->MessageRect;
    const std::pair<int, int> points[] = {{r.mX + 2, r.mY + 2}, {r.mX + 20, r.mY + 20}, {r.mX, r.mY + r.mHeight / 2},
                                          {r.mX + r.mWidth - 20, r.mY + r.mHeight - 20}};
    std::vector<uint32_t> withBox;
    for (auto [x, y] : points)
        withBox.push_back(pixel(x, y));

    screen->FireSpawn();
    frames(1);
    std::vector<uint32_t> without;
    for (auto [x, y] : points)
        without.push_back(pixel(x, y));
    EXPECT_EQ(withBox, without);

    // The talk: the band over the foot of Ewan's picture, black at alpha 100.
    const int fisher = screen->FindScreenIndex("PIER_FISHER");
    ASSERT_GE(fisher, 0);
    screen->SetActiveScreen(unsigned(screen->FindScreenIndex("PIER")));
    screen->SetActiveScreen(unsigned(fisher));
    Orvo::QelFile* portrait = screen->Screens[size_t(fisher)].Scene;
    GiveAtlas(portrait);
    GiveBackground(portrait);
    screen->ZoomProgress = 1;
    frames(50);
    ASSERT_EQ(screen->ActiveScreenID, fisher);
    screen->ShowMessage("Hi", true, true, false);
    screen->MessageAlpha = 1;
    Orvo::MemoryImage plain;
    plain.Create(1280, 800);
    {
        // The same frame before the band: the picture as it is.
        const float a = screen->MessageAlpha;
        screen->MessageAlpha = 0;
        std::fill(plain.GetBits(), plain.GetBits() + 1280 * 800, 0xFF808080u);
        plain.NotifyBitsChanged();
        Orvo::Graphics pg(&plain);
        pg.mIs3D = true;
        screen->Draw(&pg);
        screen->MessageAlpha = a;
    }
    draw();
    const Orvo::Rect band = screen->MessageRect;
    ASSERT_EQ(band.mY + band.mHeight, portrait->offsetY + portrait->backgroundImage->GetHeight());
    int checked = 0;
    for (int x = band.mX + 10; x < band.mX + band.mWidth - 10; x += 37) {
        // Along the band's middle, where the HUD's panels leave the picture in sight.
        const int y = band.mY + band.mHeight / 2;
        if (screen->IsOverPanel(x, y) || ScreenSelect::IsOverObject(screen->PanelObject, x, y))
            continue;
        const uint32_t before = plain.GetBits()[size_t(y) * 1280 + size_t(x)];
        const uint32_t after = pixel(x, y);
        for (int shift : {0, 8, 16}) {
            const int want = int((before >> shift) & 0xFF) * 155 / 255;
            EXPECT_NEAR(int((after >> shift) & 0xFF), want, 2) << x << "," << y;
        }
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

} // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// Every tip a close-up's script shows in the top banner, in both views, leaves the close-up
// frame's close button as it shows without a banner: the 4:3 view wraps a banner into more lines
// on its narrower width, and the band under them must still end above the button. The same for
// the store's close button and the texts of the store (a bought can of oil, the collection).
TEST(ScreenSelectSample, CloseUpBannersLeaveTheCloseButtonInSightInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        GiveAtlas(screen->GuiPanel);
        SampleFonts fonts;
        ASSERT_TRUE(fonts.Loaded()) << fonts.Error();
        ASSERT_TRUE(game.sample.app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
        std::vector<std::string> checked;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            const ScreenRecord& record = screen->Screens[i];
            Orvo::QelFile* scene = record.Scene;
            const bool store = record.Name == "PENGUIN_IGLOO";
            if (!scene || !(record.IsCloseUp() || store) || record.HOScene)
                continue;
            std::vector<std::string> tips;
            for (const ScriptItem& item : record.Items)
                for (const ScriptAction& action : item.actions)
                    for (const ScriptCommand& command : action.commands)
                        if (command.code == SC_TIP)
                            tips.push_back(command.argument);
            if (tips.empty())
                continue;
            GiveBackground(scene);
            screen->SetActiveScreen(unsigned(i));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_FALSE(game.left) << record.Name;
            if (screen->ActiveScreenID != int(i))
                continue;
            // A close-up that fills the screen has no frame: its way back is a plaque of its own.
            const bool framed = scene->backgroundImage && scene->backgroundImage->GetWidth() < 1280;
            Orvo::SceneObject* close =
                store ? scene->FindObject("CLOSE") : framed ? screen->CloseObject : scene->FindObject("NAV_BACK");
            ASSERT_NE(close, nullptr) << record.Name;
            // The shop (not made here) keeps its close button 50 pixels in from the view's right edge.
            if (store)
                close->x = float(view.width - scene->offsetX - 50);
            GiveAtlas(close->scene);
            // Each frame on a cleared target: what the scene leaves undrawn would keep blending in.
            auto frame = [&]() {
                std::fill(game.target.GetBits(), game.target.GetBits() + size_t(view.width) * size_t(view.height),
                          0xFF808080u);
                game.target.NotifyBitsChanged();
                game.Frames(1);
            };
            screen->TopMessageTime = 0;
            frame();
            // The button's own pixels on the screen, as they show without a banner.
            const int cx = int(close->x) + close->scene->offsetX, cy = int(close->y) + close->scene->offsetY;
            std::vector<std::pair<int, int>> points;
            for (int y = std::max(0, cy - 40); y < std::min(view.height, cy + 40); ++y)
                for (int x = std::max(0, cx - 40); x < std::min(view.width, cx + 40); ++x)
                    if (ScreenSelect::IsOverObject(close, x, y))
                        points.emplace_back(x, y);
            ASSERT_GT(points.size(), 100u) << record.Name;
            auto shown = [&]() {
                std::vector<uint32_t> pixels;
                for (auto [x, y] : points)
                    pixels.push_back(game.target.GetBits()[size_t(y) * size_t(view.width) + size_t(x)]);
                return pixels;
            };
            const std::vector<uint32_t> plain = shown();
            for (const std::string& tip : tips) {
                SCOPED_TRACE(record.Name + " " + tip);
                const std::string text = screen->GetString(tip);
                ASSERT_FALSE(text.empty());
                screen->ShowTopMessage(text, 5.0f);
                frame();
                ASSERT_GT(screen->TopMessageTime, 4.0f);
                const std::vector<uint32_t> under = shown();
                int covered = 0;
                for (size_t p = 0; p < points.size(); ++p)
                    covered += under[p] != plain[p];
                EXPECT_EQ(covered, 0) << "of the close button's " << points.size() << " pixels at " << cx << ","
                                      << cy;
                screen->TopMessageTime = 0;
            }
            checked.push_back(record.Name);
        }
        for (const char* closeUp : {"GARDEN_SPIDER", "PENGUIN_IGLOO"})
            EXPECT_NE(std::find(checked.begin(), checked.end(), closeUp), checked.end()) << closeUp;
    }
}

} // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// The garden's round close-ups of the spider and the beetle are solved from a card in the garden
// (the potting shed sketch, the seed book): with the close-up open, the card stands whole beside
// it in both views, on the screen and under no HUD piece. The 4:3 view shows a 1024-wide part of
// the garden that stands where the pointer left it, on the close-up's plaque; the seed book lay
// past that part's right edge.
TEST(ScreenSelectSample, TheGardensCardsStandBesideTheirCloseUpsInBothViews)
{
    struct Card {
        const char* closeUp;
        const char* plaque;
        const char* card;
    };
    const Card kCards[] = {{"GARDEN_SPIDER", "TO_GARDEN_SPIDER", "SKETCH_SPIDER"},
                           {"GARDEN_BUG", "TO_GARDEN_BUG", "SEEDBOOK_BEETLE"}};
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        GiveAtlas(screen->GuiPanel);
        const int garden = screen->FindScreenIndex("GARDEN");
        ASSERT_GE(garden, 0);
        Orvo::QelFile* room = screen->Screens[size_t(garden)].Scene;
        GiveBackground(room);
        GiveAtlas(room);
        for (const Card& card : kCards) {
            SCOPED_TRACE(card.closeUp);
            screen->SetActiveScreen(unsigned(garden));
            game.Frames(100);
            ASSERT_EQ(screen->ActiveScreenID, garden);
            // The pointer goes onto the plaque and rests there while the view follows it.
            const int p = room->FindObjectIndex(card.plaque);
            ASSERT_GE(p, 0);
            const Orvo::SceneObject* plaque = room->objects[size_t(p)];
            for (int i = 0; i < 5; ++i) {
                board->MouseMove(int(plaque->x + room->ParallaxOf(plaque->depthLayer)) + room->offsetX,
                                 int(plaque->y) + room->offsetY);
                game.Frames(300);
            }
            const int index = screen->FindScreenIndex(card.closeUp);
            ASSERT_GE(index, 0);
            Orvo::QelFile* scene = screen->Screens[size_t(index)].Scene;
            GiveBackground(scene);
            screen->SetActiveScreen(unsigned(index));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_EQ(screen->ActiveScreenID, index);
            screen->PanelSlide = 1;
            game.Frames(1);
            const int right = scene->offsetX + scene->backgroundImage->mWidth;

            const int c = room->FindObjectIndex(card.card);
            ASSERT_GE(c, 0);
            const Orvo::SceneObject* object = room->objects[size_t(c)];
            const int w = room->GetObjectWidth(c), h = room->GetObjectHeight(c);
            const int left = int(object->x) - w / 2 + int(room->ParallaxOf(object->depthLayer)) + room->offsetX;
            const int top = int(object->y) - h / 2 + room->offsetY;
            EXPECT_GE(left, right) << "under the close-up, whose right edge is at " << right;
            ExpectInViewAndClearOfTheHud(screen, view, left, top, w, h);
        }
    }
}

// A clue read the first time flies as a card to the middle of the view and rests there while its
// banner says its text. In the loft, in both views, the resting card covers none of the loft's
// clues: Maren's note's card stood over the lower row of the plate sampler on the wall. The card
// is found among what the screen draws.
TEST(ScreenSelectSample, ANewCluesCardRestsClearOfTheLoftsCluesInBothViews)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        if (screen->MessageOpen)
            screen->FireSpawn();
        screen->CloseHelp(false);
        const int loft = screen->FindScreenIndex("ATTIC");
        ASSERT_GE(loft, 0);
        const ScreenRecord& record = screen->Screens[size_t(loft)];
        Orvo::QelFile* scene = record.Scene;
        GiveBackground(scene);
        ASSERT_NO_FATAL_FAILURE(GiveAtlas(scene));
        board->MouseMove(view.width / 2, view.height / 2);
        screen->SetActiveScreen(unsigned(loft));
        game.Frames(200);
        ASSERT_EQ(screen->ActiveScreenID, loft);
        // The loft's clues: what hands a clue to the journal when clicked, and the clue's name.
        struct Clue {
            std::string name;
            Orvo::SceneObject* object;
            std::string clue;
        };
        std::vector<Clue> clues;
        for (const ScriptItem& item : record.Items)
            for (const ScriptAction& action : item.actions)
                for (const ScriptCommand& command : action.commands)
                    if (item.object && command.code == SC_CLUE)
                        clues.push_back({item.name, item.object, command.argument});
        ASSERT_GE(clues.size(), 3u);
        auto screenX = [&](const Orvo::SceneObject* o, int x) {
            return x + scene->offsetX + int(scene->ParallaxOf(o->depthLayer));
        };
        for (const Clue& read : clues) {
            SCOPED_TRACE(read.name);
            const int x = screenX(read.object, int(read.object->x)), y = int(read.object->y) + scene->offsetY;
            board->MouseMove(x, y);
            board->MouseDown(x, y, 1);
            board->MouseUp(x, y, 1);
            ASSERT_GT(screen->ClueNoticeTime, 0.0f) << "the clue's card flies in";
            // The card's picture, as the game's image loader gives it (this application loads none).
            if (!screen->NewClueImage) {
                const std::string path = "Data/pics/" + read.clue + ".png";
                std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path));
                ASSERT_NE(png, nullptr) << path;
                auto* card = new Orvo::MemoryImage();
                card->Create(png->GetWidth(), png->mHeight);
                std::copy(png->GetBits(), png->GetBits() + size_t(png->GetWidth()) * size_t(png->mHeight), card->GetBits());
                screen->NewClueImage = card;
            }
            for (int i = 0; i < 600 && !screen->ClueNoticeHold; ++i)
                game.Frames(1);
            ASSERT_TRUE(screen->ClueNoticeHold) << "the card rests";
            DrawRecording::RecordingImage recording(view.width, view.height);
            Orvo::Graphics g(&recording);
            g.mIs3D = true;
            game.menu->Draw(&g);
            float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
            for (const DrawRecording::DrawCall& call : recording.calls) {
                if (call.image != screen->NewClueImage)
                    continue;
                if (call.vertices.empty()) {
                    left = std::min(left, float(call.dest.mX));
                    top = std::min(top, float(call.dest.mY));
                    right = std::max(right, float(call.dest.mX + call.dest.mWidth));
                    bottom = std::max(bottom, float(call.dest.mY + call.dest.mHeight));
                }
                for (const Orvo::TexturedVertex& v : call.vertices) {
                    left = std::min(left, v.x);
                    top = std::min(top, v.y);
                    right = std::max(right, v.x);
                    bottom = std::max(bottom, v.y);
                }
            }
            ASSERT_LT(left, right) << "the card is drawn";
            EXPECT_GE(right - left, float(screen->NewClueImage->mWidth) - 1) << "at its full size";
            for (const Clue& other : clues) {
                Orvo::SceneObject* clue = other.object;
                const int k = int(std::find(scene->objects.begin(), scene->objects.end(), clue) - scene->objects.begin());
                const int w = scene->GetObjectWidth(k), h = scene->GetObjectHeight(k);
                int under = 0;
                for (int sy = int(clue->y) - h / 2; sy < int(clue->y) + h / 2; ++sy)
                    for (int sx = int(clue->x) - w / 2; sx < int(clue->x) + w / 2; ++sx) {
                        const float px = float(screenX(clue, sx)), py = float(sy + scene->offsetY);
                        under += px >= left && px < right && py >= top && py < bottom &&
                                 clue->GetPixelAt(sx, sy, scene->atlasImage, scene, false) > 0;
                    }
                EXPECT_EQ(under, 0) << other.name << ": pixels under the card at " << left << "," << top << " to " << right
                                    << "," << bottom;
            }
            for (int i = 0; i < 1000 && screen->ClueNoticeTime > 0; ++i)
                game.Frames(1);
            ASSERT_EQ(screen->ClueNoticeTime, 0.0f);
        }
    }
}

// A close-up that fills the view has no frame, so none of the frame's buttons: a click where the
// close or restart button of the framed close-up seen before stood does nothing there, and the
// player leaves by the close-up's own way back. Pressed through the board, in both views.
TEST(ScreenSelectSample, AFullScreenCloseUpKeepsNoButtonOfTheFrameBefore)
{
    SetScriptPuzzleMaker(&MakePuzzleInPlay);
    struct Case {
        const char* button;
        bool restart;
    };
    const Case kCases[] = {{"CLOSE", false}, {"OK (restart)", true}};
    for (const View& view : kBothViews)
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(view.name) + ", " + c.button);
            GameInView game;
            ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
            ScreenSelect* screen = game.screen;
            Board* board = game.sample.board;
            game.Frames(300);
            const int pier = screen->FindScreenIndex("PIER");
            const int crate = screen->FindScreenIndex("PIER_CRATE");
            const int fisher = screen->FindScreenIndex("PIER_FISHER");
            ASSERT_GE(pier, 0);
            ASSERT_GE(crate, 0);
            ASSERT_GE(fisher, 0);
            GiveBackground(screen->Screens[size_t(crate)].Scene);
            GiveBackground(screen->Screens[size_t(fisher)].Scene);

            // The crate's puzzle close-up, framed, with its close and restart buttons.
            screen->SetActiveScreen(unsigned(pier));
            screen->SetActiveScreen(unsigned(crate));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_EQ(screen->ActiveScreenID, crate);
            Orvo::SceneObject* button = c.restart ? screen->RestartButton : screen->CloseObject;
            ASSERT_NE(button, nullptr);
            GiveAtlas(button->scene);
            const int x = int(button->x) + button->scene->offsetX, y = int(button->y) + button->scene->offsetY;
            ASSERT_TRUE(ScreenSelect::IsOverObject(button, x, y));

            // Ewan's close-up fills the view; nothing of its own lies where the button was.
            screen->SetActiveScreen(unsigned(pier));
            screen->SetActiveScreen(unsigned(fisher));
            screen->ZoomProgress = 1;
            game.Frames(100);
            ASSERT_EQ(screen->ActiveScreenID, fisher);
            Orvo::QelFile* scene = screen->Screens[size_t(fisher)].Scene;
            ASSERT_LT(scene->HitTest(x, y, 6, 32), 0);

            board->MouseMove(x, y);
            game.Frames(1);
            board->MouseDown(x, y, 1);
            EXPECT_FALSE(screen->ClosePressed);
            EXPECT_FALSE(screen->RestartPressed);
            board->MouseUp(x, y, 1);
            game.Frames(150);
            EXPECT_EQ(screen->ActiveScreenID, fisher) << "clicked at " << x << "," << y;
            EXPECT_FALSE(screen->ZoomingOut);
        }
    SetScriptPuzzleMaker(nullptr);
}

} // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// A puzzle close-up of the coast, solved or skipped (both report SOLVED to the location's
// script), goes back to its location, and its message opens only once the zoom-out is over: a
// message over the shrinking close-up stood over the board as it was before the solve. The same
// for the last close-up of the workshop and of the radio room, whose own message is followed by
// the one that says the room is done (every other close-up of the room done before). The same for
// the shelf's search, whose found box hands over the compass: over the close-up it stood on the
// search's list and buttons, and the emptied shelf came back under the closing words once it was
// closed. The room's shelf shows emptied as the zoom-out ends on it (its goods stood there after
// the search), and the search's achievement card waits until the compass is handed over: given
// with the search's end it slid in over the shrinking close-up.
TEST(ScreenSelectSample, ASolvedCloseUpsMessageWaitsForTheZoomOut)
{
    struct Case {
        const char* closeUp;
        const char* parent;
        const char* text;
        const char* solved; // the action the close-up's puzzle reports its solution with
        std::vector<std::string> doneBefore;
        std::vector<std::string> handedOver = {}; // what the found box gives, its words after it
        int award = -1;                           // and the achievement's card after those
        const char* after = nullptr;
        const char* then = nullptr; // the message that follows once the first is put away
        const char* goneFromParent = nullptr; // what the place no longer shows once the zoom-out ends
    };
    const std::vector<std::string> workshop = {"W_TOKENSWAP", "W_TOKENSWAP2", "W_WEIGHTS", "W_TOKENSWAP1",
                                               "W_LEVERBOX", "W_SCALES", "W_LOCK1", "W_LOCK2", "W_GEARS",
                                               "W_FUSES", "W_BRICKS1", "W_WHEEL"};
    const std::vector<std::string> radio = {"R_TVPANEL", "R_ELOCK", "R_COMPUTER", "R_RADIO", "R_VIRUS"};
    const Case cases[] = {{"PIER_CRATE", "PIER", "PIER_CRATE_OPEN", "SOLVED", {}},
                          {"BEACON_LENS", "BEACON", "BEACON_LENS_SET", "SOLVED", {}},
                          {"WORKSHOP_GATE", "WORKSHOP", "WORKSHOP_GATE_SOLVED", "SOLVED", workshop, {}, -1, nullptr,
                           "WORKSHOP_FINISHED"},
                          {"RADIO_RADAR", "RADIO", "RADIO_RADAR_SOLVED", "SOLVED2", radio, {}, -1, nullptr, "RADIO_FINISHED"},
                          {"RADIO_RADAR", "RADIO", "RADIO_RADAR_SOLVED", "SKIP", radio, {}, -1, nullptr, "RADIO_FINISHED"},
                          {"LIGHTHOUSE_SHELF", "LIGHTHOUSE", "ALLCLUESFOUND", "ALLFOUND", {}, {"COMPASS"}, 1,
                           "LIGHTHOUSE_SHELF_DONE", nullptr, "SHELF_GOODS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closeUp) + " " + c.solved);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(1280, 800, true));
        ScreenSelect* screen = game.screen;
        game.Frames(300);
        SampleFonts fonts;
        ASSERT_TRUE(fonts.Loaded()) << fonts.Error();
        ASSERT_TRUE(game.sample.app.LoadLanguageVariables("Data/Lang/Eng/lang.xml"));
        if (screen->MessageOpen)
            screen->FireSpawn();
        screen->CloseHelp(false);
        const int parent = screen->FindScreenIndex(c.parent), closeUp = screen->FindScreenIndex(c.closeUp);
        ASSERT_GE(parent, 0);
        ASSERT_GE(closeUp, 0);
        screen->SetActiveScreen(unsigned(parent));
        game.Frames(200);
        screen->SetActiveScreen(unsigned(closeUp));
        game.Frames(200);
        ASSERT_EQ(screen->ActiveScreenID, closeUp);
        ASSERT_FALSE(screen->MessageOpen);
        for (const std::string& flag : c.doneBefore)
            game.player->ExecuteCommand(SC_SET, flag, nullptr, nullptr, nullptr, false);

        // As the search leaves them when everything is found.
        game.player->mSpawnLater = c.handedOver;
        screen->RunInitAction(c.solved, false);
        int frames = 0, shownOver = 0;
        for (; frames < 300 && screen->ActiveScreenID == closeUp; ++frames) {
            if (screen->MessageOpen && ++shownOver == 1)
                ADD_FAILURE() << "the message is up in frame " << frames << " of the zoom-out, zoom " << screen->ZoomProgress;
            game.Frames(1);
        }
        EXPECT_EQ(shownOver, 0);
        EXPECT_EQ(screen->ActiveScreenID, parent);
        EXPECT_GT(frames, 10) << "the close-up left without a zoom-out";
        if (c.goneFromParent) {
            Orvo::SceneObject* gone = screen->Screens[size_t(parent)].Scene->FindObject(c.goneFromParent);
            ASSERT_NE(gone, nullptr) << c.goneFromParent;
            EXPECT_TRUE(gone->hidden) << c.goneFromParent;
        }
        auto cardUp = [&](int index) {
            for (const AchievementPopup& p : screen->AchievementPopups)
                if (p.index == index && p.time < 1)
                    return true;
            return false;
        };
        for (int i = 0; i < 200 && !screen->MessageOpen; ++i)
            game.Frames(1);
        EXPECT_TRUE(screen->MessageOpen);
        EXPECT_FALSE(screen->GetString(c.text).empty());
        if (!c.handedOver.empty()) {
            EXPECT_EQ(screen->MessageText, "Found: Compass");
            EXPECT_FALSE(cardUp(c.award)) << "the card came with the found box";
            screen->FireSpawn();
            for (const std::string& item : c.handedOver)
                EXPECT_TRUE(game.player->ExecuteCommand(SC_IFHAVE, item, nullptr, nullptr, nullptr, false)) << item;
            EXPECT_EQ(screen->TopMessage, screen->GetString(c.after));
            EXPECT_FALSE(cardUp(c.award)) << "the card came with the words at the top";
            // The words' time at the top is over before the card slides in.
            int card = 0;
            for (; card < 1000 && !cardUp(c.award); ++card)
                game.Frames(1);
            EXPECT_TRUE(cardUp(c.award)) << "no card after the words";
            EXPECT_GE(card, 490) << "the card slid in under the words";
            EXPECT_EQ(screen->ActiveScreenID, parent);
            continue;
        }
        EXPECT_EQ(screen->MessageText, screen->GetString(c.text));
        if (c.then) {
            screen->FireSpawn();
            for (int i = 0; i < 600 && !screen->MessageOpen; ++i)
                game.Frames(1);
            EXPECT_TRUE(screen->MessageOpen);
            EXPECT_EQ(screen->MessageText, screen->GetString(c.then));
        }
    }
}

} // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// The clicks the screen lets go unanswered: while a close-up zooms out (about three quarters of
// a second) and while the blur behind a message that has just closed fades away (about a quarter
// of a second). A click made on the pier every frame from the release that closed the crate's
// close-up, or the pier's message, is taken as soon as those are over and not later: Ewan, a
// click away, is reached in the first frame after them. Pressed through the board, as a player.
TEST(ScreenSelectSample, AClickIsTakenAsSoonAsAZoomOutOrAClosedMessagesBlurIsOver)
{
    enum class After { ZoomOut, Message };
    struct Case {
        const char* name;
        After after;
        int atMost; // frames: the zoom-out's 0.995 / (0.015 x 0.9) and the blur's 1 / (0.05 x 0.9)
    };
    const Case kCases[] = {{"zoom-out", After::ZoomOut, 75}, {"message", After::Message, 24}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(1280, 800, true));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        game.Frames(300);
        if (screen->MessageOpen)
            screen->FireSpawn();
        screen->CloseHelp(false);
        const int pier = screen->FindScreenIndex("PIER");
        const int crate = screen->FindScreenIndex("PIER_CRATE");
        const int fisher = screen->FindScreenIndex("PIER_FISHER");
        ASSERT_GE(pier, 0);
        ASSERT_GE(crate, 0);
        ASSERT_GE(fisher, 0);
        Orvo::QelFile* pierScene = screen->Screens[size_t(pier)].Scene;
        GiveBackground(pierScene);
        ASSERT_NO_FATAL_FAILURE(GiveAtlas(pierScene));
        GiveBackground(screen->Screens[size_t(crate)].Scene);
        screen->SetActiveScreen(unsigned(pier));
        game.Frames(200);

        auto click = [&](int x, int y) {
            board->MouseMove(x, y);
            board->MouseDown(x, y, 1);
            board->MouseUp(x, y, 1);
        };
        if (c.after == After::ZoomOut) {
            screen->SetActiveScreen(unsigned(crate));
            game.Frames(200);
            ASSERT_EQ(screen->ActiveScreenID, crate);
            ASSERT_NE(screen->CloseObject, nullptr);
            GiveAtlas(screen->CloseObject->scene);
            click(int(screen->CloseObject->x) + screen->CloseObject->scene->offsetX,
                  int(screen->CloseObject->y) + screen->CloseObject->scene->offsetY);
            ASSERT_TRUE(screen->ZoomingOut);
        } else {
            screen->ShowMessage("Nets and rope.", true, false, false);
            // Drawn every frame, as the game does: the blur behind the box builds over draws.
            for (int i = 0; i < 200; ++i)
                game.Frames(1);
            ASSERT_TRUE(screen->MessageOpen);
            click(640, 60); // beside the box, as a player closes it
            ASSERT_FALSE(screen->MessageOpen);
        }

        const Orvo::SceneObject* ewan = pierScene->FindObject("TO_FISHER");
        ASSERT_NE(ewan, nullptr);
        int frames = 0;
        for (; frames < 300 && screen->ActiveScreenID != fisher; ++frames) {
            game.Frames(1);
            const int x = int(ewan->x) + pierScene->offsetX + int(pierScene->ParallaxOf(ewan->depthLayer));
            click(x, int(ewan->y) + pierScene->offsetY);
        }
        EXPECT_EQ(screen->ActiveScreenID, fisher);
        EXPECT_LE(frames, c.atMost) << "clicks were let go for " << frames << " frames";
        EXPECT_GE(frames, c.atMost - 3) << "a click was taken after " << frames << " frames";
    }
}

} // namespace ScreenSelectSampleTest

namespace ScreenSelectSampleTest {

// In the dark cave the lamps are picked from the inventory bar again and again. With the bar up a
// slot takes the click; once the bar has shut (the pointer rested on the rock), a click where the
// slot stood is low on the screen, and it took the player out of the cave: the bottom band went
// to the way back. The cave keeps the player there.
TEST(ScreenSelectSample, TheCavesLampSlotsTakeTheClickAndTheShutBarsPlaceIsNoWayOut)
{
    for (const View& view : kBothViews) {
        SCOPED_TRACE(view.name);
        GameInView game;
        ASSERT_NO_FATAL_FAILURE(game.Start(view.width, view.height, view.wide));
        ScreenSelect* screen = game.screen;
        Board* board = game.sample.board;
        Player* player = game.player;
        // Drawn every tenth update: the HUD places the strip and its items as it draws.
        auto play = [&](int updates) {
            for (int i = 0; i < updates; i += 10)
                game.Frames(10);
        };
        auto click = [&](int x, int y) {
            board->MouseDown(x, y, 1);
            board->MouseUp(x, y, 1);
        };
        play(300);
        GiveAtlas(screen->GuiPanel);
        for (const char* flag : {"HAVEDIARY", "CAVE_SEEN"})
            player->ExecuteCommand(SC_SET, flag, nullptr, nullptr, nullptr, false);
        // Both lamps in the inventory (the way a saved game holds them).
        for (const char* tool : {"FLASHLIGHT", "UV_LAMP"}) {
            ScriptItem* item = player->FindItem(tool, &player->mItems);
            ASSERT_NE(item, nullptr) << tool;
            item->used = 0;
        }
        play(50);
        while (screen->MessageOpen) // the arrival's and the found-items frame
            screen->FireSpawn();
        screen->CloseHelp(false);
        const int cave = screen->FindScreenIndex("COVE_CAVE");
        ASSERT_GE(cave, 0);
        Orvo::QelFile* scene = screen->Screens[size_t(cave)].Scene;
        GiveBackground(scene);
        ASSERT_NO_FATAL_FAILURE(GiveAtlas(scene));
        board->MouseMove(view.width / 2, view.height / 2);
        screen->SetActiveScreen(unsigned(cave));
        play(300);
        ASSERT_EQ(screen->ActiveScreenID, cave);
        ScriptItem* lamp = player->FindItem("UV_LAMP", &player->mItems);
        ASSERT_NE(lamp, nullptr);

        // The pointer goes down to the bar's edge; the bar comes up with the lamp in its slot (the
        // strip scrolled to it: a saved game may carry more things).
        board->MouseMove(view.width / 2, view.height - 4);
        for (int pos = 0; pos < 40 && !(lamp->stripVisible && lamp->currentX == lamp->targetX); ++pos) {
            screen->InventoryPos = pos / 2;
            play(10);
        }
        play(150);
        ASSERT_EQ(screen->PanelSlide, 1);
        ASSERT_TRUE(lamp->stripVisible);
        ASSERT_EQ(lamp->currentX, lamp->targetX);
        // The middle of the lamp's picture in its slot (the strip follows the bar).
        ASSERT_NE(screen->Hud.Panel, nullptr);
        const int slotX = int(lamp->targetX), slotY = int(lamp->targetY + screen->Hud.Panel->y - view.height + 55);
        board->MouseMove(slotX, slotY);
        play(30);
        click(slotX, slotY);
        play(10);
        EXPECT_EQ(screen->ActiveScreenID, cave);
        EXPECT_TRUE(scene->uvLampOn) << "the slot at " << slotX << "," << slotY << " took no click";

        // The pointer rests on the rock until the bar has shut, then goes straight to where the
        // slot stood and clicks at a person's pace. (The bar stays up as long again as the pointer
        // rested on it.)
        board->MouseMove(view.width / 2, view.height / 2);
        play(600);
        ASSERT_EQ(screen->PanelSlide, 0);
        board->MouseMove(slotX, slotY);
        play(30);
        ASSERT_FALSE(screen->IsOverPanel(slotX, slotY));
        click(slotX, slotY);
        play(150);
        EXPECT_EQ(screen->ActiveScreenID, cave) << "a click at " << slotX << "," << slotY << " left the cave";
    }
}

} // namespace ScreenSelectSampleTest
