// The script engine and the running game: reads the location scripts, binds their names to scene
// objects, parses and runs their command words, keeps the script flags, the inventory, the
// delayed-command queue and the running cutscene, and passes the frame, drawing and input of the
// game on to the running video or the in-game screen.
#pragma once

#include "game/script/ScreenSelectHost.h"
#include "game/script/ScriptRecords.h"
#include "game/shell/CEventListener.h"
#include "game/shell/MusicManager.h"
#include "game/shell/ProfileRecord.h"

#include <memory>

#include <string>
#include <vector>

class GameApp;
class Intro;
class MainMenu;
class ScreenSelect;
struct ScreenRecord;

extern const char* const kScriptFolder;  // "Data/Scripts/"
extern const char* const kScriptListPath; // "Data/Scripts/all.xml"

// Makes the puzzle registered under the name on the location's scene (seeded as the PUZZLE
// command wants); the puzzle layer installs it, since it sits above the script engine.
using ScriptPuzzleMaker = CEventListener* (*)(const std::string& name, Orvo::QelFile* scene);
void SetScriptPuzzleMaker(ScriptPuzzleMaker maker);

// Lets the main menu make the running game: a Player for Play, started with LoadAll for a new game.
void InstallRunningGame();

// The running game also answers the music manager's questions about the game: the board's host
// passes them on to it.
class Player : public CEventListener, public GameMusicState {
public:
    static constexpr int kTypeId = 6;

    // The running game, made by the main menu; its locations are those of its in-game screen.
    // A given host (borrowed) takes their place.
    Player(GameApp* app, MainMenu* menu, ScriptHost* host = nullptr);
    // The engine alone over a borrowed host; without one it uses a host that does nothing.
    explicit Player(ScriptHost* host);
    ~Player() override;

    // --- Listener operations of the running game ---
    void Reserved1(int, int) override {}
    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    // The running game in the profile's store; loading is false when the store holds no game.
    bool SaveState(KeyValueStore* store) override;
    bool LoadState(KeyValueStore* store) override;
    void Notify(const char* text) override;
    // --- What the music manager reads of the game ---
    bool IsScreenFading() override;
    bool IsTalkShowing() override;
    int GetLocationDrone() override;
    bool GetPlayingVideo(int& track, int*& musicStarted) override;

    // The black veil, drawn once per frame.
    void DrawFadeVeil(Orvo::Graphics* g);
    // The main menu's shop button: the game goes straight to the shop, and NAV=PREV from there
    // returns to the menu.
    void VisitShopFromMenu();

    // --- Scripts and records ---
    void LoadAll();
    bool LoadScript(const std::string& name, int screenIndex);
    int BindScreenObjects(int screenIndex);
    void BindCommands(std::vector<ScriptCommand>& commands, int screenIndex);

    static bool ParseCommands(const char* text, std::vector<ScriptCommand>& commands);
    bool RunCommands(const std::vector<ScriptCommand>& commands, ScriptItem* item, bool instant);
    bool ExecuteCommand(int code, const std::string& argument, Orvo::SceneObject* itemObject,
                        Orvo::SceneObject* target, ScriptItem* item, bool instant);

    // Look-ups; a null list or record means the global list.
    ScriptItem* FindItem(const std::string& name, std::vector<ScriptItem>* items);
    int FindItemIndex(const std::string& name, const std::vector<ScriptItem>* items) const;
    int IndexOfItem(const ScriptItem* item, const std::vector<ScriptItem>* items) const;
    static int FindItemByObject(const std::vector<ScriptItem>& items, const Orvo::SceneObject* object);
    // The list of a screen, the global list for -1, null for an index without a location.
    std::vector<ScriptItem>* ItemsOf(int screenIndex);

    // --- Inventory ---
    bool AddToInventory(const std::string& name, float size);
    int CountInventorySlots() const;

    // One frame of the delayed queue (dt in ticks of 10 ms).
    void UpdateDelayed(float dt);

    bool HasFlag(const std::string& flag) const;
    // The current profile (difficulty, play time, coins): the main menu's, or without a menu the
    // game's own.
    ProfileRecord* Profile() const;
    // The running game the engine tells of its locations, commands and sounds.
    ScriptHost* Host() const { return mHost; }

    // --- The running game ---
    float fHint = 1.0f;
    ScreenSelect* mScreenSelect = nullptr; // owned
    Intro* mIntro = nullptr;               // owned
    bool mNavigating = false;
    int mUsedHints = 0;
    int mUsedSkips = 0;
    bool bSparkles = true;
    int mTipID = 0;
    float fShowHelp = 1.0f;
    bool mShopFromMenu = false;
    int mClickX = 0, mClickY = 0;
    std::vector<ScriptItem> mItems;
    std::vector<std::string> mSpawnLater;
    std::vector<std::string> SF;
    std::vector<DelayedCommand> mDelayed;
    GameApp* mApp = nullptr;
    MainMenu* mMainMenu = nullptr;
    bool mFadeDrawn = false;
    int mFadeOn = 0;
    float mFadeLevel = 0;

private:
    // One command as the runner hands it on.
    struct CommandCall {
        int code;
        const std::string& argument;
        Orvo::SceneObject* itemObject;
        Orvo::SceneObject* target;
        ScriptItem* item;
        bool instant;
    };
    using CommandHandler = void (Player::*)(const CommandCall&);
    static const CommandHandler kCommandHandlers[SC_COUNT];

