// The game's application: the product identity and screen size, the language table, the game's
// own settings, the resource groups loaded in order on the main and loading threads, the title
// screen handing over to the board, and the sound effects that game code plays by name.
#pragma once

#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "game/shell/SfxPlayer.h"

class Board;
class CEventListener;
class TitleScreen;

namespace Orvo {
class ResourceManager;
}

class GameApp : public Orvo::OrvoAppBase {
public:
    GameApp();
    ~GameApp() override;

    void OnButtonDown(int id) override { (void)id; }
    void LoadingThreadCompleted() override;
    void LoadingThreadProc() override;
    Orvo::Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                            const std::string& footer, int buttonMode) override;
    void Shutdown() override;
    void Init() override;
    void GotFocus() override;
    void LostFocus() override;
    // Logged by the framework; the player is told by the main menu (mOpenLinkFailed).
    void OnOpenURLFailed(const std::string& url) override;
    // Puts the player's brightness on the new display, as ShowBoard did on the first.
    void OnAfterDisplayInit() override;

    // Replaces the title screen by the board; called by the title screen when it finishes.
    void ShowBoard();

    bool IsTransitionActive();
    void StartTransition(CEventListener* outgoing);

    // Plays (or with release, unloads) the effect "Sounds/<name>", loading it on first use.
    bool PlaySound(const char* name, float volumeMin = 1.0f, float volumeMax = 1.0f, bool release = false,
                   bool loop = false, bool useMusicVolume = false);
    void UnloadSounds();

    // The language table's entries go into the application's typed properties.
    bool LoadLanguageVariables(const char* path);

    Orvo::ResourceManager* GetResourceManager() const { return mResourceManager; }

    // Resource groups of start-up and of the loading thread; the second counted group loads on demand.
    static constexpr const char* kLoadingGroup = "OSPRAVEN";
    static constexpr const char* kOnDemandGroup = "Game";

    TitleScreen* mTitleScreen = nullptr;
    Board* mBoard = nullptr;
    Orvo::ResourceManager* mResourceManager = nullptr;
    // Stretching of the picture to a wide screen; kept with the game's settings.
    bool mStretch = false;
    // The loading thread failed and asked for shutdown, so the board was never shown.
    bool mLoadingFailed = false;
    // A web link the player opened found no program to open it; the menu says so once.
    bool mOpenLinkFailed = false;

    // The game's levels, 0 to 1 (percent / 100 in the settings store).
    float mGammaLevel = 0.6f;
    float mEnvironmentVolume = 0.5f;
    float mGameMusicVolume = 0.5f;
    float mGameSoundVolume = 0.7f;

    // The loaded-sound cache.
    SfxPlayer mSfxPlayer{this};

private:
    // Shows the resource manager's error; with exit the process ends and this does not return.
    void ShowResourceError(bool exit);
    void LoadResourceManifest();
    void WireResourceServices();
};

extern GameApp* TheGameApp;

// Opens a file beside the program with the desktop's associated program, hidden and
// fire-and-forget.
void OpenShortcut(const char* file);
void OpenSurveyShortcut();
void OpenMoreShortcut();

float FloorF(float value);
