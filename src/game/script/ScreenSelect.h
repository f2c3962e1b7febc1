// The in-game screen: the game's locations with their scenes, items and puzzles, the head-up
// display and inventory, the hidden-object and jigsaw modes, the journal, messages, notices and
// the weather. The Player creates it when a game starts or is loaded and forwards every frame
// and every input event to it. One class over several source files, one per feature.
#pragma once

#include "game/script/ScriptRecords.h"
#include "game/shell/CEventListener.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

class Diary;
class GameApp;
class KeyValueStore;
class MainMenu;
class Player;
class WeatherLayer;

namespace Orvo {
class Graphics;
class Image;
class ParticleEmitter;
class QelFile;
class SceneObject;
class WeatherLayer;
} // namespace Orvo

// One location. Kept by value in ScreenSelect::Screens and copied as the vector grows, so the
// record owns its pointers without freeing them itself: the screen frees them.
struct ScreenRecord {
    std::string Name;       // upper-cased location name
    std::string ParentName; // set by PARENT: this location is a close-up of that one
    std::string HOItem;     // reward item of the hidden-object search
    bool Outdoor = true;
    int Drone = -1;
    bool Water = false;
    bool Transition = true;
    Orvo::QelFile* Scene = nullptr;
    CEventListener* Puzzle = nullptr;
    Orvo::QelFile* JigsawScene = nullptr;
    int JigsawElementsPlaced = 0;
    bool HOScene = false;
    bool AllFound = false;
    int ImageMemory = 0; // pixels of the loaded images, measured on leaving
    int VisitAge = 0;
    std::vector<ScriptItem> Items;
    std::vector<int> HOSceneItems; // object indices of the hidden objects
    std::vector<float> JigsawAppear; // fade-in 0..1 of the jigsaw's loose pieces, by object index

    bool IsCloseUp() const { return !ParentName.empty(); }
};

// A sliding achievement popup; time runs 0..1 and 1 is finished.
struct AchievementPopup {
    int index = 0;
    float time = 0;
};

class ScreenSelect : public CEventListener {
public:
    ScreenSelect(GameApp* app, Player* player);
    ~ScreenSelect() override;

    // --- Listener operations ---
    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    bool SaveState(KeyValueStore* store) override;
    bool LoadState(KeyValueStore* store) override;
    void Notify(const char* text) override;

    // --- Locations ---
    ScreenRecord* AddScreen(const char* name, const char* parentName);
    int FindScreenIndex(const std::string& name) const;
    int FindScreenByScene(const Orvo::QelFile* scene) const;
    // The active record, null when there is none.
    ScreenRecord* ActiveScreen();
    // The main menu that holds the profile (difficulty, play time), null outside a board.
    MainMenu* Menu() const;
    int Difficulty() const;
    int ViewWidth() const;
    int ViewHeight() const;
    // Hud.Panel becomes the bar of the current view's width (the width changes with the options).
    void PickHudPanel();
    // The pixel of the object under the screen point is opaque (its scene's offset applied).
    static bool IsOverObject(Orvo::SceneObject* object, int x, int y);
    // Runs the action of that name of the active location's "INIT" item, when both exist.
    void RunInitAction(const std::string& action, bool instant);
    // The options or difficulty screen opened from inside the game is open.
    static bool GameDialogOpen();
    // True when the application played it; the script host hears of every sound.
    bool PlaySound(const char* name);
    std::string GetString(const std::string& id) const;
    void SetActiveScreen(unsigned index);
    void UnloadScreenImages();
    void ReleaseSceneVideos();
    // Lets go of the video players of one scene's objects; a playing clip is stopped first and
    // fires its end events.
    void ReleaseVideos(Orvo::QelFile* scene);
    void EndFinishedVideo();
    Orvo::QelFile* PickCloseUpFrame();

    // --- Weather ---
    void SetupWeather(Orvo::Graphics* g, int screen);
    void UpdateWeather(float dt);
    // The layer as the scenes borrow it.
    Orvo::WeatherLayer* WeatherForScenes();

    // --- Saved game ---
    // (SaveState / LoadState above.)

    // --- Spawned items ---
    void FireSpawn();

    // --- Achievements and shop ---
    void AwardAchievement(int index);
    void AdvanceAchievementPopups(float dt);
    void DrawAchievementPopups(Orvo::Graphics* g);
    void DrawAchievementBadge(Orvo::Graphics* g, int index, int x, int y, bool mirrored);

