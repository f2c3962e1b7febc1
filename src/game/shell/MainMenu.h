// The root screen the board holds after the title: the main-menu scene with its six buttons,
// the opening video, the player profiles, the child screens it opens over itself, and the
// running game, to which it hands every update, draw and input event while one runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"
#include "game/shell/FrameLook.h"
#include "app/AppDisplay.h"
#include "game/shell/ProfileList.h"
#include "graphics/Graphics.h"

class GameApp;
class HelpWindow;
class Intro;
class MenuFrame;
class ScreenTransition;

namespace Orvo {
class Image;
class SceneObject;
class WeatherLayer;
} // namespace Orvo

class MainMenu : public CEventListener, public Orvo::QelFile {
public:
    enum Button { kPlay, kOptions, kProfiles, kExit, kHelp, kIgloo, kButtonCount };
    static constexpr const char* kButtonNames[kButtonCount] = {"PLAY", "OPTIONS", "PROFILES", "EXIT", "HELP", "IGLOO"};

    explicit MainMenu(GameApp* app);
    ~MainMenu() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void Notify(const char* text) override;

    // Shutdown: the survey page, then the profile saved (with the game, when one runs) and
    // recorded as the last one.
    void OnExit();

    bool LoadProfiles(bool deleteCorrupt) { return mProfileList.LoadProfiles(deleteCorrupt) != 0; }
    bool SaveProfile(const std::string& name);
    bool SelectProfile(const std::string& name);
    void ResetProfileRecord() { mProfileList.ResetProfileRecord(); }
    std::string& CurrentName() { return mProfileList.mCurrentName; }
    ProfileRecord& CurrentRecord() { return mProfileList.mCurrent; }

    void RunButtonAction(int button);
    void OpenProfilesScreen();
    void OpenNewProfileScreen();
    bool IsGameRunning() const { return mPlayer != nullptr; }
    // The strategy guide over the running game, at the chapter kept in the current profile.
    void OpenGuide();
    // Once the help window has its result: the guide's chapter goes back to the profile (when a
    // guide was shown) and the window is deleted. True when it was closed.
    bool CloseFinishedHelpWindow();

    // The running game lives in the game layer above the shell, which installs its maker here:
    // the game for this menu, the start of a new game in it, and the visit to its shop.
    struct GameHooks {
        CEventListener* (*create)(GameApp* app, MainMenu* menu);
        void (*startNew)(CEventListener* game);
        void (*visitShop)(CEventListener* game);
        // The falling snow over the menu scene.
        Orvo::WeatherLayer* (*createWeather)(GameApp* app);
    };
    static void SetGameHooks(const GameHooks& hooks) { sGameHooks = hooks; }

    GameApp* mApp;
    float mMenuTime = 0.0f;
    // Child screens; null while closed.
    MenuFrame* mOptions = nullptr;
    MenuFrame* mNewGame = nullptr;
    MenuFrame* mProfile = nullptr;
    // The help window, over the menu (HELP) or over the running game (the strategy guide).
    HelpWindow* mHelpWindow = nullptr;
    Orvo::SceneObject* mButtons[kButtonCount][3] = {};
    int mHovered = -1;
    int mPressed = -1;
    Orvo::Image* mMoreImage = nullptr;
    bool mMoreHovered = false;
    bool mProfileHovered = false;
    // The running game; null while the menu shows.
    CEventListener* mPlayer = nullptr;
    bool mReturnToMenu = false;
    Intro* mIntro = nullptr;
    // The greeting video of the scene has played to its end; it does not play again this run.
    bool mGreetingPlayed = false;
    Orvo::WeatherLayer* mWeather = nullptr;
    float mStartTimer = 1.0f;
    ProfileList mProfileList;
    bool mLastProfileMissing = false;
    // Damaged profiles other than the last one used were put aside at start-up; the player is
    // told once the menu shows.
    bool mSomeProfilesDamaged = false;
    // The failed writes the player was last told about.
    std::string mToldSettingsError;
    std::string mToldProfileError;
    // A child screen, the difficulty dialog or a message box was open at the last update.
    bool mDialogWasOpen = false;
    // The last draw left the screen as the one before: the board draws nothing over it either.
    bool mScreenKept = false;
    // Draws whose scene under the snow was put back from the pixels kept of an earlier draw.
    int mScenesPutBack = 0;
    // Bytes held for the kept scene under the snow.
    size_t KeptSceneBytes() const { return mKeptScene.capacity(); }

protected:
    // The screens and the game the menu opens; each gives null where that screen is not part
    // of this build, and the menu then carries on without it.
    virtual MenuFrame* CreateOptions(int mode);
    virtual MenuFrame* CreateNewGame();
    virtual MenuFrame* CreateProfileScreen();
    virtual HelpWindow* CreateHelpWindow();
    virtual CEventListener* CreatePlayer() { return sGameHooks.create ? sGameHooks.create(mApp, this) : nullptr; }
    // What the closed new-profile screen typed and which row the profiles screen selected.
    virtual std::string TypedName(MenuFrame* newGame);
    virtual int SelectedRow(MenuFrame* profiles);
    // Starts a new game in the player just created.
    virtual void StartNewGame()
    {
        if (mPlayer && sGameHooks.startNew)
            sGameHooks.startNew(mPlayer);
    }
    // Asks the player with the message box; 1 for OK or YES.
    virtual int Ask(const std::string& text, const std::string& header, bool twoButtons, bool credits, bool yesNo);
    virtual void RunDifficulty();

private:
    static inline GameHooks sGameHooks;

    bool AnyChildOpen() const;
    // The child screens in drawing order: options, new profile, help window, profiles, difficulty.
    std::array<CEventListener*, 5> Children() const;
    void CloseChildren();
    void ChooseName(const std::string& name);
    void StartGame(bool restarted);
    void ReportMissingLastProfile();
    void ReportDamagedProfiles();
    // A settings or profile write that failed is told once per reason, when no other box is up.
    // True when it showed a box: the game may have moved on meanwhile.
    bool ReportFailedSaves();
    // A screen that cannot be shown for a picture that failed: the player is told the file and
    // the reason, then taken back to the menu from a game, or out of the game from the menu.
    bool ReportMissingPicture();
    int ButtonAt(int x, int y);
    // What the pointer at (x, y) lights: a button, the profile label, MORE.
    void Hover(int x, int y);
    bool ObjectHit(Orvo::SceneObject* object, int x, int y);
    // What a frame over the opaque blur shows: the blur, the logo, the open screens and what the
    // board draws above them; false when some of it is not known.
    bool AddLookOverBlur(FrameLook& look, const Orvo::Graphics& g, const ScreenTransition& transition) const;

    // The drawing state the scene starts from; false when the look of what follows from it is
    // not known.
    void AddStateLook(FrameLook& look, const Orvo::Graphics& g) const;
    // What the scene and the lock under the snow are drawn from, on the 3D screen inside the
    // area; false when some of it is not known, or when the opaque background does not cover the
    // area (what lay there before the draw would show).
    bool AddSceneLook(FrameLook& look, const Orvo::Graphics& g, bool drawLock, const Orvo::AppRect& area) const;

    // The look of the last frame drawn over the opaque blur, while it is known.
    FrameLook mDrawnLook;
    bool mDrawnLookKnown = false;
    // The scene under the snow as last drawn on the 3D screen: its look, its pixels in the
    // display's draw buffer and the drawing state it left, while kept.
    FrameLook mSceneLook;
    bool mSceneKept = false;
    std::vector<uint8_t> mKeptScene;
    Orvo::GraphicsState mStateAfterScene;
};
