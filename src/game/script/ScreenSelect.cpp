// The in-game screen's construction, destruction and its list of locations.
#include "game/script/ScreenSelect.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/Board.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MessageBox.h"
#include "game/shell/OptionsScreen.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/VideoPlayer.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace {

// The screen's own scenes are opened without their images; they load on first draw.
Orvo::QelFile* OpenScene(GameApp* app, const char* name)
{
    return new Orvo::QelFile(app, name, false);
}

// A null scene gives null, so lookups can be chained without checking first. Users of the result
// must expect null.
Orvo::SceneObject* Find(Orvo::QelFile* scene, const char* name)
{
    return scene ? scene->FindObject(name) : nullptr;
}

// Accepts null, so the result of Find can be passed straight in.
void HideNow(Orvo::SceneObject* object)
{
    if (object)
        object->Hide(false);
}

// Gives null without an app. The images kept from here belong to the screen, and its destructor
// deletes them.
Orvo::Image* LoadImage(GameApp* app, const char* path)
{
    return app ? app->LoadImageFile(path, true) : nullptr;
}

} // namespace

// Opens the screen's scenes and images, which it owns until the destructor. App and ThePlayer are
// only borrowed and are never deleted here.
ScreenSelect::ScreenSelect(GameApp* app, Player* player) : CEventListener(4, nullptr), App(app), ThePlayer(player)
{
    fSkip = 0;
    // A clue without CLUEREF flies in from the middle of the view's width.
    ClueOriginX = ViewWidth() / 2;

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
    // Everything in the tip scene has to start hidden, because IsMessageShown takes one visible
    // object that is not fading out as an open message.
    for (Orvo::SceneObject* o : TipScene->objects) {
        o->Hide(false);
        o->alphaSpeed = 6;
    }

    // The Hud fields point at objects inside GuiPanel. They own nothing and are valid only as long
    // as that scene lives.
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
    Hud.PanelWide = Find(GuiPanel, "PANEL");
    Hud.PanelNarrow = Find(GuiPanel, "PANEL_1024");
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
    for (Orvo::SceneObject* panel : {Hud.PanelWide, Hud.PanelNarrow})
        if (panel)
            panel->homeY += 10;
    // Needs both bars to have been looked up already, since it copies one of the two pointers into
    // Hud.Panel.
    PickHudPanel();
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

    // PickCloseUpFrame chooses between the three frames by the width of the close-up's background.
    FoundScene = OpenScene(App, "gui_found");
    FrameBig = OpenScene(App, "frame_big");
    FrameRound1 = OpenScene(App, "frame_round_1");
    FrameRound2 = OpenScene(App, "frame_round_2");

    SmallTipImage = LoadImage(App, "Data/Images/smalltip");
    FlareImage = LoadImage(App, "Data/Images/flare");
    GearImage = LoadImage(App, "Data/Images/gear");

    SparkEmitter = new Orvo::ParticleEmitter();
    SparkEmitter->Init(0, 0, 0, 0, 500, 20, 0, false, 0, true, 255, 0, 0);
    // Light blue: red and green at half strength, blue at full.
    SparkEmitter->colorR = 128;
    SparkEmitter->colorG = 128;
    SparkEmitter->colorB = 255;
    SparkEmitter->spreadX = 128;

    FocusImage = LoadImage(App, "Data/Images/focus");
    FlashlightRayImage = LoadImage(App, "Data/Images/flashlight_ray");
    FlashlightSpotImage = LoadImage(App, "Data/Images/flashlight_spot");
    FlashlightSpotInvImage = LoadImage(App, "Data/Images/flashlight_spot_inv");
}

// Frees the scenes and images the screen owns; those never loaded are null, which delete accepts.
// Objects reached through Hud go with GuiPanel and must not be deleted separately.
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
    // A location's scene, puzzle and jigsaw scene are raw pointers released here, so no other
    // place may delete them and leave the old pointer in the record.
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

// Opens a location and appends it to Screens. Gives null, and adds nothing, when the name is null
// or the scene does not load. The returned pointer is good only until the next call, because a
// growing vector may move its records. Duplicate names are not rejected, and a lookup by name then
// finds the earlier one.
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
    scene->needsBackground = true;
    ScreenRecord record;
    // Names are kept in capitals and compared exactly, so FindScreenIndex must be given capitals
    // too: "Attic" is stored as "ATTIC" and would not be found under its first spelling.
    // ParentName keeps the case it came with.
    record.Name = Orvo::ToUpper(name);
    record.ParentName = parentName ? parentName : "";
    record.Scene = scene;
    Screens.push_back(std::move(record));
    return &Screens.back();
}