    // --- Tools and HUD presses ---
    void HudPress(int x, int y);
    // The press's inventory step: an item at rest in the strip near the point goes into the
    // hand, or a light tool switches.
    void PickInventoryItem(int x, int y);
    // Update step: the active scene's lamp spot follows the pointer.
    void UpdateLampSpot();
    void DrawLampLight(Orvo::Graphics* g);

    // --- Pointer hover ---
    void UpdateHover(int x, int y);
    // The active close-up's puzzle made anew from the scene files and its scripts, keeping its
    // skip meter (the player has confirmed the restart).
    void RestartPuzzle();

    // --- Hidden objects ---
    void StartFoundFlight(int object);
    // Update step: the hover over parts and targets of composite items; true when it chose
    // the pointer.
    bool UpdateHiddenObjectHover(int hitObject);
    // Update step: completion of the search.
    void CheckHiddenObjectsFound();
    // Click steps; true when the click was taken.
    bool HiddenObjectClick(int x, int y, int clickCount);
    bool MorphObjectClick(int x, int y, int clickCount);

    // --- Jigsaw mode ---
    void UpdateJigsawSwitch(float dt);
    void UpdateJigsawFrame(float dt);
    void UpdateJigsawScene(float dt);
    void DrawJigsaw(Orvo::Graphics* g);
    bool JigsawClick(int x, int y, int clickCount);
    // A find in the search drops the loose pieces on display into place and shows new ones.
    void PlaceJigsawPiecesOnFind(ScreenRecord& record);
    // The burst thermometer finds one listed object that is still to be found.
    void FindItemForJigsaw(ScreenRecord& record);

    // --- Inventory use and item flight ---
    void UpdateInventory(float dt);
    void PlanItemFlight(ScriptItem& item);
    ScriptItem* FindFlyingItem(bool belowPanelOnly);
    bool HasUsableItemHere();
    void UseHeldItem(int x, int y, int clickCount);
    void ClickScriptObjects(int x, int y, int clickCount);

    // --- Hints and skips ---
    int FindHintPath(unsigned screen, int depth, int* itemIndex);
    bool ProbeHint(unsigned screen);
    void ClearScreenHintMarks(bool itemsToo, bool sceneToo);
    void RunHudButtonActions(int x, int y);
    void UpdateSkipMeter(float dt);
    void UpdateHintDelay(float dt);
    void UpdateHintControl(float dt);
    // The pending hint, once its delay has run out: in a search, or anywhere else.
    void GiveHiddenObjectHint();
    void GiveLocationHint();

    // --- New-clue and new-person notices ---
    void UpdateNotices(float dt);
    void DrawNotices(Orvo::Graphics* g);
    bool NoticeRunning() const;
    // Ends a notice's hold; true when one was holding.
    bool NoticeHoldClick();

    // --- HUD and panel ---
    void DrawHud(Orvo::Graphics* g);
    bool IsOverHud(int x, int y);
    bool IsOverPanel(int x, int y);
    void DrawTopMessage(Orvo::Graphics* g);
    // The panel's contents, one of the three at a time.
    void DrawInventoryStrip(Orvo::Graphics* g, float panelX, float panelY);
    void DrawInstructions(Orvo::Graphics* g, const std::string& text, int offsetY, float panelY);
    void DrawHiddenObjectList(Orvo::Graphics* g, float panelY);

    // --- Messages, tooltips and tutorial help ---
    void ShowMessage(const std::string& text, bool force, bool talk, bool spawnFrame);
    bool IsMessageShown() const;
    void ShowTopMessage(const std::string& text, float seconds);
    void ShowTooltip(const std::string& text, int x, int y);
    void DrawTooltip(Orvo::Graphics* g);
    void ShowHelp(int number, int x, int y, float angle, int layer);
    void CloseHelp(bool fade);
    void ClearCursor();
    // A click while the help is shown and no message box is up; true when the click ends there.
    bool TutorialHelpClick(int x, int y);
    // The box and the help callout, drawn at their places in the HUD.
    void DrawMessageBox(Orvo::Graphics* g);
    void DrawHelp(Orvo::Graphics* g);

    // --- Journal ---
    // Made and freed where the journal lives.
    Diary* CreateJournal();
    void DestroyJournal();
    void UpdateJournal(float dt);
    void DrawJournal(Orvo::Graphics* g);
    void JournalMouseDown(int x, int y, int clickCount);

    // --- Weather layer lifetime ---
    WeatherLayer* CreateWeather();
    void DestroyWeather();

    // --- Owner and locations ---
    GameApp* App;
    Player* ThePlayer;
    std::vector<ScreenRecord> Screens;
    int ActiveScreenID = 0;
    int PrevScreenID = -1; // last plain location left (never the shop); NAV=PREV
    bool Navigating = false;
    bool RestoringGame = false; // a saved game is being laid over the screens: no save meanwhile

