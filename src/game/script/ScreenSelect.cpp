// The in-game screen's construction, destruction and its list of locations.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/shell/GameApp.h"
#include "graphics/Image.h"

namespace {

// The screen's own scenes are opened without their images; they load on first draw.
Orvo::QelFile* OpenScene(GameApp* app, const char* name)
{
    return new Orvo::QelFile(app, name, false);
}

Orvo::SceneObject* Find(Orvo::QelFile* scene, const char* name)
{
    return scene ? scene->FindObject(name) : nullptr;
}

void HideNow(Orvo::SceneObject* object)
{
    if (object)
        object->Hide(false);
}

Orvo::Image* LoadImage(GameApp* app, const char* path)
{
    return app ? app->LoadImageFile(path, true) : nullptr;
}

} // namespace

ScreenSelect::ScreenSelect(GameApp* app, Player* player) : CEventListener(4, nullptr), App(app), ThePlayer(player)
{
    fSkip = 0;

    Weather = CreateWeather();

    AchievementsScene = OpenScene(App, "Achievements");
    if (Orvo::SceneObject* shop = Find(AchievementsScene, "SHOP_Unpressed"))
        shop->y = -1000;

    FrostScene = OpenScene(App, "AnimFrost");
    PuzzleFrame = OpenScene(App, "PuzzleFrame");
    HideNow(Find(PuzzleFrame, "PUZZLE_MODE_PRESSED"));
    HideNow(Find(PuzzleFrame, "HO_MODE_PRESSED"));
    HideNow(Find(PuzzleFrame, "HELP_PRESSED"));
    PuzzleFrame->sceneAlpha = 0;

    Journal = CreateJournal();

    TipScene = OpenScene(App, "Tip");
    for (Orvo::SceneObject* o : TipScene->objects) {
        o->Hide(false);
        o->alphaSpeed = 6;
    }

    GuiPanel = OpenScene(App, "gui_panel");
    Hud.HintButtonHighlight = Find(GuiPanel, "HINTBUTTON_HIGHLIGHT");
    Hud.HintButtonPressed = Find(GuiPanel, "HINTBUTTON_PRESSED");
    Hud.HintButton = Find(GuiPanel, "HINTBUTTON");
    Hud.DiaryButton = Find(GuiPanel, "DIARY");
    Hud.MenuHighlight = Find(GuiPanel, "MENU_HIGHLIGHT");
    Hud.MenuPressed = Find(GuiPanel, "MENU_PRESSED");
    Hud.Menu = Find(GuiPanel, "MENU");
    Hud.OkHighlight = Find(GuiPanel, "OK_HIGHLIGHT");
    Hud.OkPressed = Find(GuiPanel, "OK_PRESSED");
    Hud.Ok = Find(GuiPanel, "OK");
    Hud.Slot = Find(GuiPanel, "SLOT");
    Hud.LeftArrow = Find(GuiPanel, "LARROW");
    Hud.RightArrow = Find(GuiPanel, "ARROW_RIGHT");
    Hud.Panel = Find(GuiPanel, "PANEL");
    Hud.PanelLeft = Find(GuiPanel, "PANEL_LEFT");
    Hud.PanelRight = Find(GuiPanel, "PANEL_RIGHT");
    Hud.Close = Find(GuiPanel, "CLOSE");
    Hud.PencilAnim = Find(GuiPanel, "QEL_PENCIL_ANIM");
    Hud.Lock = Find(GuiPanel, "LOCK");
    Hud.Unlock = Find(GuiPanel, "UNLOCK");
    Hud.Map = Find(GuiPanel, "MAP");
    Hud.CompassOpen = Find(GuiPanel, "QEL_COMPASS_OPEN");
    Hud.CompassReload = Find(GuiPanel, "QEL_COMPASS_RELOAD");
    Hud.Arrow = Find(GuiPanel, "ARROW");
    Hud.LensFlare = Find(GuiPanel, "LENS_FLARE");
    Hud.DiaryAnim = Find(GuiPanel, "QEL_DIARY_ANIM");
    if (Hud.Panel)
        Hud.Panel->homeY += 10;
    // The compass starts at rest.
    for (Orvo::SceneObject* compass : {Hud.CompassOpen, Hud.CompassReload})
        if (compass && compass->track)
            compass->track->time = 1;
    if (Hud.LensFlare)
        Hud.LensFlare->scale = 0;
    for (Orvo::SceneObject* o : GuiPanel->objects) {
        o->Hide(false);
        o->alphaSpeed = 4;
    }

    FoundScene = OpenScene(App, "gui_found");
    FrameBig = OpenScene(App, "frame_big");
    FrameRound1 = OpenScene(App, "frame_round_1");
    FrameRound2 = OpenScene(App, "frame_round_2");

    SmallTipImage = LoadImage(App, "Data/Images/smalltip");
    FlareImage = LoadImage(App, "Data/Images/flare");
    GearImage = LoadImage(App, "Data/Images/gear");

    SparkEmitter = new Orvo::ParticleEmitter();
    SparkEmitter->Init(0, 0, 0, 0, 500, 20, 0, false, 0, true, 255, 0, 0);
    SparkEmitter->colorR = 128;
    SparkEmitter->colorG = 128;
    SparkEmitter->colorB = 255;
    SparkEmitter->spreadX = 128;

    FocusImage = LoadImage(App, "Data/Images/focus");
    FlashlightRayImage = LoadImage(App, "Data/Images/flashlight_ray");
    FlashlightSpotImage = LoadImage(App, "Data/Images/flashlight_spot");
    FlashlightSpotInvImage = LoadImage(App, "Data/Images/flashlight_spot_inv");
}