// First location with exactly this name, or -1.
int ScreenSelect::FindScreenIndex(const std::string& name) const
{
    for (size_t i = 0; i < Screens.size(); ++i)
        if (Screens[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

// Finds the location that owns a scene, or -1. SaveObjectRef stores this index, so a saved game
// depends on the order in which locations are added.
int ScreenSelect::FindScreenByScene(const Orvo::QelFile* scene) const
{
    // Without this test, a null scene would match a record that has no scene.
    if (!scene)
        return -1;
    for (size_t i = 0; i < Screens.size(); ++i)
        if (Screens[i].Scene == scene)
            return static_cast<int>(i);
    return -1;
}

// Null while the active index lies outside the list, so callers check the result first. The
// pointer must not be kept across AddScreen, which may move the records.
ScreenRecord* ScreenSelect::ActiveScreen()
{
    if (ActiveScreenID < 0 || ActiveScreenID >= static_cast<int>(Screens.size()))
        return nullptr;
    return &Screens[ActiveScreenID];
}

MainMenu* ScreenSelect::Menu() const
{
    return App && App->mBoard ? App->mBoard->GetMainMenu() : nullptr;
}

// Without a menu the answer is 0, the same value HasUsableItemHere requires before it looks for
// anything.
int ScreenSelect::Difficulty() const
{
    MainMenu* menu = Menu();
    return menu ? menu->CurrentRecord().mDifficulty : 0;
}

// Sets Hud.Panel, the bar that IsOverHud and IsOverPanel test. A width of 1280 takes the wide bar
// and any other width the narrow one, or the wide one again if the panel scene has no narrow bar.
// The choice reflects the width at the time of the call.
void ScreenSelect::PickHudPanel()
{
    // The wide bar's arrows, kept outside seven slots, would lie over the side pieces of the
    // narrow view; that view has a bar of its own, the one its hover test already uses.
    const bool narrow = ViewWidth() != 1280 && Hud.PanelNarrow;
    Hud.Panel = narrow ? Hud.PanelNarrow : Hud.PanelWide;
}

// Without an app the view counts as 1280 by 800, which also makes PickHudPanel take the wide bar.
int ScreenSelect::ViewWidth() const
{
    return App ? App->mWidth : 1280;
}

int ScreenSelect::ViewHeight() const
{
    return App ? App->mHeight : 800;
}

// Hit test on the object's pixels instead of its rectangle. A null object, or one without a scene,
// is never hit, so Hud pointers can be passed unchecked.
bool ScreenSelect::IsOverObject(Orvo::SceneObject* object, int x, int y)
{
    if (!object || !object->scene)
        return false;
    Orvo::QelFile* scene = object->scene;
    // The screen's scenes are opened without images, and the test below reads the scene's atlas,
    // so loading has to come first.
    scene->LoadImages();
    // View coordinates become scene coordinates by taking off the scene's offset: x = 500 with an
    // offset of 120 tests column 380.
    return object->GetPixelAt(x - scene->offsetX, y - scene->offsetY, scene->atlasImage, scene, false) > 0;
}

// Drops the background of each location but keeps the scene and its objects. Until a background is
// back, PickCloseUpFrame sees a width of 0 and SetupWeather sets no window.
void ScreenSelect::UnloadScreenImages()
{
    for (ScreenRecord& record : Screens) {
        if (record.Scene) {
            delete record.Scene->backgroundImage;
            // Cleared together with the delete, because other methods test this pointer before
            // reading the image's size. The pending flag marks the scene as needing its images
            // again.
            record.Scene->backgroundImage = nullptr;
            record.Scene->imagesPending = true;
        }
        record.ImageMemory = 0;
    }
}

// Lets go of the videos in all locations, but does nothing during navigation. The size is read
// again on each round, since the end events run scripts.
void ScreenSelect::ReleaseSceneVideos()
{
    if (Navigating)
        return;
    for (size_t i = 0; i < Screens.size(); ++i)
        ReleaseVideos(Screens[i].Scene);
}

// Detaches each video from its object, fires its end events if they are due, then deletes it. A
// null scene is accepted and does nothing.
void ScreenSelect::ReleaseVideos(Orvo::QelFile* scene)
{
    // By index: the end events run scripts that may change the lists.
    for (size_t k = 0; scene && k < scene->objects.size(); ++k) {
        Orvo::SceneObject* o = scene->objects[k];
        Intro* video = o ? o->video : nullptr;
        if (!video)
            continue;
        // Taken off the object first: an end event's script may reach the object, or the
        // object itself, but never a player that is being let go.
        o->video = nullptr;
        // Only a clip that is not held is stopped and has its events fired. A held clip, or a
        // video without a clip, is deleted silently.
        if (video->GetClip() && !video->GetClip()->IsHeld()) {
            video->StopVideo();
            video->UpdateAndFireEvents(0, this, scene);
        }
        delete video;
    }
}

// The active scene's hintPanel is cleared whatever the arguments are; they only decide whose
// object marks go. Without an active location the item marks can still be cleared.
void ScreenSelect::ClearScreenHintMarks(bool itemsToo, bool sceneToo)
{
    ScreenRecord* active = ActiveScreen();
    Orvo::QelFile* scene = active ? active->Scene : nullptr;
    if (scene) {
        scene->hintPanel = false;
        if (sceneToo)
            for (Orvo::SceneObject* o : scene->objects)
                o->hintMark = false;
    }
    if (itemsToo && ItemsScene)
        for (Orvo::SceneObject* o : ItemsScene->objects)
            o->hintMark = false;
}

// Gives the first held item that has not reached its target, or null. The pointer leads into the
// player's mItems and is lost when that list is rebuilt.
ScriptItem* ScreenSelect::FindFlyingItem(bool belowPanelOnly)
{
    if (!ThePlayer)
        return nullptr;
    std::vector<ScriptItem>& items = ThePlayer->mItems;
    // A hint mark in the item scene also counts as movement. The first item is then returned
    // whether or not it is flying, held or below the panel line, so the result says that something
    // is going on, not which item is marked.
    if (ItemsScene)
        for (Orvo::SceneObject* o : ItemsScene->objects)
            if (o->hintMark)
                return items.empty() ? nullptr : &items.front();
    for (ScriptItem& item : items) {
        if (!item.IsHeld())
            continue;
        // An exact comparison: an item counts as landed only when both coordinates equal the
        // target, so whatever ends a flight has to copy the target values.
        if (item.targetX == item.currentX && item.targetY == item.currentY)
            continue;
        // y grows downwards, so 656 passes and 655 itself does not.
        if (belowPanelOnly && !(item.currentY > 655))
            continue;
        return &item;
    }
    return nullptr;
}

bool ScreenSelect::IsMessageShown() const
{
    if (MessageOpen)
        return true;
    // A closed help fading out holds nothing back: the click that closed it goes on and may
    // open a message.
    if (TipScene)
        for (const Orvo::SceneObject* o : TipScene->objects)
            if (!o->hidden && !(o->flags & Orvo::kFlagFadingOut))
                return true;
    return false;
}

// Three ways to decide. With an HOScene the bar's pixels count; with a puzzle, the puzzle's own
// panel test; otherwise, also without an active location, the bottom strip of 130, which in a view
// 800 high starts at y = 671.
bool ScreenSelect::IsOverHud(int x, int y)
{
    ScreenRecord* active = ActiveScreen();
    if (active && active->HOScene)
        return IsOverObject(Hud.Panel, x, y);
    if (!active || !active->Puzzle)
        return y > ViewHeight() - 130;
    return active->Puzzle->IsInPanel(y);
}

// The side pieces and the shop button count in every location. The bar and the unlock button are
// left out where there is an HOScene; IsOverHud tests the bar there.
bool ScreenSelect::IsOverPanel(int x, int y)
{
    if (IsOverObject(Hud.PanelLeft, x, y) || IsOverObject(Hud.PanelRight, x, y))
        return true;
    if (AchievementsScene && IsOverObject(AchievementsScene->FindObject("SHOP_UNPRESSED"), x, y))
        return true;
    ScreenRecord* active = ActiveScreen();
    if (active && active->HOScene)
        return false;
    return IsOverObject(Hud.Panel, x, y) || IsOverObject(Hud.Unlock, x, y);
}

void ScreenSelect::DrawTopMessage(Orvo::Graphics* g)
{
    if (!g || TopMessageTime <= 0 || DrawingTransitionSource)
        return;
    // Full strength until TopMessageTime drops below 1, then a straight fade. At 0.5 with a
    // sceneAlpha of 255, b is 127.5, so the text is drawn with alpha 127 and the band behind it
    // with 63.
    const float a = std::min(TopMessageTime, 1.0f);
    const float b = (GuiPanel ? GuiPanel->sceneAlpha : 255) * a;
    // Leaves a margin of 90 on each side, matching the left edge of the text rectangle below.
    const int width = ViewWidth() - 180;
    // Set before measuring, since the wrapped height depends on the font.
    g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
    const int h = g->GetWrappedTextHeight(width, TopMessage);
    g->SetColor(Orvo::Color(0, 0, 0, static_cast<int>(b / 2)));
    g->FillRect(0, 0, ViewWidth(), h + 5);
    g->SetColor(Orvo::Color(255, 255, 255, static_cast<int>(b)));
    g->DrawWrappedText(Orvo::Rect(90, 0, width, h), TopMessage);
}

// A background 250 wide takes the first round frame and one 550 wide the second. Any other width
// takes the big frame, as does a missing location or a background that is not loaded.
Orvo::QelFile* ScreenSelect::PickCloseUpFrame()
{
    ScreenRecord* active = ActiveScreen();
    Orvo::Image* background = active && active->Scene ? active->Scene->backgroundImage : nullptr;
    const int width = background ? background->mWidth : 0;
    if (width == 250)
        return FrameRound1;
    if (width == 550)
        return FrameRound2;
    return FrameBig;
}

// Lays out a curved path from the item's current position to its target, so the target must be set
// before the call.
void ScreenSelect::PlanItemFlight(ScriptItem& item)
{
    // An item in the hand is drawn at its cursor object, so the flight has to begin there or the
    // item would jump.
    if (&item == HeldItem && item.cursorObject) {
        item.currentX = item.cursorObject->x;
        item.currentY = item.cursorObject->y;
    }
    const float x0 = item.currentX, y0 = item.currentY;
    const float x1 = item.targetX, y1 = item.targetY;
    const float d = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // The middle point is pushed sideways by half the distance, left or right at random. From
    // (100, 100) to (400, 500) the distance is 500 and s is 250, so the middle is (500, 300) or
    // (0, 300) instead of (250, 300).
    int s = static_cast<int>(d / 2);
    if (Orvo::CrtRand() % 2 == 0)
        s = -s;
    const float points[6] = {x0, y0, x0 + (x1 - x0) / 2 + s, y0 + (y1 - y0) / 2, x1, y1};
    std::copy(points, points + 6, item.flightPath);
    // Three points fill six of the eight numbers; the last pair is zeroed so nothing from an
    // earlier path remains.
    item.flightPath[6] = item.flightPath[7] = 0;
    item.flightValid = true;
    item.flightProgress = 0;
}

// True when the player holds an item that has a namesake among the active location's items.
// Answers only at difficulty 0; at any other it is false without looking.
bool ScreenSelect::HasUsableItemHere()
{
    if (Difficulty() != 0 || !ThePlayer)
        return false;
    ScreenRecord* active = ActiveScreen();
    if (!active)
        return false;
    for (const ScriptItem& item : ThePlayer->mItems)
        if (item.IsHeld() && ThePlayer->FindItem(item.name, &active->Items))
            return true;
    return false;
}

// Follows the navigation items from a location and returns the depth of the nearest one where
// ProbeHint finds something, or 1000 if no path exists. Started at depth 0, a neighbour gives 1
// and the location behind it 2. itemIndex receives the item to click in the starting location; it
// stays untouched when the hint is in that location itself or no path is found, so callers should
// set it beforehand.
int ScreenSelect::FindHintPath(unsigned screen, int depth, int* itemIndex)
{
    if (screen >= Screens.size())
        return 1000;
    // The depth limit is what ends the walk when locations lead back to each other. Past 7 the
    // depth is returned even if nothing was found there, so a result of 8 from a start at 0 may
    // only mean the limit.
    if (ProbeHint(screen) || depth > 7)
        return depth;
    int best = 1000;
    int bestItem = -1;
    // Copied out: the recursion does not touch the records, but the index keeps this independent
    // of where the vector lives.
    const int count = static_cast<int>(Screens[screen].Items.size());
    for (int i = 0; i < count; ++i) {
        const ScriptItem& item = Screens[screen].Items[i];
        if (!item.cursorImage)
            continue;
        // An ordinary item needs a visible object without this flag; a navBack item passes even
        // without one.
        const bool usable = item.object && !item.object->hidden && !(item.object->flags & 0x02);
        if (!usable && !item.navBack)
            continue;
        const int click = item.FindActionByKind(SC_CLICK, std::string());
        if (click < 0)
            continue;
        // Only the first navigation command of the click action counts as the way out; later ones
        // are ignored.
        const ScriptCommand* nav = nullptr;
        for (const ScriptCommand& command : item.actions[click].commands)
            if (command.code == SC_NAV) {
                nav = &command;
                break;
            }
        if (!nav)
            continue;
        // Put in capitals because AddScreen stores the names that way.
        const int target = FindScreenIndex(Orvo::ToUpper(nav->argument));
        // Unknown targets, links back to the same location and close-ups are not followed.
        if (target < 0 || target == static_cast<int>(screen) || Screens[target].IsCloseUp())
            continue;
        // The deeper calls get no itemIndex, since only the first click from the starting location
        // is wanted.
        const int r = FindHintPath(static_cast<unsigned>(target), depth + 1, nullptr);
        // Strictly smaller, so among equally short ways the item listed first wins.
        if (r < best) {
            best = r;
            bestItem = i;
        }
    }
    if (bestItem >= 0 && itemIndex)
        *itemIndex = bestItem;
    return best;
}

// Runs the named action of the active location's INIT item through the player. INIT and the action
// are optional: if either is absent, nothing happens.
void ScreenSelect::RunInitAction(const std::string& action, bool instant)
{
    ScreenRecord* active = ActiveScreen();
    if (!active || !ThePlayer)
        return;
    ScriptItem* init = ThePlayer->FindItem("INIT", &active->Items);
    if (!init)
        return;
    const int index = init->FindAction(action);
    if (index < 0)
        return;
    // A copy: the commands may rebuild the location's lists while they run.
    const std::vector<ScriptCommand> commands = init->actions[index].commands;
    ThePlayer->RunCommands(commands, init, instant);
}

bool ScreenSelect::GameDialogOpen()
{
    return ActiveOptionsDialog || ActiveDifficultyDialog;
}

bool ScreenSelect::PlaySound(const char* name)
{
    if (ThePlayer && ThePlayer->Host())
        ThePlayer->Host()->PlaySound(name, false, false, false);
    return App && App->PlaySound(name, 1.0f, 1.0f);
}

std::string ScreenSelect::GetString(const std::string& id) const
{
    return App ? App->GetString(id) : std::string();
}

Orvo::WeatherLayer* ScreenSelect::WeatherForScenes()
{
    return Weather;
}

// Draws the weather for one location, a negative screen meaning the active one. Close-ups get it
// confined to their window.
void ScreenSelect::SetupWeather(Orvo::Graphics* g, int screen)
{
    if (!Weather)
        return;
    const int index = screen < 0 ? ActiveScreenID : screen;
    if (index < 0 || index >= static_cast<int>(Screens.size()))
        return;
    const ScreenRecord& record = Screens[index];
    // Nothing is drawn indoors, under an open dialog or message box, or under a message, unless
    // that message is shown in talk mode.
    if (!record.Outdoor || (MessageOpen && !TalkMode) || GameDialogOpen() || IsMessageBoxOpen())
        return;
    // Reset first because the same layer serves all locations and may still hold the window of an
    // earlier close-up.
    Weather->FrameMode = false;
    Orvo::QelFile* scene = record.Scene;
    if (record.IsCloseUp() && scene && scene->backgroundImage) {
        const int w = scene->backgroundImage->mWidth;
        const int h = scene->backgroundImage->mHeight;
        Weather->FrameMode = true;
        // From 640 up the window is a rectangle given by its corner and size. Below that it is a
        // circle given by its centre: a background 550 wide at offset 365 gives a radius of 275
        // and a centre at x = 640.
        if (w >= 640) {
            Weather->FrameCircle = false;
            Weather->FrameX = scene->offsetX;
            Weather->FrameY = scene->offsetY;
            Weather->FrameWidth = w;
            Weather->FrameHeight = h;
        } else {
            // A round window: the circle test takes FrameWidth as its radius.
            Weather->FrameCircle = true;
            Weather->FrameWidth = w / 2;
            Weather->FrameHeight = h / 2;
            Weather->FrameX = scene->offsetX + w / 2;
            Weather->FrameY = scene->offsetY + h / 2;
        }
    }
    // The window is used only when drawing in 3D mode; otherwise the weather is drawn without it.
    if (!g || !g->mIs3D)
        Weather->FrameMode = false;
    // Runs from 0.5 with no rain to 1.0 at a RainLevel of 1. With an HOScene the rain is ignored
    // and the amount stays at 0.5.
    const float amount = RainLevel * 0.5f * (record.HOScene ? 0.0f : 1.0f) + 0.5f;
    Weather->DrawSnow(g, 0, amount, 0, !record.IsCloseUp());
}