    // --- Weather and rain ---
    WeatherLayer* Weather = nullptr;
    bool RAIN = false;
    float RainLevel = 0;

    // --- Close-up zoom ---
    Orvo::Image* ZoomImage = nullptr;
    float ZoomProgress = 0.005f;
    bool ZoomingOut = false;
    bool ZoomOutDone = false;
    int ZoomCentreX = 0, ZoomCentreY = 0; // where a close-up window opens from
    bool ClosePressed = false;
    bool RestartPressed = false;
    Orvo::SceneObject* CloseObject = nullptr;   // the close-up frame's "CLOSE"
    Orvo::SceneObject* RestartButton = nullptr; // "OK" of a close-up frame while its puzzle plays

    // --- Fade (command FADE) and focus (LOCK1) ---
    bool FadeOn = false;
    float FadeLevel = 0;
    std::string FocusObjectName;
    bool FocusOn = false;
    float FocusSize = 100;

    // --- Journal ---
    Diary* Journal = nullptr;
    bool JournalOpen = false;
    bool OpenJournalRequest = false;
    float JournalButtonOpen = 0;
    bool JournalEntryAnim = false;
    bool JournalEntryOpening = false;
    bool DiaryHover = false;
    bool DiaryPressed = false;
    float DiaryAnimTime = 0; // the journal button's animation value, 0..1; the HUD draws from it

    // --- Scenes of the screen ---
    Orvo::QelFile* ItemsScene = nullptr;
    Orvo::QelFile* TipScene = nullptr;
    Orvo::QelFile* PuzzleFrame = nullptr;
    Orvo::QelFile* FrostScene = nullptr;
    Orvo::QelFile* AchievementsScene = nullptr;
    Orvo::QelFile* GuiPanel = nullptr;
    Orvo::QelFile* FoundScene = nullptr;
    Orvo::QelFile* FrameBig = nullptr;
    Orvo::QelFile* FrameRound1 = nullptr;
    Orvo::QelFile* FrameRound2 = nullptr;

    // --- Achievements ---
    std::vector<AchievementPopup> AchievementPopups{{3, 1.0f}};
    bool ShopHover = false;

    // --- Images and sparks ---
    Orvo::ParticleEmitter* SparkEmitter = nullptr;
    Orvo::Image* FocusImage = nullptr;
    Orvo::Image* FlashlightRayImage = nullptr;
    Orvo::Image* FlashlightSpotImage = nullptr;
    Orvo::Image* FlashlightSpotInvImage = nullptr;
    Orvo::Image* GearImage = nullptr;
    Orvo::Image* FlareImage = nullptr;
    Orvo::Image* SmallTipImage = nullptr;

    // --- HUD objects of "gui_panel", looked up once ---
    struct HudObjects {
        Orvo::SceneObject* HintButtonHighlight = nullptr;
        Orvo::SceneObject* HintButtonPressed = nullptr;
        Orvo::SceneObject* HintButton = nullptr;
        Orvo::SceneObject* DiaryButton = nullptr;
        Orvo::SceneObject* MenuHighlight = nullptr;
        Orvo::SceneObject* MenuPressed = nullptr;
        Orvo::SceneObject* Menu = nullptr;
        Orvo::SceneObject* OkHighlight = nullptr;
        Orvo::SceneObject* OkPressed = nullptr;
        Orvo::SceneObject* Ok = nullptr;
        Orvo::SceneObject* Slot = nullptr;
        Orvo::SceneObject* LeftArrow = nullptr;
        Orvo::SceneObject* RightArrow = nullptr;
        Orvo::SceneObject* Panel = nullptr;       // the bar of the current view: one of the two below
        Orvo::SceneObject* PanelWide = nullptr;   // "PANEL", for the 1280-wide view
        Orvo::SceneObject* PanelNarrow = nullptr; // "PANEL_1024", for the narrow view
        Orvo::SceneObject* PanelLeft = nullptr;
        Orvo::SceneObject* PanelRight = nullptr;
        Orvo::SceneObject* Close = nullptr;
        Orvo::SceneObject* PencilAnim = nullptr;
        Orvo::SceneObject* Lock = nullptr;
        Orvo::SceneObject* Unlock = nullptr;
        Orvo::SceneObject* Map = nullptr;
        Orvo::SceneObject* CompassOpen = nullptr;
        Orvo::SceneObject* CompassReload = nullptr;
        Orvo::SceneObject* Arrow = nullptr;
        Orvo::SceneObject* LensFlare = nullptr;
        Orvo::SceneObject* DiaryAnim = nullptr;
    } Hud;