ScreenSelect::~ScreenSelect()
{
    DestroyWeather();
    delete FrostScene;
    delete PuzzleFrame;
    delete AchievementsScene;
    delete FoundScene;
    delete FrameBig;
    delete FrameRound1;
    delete FrameRound2;
    delete FocusImage;
    delete NewClueImage;
    delete PersonPortraitImage;
    delete NewPersonImage;
    DestroyJournal();
    delete SmallTipImage;
    delete FlareImage;
    delete GearImage;
    delete FlashlightRayImage;
    delete FlashlightSpotImage;
    delete FlashlightSpotInvImage;
    delete ItemsScene;
    delete SparkEmitter;
    for (ScreenRecord& record : Screens) {
        delete record.Scene;
        delete record.Puzzle;
        delete record.JigsawScene;
    }
    Screens.clear();
    delete TipScene;
    delete GuiPanel;
    delete ZoomImage;
}

void ScreenSelect::KeyDown(int keyCode)
{
    (void)keyCode;
}

void ScreenSelect::KeyUp(int keyCode)
{
    (void)keyCode;
}

void ScreenSelect::MouseDrag(int x, int y)
{
    MouseMove(x, y);
}

ScreenRecord* ScreenSelect::AddScreen(const char* name, const char* parentName)
{
    if (!name)
        return nullptr;
    Orvo::QelFile* scene = OpenScene(App, name);
    if (!scene->loaded) {
        delete scene;
        return nullptr;
    }
    scene->depthShading = true;
    ScreenRecord record;
    record.Name = Orvo::ToUpper(name);
    record.ParentName = parentName ? parentName : "";
    record.Scene = scene;
    Screens.push_back(std::move(record));
    return &Screens.back();
}

int ScreenSelect::FindScreenIndex(const std::string& name) const
{
    for (size_t i = 0; i < Screens.size(); ++i)
        if (Screens[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

int ScreenSelect::FindScreenByScene(const Orvo::QelFile* scene) const
{
    if (!scene)
        return -1;
    for (size_t i = 0; i < Screens.size(); ++i)
        if (Screens[i].Scene == scene)
            return static_cast<int>(i);
    return -1;
}

ScreenRecord* ScreenSelect::ActiveScreen()
{
    if (ActiveScreenID < 0 || ActiveScreenID >= static_cast<int>(Screens.size()))
        return nullptr;
    return &Screens[ActiveScreenID];
}

void ScreenSelect::UnloadScreenImages() {}

void ScreenSelect::ReleaseSceneVideos() {}

void ScreenSelect::EndFinishedVideo() {}

Orvo::QelFile* ScreenSelect::PickCloseUpFrame()
{
    return FrameBig;
}

void ScreenSelect::ClearScreenHintMarks(bool itemsToo, bool sceneToo)
{
    (void)itemsToo, (void)sceneToo;
}

ScriptItem* ScreenSelect::FindFlyingItem(bool belowPanelOnly)
{
    (void)belowPanelOnly;
    return nullptr;
}

bool ScreenSelect::IsMessageShown() const
{
    return MessageOpen;
}

bool ScreenSelect::IsOverHud(int x, int y)
{
    (void)x, (void)y;
    return false;
}

bool ScreenSelect::IsOverPanel(int x, int y)
{
    (void)x, (void)y;
    return false;
}

void ScreenSelect::DrawTopMessage(Orvo::Graphics* g)
{
    (void)g;
}

void ScreenSelect::PlanItemFlight(ScriptItem& item)
{
    (void)item;
}

bool ScreenSelect::HasUsableItemHere()
{
    return false;
}

int ScreenSelect::FindHintPath(unsigned screen, int depth, int* itemIndex)
{
    (void)screen, (void)itemIndex;
    return depth;
}