    bool Condition(int code, const std::string& argument, Orvo::SceneObject* itemObject,
                   Orvo::SceneObject* target, const ScriptItem* item) const;
    void SetFlag(const std::string& flag);
    bool FindClue(const std::string& clue) const;
    // A new PERSON<x> flag: the person's pictures, the notice, the held item dropped.
    void ShowNewPerson(const std::string& flag);

    // Context of the commands.
    Orvo::QelFile* SceneOf(int screenIndex) const;
    // The scene of the running item's location; null for global items and without an item.
    Orvo::QelFile* ItemScene(const CommandCall& c) const;
    Orvo::QelFile* ActiveScene() const;
    // The record of the running item's location; null for global items and without the screen.
    ScreenRecord* ItemScreen(const CommandCall& c) const;
    int FindScreenNoCase(const std::string& name) const;
    void Sound(const std::string& name, float volumeMin, float volumeMax, bool release, bool loop, bool musicVolume);
    void PlaySound(const std::string& name, bool loop = false);
    std::string GetString(const std::string& id) const;
    // The active location's "INIT" item (or, with global, the global one) runs the named action.
    void RunInitAction(int screenIndex, const std::string& action, bool instant);
    void RunAction(ScriptItem& item, int actionIndex, bool instant);
    // The profile's play time; the queue and the hint meter wait while a dialog of the game is open.
    float GlobalTime() const;
    bool IsGameDialogOpen() const;

    // Scene objects.
    void CmdApply(const CommandCall& c);
    void CmdVisibility(const CommandCall& c);
    void CmdBlink(const CommandCall& c);
    void CmdStars(const CommandCall& c);
    void CmdAlphaSpeed(const CommandCall& c);
    void CmdColor(const CommandCall& c);
    void CmdOffset(const CommandCall& c);
    void CmdFx(const CommandCall& c);
    void CmdCmd(const CommandCall& c);
    void CmdTrack(const CommandCall& c);
    void CmdLock(const CommandCall& c);
    void CmdQuake(const CommandCall& c);
    void CmdSceneValue(const CommandCall& c);
    void CmdHint(const CommandCall& c);

    // Inventory, clues, messages and the journal.
    void CmdUse(const CommandCall& c);
    void CmdItemValue(const CommandCall& c);
    void CmdAdd(const CommandCall& c);
    void CmdRemove(const CommandCall& c);
    void CmdCursor(const CommandCall& c);
    void CmdCursorAngle(const CommandCall& c);
    void CmdTip(const CommandCall& c);
    void CmdAchievement(const CommandCall& c);
    void CmdDialog(const CommandCall& c);
    void CmdTalk(const CommandCall& c);
    void CmdHelp(const CommandCall& c);
    void CmdClue(const CommandCall& c);
    void CmdClueRemove(const CommandCall& c);
    void CmdClueRef(const CommandCall& c);
    void CmdStory(const CommandCall& c);
    void CmdDiary(const CommandCall& c);
    void CmdJournalScene(const CommandCall& c);
    void ClearHeldItem();

    // Navigation, locations and the game.
    void CmdNav(const CommandCall& c);
    void CmdAction(const CommandCall& c);
    void CmdDeleteAction(const CommandCall& c);
    void CmdParent(const CommandCall& c);
    void CmdLocationValue(const CommandCall& c);
    void CmdHoScene(const CommandCall& c);
    void CmdLamp(const CommandCall& c);
    void CmdRain(const CommandCall& c);
    void CmdGui(const CommandCall& c);
    void CmdFade(const CommandCall& c);
    void CmdFreeze(const CommandCall& c);
    void CmdPuzzle(const CommandCall& c);
    void CmdQuit(const CommandCall& c);
    void CmdShutdown(const CommandCall& c);

    // Videos, sounds and music.
    void CmdIntro(const CommandCall& c);
    void CmdOverlay(const CommandCall& c);
    void CmdIntroStop(const CommandCall& c);
    void CmdIntroSpeed(const CommandCall& c);
    void CmdIntroMusic(const CommandCall& c);
    void CmdSfx(const CommandCall& c);
    void CmdSfxStop(const CommandCall& c);
    void CmdMusicTrack(const CommandCall& c);

    // The running video's update: chaining to a follow-up, or the end; true while a full-screen
    // video pauses the game.
    bool UpdateVideo(float dt);
    // Input goes to a full-screen video when one runs.
    CEventListener* InputReceiver() const;

    // The places in mItems of the global items whose command lists are running (innermost
    // last); -1 for a list run by no global item.
    std::vector<int*> mRunningGlobals;

    ScriptHost* mHost;
    // Without a player it has no locations: the engine runs on its own records.
    ScreenSelectHost mNoHost;
    // The running game's host over its in-game screen, made when no host is given.
    std::unique_ptr<ScriptHost> mOwnHost;
    // The profile of a game run without a main menu.
    mutable ProfileRecord mOwnProfile;
};