    // --- HUD state ---
    bool GUI = true;
    int InventoryPos = 0;
    bool LockedInventory = false;
    int SlotWidth = 100;
    float PanelHover = 0;
    float PanelSlide = 0;
    Orvo::SceneObject* PanelObject = nullptr; // "PANEL" or "PANEL_1024", centred every frame
    bool HintHover = false, HintPressed = false;
    bool MenuHover = false, MenuPressed = false;
    bool LeftArrowHover = false, RightArrowHover = false;
    int HoveredItem = -1;
    bool TooltipRequest = false;
    float HintMeterShown = 0;
    float GearAngle = 0;
    bool GearVisible = false;
    float HudClock = 0;

    // --- Items in hand ---
    ScriptItem* HeldItem = nullptr;
    Orvo::SceneObject* HeldPart = nullptr;
    bool SpawnFrame = false;
    bool NothingAnswerArmed = false; // an idle click may answer with a "NOTHING_%d" banner

    // --- Message box, banner, tooltip, tutorial help ---
    bool TalkMode = false;
    bool MessageOpen = false;
    // Set while the screen draws itself into the blur behind a dialog: the location is drawn
    // then even where the open box hides it, so the blur shows the location and not black.
    bool DrawingBlurSource = false;
    // Set while the screen draws itself into the transition's blurred picture, which outlives a
    // banner: the banner is drawn live above the picture instead.
    bool DrawingTransitionSource = false;
    // The screen the transition's picture stands in for is the 3D display: the location is
    // drawn into it as that display shows it.
    bool TransitionSourceOn3D = false;
    bool MessageHasOk = false;
    bool MessageTallFooter = true;
    bool MessageClosePressed = false;
    float MessageAlpha = 0;
    int MessageGrow = 20;
    int MessageWidth = 400, MessageHeight = 300;
    Orvo::Rect MessageRect;
    std::string MessageText;
    bool OkHover = false, OkPressed = false;
    std::string TopMessage;
    float TopMessageTime = 0;
    std::string TooltipText;
    int TooltipX = 0, TooltipY = 0;
    float TooltipTime = 0;
    float TipClock = 0;
    bool TipSoundPending = false;
    bool ScriptSoundFlag = false;

    // --- Pointer, camera, shake, freeze ---
    float CameraX = 0;
    int MouseX = 0, MouseY = 0;
    float QuakeTime = 0;
    int QuakeX = 0, QuakeY = 0;
    float FreezeTime = 0;

    // --- Hidden-object search ---
    float MissPenalty = 0;
    int FindStreak = 0;
    float FindStreakClock = 0;

    // --- Jigsaw mode ---
    bool JigsawMode = false;
    Orvo::SceneObject* DraggedPiece = nullptr;
    float ModeSwitchTime = 0;
    int ThermometerLevel = 0; // "HOT"'s shown level, climbing toward JigsawElementsPlaced x 100

    // --- Hints ---
    float HintDelay = 0;
    float HintMeterValue = 0; // the meter the hint control follows: the puzzle's skip or the hint meter
    float LensFlareTime = 0;  // seconds left of the hint control's flash

    // --- New-clue and new-person notices ---
    Orvo::Image* NewClueImage = nullptr;
    int ClueOriginX = 0, ClueOriginY = 384;
    float ClueNoticeTime = 0;
    bool ClueNoticeHold = false;
    float ClueNoticeHoldTime = 0;
    Orvo::Image* PersonPortraitImage = nullptr;
    Orvo::Image* NewPersonImage = nullptr;
    std::string NewPersonName;
    float PersonNoticeTime = 0;
    bool PersonNoticeHold = false;
    float PersonNoticeHoldTime = 0;

private:
    // Steps of the frame.
    void UpdateCamera(float dt);
    // How far a depth layer slides with the camera in the narrow view.
    float CameraFactor(int layer) const;
    void UpdateJournalButton(float s);
    void UpdatePanel(float dt);
    void UpdateZoom(float dt);
    void UpdatePointer(float s);
    void PlaceWindow(ScreenRecord& active, int& x, int& y, int& w, int& h);
    // The developer overlay: the damaged scene files found so far.
    void DrawDamagedScenes(Orvo::Graphics* g);
    void DrawCloseUpFrame(Orvo::Graphics* g, int x, int y, int w, int h);
    void DrawZoomImage(Orvo::Graphics* g, bool closeUp, int x, int y);
    void DrawHeldItem(Orvo::Graphics* g);
    void SetCursor(const char* name);
    void SetCursorObject(Orvo::SceneObject* cursor);
};
